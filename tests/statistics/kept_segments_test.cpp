// The HUD's quick ways to long-term sums against a plain full decode of
// every record: the stored totals of each player (every cell of every
// position), and a reader that reads careers from those totals, keeps older
// sums of other ranges in segments and sums again only the segments a
// change touched, reads the players' sums ahead on several threads and
// decodes packed cells on their fast path must give exactly what summing
// the fully unpacked records gives. The store is generated with edge values
// (counts needing several varint bytes, a count beyond 32 bits, all-hands
// counters below their classes, entities without a row) and changed old and
// new, a session replaced whole, a player given only an empty record; a
// damaged blob is refused on every path.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/StatisticSums.h"
#include "platform/sql/Sql.h"
#include "statistics/StatisticsStore.h"
#include "statistics/support/StatsStore.h"

namespace tarnwick {
namespace {

using statistics::CounterSet;
using statistics::Kind;
using statistics::kKindCount;
using statistics::Pos;
using statistics::StatsInterval;
using statistics::StatsReader;
using statistics::StatsRun;
using testing::StatsStore;

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kD0 = 1767225600;  // 2026-01-01 UTC, the start of a period
std::int64_t day(int n) { return kD0 + n * kDay; }

const std::vector<std::string> kPlayers = {"Hero", "V1", "V2", "V3", "V4", "Sparse"};

std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

class KeptSegmentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A session every other day for 300 days: the hero in all of them,
    // villains in some (so some periods have sums and others only
    // records), "Sparse" in three.
    store_.begin();
    for (int s = 0; s < 150; ++s) {
      write("Hero", s);
      for (int v = 1; v <= 4; ++v)
        if (rng_() % (v + 1) == 0) write("V" + std::to_string(v), s);
      if (s == 10 || s == 70 || s == 140) write("Sparse", s);
    }
    store_.commit();
  }

  std::string session(int s) { return "session " + std::to_string(s); }

  // A record with random counters at AnyPosition and one other position:
  // mostly small, some of several varint bytes, all-hands counters now and
  // then below their classes (stored negative), a Showdown without a row.
  void write(const std::string& player, int s, std::int64_t date = 0) {
    CounterSet c;
    c.setAllPresent();
    for (int position : {0, 2})
      for (int street = 0; street < kStatisticsStreetCount; ++street) {
        const int e = statistics::entityOf(street, position);
        for (int cell = 1; cell < statistics::entityCellCount(e); ++cell) {
          const std::uint32_t r = rng_();
          c.at(e, cell) = r % 3 == 0   ? 0
                          : r % 17 == 0 ? static_cast<std::int64_t>(r % (1 << 22))
                                        : static_cast<std::int64_t>(r % 9);
        }
      }
    if (rng_() % 5 == 0) c.at(statistics::entityOf(5, 0), statistics::kRowCell) = 0;
    // Beyond 32 bits, in a counter no statistic sums.
    const int preflop = statistics::entityOf(1, 0);
    if (s % 50 == 0) c.at(preflop, statistics::cellOfKey(preflop, "R4BH")) = 1ll << 40;
    writeCounters(player, session(s), date ? date : day(2 * s), c);
  }

  void writeCounters(const std::string& player, const std::string& name, std::int64_t date,
                     const CounterSet& counters) {
    sql::Connection* c = store_.contexts().parserThreadStatisticsWriterMOC().beginUnit();
    ASSERT_TRUE(c);
    statistics::StatisticsStore store(*c, "test");
    std::int64_t id = 0;
    statistics::SessionKey key;
    statistics::StatisticsStore::Outcome outcome{};
    ASSERT_TRUE(store.playerForWriting(player, id));
    ASSERT_TRUE(store.sessionForWriting(name, date, key));
    ASSERT_TRUE(store.writeRecord(id, key, counters, true,
                                  statistics::StatisticsStore::Write::CreateOrReplace, outcome));
  }

  // Every kind at every street argument, with the session and hand counts
  // each fills, per player: through the reader, as a HUD pass asks them.
  std::map<std::string, std::vector<std::int32_t>> viaReader(StatsReader& reader,
                                                             const StatsInterval& interval) {
    std::map<std::string, std::vector<std::int32_t>> out;
    StatsRun run(reader);
    reader.readAhead(interval, Pos::AP, kPlayers, 3);
    for (const std::string& player : kPlayers)
      out[player] = testing::readEveryKind(reader, interval, player);
    return out;
  }

  // The same from every record unpacked in full and summed here.
  std::map<std::string, std::vector<std::int32_t>> viaFullDecode(const StatsInterval& interval) {
    std::map<std::string, std::vector<CounterSet>> rows;
    sql::Connection* c = store_.contexts().parserThreadStatisticsWriterMOC().connection();
    const statistics::DateRange range = statistics::dateRange(interval);
    EXPECT_TRUE(statistics::StatisticsStore(*c, "test").forEachRecord(
        [&](const std::string& player, const std::string&, const statistics::StoredRecord& r) {
          if (r.date >= range.lo && r.date <= range.hi) rows[player].push_back(r.counters);
        }));
    const int cls = statistics::classIndex(interval.tableClass);
    std::map<std::string, std::vector<std::int32_t>> out;
    for (const std::string& player : kPlayers)
      for (int street = 0; street <= 5; ++street)
        for (int k = 0; k < kKindCount; ++k) {
          const Kind kind = static_cast<Kind>(k);
          const int e = statistics::entityOf(statistics::streetIndexFor(kind, street), 0);
          const int handCell = statistics::handCountCell(cls);
          const int cell =
              kind == Kind::SSP
                  ? handCell
                  : statistics::kindCell(kind, cls, statistics::streetIndexFor(kind, street));
          std::int64_t value = 0, sessions = 0, hands = 0;
          for (const CounterSet& r : rows[player]) {
            sessions += r.at(e, statistics::kRowCell);
            hands += r.at(e, handCell);
            if (cell >= 0) value += r.at(e, cell);
          }
          out[player].insert(out[player].end(), {saturate(value), saturate(sessions),
                                                 kind == Kind::SSP ? 0 : saturate(hands)});
        }
    return out;
  }

  // Every cell of every position of each player's totals, as a career read
  // gets them from the store (the stored totals of a player with enough
  // records, the records of one with fewer), against the records summed
  // here.
  void expectTotalsOfEveryCell() {
    sql::Connection* c = store_.contexts().parserThreadStatisticsWriterMOC().connection();
    ASSERT_TRUE(c);
    statistics::StatisticsStore store(*c, "test");
    std::map<std::string, CounterSet> sums;
    std::map<std::string, std::int64_t> records;
    ASSERT_TRUE(store.forEachRecord(
        [&](const std::string& player, const std::string&, const statistics::StoredRecord& r) {
          sums[player].add(r.counters);
          ++records[player];
        }));
    for (const auto& [player, expected] : sums) {
      std::optional<std::int64_t> id;
      ASSERT_TRUE(store.findPlayer(player, id));
      ASSERT_TRUE(id);
      sql::Statement totals =
          c->prepare("SELECT sessions FROM StatisticsTotals WHERE id = ?1", "test");
      totals.bind(1, *id);
      const std::int64_t n = records[player];
      if (n >= kStatisticsTotalsMinimum) {
        ASSERT_TRUE(totals.step()) << player;
        EXPECT_EQ(totals.int64(0), n) << player;
      } else {
        EXPECT_FALSE(totals.step()) << player << " has " << n << " records";
      }
      for (int position = 0; position < kStatisticsPositionCount; ++position) {
        statistics::PositionSums got;
        ASSERT_TRUE(store.sumPosition(*id, position, std::numeric_limits<std::int64_t>::min(),
                                      std::numeric_limits<std::int64_t>::max(), got));
        for (int street = 0; street < kStatisticsStreetCount; ++street) {
          const int e = statistics::entityOf(street, position);
          for (int cell = 0; cell < statistics::entityCellCount(e); ++cell)
            ASSERT_EQ(got.cell(street, cell), expected.at(e, cell))
                << player << " position " << position << " street " << street << " cell " << cell;
        }
      }
    }
  }

  void expectSameSums(const char* when) {
    SCOPED_TRACE(when);
    expectTotalsOfEveryCell();
    StatsReader& hud = store_.queries().hudReader();
    for (const StatsInterval& interval : intervals_) {
      hud.setInterval(interval);
      EXPECT_EQ(viaReader(hud, interval), viaFullDecode(interval));
    }
  }

  StatsStore store_;
  std::mt19937 rng_{27};
  const std::vector<StatsInterval> intervals_ = {
      {0, 0, 0, true, 2},                  // live career, all hands
      {0, 0, 2, true, 2},                  // live career, short-handed
      {day(40), day(250), 1, false, 0},    // pane, days 40-250, full ring
      {day(100), 0, 0, false, 2},          // live from day 100
      {0, 0, 1, true, 0},                  // pane career, full ring
      {0, day(200), 0, true, 1},           // replayer career, before day 200
  };
};

TEST_F(KeptSegmentsTest, SumsEqualAFullDecodeThroughOldAndNewChanges) {
  StatsReader& hud = store_.queries().hudReader();
  expectSameSums("first read");
  EXPECT_GT(hud.readAheadCount(), 0u);

  const std::uint64_t segmentReads = hud.segmentReadCount();
  store_.begin();
  write("Hero", 5);  // an old session rewritten
  write("V1", 6);    // and another player's
  store_.commit();
  expectSameSums("old sessions changed");
  EXPECT_GT(hud.segmentReadCount(), segmentReads) << "the untouched segments were kept";

  store_.begin();
  write("Hero", 149);          // the latest session
  write("V2", 200, day(-40));  // a session older than all
  store_.commit();
  expectSameSums("latest and oldest sessions changed");

  store_.moveSession(session(30), day(299));
  expectSameSums("an old session moved to the latest date");
  expectSameSums("nothing changed");

  // A session imported again: its players' records written anew, one of
  // them new; and records created empty, one of a player with no other.
  store_.begin();
  for (const char* player : {"Hero", "V1", "V2", "V3", "Sparse"}) write(player, 80);
  sql::Connection* c = store_.contexts().parserThreadStatisticsWriterMOC().beginUnit();
  ASSERT_TRUE(c);
  statistics::StatisticsStore store(*c, "test");
  std::int64_t id = 0;
  statistics::SessionKey key;
  bool created = false;
  ASSERT_TRUE(store.playerForWriting("V4", id));
  ASSERT_TRUE(store.sessionForWriting(session(300), day(301), key));
  ASSERT_TRUE(store.createRecord(id, key, created));
  ASSERT_TRUE(created);
  ASSERT_TRUE(store.playerForWriting("Empty", id));
  ASSERT_TRUE(store.createRecord(id, key, created));
  store_.commit();
  expectSameSums("a session replaced and records created empty");
}

TEST_F(KeptSegmentsTest, ADamagedBlobIsRefusedOnEveryPath) {
  expectSameSums("before the damage");
  // A street longer than the blob, in V4's totals (which a career reads),
  // then in the middle one of Sparse's three records (its periods have no
  // sums, so a range over it, and its career, read the record itself).
  const StatsInterval career{0, 0, 0, true, 2};
  const StatsInterval range{day(40), day(250), 0, false, 0};
  const struct {
    const char* damaged;
    const char* player;
    const char* update;
    StatsInterval interval;
  } cases[] = {
      {"the totals", "V4",
       "UPDATE StatisticsTotals SET AnyPosition = x'0105000002' WHERE id = "
       "(SELECT id FROM StatisticsPlayers WHERE name = 'V4')",
       career},
      {"a record", "Sparse",
       "UPDATE StatisticsRecords SET AnyPosition = x'0105000002' WHERE player = "
       "(SELECT id FROM StatisticsPlayers WHERE name = 'Sparse') AND session = "
       "(SELECT id FROM StatisticsSessions WHERE name = 'session 70')",
       range},
      {"a record, read for a career", "Sparse", "", career},
  };
  for (const auto& damage : cases) {
    SCOPED_TRACE(damage.damaged);
    const std::string damaged = damage.player;
    std::map<std::string, std::vector<std::int32_t>> before;
    if (*damage.update) {
      before = viaFullDecode(damage.interval);
      sql::Connection* c = store_.contexts().parserThreadStatisticsWriterMOC().beginUnit();
      ASSERT_TRUE(c);
      ASSERT_TRUE(c->exec(damage.update, "test damage"));
      ASSERT_TRUE(store_.contexts().parserThreadStatisticsWriterMOC().save());
    }

    // Read ahead and kept segments alike: every answer for the damaged
    // player is a failure with the counts left as they were; the others are
    // unchanged.
    StatsReader& hud = store_.queries().hudReader();
    hud.setInterval(damage.interval);
    const auto got = viaReader(hud, damage.interval);
    const std::vector<std::int32_t>& bad = got.at(damaged);
    for (std::size_t i = 0; i < bad.size(); i += 3)
      EXPECT_EQ(std::vector<std::int32_t>(bad.begin() + i, bad.begin() + i + 3),
                (std::vector<std::int32_t>{-1, 0, 0}))
          << i / 3;
    for (const auto& [player, sums] : before)
      if (player != damaged) {
        EXPECT_EQ(got.at(player), sums) << player;
      }
  }
}

}  // namespace
}  // namespace tarnwick
