// Every one of the 240 named queries reads the table and column its name
// means, for every street argument, table-size class and both reader thread
// codes. Each cell of the store holds a value that encodes its table and
// column, so a sum decodes to exactly where it was read.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "database/Schema.h"
#include "statistics/support/StatsStore.h"

namespace tarnwick {
namespace {

using testing::StatsStore;

constexpr int kHandCountCode = 200;

std::int64_t cellCode(int table, int column) { return table * 256 + column + 1; }

class QueryWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.begin();
    for (int s = 0; s < 6; ++s) {
      for (int p = 0; p < 10; ++p) {
        const int table = s * 10 + p;
        std::map<std::string, std::int64_t> hero, other;
        const auto& cols = statisticsCounterColumns(s, p);
        for (std::size_t c = 0; c < cols.size(); ++c) {
          hero[cols[c]] = cellCode(table, static_cast<int>(c));
          other[cols[c]] = 7;
        }
        for (int h = 0; h < 4; ++h) {
          hero[std::string(kStatisticsHandCounts[static_cast<std::size_t>(h)])] =
              cellCode(table, kHandCountCode + h);
          other[std::string(kStatisticsHandCounts[static_cast<std::size_t>(h)])] = 7;
        }
        // Two sessions of the hero with the same cells: every sum is twice
        // the cell's code. Another player's rows must never be summed.
        store_.insert(s, p, "Hero", "s1", 1000, hero);
        store_.insert(s, p, "Hero", "s2", 2000, hero);
        store_.insert(s, p, "Villain", "s1", 1000, other);
      }
    }
    store_.commit();
  }

  StatsStore store_;
};

// The meaning of a query name, written out independently of the engine's
// tables: the counter stem it sums, and whether its street argument falls
// back to Showdown (SSP), is always Showdown (SDW, SDS) or falls back to
// AllStreets.
struct Meaning {
  std::string stem;  // empty: the hand count
  enum { ElseAll, ElseShowdown, Showdown } street;
};

const std::map<std::string, Meaning>& meanings() {
  static const std::map<std::string, Meaning> m = {
      {"SSP", {"", Meaning::ElseShowdown}}, {"AIP", {"AI", Meaning::ElseAll}},
      {"S1B", {"S1", Meaning::ElseAll}},    {"S2B", {"S2", Meaning::ElseAll}},
      {"S3B", {"S3", Meaning::ElseAll}},    {"S4B", {"S4", Meaning::ElseAll}},
      {"SCB", {"SCB", Meaning::ElseAll}},   {"F1P", {"F1", Meaning::ElseAll}},
      {"F2P", {"F2", Meaning::ElseAll}},    {"F3P", {"F3", Meaning::ElseAll}},
      {"F4P", {"F4", Meaning::ElseAll}},    {"FCP", {"FC", Meaning::ElseAll}},
      {"B1P", {"B1", Meaning::ElseAll}},    {"B2P", {"B2", Meaning::ElseAll}},
      {"B3P", {"B3", Meaning::ElseAll}},    {"B4P", {"B4", Meaning::ElseAll}},
      {"BCP", {"BC", Meaning::ElseAll}},    {"UBP", {"UB", Meaning::ElseAll}},
      {"SDW", {"SW", Meaning::Showdown}},   {"SDS", {"SC", Meaning::Showdown}},
      {"CC", {"CC", Meaning::ElseAll}},     {"BRC", {"BR", Meaning::ElseAll}},
      {"RA", {"R", Meaning::ElseAll}},      {"VCP", {"VC", Meaning::ElseAll}},
  };
  return m;
}

const std::map<std::string, int>& positionIndex() {
  static const std::map<std::string, int> m = {{"AP", 0}, {"SB", 1}, {"BB", 2}, {"UG", 3},
                                               {"EP", 4}, {"MP", 5}, {"LP", 6}, {"HJ", 7},
                                               {"CO", 8}, {"BT", 9}};
  return m;
}

TEST_F(QueryWiringTest, EveryNamedQuerySumsItsOwnTableAndColumn) {
  const auto& all = statistics::namedQueries();
  std::set<std::string> selectors;
  for (const auto& q : all) selectors.insert(std::string(q.selector));
  ASSERT_EQ(selectors.size(), 240u);

  const char* suffixOf[] = {"A", "F", "S", "H"};
  // Lone queries read their own column; inside runs one SELECT sums every
  // column of a table, and each query takes its own from that result.
  for (bool inRun : {false, true}) {
    SCOPED_TRACE(inRun ? "inside runs" : "lone queries");
    std::optional<statistics::StatsRun> hudRun, paneRun;
    store_.queries().hudReader().forgetSums();
    store_.queries().paneReader().forgetSums();
    if (inRun) {
      hudRun.emplace(store_.queries().hudReader());
      paneRun.emplace(store_.queries().paneReader());
    }
    for (const std::string& selector : selectors) {
      SCOPED_TRACE(selector);
      // "getRAHJ:street:..." -> kind "RA", position "HJ".
      const std::string name = selector.substr(3, selector.find(':') - 3);
      const std::string kindName = name.substr(0, name.size() - 2);
      const std::string posName = name.substr(name.size() - 2);
      ASSERT_TRUE(meanings().count(kindName));
      ASSERT_TRUE(positionIndex().count(posName));
      const Meaning& m = meanings().at(kindName);
      const bool showdownMember = m.street == Meaning::Showdown;
      EXPECT_EQ(selector.find(":street:") == std::string::npos, showdownMember);

      for (ThreadCode thread : {ThreadCode::Hud, ThreadCode::StatisticsPane}) {
        for (int street : {-1, 0, 1, 2, 3, 4, 5, 6}) {
          for (int playersLeft : {-1, 0, 1, 2, 3, 4}) {
            store_.queries().readerForThread(thread)->setInterval(
                {0, 0, playersLeft, /*career*/ true, /*calc*/ 0});
            int expStreet = street >= 1 && street <= 4 ? street : 0;
            if (m.street == Meaning::ElseShowdown && expStreet == 0) expStreet = 5;
            if (m.street == Meaning::Showdown) expStreet = 5;
            const int table = expStreet * 10 + positionIndex().at(posName);
            const int cls = playersLeft >= 1 && playersLeft <= 3 ? playersLeft : 0;
            const auto& cols = statisticsCounterColumns(expStreet, table % 10);
            std::int64_t expected;
            if (m.stem.empty()) {
              expected = 2 * cellCode(table, kHandCountCode + cls);
            } else {
              auto it = std::find(cols.begin(), cols.end(), m.stem + suffixOf[cls]);
              ASSERT_NE(it, cols.end());
              expected = 2 * cellCode(table, static_cast<int>(it - cols.begin()));
            }
            std::int32_t sessions = 0, hands = 0;
            std::int32_t got =
                store_.queries().callNamed(selector, "Hero", street, sessions, hands, thread);
            ASSERT_EQ(got, expected) << "thread " << static_cast<int>(thread) << " street "
                                     << street << " players_left " << playersLeft;
            EXPECT_EQ(sessions, 2);
            EXPECT_EQ(hands, m.stem.empty() ? 0 : 2 * cellCode(table, kHandCountCode + cls));
          }
        }
      }
    }
  }
}

TEST_F(QueryWiringTest, NamedMembersAreTheSameQueriesAsTheirSelectors) {
  auto& q = store_.queries();
  q.paneReader().setInterval({0, 0, 2, true, 0});
  std::int32_t s1 = 0, h1 = 0, s2 = 0, h2 = 0;
  constexpr ThreadCode kPane = ThreadCode::StatisticsPane;
  EXPECT_EQ(q.getRAHJ("Hero", 2, s1, h1, kPane),
            q.callNamed("getRAHJ:street:sessionCount:totalHandCount:forThread:", "Hero", 2, s2,
                        h2, kPane));
  EXPECT_EQ(q.getSDWBT("Hero", s1, h1, kPane),
            q.callNamed("getSDWBT:sessionCount:totalHandCount:forThread:", "Hero", 0, s2, h2,
                        kPane));
  // Names that are none of the 240 never reach the store.
  std::int32_t s = 3, h = 4;
  for (const char* bad : {"getSDWBT:street:sessionCount:totalHandCount:forThread:",
                          "getXYZAP:street:sessionCount:totalHandCount:forThread:", "getRAHJ", ""}) {
    EXPECT_EQ(q.callNamed(bad, "Hero", 1, s, h, kPane), 0) << bad;
    EXPECT_EQ(s, 3);
    EXPECT_EQ(h, 4);
  }
}

}  // namespace
}  // namespace tarnwick
