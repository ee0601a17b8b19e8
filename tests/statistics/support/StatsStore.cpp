#include "statistics/support/StatsStore.h"

#include <ctime>

#include "database/Schema.h"
#include "platform/sql/Sql.h"

namespace tarnwick::testing {

StatsStore::StatsStore() {
  contexts_ = std::make_unique<StoreContexts>(dir_.path());
  EXPECT_TRUE(contexts_->initializeAllManagedObjectContexts().empty());
  queries_ = std::make_unique<statistics::StatisticQueries>(*contexts_);
}

StatsStore::~StatsStore() {
  queries_.reset();
  contexts_.reset();
}

void StatsStore::begin() {
  ASSERT_TRUE(contexts_->parserThreadStatisticsWriterMOC().beginUnit());
  batch_ = true;
}

void StatsStore::commit() {
  batch_ = false;
  EXPECT_TRUE(contexts_->parserThreadStatisticsWriterMOC().save());
}

void StatsStore::insert(int street, int position, const std::string& player,
                        const std::string& session, std::int64_t date,
                        const std::map<std::string, std::int64_t>& values) {
  StoreContext& w = contexts_->parserThreadStatisticsWriterMOC();
  sql::Connection* c = w.beginUnit();
  ASSERT_TRUE(c);
  std::string cols = "playerName, sessionName, sessionDate";
  std::string params = "?, ?, ?";
  for (const auto& [name, v] : values) {
    cols += ", " + sql::quoteIdentifier(name);
    params += ", ?";
  }
  sql::Statement s =
      c->prepare("INSERT INTO " + sql::quoteIdentifier(statisticsTableName(street, position)) +
                     " (" + cols + ") VALUES (" + params + ")",
                 "test insert");
  ASSERT_TRUE(s.valid());
  s.bindAll(player, session, date);
  int i = 4;
  for (const auto& [name, v] : values) s.bind(i++, v);
  ASSERT_TRUE(s.run());
  if (!batch_) {
    EXPECT_TRUE(w.save());
  }
}

std::int64_t localTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

}  // namespace tarnwick::testing
