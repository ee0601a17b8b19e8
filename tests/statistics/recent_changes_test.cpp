// Kept sums across commits: a reader keeps the older part of a player's sums
// while the store's change log shows commits touching only sessions after
// its cutoff, and sums again only the rows after it. Every answer must be
// the one a reader that kept nothing gives.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/StatisticSums.h"
#include "database/Schema.h"
#include "platform/sql/Sql.h"
#include "statistics/StatisticsStore.h"
#include "statistics/support/StatsStore.h"

namespace tarnwick {
namespace {

using statistics::Kind;
using statistics::kKindCount;
using statistics::Pos;
using statistics::StatsInterval;
using statistics::StatsReader;
using statistics::StatsRun;
using testing::StatsStore;

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kD0 = 1767225600;  // 2026-01-01 UTC
constexpr int kStreets = 3;               // AllStreets, Preflop, Flop of AnyPosition

std::int64_t day(int n) { return kD0 + n * kDay; }

// One player's session written as the writer does: the rows of every
// filled table in one commit, AllStreetsAnyPosition among them. Counters
// vary with the session and column; a 0 is stored empty.
void writeSession(StatsStore& store, const std::string& player, const std::string& session,
                  std::int64_t date, int seed) {
  store.begin();
  for (int s = 0; s < kStreets; ++s) {
    std::map<std::string, std::int64_t> values = {{"handCount", 10 + seed},
                                                  {"handCountFull", 4 + seed % 3},
                                                  {"handCountShort", 6 + seed % 5}};
    const auto& cols = statisticsCounterColumns(s, 0);
    for (std::size_t c = 0; c < cols.size(); ++c)
      if (const std::int64_t v = (seed * 31 + static_cast<int>(c) * 7 + s) % 11; v > 0)
        values[cols[c]] = v;
    store.insert(s, 0, player, session, date, values);
  }
  store.commit();
}

// Runs SQL of the test's own text as one commit of the writer.
void commitSql(StatsStore& store, const std::vector<std::string>& statements) {
  store.begin();
  sql::Connection* c = store.contexts().parserThreadStatisticsWriterMOC().connection();
  ASSERT_TRUE(c);
  for (const std::string& text : statements) ASSERT_TRUE(c->exec(text, "test change")) << text;
  store.commit();
}

// A hand added to a player's session: its hand counts and some counters
// grow in every filled table.
void addHand(StatsStore& store, const std::string& player, const std::string& session) {
  store.change(player, session, [](statistics::CounterSet& counters) {
    for (int s = 0; s < kStreets; ++s) {
      const int entity = statistics::entityOf(s, 0);
      for (const auto& [key, add] : {std::pair<const char*, int>{"handCount", 1},
                                     {"handCountFull", 1}, {"VCA", 3}, {"B1A", 1}, {"AIA", 2}})
        counters.at(entity, statistics::cellOfKey(entity, key)) += add;
    }
  });
}

void moveSession(StatsStore& store, const std::string& session, std::int64_t date) {
  store.moveSession(session, date);
}

// Every kind at the filled streets, with the session and hand counts each
// fills, inside one run as a HUD pass asks them.
std::vector<std::int32_t> readAll(StatsReader& reader, const StatsInterval& interval,
                                  const std::string& player) {
  return testing::readEveryKind(reader, interval, player, kStreets);
}

class RecentChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hero played a session a day for ten days; a villain joined some.
    for (int d = 0; d < 10; ++d) {
      writeSession(store_, "Hero", "s" + std::to_string(d), day(d), d);
      if (d % 3 == 0) writeSession(store_, "Villain", "s" + std::to_string(d), day(d), 50 + d);
    }
  }

  // The players' sums through the HUD reader, which keeps what it can,
  // against the pane reader with nothing kept. Returns how many of the HUD
  // reader's reads for the hero's long-term range (the first asked) summed
  // only recent rows.
  std::uint64_t compareWithFreshReader() {
    StatsReader& kept = store_.queries().hudReader();
    StatsReader& fresh = store_.queries().paneReader();
    std::uint64_t heroCareer = 0;
    bool first = true;
    for (const auto& [name, interval] : intervals_)
      for (const char* player : {"Hero", "Villain", "Newcomer"}) {
        SCOPED_TRACE(name + std::string(" ") + player);
        const std::uint64_t before = kept.recentReadCount();
        const auto got = readAll(kept, interval, player);
        if (first) heroCareer = kept.recentReadCount() - before;
        first = false;
        fresh.forgetSums();
        EXPECT_EQ(got, readAll(fresh, interval, player));
      }
    return heroCareer;
  }

  StatsStore store_;
  const std::vector<std::pair<std::string, StatsInterval>> intervals_ = {
      {"replayer career before day 20", {0, day(20), 0, true, 1}},
      {"career", {0, 0, 0, true, 2}},
      {"pane, days 2-9, full ring", {day(2), day(9), 1, false, 0}},
      {"live from day 5", {day(5), 0, 0, false, 2}},
      {"playback before day 9, short", {day(1), day(9), 2, false, 1}},
  };
};

TEST_F(RecentChangesTest, EveryChangeIsSeenAndOnlyRecentOnesKeepTheOlderSums) {
  EXPECT_EQ(compareWithFreshReader(), 0u);  // nothing kept yet

  // Steps in order. The hero's long-term cutoff (all sessions before day 20)
  // is two days before the latest
  // session when everything was last summed: day 7, from step 4 on day 8,
  // from step 7 on day 8 and an hour.
  struct Step {
    const char* what;
    std::function<void(StatsStore&)> change;
    bool recent;  // whether the kept older sums are still used
  };
  const Step steps[] = {
      {"a hand added to the latest session", [](StatsStore& s) { addHand(s, "Hero", "s9"); },
       true},
      {"a new player in a recent session",
       [](StatsStore& s) { writeSession(s, "Newcomer", "s8", day(8), 77); }, true},
      {"a new session after the latest",
       [](StatsStore& s) { writeSession(s, "Hero", "s10", day(10), 10); }, true},
      {"a hand added to a session at the cutoff",
       [](StatsStore& s) { addHand(s, "Hero", "s7"); }, false},
      {"another player's hand in a recent session",
       [](StatsStore& s) { addHand(s, "Villain", "s9"); }, true},
      {"a hand added to an old session", [](StatsStore& s) { addHand(s, "Villain", "s3"); },
       false},
      {"a session moved from an old date to a recent one",
       [](StatsStore& s) { moveSession(s, "s2", day(10) + 3600); }, false},
      {"an old session added",
       [](StatsStore& s) { writeSession(s, "Hero", "old", day(-30), 3); }, false},
      {"a hand added to the moved session, now the latest",
       [](StatsStore& s) { addHand(s, "Hero", "s2"); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(store_);
    const std::uint64_t recentReads = compareWithFreshReader();
    EXPECT_EQ(recentReads > 0, step.recent);
  }

  // The sums themselves, independently of the engine: the hero's career
  // sessions, hands and a counter, straight from the records.
  sql::Connection* c = store_.contexts().parserThreadStatisticsWriterMOC().connection();
  ASSERT_TRUE(c);
  std::int64_t rows = 0, handCount = 0, vca = 0;
  const int all = statistics::entityOf(0, 0);
  ASSERT_TRUE(statistics::StatisticsStore(*c, "test").forEachRecord(
      [&](const std::string& player, const std::string&, const statistics::StoredRecord& r) {
        if (player != "Hero" || !r.counters.present(all)) return;
        ++rows;
        handCount += r.counters.at(all, statistics::cellOfKey(all, "handCount"));
        vca += r.counters.at(all, statistics::cellOfKey(all, "VCA"));
      }));
  std::int32_t sessions = 0, hands = 0;
  StatsReader& hud = store_.queries().hudReader();
  EXPECT_EQ(hud.sum({0, 0, 0, true, 2}, Kind::VCP, Pos::AP, "Hero", 0, sessions, hands), vca);
  EXPECT_EQ(sessions, rows);
  EXPECT_EQ(hands, handCount);

  // The change log holds one row per session and date, however often it
  // changed: s0-s10, "old", and s2's first date.
  sql::Statement log = c->prepare("SELECT COUNT(*) FROM StatisticsChanges", "test");
  ASSERT_TRUE(log.step());
  EXPECT_EQ(log.int64(0), 13);
}

// A store made before the change log existed gains it when the writer opens
// it; a reader that could not read it keeps nothing across a commit.
TEST_F(RecentChangesTest, AStoreWithoutTheChangeLogIsSummedAgainAfterEveryCommit) {
  commitSql(store_, {"DROP TRIGGER StatisticsChangesInsert", "DROP TRIGGER StatisticsChangesUpdate",
                     "DROP TRIGGER StatisticsChangesMove", "DROP TRIGGER StatisticsChangesDelete",
                     "DROP TABLE StatisticsChanges"});
  EXPECT_EQ(compareWithFreshReader(), 0u);
  // Changes while there is no log (the old program writing) and when the
  // log is made again (the new one opening the store).
  addHand(store_, "Hero", "s9");
  EXPECT_EQ(compareWithFreshReader(), 0u);
  commitSql(store_, schemaStatements(StoreKind::Statistics));
  addHand(store_, "Hero", "s9");
  EXPECT_EQ(compareWithFreshReader(), 0u);
  addHand(store_, "Hero", "s9");
  EXPECT_GT(compareWithFreshReader(), 0u);
}

}  // namespace
}  // namespace tarnwick
