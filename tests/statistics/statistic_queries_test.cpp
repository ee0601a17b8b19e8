// The statistic queries over small stores: interval settings and their
// predicates, the counts protocol, thread codes, failures, runs that share
// one scan per table, and two workers querying at once.

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "statistics/support/StatsStore.h"

namespace tarnwick {
namespace {

using statistics::Kind;
using statistics::Pos;
using statistics::StatsInterval;
using statistics::StatsRun;
using testing::localTime;
using testing::StatsStore;

constexpr ThreadCode kHud = ThreadCode::Hud;
constexpr ThreadCode kPane = ThreadCode::StatisticsPane;

// ---------------------------------------------------------------------------
// Intervals over a fixture history: each session's AIA is a power of two,
// so a sum names exactly the sessions it took.

class IntervalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dates_ = {
        localTime(2025, 12, 31, 23, 59),  // 0 year before
        localTime(2026, 1, 1, 0, 0),      // 1 year start
        localTime(2026, 3, 1, 0, 0),      // 2 month start
        localTime(2026, 3, 9, 23, 59),    // 3 the day before (Monday)
        localTime(2026, 3, 10, 0, 0),     // 4 day start
        localTime(2026, 3, 10, 23, 59),   // 5 day end
        localTime(2026, 3, 11, 0, 0),     // 6 next day
        localTime(2026, 3, 15, 23, 59),   // 7 week end (Sunday)
        localTime(2026, 3, 16, 0, 0),     // 8 next week
        localTime(2026, 3, 31, 23, 59),   // 9 month end
        localTime(2026, 4, 1, 0, 0),      // 10 next month
        localTime(2026, 12, 31, 23, 59),  // 11 year end
        localTime(2027, 1, 1, 0, 0),      // 12 next year
        localTime(2024, 6, 1, 12, 0),     // 13 long ago
    };
    store_.begin();
    for (std::size_t i = 0; i < dates_.size(); ++i) {
      const std::string id = "s" + std::to_string(i);
      store_.insert(0, 0, "Hero", id, dates_[i], {{"AIA", 1 << i}, {"handCount", 1}});
      store_.insert(5, 0, "Hero", id, dates_[i], {{"handCount", 1}});
      store_.insert(0, 0, "Villain", id, dates_[i], {{"AIA", 1 << 20}, {"handCount", 100}});
    }
    store_.commit();
  }

  static int mask(std::initializer_list<int> sessions) {
    int m = 0;
    for (int s : sessions) m |= 1 << s;
    return m;
  }

  std::vector<std::int64_t> dates_;
  StatsStore store_;
};

TEST_F(IntervalTest, PeriodsAndBoundsSelectTheirSessionsOnly) {
  const auto day = [](int y, int m, int d) { return localTime(y, m, d); };
  struct Case {
    const char* name;
    int calcType;
    bool career;
    std::int64_t earliest, latest;
    int expected;
  };
  const std::int64_t dayStart = day(2026, 3, 10), dayEnd = day(2026, 3, 10) + 86399;
  const Case cases[] = {
      // Statistics pane: both bounds included.
      {"pane day", 0, false, dayStart, dayEnd, mask({4, 5})},
      {"pane week", 0, false, day(2026, 3, 9), day(2026, 3, 15) + 86399, mask({3, 4, 5, 6, 7})},
      {"pane month", 0, false, day(2026, 3, 1), day(2026, 3, 31) + 86399,
       mask({2, 3, 4, 5, 6, 7, 8, 9})},
      {"pane year", 0, false, day(2026, 1, 1), day(2026, 12, 31) + 86399,
       mask({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
      {"pane career", 0, true, dayStart, dayEnd, (1 << 14) - 1},
      {"pane bounds are session dates", 0, false, dates_[4], dates_[7], mask({4, 5, 6, 7})},
      // Playback: the latest date itself is excluded, career keeps the bound.
      {"playback day", 1, false, dayStart, day(2026, 3, 11), mask({4, 5})},
      {"playback latest excluded", 1, false, dates_[4], dates_[7], mask({4, 5, 6})},
      {"playback career", 1, true, dates_[8], dates_[4], mask({0, 1, 2, 3, 13})},
      // Live HUD: no upper bound; career takes everything.
      {"live since day start", 2, false, dayStart, dayStart, mask({4, 5, 6, 7, 8, 9, 10, 11, 12})},
      {"live other type", -1, false, dates_[11], 0, mask({11, 12})},
      {"live career", 2, true, dayStart, dayStart, (1 << 14) - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (ThreadCode thread : {ThreadCode::Hud, ThreadCode::StatisticsPane}) {
      auto* reader = store_.queries().readerForThread(thread);
      reader->setStatisticsIntervalEarliestDate(c.earliest);
      reader->setStatisticsIntervalLatestDate(c.latest);
      reader->setStatisticsIntervalCareerMode(c.career);
      reader->setStatisticsCalculationType(c.calcType);
      reader->setStatisticsIntervalPlayersLeft(0);
      std::int32_t sessions = 0, hands = 0;
      EXPECT_EQ(store_.queries().getAIPAP("Hero", 0, sessions, hands, thread), c.expected);
      const int n = __builtin_popcount(static_cast<unsigned>(c.expected));
      EXPECT_EQ(sessions, n);
      EXPECT_EQ(hands, n);
    }
  }
}

TEST_F(IntervalTest, CalculationTypeKeepsTheLowEightBits) {
  auto& hud = store_.queries().hudReader();
  hud.setInterval({dates_[4], dates_[7], 0, false, 0});
  hud.setStatisticsCalculationType(257);  // stored as 1: playback, latest excluded
  EXPECT_EQ(hud.statisticsCalculationType(), 1);
  std::int32_t s = 0, h = 0;
  EXPECT_EQ(store_.queries().getAIPAP("Hero", 0, s, h, kHud), mask({4, 5, 6}));
}

TEST_F(IntervalTest, NamesMatchExactly) {
  auto& q = store_.queries();
  q.paneReader().setInterval({0, 0, 0, true, 0});
  for (const char* name : {"hero", "Hero ", "Her%", "Her_", "*", "Hero' OR '1'='1"}) {
    std::int32_t s = 0, h = 0;
    EXPECT_EQ(q.getAIPAP(name, 0, s, h, kPane), 0) << name;
    EXPECT_EQ(s, 0);
    EXPECT_EQ(h, 0);
  }
}

TEST_F(IntervalTest, HudSessionCountIgnoresCareerMode) {
  auto& q = store_.queries();
  auto& hud = q.hudReader();
  // Live: at or after the earliest date, career or not.
  for (bool career : {false, true}) {
    hud.setInterval({dates_[4], 0, 0, career, 2});
    EXPECT_EQ(q.getPlayerSessionCountWithStartEndDates("Hero"), 9);
  }
  // Playback: [earliest, latest).
  hud.setInterval({dates_[4], dates_[7], 0, true, 1});
  EXPECT_EQ(q.getPlayerSessionCountWithStartEndDates("Hero"), 3);
  EXPECT_EQ(q.getPlayerSessionCountWithStartEndDates("Nobody"), 0);
}

// ---------------------------------------------------------------------------
// The counts protocol and the thread codes.

class ProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.begin();
    // Two sessions: AIA 2 and empty, hand counts 10 and 5; the showdown
    // rows carry 3 and 1 hands.
    store_.insert(0, 9, "Hero", "a", 100, {{"AIA", 2}, {"AIF", 1}, {"handCount", 10},
                                            {"handCountFull", 4}});
    store_.insert(0, 9, "Hero", "b", 200, {{"handCount", 5}});
    store_.insert(5, 9, "Hero", "a", 100, {{"handCount", 3}, {"SCA", 2}, {"SWA", 1}});
    store_.insert(5, 9, "Hero", "b", 200, {{"handCount", 1}, {"SCA", 1}});
    store_.insert(1, 0, "Hero", "a", 100, {{"handCount", 10}});
    store_.insert(1, 0, "Hero", "b", 200, {{"handCount", 5}});
    store_.commit();
    store_.queries().paneReader().setInterval({0, 0, 0, true, 0});
    store_.queries().hudReader().setInterval({0, 0, 0, true, 2});
  }
  StatsStore store_;
};

TEST_F(ProtocolTest, CountsAreFilledOnlyWhileTheyHoldZero) {
  auto& q = store_.queries();
  struct Case {
    const char* name;
    std::int32_t sessionsIn, handsIn;
    std::int32_t result, sessionsOut, handsOut;
  };
  const Case cases[] = {
      {"both open", 0, 0, 2, 2, 15},
      {"both filled", 7, 9, 2, 7, 9},
      {"sessions filled", 7, 0, 2, 7, 15},
      {"hands filled", 0, 9, 2, 2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t s = c.sessionsIn, h = c.handsIn;
    EXPECT_EQ(q.getAIPBT("Hero", 0, s, h, kPane), c.result);
    EXPECT_EQ(s, c.sessionsOut);
    EXPECT_EQ(h, c.handsOut);
  }
  // A player without rows: 0, and an open pair stays open for the next query.
  std::int32_t s = 0, h = 0;
  EXPECT_EQ(q.getAIPBT("Nobody", 0, s, h, kPane), 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(q.getAIPBT("Hero", 0, s, h, kPane), 2);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(h, 15);
  // The class picks the counter and the hand count.
  q.paneReader().setStatisticsIntervalPlayersLeft(1);
  s = h = 0;
  EXPECT_EQ(q.getAIPBT("Hero", 0, s, h, kPane), 1);
  EXPECT_EQ(h, 4);
}

TEST_F(ProtocolTest, HandsSeenNeverTouchesTheHandTotal) {
  auto& q = store_.queries();
  for (int street : {0, 5, -1}) {  // the showdown hands, not all hands
    std::int32_t s = 0, h = 0;
    EXPECT_EQ(q.getSSPBT("Hero", street, s, h, kPane), 4) << street;
    EXPECT_EQ(s, 2);
    EXPECT_EQ(h, 0);
  }
  // The showdown queries report the Showdown hand count as their hand total.
  std::int32_t s = 0, h = 0;
  EXPECT_EQ(q.getSDSBT("Hero", s, h, kPane), 3);
  EXPECT_EQ(q.getSDWBT("Hero", s, h, kPane), 1);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(h, 4);
}

TEST_F(ProtocolTest, ContinuationBetsMadePreflopAreZeroButFillTheCounts) {
  std::int32_t s = 0, h = 0;
  EXPECT_EQ(store_.queries().getBCPAP("Hero", 1, s, h, kHud), 0);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(h, 15);
}

TEST_F(ProtocolTest, OnlyTheReaderThreadCodesAreServed) {
  auto& q = store_.queries();
  // The other threads, and values outside the enumeration.
  for (ThreadCode thread : {static_cast<ThreadCode>(-1), static_cast<ThreadCode>(0),
                            ThreadCode::Import, ThreadCode::Graph, ThreadCode::Analysis,
                            static_cast<ThreadCode>(6)}) {
    std::int32_t s = 0, h = 0;
    EXPECT_EQ(q.getAIPBT("Hero", 0, s, h, thread), 0) << static_cast<int>(thread);
    EXPECT_EQ(q.getSDSBT("Hero", s, h, thread), 0) << static_cast<int>(thread);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(q.readerForThread(thread), nullptr);
  }
  EXPECT_EQ(q.hudReader().selectCount() + q.paneReader().selectCount(), 0u);
}

TEST(StatisticQueriesSums, SaturateAtTheIntegerLimit) {
  StatsStore store;
  const std::int64_t big = std::numeric_limits<std::int32_t>::max();
  store.insert(0, 0, "Hero", "a", 1, {{"VCA", big}, {"handCount", big}});
  store.insert(0, 0, "Hero", "b", 2, {{"VCA", big}, {"handCount", big}});
  store.queries().paneReader().setInterval({0, 0, 0, true, 0});
  std::int32_t s = 0, h = 0;
  EXPECT_EQ(store.queries().getVCPAP("Hero", 0, s, h, kPane), big);
  EXPECT_EQ(h, big);
}

// ---------------------------------------------------------------------------
// Failures are told apart from "no data".

std::atomic<int> gQueryLogLines{0};

TEST(StatisticQueriesFailure, AMissingStoreIsAFailureNotAZero) {
  testing::ScratchDir dir;
  StoreContexts contexts(dir.path());  // never initialised: no statistics file
  statistics::StatisticQueries q(contexts);
  q.paneReader().setInterval({0, 0, 0, true, 0});

  gQueryLogLines = 0;
  setLogSink([](std::string_view tag, std::string_view) {
    if (tag == "statistics query") ++gQueryLogLines;
  });
  {
    StatsRun run(q.paneReader());
    std::int32_t s = 0, h = 0;
    EXPECT_FALSE(q.paneReader().sum(Kind::AIP, Pos::AP, "Hero", 0, s, h).has_value());
    std::int32_t s2 = 7, h2 = 9;
    EXPECT_EQ(q.getB3PAP("Hero", 2, s2, h2, kPane), 0);
    EXPECT_EQ(s2, 7);
    EXPECT_EQ(h2, 9);
    EXPECT_EQ(q.getSDWAP("Hero", s2, h2, kPane), 0);
  }
  setLogSink(nullptr);
  EXPECT_EQ(gQueryLogLines.load(), 1);  // one line for the run, not one per query
}

// ---------------------------------------------------------------------------
// Runs: one SELECT per table, the same answers as single queries.

TEST(StatisticQueriesRun, AFullSetOfOnePositionScansEachTableOnce) {
  StatsStore store;
  store.begin();
  for (int s = 0; s < 6; ++s) {
    for (int i = 0; i < 3; ++i) {
      std::map<std::string, std::int64_t> v = {{"handCount", 10 * s + i + 1}};
      if (s < 5)
        for (const char* c : {"S3A", "F3A", "B1A", "BCA", "AIA", "VCA", "RA", "UBA", "CCA"})
          v[c] = s + i + static_cast<int>(c[0]);
      else
        v = {{"handCount", 2 + i}, {"SCA", 2}, {"SWA", i % 2}};
      store.insert(s, 8, "Hero", "s" + std::to_string(i), 100 + i, v);
    }
  }
  store.commit();
  auto& q = store.queries();
  auto& pane = q.paneReader();
  pane.setInterval({0, 0, 0, true, 0});

  auto fullSet = [&](std::vector<std::int32_t>& out) {
    for (const auto& nq : statistics::namedQueries()) {
      if (nq.pos != Pos::CO) continue;
      for (int street : {1, 2, 3, 4, 0}) {
        std::int32_t s = 0, h = 0;
        out.push_back(q.callNamed(nq.selector, "Hero", street, s, h, kPane));
        out.push_back(s);
        out.push_back(h);
      }
    }
  };
  std::vector<std::int32_t> alone, inRun, again;
  fullSet(alone);  // lone queries: each reads its own counter
  // Another player's commit changes the store: nothing kept is used.
  store.insert(0, 8, "Other", "s0", 100, {{"AIA", 5}});
  auto before = pane.selectCount();
  {
    StatsRun run(pane);
    fullSet(inRun);
  }
  EXPECT_EQ(inRun, alone);
  EXPECT_EQ(pane.selectCount() - before, 6u);  // Preflop..River, AllStreets, Showdown

  // The store unchanged, the next pass reads nothing.
  before = pane.selectCount();
  {
    StatsRun run(pane);
    fullSet(again);
  }
  EXPECT_EQ(again, alone);
  EXPECT_EQ(pane.selectCount(), before);

  // A new run, and a lone query, see rows committed after the last one.
  const std::int32_t aip = alone[static_cast<std::size_t>((static_cast<int>(Kind::AIP) * 5 + 4) * 3)];
  store.insert(0, 8, "Hero", "late", 500, {{"AIA", 1000}});
  {
    StatsRun run(pane);
    std::int32_t s = 0, h = 0;
    EXPECT_EQ(q.getAIPCO("Hero", 0, s, h, kPane), aip + 1000);
    EXPECT_EQ(s, 4);
  }
  store.insert(0, 8, "Hero", "later", 600, {{"AIA", 10000}});
  std::int32_t s = 0, h = 0;
  EXPECT_EQ(q.getAIPCO("Hero", 0, s, h, kPane), aip + 11000);
  EXPECT_EQ(s, 5);
}

// The live HUD's earliest date moves with the clock on every pass: its sums
// are kept while no session enters or leaves the interval, and the bounds
// still select exactly their sessions.
TEST(StatisticQueriesRun, AMovingLiveIntervalKeepsItsSumsUntilASessionLeavesIt) {
  StatsStore store;
  store.begin();
  for (int i = 0; i < 4; ++i) {
    store.insert(0, 0, "Hero", "s" + std::to_string(i), 1000 * (i + 1),
                 {{"VCA", 1 << i}, {"handCount", 10}});
    store.insert(1, 0, "Hero", "s" + std::to_string(i), 1000 * (i + 1), {{"handCount", 10}});
  }
  store.commit();
  auto& q = store.queries();
  auto& hud = q.hudReader();
  struct Step {
    std::int64_t earliest;
    std::int32_t vcp;      // sessions 2000, 3000, 4000 are 2, 4, 8
    bool reads;            // whether the pass goes to the store
  };
  const Step steps[] = {
      {1500, 2 | 4 | 8, true},  {1560, 2 | 4 | 8, false}, {2000, 2 | 4 | 8, false},
      {2001, 4 | 8, true},      {2999, 4 | 8, false},     {4001, 0, false},
      {0, 15, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.earliest);
    hud.setInterval({step.earliest, 0, 0, false, 2});
    const auto before = hud.selectCount();
    StatsRun run(hud);
    std::int32_t s = 0, h = 0;
    EXPECT_EQ(q.getVCPAP("Hero", 0, s, h, kHud), step.vcp);
    EXPECT_EQ(q.getSSPAP("Hero", 1, s, h, kHud), 10 * __builtin_popcount(step.vcp));
    EXPECT_EQ(s, __builtin_popcount(step.vcp));
    EXPECT_EQ(hud.selectCount() > before, step.reads);
  }
}

TEST(StatisticQueriesRun, ARunAskedForFewKindsStillAnswersTheOthers) {
  StatsStore store;
  store.insert(2, 0, "Hero", "a", 1, {{"B1A", 3}, {"F1A", 4}, {"handCount", 9}});
  auto& pane = store.queries().paneReader();
  pane.setInterval({0, 0, 0, true, 0});
  StatsRun run(pane, statistics::kindBit(Kind::B1P));
  std::int32_t s = 0, h = 0;
  EXPECT_EQ(store.queries().getB1PAP("Hero", 2, s, h, kPane), 3);
  EXPECT_EQ(store.queries().getF1PAP("Hero", 2, s, h, kPane), 4);
  EXPECT_EQ(store.queries().getB1PAP("Hero", 2, s, h, kPane), 3);
  EXPECT_EQ(pane.selectCount(), 2u);
  EXPECT_EQ(pane.handsPlayed(pane.interval(), Pos::AP, "Hero").value_or(-1), 0);
}

// ---------------------------------------------------------------------------
// Two workers with different settings, querying at the same time.

TEST(StatisticQueriesThreads, TwoWorkersNeverSeeEachOthersSettings) {
  StatsStore store;
  store.begin();
  for (int i = 0; i < 6; ++i)
    store.insert(0, 0, "Hero", "s" + std::to_string(i), 1000 * (i + 1),
                 {{"VCA", 1 << i}, {"VCF", 1 << (i + 8)}, {"handCount", 1}, {"handCountFull", 2}});
  store.commit();
  auto& q = store.queries();
  // HUD: live, full ring, sessions from the fourth on. Pane: career, all hands.
  const std::int32_t hudExpected = (1 << 11) | (1 << 12) | (1 << 13);
  const std::int32_t paneExpected = 63;
  std::atomic<int> failures{0};
  auto worker = [&](ThreadCode thread, StatsInterval interval, std::int32_t expected,
                    std::int32_t expectedHands) {
    auto* reader = q.readerForThread(thread);
    for (int i = 0; i < 1000; ++i) {
      reader->setStatisticsIntervalEarliestDate(interval.earliest);
      reader->setStatisticsIntervalLatestDate(interval.latest);
      reader->setStatisticsIntervalPlayersLeft(interval.tableClass);
      reader->setStatisticsIntervalCareerMode(interval.careerMode);
      reader->setStatisticsCalculationType(interval.calcType);
      StatsRun run(*reader);
      std::int32_t s = 0, h = 0;
      if (q.getVCPAP("Hero", 0, s, h, thread) != expected || h != expectedHands) ++failures;
    }
  };
  std::thread hud(worker, ThreadCode::Hud, StatsInterval{4000, 0, 1, false, 2}, hudExpected, 6);
  std::thread pane(worker, ThreadCode::StatisticsPane, StatsInterval{0, 0, 0, true, 0},
                   paneExpected, 6);
  hud.join();
  pane.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace tarnwick
