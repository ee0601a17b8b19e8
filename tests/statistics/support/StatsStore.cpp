/*
 * Fills a statistics store in a scratch folder with chosen counters, so that queries run over
 * known data. insert, change and moveSession each take a connection from the writer context, work
 * through a short-lived StatisticsStore and save at the end unless batch_ is set. begin sets that
 * flag; commit clears it and saves. A failed ASSERT leaves only the method it is in, before that
 * method's save.
 */
#include "statistics/support/StatsStore.h"

#include <ctime>

#include "database/Schema.h"
#include "platform/sql/Sql.h"
#include "statistics/StatisticsStore.h"

namespace tarnwick::testing {

StatsStore::StatsStore() {
  contexts_ = std::make_unique<StoreContexts>(dir_.path());
  EXPECT_TRUE(contexts_->initializeAllManagedObjectContexts().empty());
  queries_ = std::make_unique<statistics::StatisticQueries>(*contexts_);
}

StatsStore::~StatsStore() {
  // The queries were built over *contexts_, so they go first.
  queries_.reset();
  contexts_.reset();
}

void StatsStore::begin() {
  ASSERT_TRUE(contexts_->parserThreadStatisticsWriterMOC().beginUnit());
  batch_ = true;
}

void StatsStore::commit() {
  // Cleared before the save, so later inserts save for themselves even if this one fails.
  batch_ = false;
  EXPECT_TRUE(contexts_->parserThreadStatisticsWriterMOC().save());
}

void StatsStore::insert(int street, int position, const std::string& player,
                        const std::string& session, std::int64_t date,
                        const std::map<std::string, std::int64_t>& values) {
  StoreContext& w = contexts_->parserThreadStatisticsWriterMOC();
  sql::Connection* c = w.beginUnit();
  ASSERT_TRUE(c);
  statistics::StatisticsStore store(*c, "test insert");
  std::int64_t id = 0;
  statistics::SessionKey key;
  std::optional<statistics::StoredRecord> stored;
  ASSERT_TRUE(store.playerForWriting(player, id));
  ASSERT_TRUE(store.sessionForWriting(session, date, key));
  ASSERT_TRUE(store.readRecord(id, key.id, stored));
  // The player's other rows of the session stay as they are; this table
  // gets its row.
  statistics::CounterSet counters = stored ? stored->counters : statistics::CounterSet();
  const int entity = statistics::entityOf(street, position);
  // A second insert for the same table, player and session fails here instead of overwriting the
  // first.
  ASSERT_FALSE(counters.present(entity)) << "one row per player and session";
  counters.at(entity, statistics::kRowCell) = 1;
  for (const auto& [name, v] : values) {
    // A negative cell means the entity has no such key; the test fails before the record is
    // written.
    const int cell = statistics::cellOfKey(entity, name);
    ASSERT_GE(cell, 0) << name;
    counters.at(entity, cell) = v;
  }
  statistics::StatisticsStore::Outcome outcome{};
  ASSERT_TRUE(store.writeRecord(id, key, counters, true,
                                statistics::StatisticsStore::Write::CreateOrReplace, outcome));
  if (!batch_) {
    EXPECT_TRUE(w.save());
  }
}

// Looks the player, session and record up without creating them; if one is absent, the test fails
// and `edit` is not called.
void StatsStore::change(const std::string& player, const std::string& session,
                        const std::function<void(statistics::CounterSet&)>& edit) {
  StoreContext& w = contexts_->parserThreadStatisticsWriterMOC();
  sql::Connection* c = w.beginUnit();
  ASSERT_TRUE(c);
  statistics::StatisticsStore store(*c, "test change");
  std::optional<std::int64_t> id;
  std::optional<statistics::SessionKey> key;
  std::optional<statistics::StoredRecord> stored;
  ASSERT_TRUE(store.findPlayer(player, id));
  ASSERT_TRUE(store.findSession(session, key));
  ASSERT_TRUE(id && key);
  ASSERT_TRUE(store.readRecord(*id, key->id, stored));
  ASSERT_TRUE(stored);
  edit(stored->counters);
  statistics::StatisticsStore::Outcome outcome{};
  // Passes the stored counted value back unchanged, where insert passes true.
  ASSERT_TRUE(store.writeRecord(*id, *key, stored->counters, stored->counted,
                                statistics::StatisticsStore::Write::ReplaceOnly, outcome));
  if (!batch_) {
    EXPECT_TRUE(w.save());
  }
}

void StatsStore::moveSession(const std::string& session, std::int64_t date) {
  StoreContext& w = contexts_->parserThreadStatisticsWriterMOC();
  sql::Connection* c = w.beginUnit();
  ASSERT_TRUE(c);
  statistics::StatisticsStore store(*c, "test move");
  std::optional<statistics::SessionKey> key;
  ASSERT_TRUE(store.findSession(session, key));
  ASSERT_TRUE(key);
  ASSERT_TRUE(store.moveSession(*key, date));
  if (!batch_) {
    EXPECT_TRUE(w.save());
  }
}

std::int64_t localTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from zero: March 2010 becomes 110 and 2.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Minus one lets mktime work out daylight saving for that date; a fixed 0 would put summer times
  // an hour off in zones that observe it.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace tarnwick::testing
