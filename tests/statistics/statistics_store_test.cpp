// The packed statistics store under the writer and the queries: the
// packing gives back every cell and refuses damaged blobs without reading
// past them; the period sums always add up to the records they stand for,
// whatever is written, rewritten or moved; and a store of the earlier
// layout is refused.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "database/StoreContexts.h"
#include "database/StoreFile.h"
#include "platform/sql/Sql.h"
#include "statistics/PackedCounters.h"
#include "statistics/StatisticQueries.h"
#include "statistics/StatisticsStore.h"

namespace tarnwick {
namespace {

using statistics::CounterSet;
using statistics::PositionSums;
using statistics::entityOf;
using statistics::kEntityCount;
using statistics::kRowCell;
using statistics::StatisticsStore;
using testing::ScratchDir;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// ---------------------------------------------------------------------------
// Packing

struct PackCase {
  const char* name;
  std::vector<std::tuple<int, const char*, std::int64_t>> cells;  // entity, key, value
  std::vector<int> missing;                                        // entities without a row
};

CounterSet build(const PackCase& c) {
  CounterSet set;
  set.setAllPresent();
  for (int e : c.missing) set.at(e, kRowCell) = 0;
  for (const auto& [e, key, v] : c.cells) {
    const int cell = statistics::cellOfKey(e, key);
    EXPECT_GE(cell, 0) << key;
    set.at(e, cell) = v;
  }
  return set;
}

const std::vector<PackCase>& packCases() {
  static const std::vector<PackCase> cases = {
      {"nothing counted", {}, {}},
      {"classes add up to all hands",
       {{0, "handCount", 9}, {0, "handCountShort", 7}, {0, "handCountHeadsup", 2},
        {0, "VCA", 3}, {0, "VCS", 3}},
       {}},
      {"all hands below its classes, hands of no class",
       {{12, "B1A", 1}, {12, "B1F", 4}, {12, "B1H", 2}, {12, "handCount", 5}}, {}},
      {"extreme values",
       {{59, "SSS", kMin}, {59, "SWH", kMax}, {1, "R4BH", -1}, {1, "R4BA", kMax},
        {30, "handCountFull", std::numeric_limits<std::int32_t>::max()}},
       {}},
      {"entities without a row", {{5, "AIA", 2}}, {0, 17, 59}},
  };
  return cases;
}

TEST(PackedCounters, EveryCellComesBackFromTheBlobs) {
  for (const PackCase& c : packCases()) {
    SCOPED_TRACE(c.name);
    const CounterSet set = build(c);
    for (std::int64_t base : {1, 7}) {
      CounterSet back;
      // A set with a row in every entity and nothing counted packs to
      // nothing at all with base 1.
      std::size_t bytes = 0;
      for (int p = 0; p < kStatisticsPositionCount; ++p) {
        const auto blob = set.pack(p, base);
        bytes += blob ? blob->size() : 0;
        ASSERT_TRUE(back.unpackAdd(p, blob.value_or(""), base));
      }
      EXPECT_TRUE(back == set);
      if (c.cells.empty() && c.missing.empty() && base == 1) {
        EXPECT_EQ(bytes, 0u);
      }
    }
  }
}

TEST(PackedCounters, SumsOfBlobsAreTheSumsOfTheirCells) {
  const CounterSet a = build(packCases()[1]);
  const CounterSet b = build(packCases()[2]);
  CounterSet twice = b;
  twice.add(b);
  for (int position = 0; position < kStatisticsPositionCount; ++position) {
    PositionSums sums(position);
    // a as one row, b twice as a sum of two sessions (base 2).
    ASSERT_TRUE(sums.add(a.pack(position, 1).value_or(""), 1));
    ASSERT_TRUE(sums.add(twice.pack(position, 2).value_or(""), 2));
    for (int street = 0; street < kStatisticsStreetCount; ++street) {
      const int e = entityOf(street, position);
      for (int cell = 0; cell < statistics::entityCellCount(e); ++cell)
        ASSERT_EQ(sums.cell(street, cell), a.at(e, cell) + 2 * b.at(e, cell)) << e << "/" << cell;
      EXPECT_EQ(sums.rows(street), 3);
    }
  }
}

TEST(PackedCounters, DamagedBlobsAreRefusedWithoutReadingPastThem) {
  const CounterSet set = build(packCases()[3]);
  const std::string blob = set.pack(9, 1).value();
  // Every shorter piece of a blob ends inside it: refused. Each piece is
  // copied so that reading past it is caught under the sanitizers.
  for (std::size_t n = 1; n < blob.size(); ++n) {
    const std::string piece = blob.substr(0, n);
    CounterSet into;
    EXPECT_FALSE(into.unpackAdd(9, piece, 1)) << n;
    PositionSums sums(9);
    EXPECT_FALSE(sums.add(piece, 1)) << n;
  }
  auto bad = [](std::string bytes) {
    CounterSet into;
    return !into.unpackAdd(0, bytes, 1);
  };
  EXPECT_TRUE(bad("\x40"));                       // a street beyond Showdown
  EXPECT_TRUE(bad(std::string("\x20\x02\x11\x02", 4)));  // Showdown cell 17 of 17
  EXPECT_TRUE(bad(std::string("\x01\x05\x00\x02", 4)));  // a length beyond the blob
  // A value of eleven varint bytes.
  EXPECT_TRUE(bad(std::string("\x01\x0c\x00", 3) + std::string(10, '\xff') + "\x01"));
  EXPECT_FALSE(bad(std::string("\x20\x02\x10\x02", 4)));  // Showdown cell 16: fine
}

// ---------------------------------------------------------------------------
// Period sums

class PeriodSumsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    contexts_ = std::make_unique<StoreContexts>(dir_.path());
    ASSERT_TRUE(contexts_->initializeAllManagedObjectContexts().empty());
  }

  StatisticsStore& begin() {
    sql::Connection* c = contexts_->parserThreadStatisticsWriterMOC().beginUnit();
    EXPECT_TRUE(c);
    if (!store_) store_ = std::make_unique<StatisticsStore>(*c, "test");
    return *store_;
  }
  void commit() { ASSERT_TRUE(contexts_->parserThreadStatisticsWriterMOC().save()); }

  // Writes (or rewrites) a session of the player with random counters in a
  // few cells; the test keeps its own copy.
  void write(const std::string& session, std::int64_t date) {
    StatisticsStore& s = begin();
    CounterSet set;
    set.setAllPresent();
    for (int e : {0, 12, 19, 55})
      for (const char* key : {"handCount", "handCountFull", "AIA", "AIF"})
        set.at(e, statistics::cellOfKey(e, key)) = static_cast<std::int64_t>(rng_() % 50);
    std::int64_t player = 0;
    statistics::SessionKey key;
    StatisticsStore::Outcome outcome{};
    ASSERT_TRUE(s.playerForWriting("Hero", player));
    ASSERT_TRUE(s.sessionForWriting(session, date, key));
    ASSERT_TRUE(s.writeRecord(player, key, set, true, StatisticsStore::Write::CreateOrReplace,
                              outcome));
    commit();
    mine_[session] = {key.date, set};
  }

  void move(const std::string& session, std::int64_t date) {
    StatisticsStore& s = begin();
    std::optional<statistics::SessionKey> key;
    ASSERT_TRUE(s.findSession(session, key));
    ASSERT_TRUE(key && s.moveSession(*key, date));
    commit();
    mine_[session].first = date;
  }

  void remove(const std::string& session) {
    StatisticsStore& s = begin();
    std::optional<std::int64_t> player;
    std::optional<statistics::SessionKey> key;
    ASSERT_TRUE(s.findPlayer("Hero", player) && player);
    ASSERT_TRUE(s.findSession(session, key) && key);
    ASSERT_TRUE(s.removeRecord(*player, key->id));
    commit();
    mine_.erase(session);
  }

  std::int64_t rowsOf(const std::string& table) {
    sql::Statement s = contexts_->parserThreadStatisticsWriterMOC().connection()->prepare(
        "SELECT count(*) FROM " + table, "test");
    return s.step() ? s.int64(0) : -1;
  }

  // Every range between interesting dates, for a few entities and cells,
  // against the sums of the test's own copies.
  void expectSumsOfRecords() {
    std::set<std::int64_t> dates = {kMin, kMax};
    for (const auto& [session, record] : mine_)
      for (std::int64_t d : {record.first - 1, record.first, record.first + 1}) dates.insert(d);
    for (std::int64_t p = -1; p <= 8; ++p)
      for (std::int64_t d : {p * kSpan - 1, p * kSpan}) dates.insert(d);
    std::optional<std::int64_t> player;
    StatisticsStore& s = begin();
    ASSERT_TRUE(s.findPlayer("Hero", player) && player);
    for (std::int64_t lo : dates)
      for (std::int64_t hi : dates) {
        if (lo > hi) continue;
        for (int e : {0, 19, 55}) {
          PositionSums sums;
          ASSERT_TRUE(s.sumPosition(*player, e % kStatisticsPositionCount, lo, hi, sums));
          const int street = e / kStatisticsPositionCount;
          for (const char* key : {"handCount", "handCountFull", "AIA", "AIF"}) {
            const int cell = statistics::cellOfKey(e, key);
            std::int64_t want = 0, rows = 0;
            for (const auto& [session, record] : mine_)
              if (record.first >= lo && record.first <= hi) {
                want += record.second.at(e, cell);
                ++rows;
              }
            ASSERT_EQ(sums.cell(street, cell), want) << lo << ".." << hi << " entity " << e << " "
                                                     << key;
            ASSERT_EQ(sums.rows(street), rows);
          }
        }
      }
    commit();
  }

  // The periods that have sums.
  std::set<std::int64_t> periodsWithSums() {
    std::set<std::int64_t> out;
    sql::Statement s = contexts_->parserThreadStatisticsWriterMOC().connection()->prepare(
        "SELECT period, sessions FROM StatisticsPeriods", "test");
    while (s.step()) out.insert(s.int64(0));
    return out;
  }

  static constexpr std::int64_t kSpan = kStatisticsPeriodSeconds;
  ScratchDir dir_;
  std::unique_ptr<StoreContexts> contexts_;
  std::unique_ptr<StatisticsStore> store_;
  std::mt19937 rng_{11};
  std::map<std::string, std::pair<std::int64_t, CounterSet>> mine_;
};

TEST_F(PeriodSumsTest, PeriodSumsAlwaysAddUpToTheirRecords) {
  // Periods 0..5 with 1, 3, 4, 9, 0 and 2 sessions; period -1 with one.
  const std::vector<int> perPeriod = {1, 3, 4, 9, 0, 2};
  int n = 0;
  for (std::size_t p = 0; p < perPeriod.size(); ++p)
    for (int i = 0; i < perPeriod[p]; ++i)
      write("s" + std::to_string(n++), static_cast<std::int64_t>(p) * kSpan + i * 3600 + 60);
  write("early", -kSpan + 5);
  EXPECT_EQ(periodsWithSums(), (std::set<std::int64_t>{2, 3}));  // four sessions or more
  expectSumsOfRecords();

  // Rewritten sessions, inside periods with and without sums.
  write("s0", 60);
  write("s9", 3 * kSpan + 60);
  expectSumsOfRecords();
  // A session moved from a period with sums into one without lifts the
  // latter to four; one moved out of period 2 leaves it at three, its sums
  // kept; the last one of a period moved away empties it.
  move("s10", 1 * kSpan + 7);
  move("s4", 5 * kSpan + 9);
  move("s0", 7 * kSpan);
  EXPECT_EQ(periodsWithSums(), (std::set<std::int64_t>{1, 2, 3}));
  expectSumsOfRecords();
  // A session written again with another date moves.
  write("s5", 6 * kSpan + 1);
  expectSumsOfRecords();
}

TEST_F(PeriodSumsTest, ARemovedRecordLeavesTheSumsOfTheOthers) {
  // Period 0 with two sessions, period 1 with five (it has sums), seven in
  // all (the player has totals).
  for (int i = 0; i < 2; ++i) write("a" + std::to_string(i), i * 3600 + 60);
  for (int i = 0; i < 5; ++i) write("b" + std::to_string(i), kSpan + i * 3600 + 60);
  ASSERT_EQ(periodsWithSums(), (std::set<std::int64_t>{1}));
  ASSERT_EQ(rowsOf("StatisticsTotals"), 1);
  remove("b1");
  remove("a0");
  expectSumsOfRecords();
  // A record that is not there: nothing changes.
  {
    StatisticsStore& s = begin();
    std::optional<std::int64_t> player;
    ASSERT_TRUE(s.findPlayer("Hero", player) && player);
    ASSERT_TRUE(s.removeRecord(*player, 9999));
    commit();
  }
  expectSumsOfRecords();
  // With the last record the player's name goes, and his sums with it.
  for (const char* session : {"a1", "b0", "b2", "b3", "b4"}) remove(session);
  for (const char* table : {"StatisticsRecords", "StatisticsPlayers", "StatisticsPeriods",
                            "StatisticsTotals"})
    EXPECT_EQ(rowsOf(table), 0) << table;
}

// ---------------------------------------------------------------------------
// The earlier layouts: one table per entity (version 2), and records with
// period sums but no player totals (version 3), which a career would read
// as empty.

TEST(StatisticsStoreVersion, AStoreOfAnEarlierLayoutIsRefusedNotMisread) {
  const struct {
    std::int64_t version;
    const char* create;
    const char* insert;
  } layouts[] = {
      {2,
       "CREATE TABLE PlayerStatisticsAllStreetsAnyPosition (playerName TEXT, sessionName TEXT, "
       "sessionDate INTEGER, handCount INTEGER)",
       "INSERT INTO PlayerStatisticsAllStreetsAnyPosition VALUES ('Hero', 's', 1, 10)"},
      {3,
       "CREATE TABLE StatisticsPlayers (id INTEGER PRIMARY KEY, name TEXT, UNIQUE (name))",
       "INSERT INTO StatisticsPlayers (name) VALUES ('Hero')"},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.version);
    ScratchDir dir;
    std::filesystem::create_directories(dir / "s3");
    {
      sql::Connection c =
          sql::Connection::open((dir / "s3/s3.qvdb").string(), {true, false}, "test");
      ASSERT_TRUE(c.exec(layout.create, "test"));
      ASSERT_TRUE(c.exec(layout.insert, "test"));
      ASSERT_TRUE(c.setUserVersion(layout.version, "test"));
    }
    ASSERT_NE(databaseVersion(), layout.version);
    StoreContexts contexts(dir.path());
    bool refused = false;
    for (const StoreProblem& p : contexts.initializeAllManagedObjectContexts())
      refused = refused || (p.path.find("s3.qvdb") != std::string::npos &&
                            p.status == StoreStatus::VersionMismatch);
    EXPECT_TRUE(refused);
    statistics::StatisticQueries q(contexts);
    q.paneReader().setInterval({0, 0, 0, true, 0});
    std::int32_t s = 0, h = 0;
    EXPECT_FALSE(q.paneReader().sum(statistics::Kind::SSP, statistics::Pos::AP, "Hero", 1, s, h));
  }
}

}  // namespace
}  // namespace tarnwick
