// The statistics rows of imported sessions: hand histories traced by hand,
// imported through the real driver and stores, give the counters expected;
// a grown or shortened session regenerates to exactly what a fresh import
// gives; a failed write is rolled back, reported and healed by the next
// update; a session whose date changed moves with all its rows; the
// single-row lookup; the whole corpus stays consistent; and a reader that
// keeps its sums across imports sees a grown session exactly.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/StatisticSums.h"
#include "database/Schema.h"
#include "database/StoreContexts.h"
#include "database/Tarnwick_AppDelegate.h"
#include "platform/log/Log.h"
#include "platform/sql/Sql.h"
#include "statistics/StatisticQueries.h"
#include "statistics/StatisticsStore.h"
#include "statistics/StatisticsWriter.h"
#include "statistics/support/ImportRig.h"

namespace tarnwick {
namespace {

using testing::ImportRig;
using testing::rowValue;
using testing::StatsRows;

constexpr int kAll = 0, kPre = 1, kFlop = 2, kTurn = 3, kRiver = 4, kShow = 5;
constexpr int kAP = 0, kSB = 1, kBB = 2, kEP = 4, kMP = 5, kLP = 6, kBT = 9;

const char* const kFileName = "HH20091120 Tarnwick I - $0.01-$0.02 - USD No Limit Hold'em.txt";

// Three-handed: Cleo on the button raises, Anna (small blind) folds, Bob
// (big blind) calls; Cleo bets the flop (a continuation bet), Bob folds.
const char* const kHand1 = R"(PokerStars Game #1000001:  Hold'em No Limit ($0.01/$0.02 USD) - 2009/11/20 7:12:10 ET
Table 'Tarnwick I' 6-max Seat #3 is the button
Seat 1: Anna ($2 in chips)
Seat 2: Bob ($2 in chips)
Seat 3: Cleo ($2 in chips)
Anna: posts small blind $0.01
Bob: posts big blind $0.02
*** HOLE CARDS ***
Dealt to Bob [7c 2d]
Cleo: raises $0.04 to $0.06
Anna: folds
Bob: calls $0.04
*** FLOP *** [8h Jh Kh]
Bob: checks
Cleo: bets $0.08
Bob: folds
Uncalled bet ($0.08) returned to Cleo
Cleo collected $0.12 from pot
*** SUMMARY ***
Total pot $0.13 | Rake $0.01
Board [8h Jh Kh]
Seat 1: Anna (small blind) folded before Flop
Seat 2: Bob (big blind) folded on the Flop
Seat 3: Cleo (button) collected ($0.12)



)";

// Three-handed: Anna on the button raises, Bob (small blind) 3-bets, Cleo
// (big blind) folds, Anna calls; Bob c-bets the flop, Anna calls; checked
// down; Bob wins at showdown.
const char* const kHand2 = R"(PokerStars Game #1000002:  Hold'em No Limit ($0.01/$0.02 USD) - 2009/11/20 7:13:10 ET
Table 'Tarnwick I' 6-max Seat #1 is the button
Seat 1: Anna ($1.99 in chips)
Seat 2: Bob ($1.94 in chips)
Seat 3: Cleo ($2.06 in chips)
Bob: posts small blind $0.01
Cleo: posts big blind $0.02
*** HOLE CARDS ***
Dealt to Bob [Ac Ad]
Anna: raises $0.04 to $0.06
Bob: raises $0.14 to $0.20
Cleo: folds
Anna: calls $0.14
*** FLOP *** [2c 7d 9s]
Bob: bets $0.20
Anna: calls $0.20
*** TURN *** [2c 7d 9s] [Qh]
Bob: checks
Anna: checks
*** RIVER *** [2c 7d 9s Qh] [3s]
Bob: checks
Anna: checks
*** SHOW DOWN ***
Bob: shows [Ac Ad] (a pair of Aces)
Anna: shows [Kc Kd] (a pair of Kings)
Bob collected $0.80 from pot
*** SUMMARY ***
Total pot $0.82 | Rake $0.02
Board [2c 7d 9s Qh 3s]
Seat 1: Anna (button) showed [Kc Kd] and lost with a pair of Kings
Seat 2: Bob (small blind) showed [Ac Ad] and won ($0.80) with a pair of Aces
Seat 3: Cleo (big blind) folded before Flop



)";

// Heads-up (Anna has left): Cleo on the button raises, Bob folds.
const char* const kHand3 = R"(PokerStars Game #1000003:  Hold'em No Limit ($0.01/$0.02 USD) - 2009/11/20 7:14:10 ET
Table 'Tarnwick I' 6-max Seat #3 is the button
Seat 2: Bob ($2.34 in chips)
Seat 3: Cleo ($2.04 in chips)
Cleo: posts small blind $0.01
Bob: posts big blind $0.02
*** HOLE CARDS ***
Dealt to Bob [9c 4d]
Cleo: raises $0.04 to $0.06
Bob: folds
Uncalled bet ($0.04) returned to Cleo
Cleo collected $0.04 from pot
*** SUMMARY ***
Total pot $0.04 | Rake $0
Seat 2: Bob (big blind) folded before Flop
Seat 3: Cleo (button) (small blind) collected ($0.04)



)";

// Dan sits down: Bob folds on the button, Cleo completes, Dan checks, bets
// the flop and Cleo folds.
const char* const kHand4 = R"(PokerStars Game #1000004:  Hold'em No Limit ($0.01/$0.02 USD) - 2009/11/20 7:15:10 ET
Table 'Tarnwick I' 6-max Seat #2 is the button
Seat 2: Bob ($2.32 in chips)
Seat 3: Cleo ($2.08 in chips)
Seat 5: Dan ($2 in chips)
Cleo: posts small blind $0.01
Dan: posts big blind $0.02
*** HOLE CARDS ***
Dealt to Bob [Jc 3d]
Bob: folds
Cleo: calls $0.01
Dan: checks
*** FLOP *** [4c 8d Ts]
Cleo: checks
Dan: bets $0.04
Cleo: folds
Uncalled bet ($0.04) returned to Dan
Dan collected $0.04 from pot
*** SUMMARY ***
Total pot $0.04 | Rake $0
Board [4c 8d Ts]
Seat 2: Bob (button) folded before Flop (didn't bet)
Seat 3: Cleo (small blind) folded on the Flop
Seat 5: Dan (big blind) collected ($0.04)



)";

std::string hands(std::initializer_list<const char*> list) {
  std::string out;
  for (const char* h : list) out += h;
  return out;
}

std::set<std::string> players(const StatsRows& rows) {
  std::set<std::string> out;
  for (const auto& [k, r] : rows) out.insert(std::get<2>(k));
  return out;
}

// Every (player, session) has exactly one row in each of the sixty tables.
void expectCompleteRowSets(const StatsRows& rows, int duplicates) {
  EXPECT_EQ(duplicates, 0);
  std::map<std::pair<std::string, std::string>, int> tables;
  for (const auto& [k, r] : rows) ++tables[{std::get<2>(k), std::get<3>(k)}];
  for (const auto& [who, n] : tables) EXPECT_EQ(n, 60) << who.first << " in " << who.second;
}

TEST(StatisticsWriter, HandsTracedByHandGiveTheirCounters) {
  ImportRig rig;
  rig.write(kFileName, hands({kHand1, kHand2, kHand3}));
  ASSERT_EQ(rig.import().newSessions, 1);
  int duplicates = 0;
  const StatsRows rows = rig.rows(&duplicates);
  expectCompleteRowSets(rows, duplicates);
  EXPECT_EQ(players(rows), (std::set<std::string>{"Anna", "Bob", "Cleo"}));

  struct Cell {
    const char* player;
    int street, position;
    const char* key;
    std::optional<std::int64_t> value;  // nullopt: stored empty
  };
  const std::vector<Cell> cells = {
      // Hand counts by table size: hands 1 and 2 short-handed, 3 heads-up.
      {"Cleo", kAll, kAP, "handCount", 3},
      {"Cleo", kAll, kAP, "handCountShort", 2},
      {"Cleo", kAll, kAP, "handCountHeadsup", 1},
      {"Cleo", kAll, kAP, "handCountFull", 0},
      {"Anna", kAll, kAP, "handCountHeadsup", 0},
      // Cleo: the button (late group) in hands 1 and 3, the big blind
      // (middle group) in hand 2.
      {"Cleo", kPre, kBT, "handCount", 2},
      {"Cleo", kPre, kLP, "handCount", 2},
      {"Cleo", kPre, kBB, "handCount", 1},
      {"Cleo", kPre, kMP, "handCount", 1},
      {"Cleo", kFlop, kBT, "handCount", 1},
      {"Cleo", kTurn, kAP, "handCount", 0},
      // Preflop raises (2-bets) on the button, by table size.
      {"Cleo", kPre, kBT, "B2A", 2},
      {"Cleo", kPre, kBT, "B2S", 1},
      {"Cleo", kPre, kBT, "B2H", 1},
      {"Cleo", kPre, kBT, "RA", 2},
      {"Cleo", kPre, kBT, "BRA", 2},
      {"Cleo", kPre, kBT, "VCA", 2},
      // The continuation bet of hand 1: bet and c-bet, counted once in BR.
      {"Cleo", kFlop, kBT, "B1A", 1},
      {"Cleo", kFlop, kBT, "BCA", 1},
      {"Cleo", kFlop, kBT, "BRA", 1},
      {"Cleo", kFlop, kBT, "BA", 1},
      {"Cleo", kAll, kBT, "BRA", 3},
      {"Cleo", kAll, kBT, "VCA", 3},
      // Uncalled bets: hand 1 won on the flop, hand 3 preflop.
      {"Cleo", kFlop, kBT, "UBA", 1},
      {"Cleo", kPre, kBT, "UBH", 1},
      {"Cleo", kAll, kAP, "UBA", 2},
      // Cleo folded to Bob's 3-bet from the big blind.
      {"Cleo", kPre, kBB, "S3A", 1},
      {"Cleo", kPre, kBB, "F3A", 1},
      {"Cleo", kPre, kBB, "VCA", std::nullopt},
      // Bob called the 2-bet in hand 1, then faced the c-bet and folded.
      {"Bob", kPre, kBB, "S2A", 2},
      {"Bob", kPre, kBB, "C2BA", 1},
      {"Bob", kPre, kBB, "F2A", 1},
      {"Bob", kPre, kBB, "F2H", 1},
      {"Bob", kFlop, kBB, "handCount", 1},
      {"Bob", kFlop, kBB, "SCBA", 1},
      {"Bob", kFlop, kBB, "S1A", 1},
      {"Bob", kFlop, kBB, "FCA", 1},
      {"Bob", kFlop, kBB, "F1A", 1},
      {"Bob", kFlop, kMP, "FCS", 1},
      {"Bob", kFlop, kBB, "VCA", std::nullopt},
      // Bob's 3-bet from the small blind (early group), his c-bet and the
      // showdown he won.
      {"Bob", kPre, kSB, "B3A", 1},
      {"Bob", kPre, kSB, "R2BA", 1},
      {"Bob", kPre, kEP, "B3S", 1},
      {"Bob", kFlop, kSB, "BCA", 1},
      {"Bob", kFlop, kSB, "BRA", 1},
      {"Bob", kRiver, kSB, "handCount", 1},
      {"Bob", kShow, kSB, "handCount", 1},
      {"Bob", kShow, kSB, "SCA", 1},
      {"Bob", kShow, kSB, "SWA", 1},
      {"Bob", kShow, kAP, "SWS", 1},
      {"Bob", kShow, kBB, "handCount", 0},
      // Anna: folded to the 2-bet from the small blind; on the button called
      // the 3-bet and the c-bet and lost the showdown.
      {"Anna", kPre, kSB, "F2A", 1},
      {"Anna", kFlop, kSB, "handCount", 0},
      {"Anna", kPre, kBT, "S3A", 1},
      {"Anna", kPre, kBT, "C3BA", 1},
      {"Anna", kPre, kBT, "VCA", 1},
      {"Anna", kFlop, kBT, "SCBA", 1},
      {"Anna", kFlop, kBT, "CCBA", 1},
      {"Anna", kFlop, kBT, "CCA", 1},
      {"Anna", kAll, kBT, "CCA", 2},
      {"Anna", kShow, kBT, "SCA", 1},
      {"Anna", kShow, kBT, "SWA", std::nullopt},
      {"Anna", kShow, kLP, "SCS", 1},
  };
  for (const Cell& c : cells)
    EXPECT_EQ(rowValue(rows, c.street, c.position, c.player, c.key), c.value)
        << c.player << " street " << c.street << " position " << c.position << " " << c.key;

  // No continuation bet is ever written on a Preflop row, nor an all-in on
  // a Showdown row.
  for (const auto& [k, row] : rows) {
    const auto& [street, position, player, session] = k;
    if (street == kPre) {
      for (const char* key : {"BCA", "BCF", "BCS", "BCH"})
        EXPECT_FALSE(rowValue(rows, street, position, player, key)) << player;
    }
    if (street == kShow) {
      EXPECT_FALSE(rowValue(rows, street, position, player, "AIA")) << player;
    }
  }
}

TEST(StatisticsWriter, ReimportedSessionsEqualAFreshImport) {
  // Imported in steps (first hands, then grown, then cut back) against the
  // same file imported once into an empty data folder.
  struct Case {
    std::string name;
    std::vector<std::string> steps;  // file contents, imported in turn
  };
  const std::string first = hands({kHand1, kHand2});
  const std::string grown = hands({kHand1, kHand2, kHand3, kHand4});  // Dan joins in hand 4
  const std::vector<Case> cases = {
      {"grown, a player joins", {first, grown}},
      {"grown twice", {hands({kHand1}), first, grown}},
      {"cut back", {hands({kHand1, kHand2, kHand3}), first}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportRig stepwise;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      stepwise.write(kFileName, c.steps[i]);
      const ImportCounts counts = stepwise.import();
      EXPECT_EQ(counts.newSessions, i == 0 ? 1 : 0);
      EXPECT_EQ(counts.updatedSessions, i == 0 ? 0 : 1);
    }
    ImportRig fresh;
    fresh.write(kFileName, c.steps.back());
    ASSERT_EQ(fresh.import().newSessions, 1);

    int duplicates = 0;
    const StatsRows got = stepwise.rows(&duplicates);
    expectCompleteRowSets(got, duplicates);
    const StatsRows want = fresh.rows();
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got.size(), want.size());
    for (const auto& [key, row] : want) {
      const auto it = got.find(key);
      ASSERT_NE(it, got.end()) << std::get<2>(key) << " table " << std::get<0>(key) << "/"
                               << std::get<1>(key);
      EXPECT_EQ(it->second, row) << std::get<2>(key) << " table " << std::get<0>(key) << "/"
                                 << std::get<1>(key);
    }
  }
}

// Log lines captured while a test runs.
std::vector<std::string>* gLog = nullptr;
void captureLog(std::string_view tag, std::string_view message) {
  if (gLog) gLog->push_back(std::string(tag) + ": " + std::string(message));
}

TEST(StatisticsWriter, FailedWriteIsRolledBackReportedAndHealedByTheNextUpdate) {
  // The session is stored without statistics; then the statistics writer
  // runs directly on a store whose records table refuses new rows.
  ImportRig rig;
  rig.write(kFileName, hands({kHand1, kHand2, kHand3}));
  ASSERT_EQ(rig.import(/*withStatistics=*/false).newSessions, 1);
  const std::string table = sql::quoteIdentifier(kStatisticsRecordsTable);
  {
    sql::Connection c = sql::Connection::open(rig.statisticsPath(), {false, false}, "test");
    ASSERT_TRUE(c.exec("CREATE TRIGGER refuse BEFORE INSERT ON " + table +
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END",
                       "test"));
  }
  ImportRig reference;
  reference.write(kFileName, hands({kHand1, kHand2, kHand3}));
  reference.import();

  std::vector<std::string> log;
  gLog = &log;
  setLogSink(captureLog);
  {
    Tarnwick_AppDelegate delegate(rig.data());
    delegate.initializeAllManagedObjectContexts();
    statistics::StatisticsWriter writer(delegate.stores(), delegate.readHelpers());
    const std::vector<SessionRow> sessions =
        delegate.readHelpers().getSessionsObjectArrayForSession(
            std::get<3>(reference.rows().begin()->first), ThreadCode::Import);
    ASSERT_EQ(sessions.size(), 1u);
    const SessionRow& session = sessions.front();

    EXPECT_FALSE(writer.updateStatisticsDatabase(session.sessionid, session));
    EXPECT_FALSE(delegate.stores().parserThreadStatisticsWriterMOC().hasOpenUnit());
    // Nothing of the session was kept, in any table.
    EXPECT_TRUE(rig.rows().empty());
    bool tagged = false;
    for (const auto& line : log) tagged = tagged || line.rfind("detailedErrors S1: ", 0) == 0;
    EXPECT_TRUE(tagged);

    // The table takes rows again; the next update of the session finds the
    // players without rows, gives them their rows and fills them.
    {
      sql::Connection c = sql::Connection::open(rig.statisticsPath(), {false, false}, "test");
      ASSERT_TRUE(c.exec("DROP TRIGGER refuse", "test"));
    }
    EXPECT_TRUE(writer.addAnyNewPlayersToStatisticsDatabase(session.sessionid, session));
    EXPECT_EQ(writer.lastCounts().rowsCreated, 180);
    EXPECT_TRUE(writer.addAnyNewPlayersToStatisticsDatabase(session.sessionid, session));
    EXPECT_EQ(writer.lastCounts().rowsCreated, 0);
    EXPECT_TRUE(writer.regenerateStatisticsDataForCurrentSession(session));
    EXPECT_EQ(writer.lastCounts().rowsWritten, 180);
    // A second full update leaves one row set.
    EXPECT_TRUE(writer.updateStatisticsDatabase(session.sessionid, session));

    // Hands that cannot be read are not zero hands: with the session's hands
    // gone from the sessions store, a regeneration leaves every row as it was.
    const StatsRows before = rig.rows();
    for (const auto& e : std::filesystem::recursive_directory_iterator(rig.data())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("s1", 0) != 0 || e.path().extension() != ".qvdb") continue;
      sql::Connection c = sql::Connection::open(e.path().string(), {false, false}, "test");
      ASSERT_TRUE(c.exec("DELETE FROM \"Actions\"", "test"));
      ASSERT_TRUE(c.exec("DELETE FROM \"Hands\"", "test"));
    }
    EXPECT_TRUE(writer.regenerateStatisticsDataForCurrentSession(session));
    EXPECT_EQ(writer.lastCounts().rowsWritten, 0);
    EXPECT_EQ(rig.rows(), before);
  }
  setLogSink(nullptr);
  gLog = nullptr;
  int duplicates = 0;
  const StatsRows healed = rig.rows(&duplicates);
  expectCompleteRowSets(healed, duplicates);
  EXPECT_EQ(healed, reference.rows());
}

// A session stored again with another date (its first hands changed) moves
// with every row it has; the queries find it on its new day only.
TEST(StatisticsWriter, ASessionWrittenWithAnotherDateMovesWithAllItsRows) {
  ImportRig rig;
  rig.write(kFileName, hands({kHand1}));
  ASSERT_EQ(rig.import().newSessions, 1);
  const StatsRows before = rig.rows();
  ASSERT_FALSE(before.empty());
  const std::string id = std::get<3>(before.begin()->first);
  const std::int64_t date = before.begin()->second.sessionDate;
  {
    Tarnwick_AppDelegate delegate(rig.data());
    delegate.initializeAllManagedObjectContexts();
    statistics::StatisticsWriter writer(delegate.stores(), delegate.readHelpers());
    std::vector<SessionRow> sessions =
        delegate.readHelpers().getSessionsObjectArrayForSession(id, ThreadCode::Import);
    ASSERT_EQ(sessions.size(), 1u);
    SessionRow moved = sessions.front();
    moved.sessiondate = date + 3 * 86400;
    ASSERT_TRUE(writer.regenerateStatisticsDataForCurrentSession(moved));

    // The queries find the session on its new day only.
    statistics::StatisticQueries q(delegate.stores());
    for (auto [from, to, count] : {std::tuple{date, date + 86400, 0},
                                   std::tuple{date + 3 * 86400, date + 4 * 86400, 1}}) {
      q.paneReader().setInterval({from, to, 0, false, 0});
      std::int32_t s = 0, h = 0;
      q.getSSPAP("Cleo", 1, s, h, ThreadCode::StatisticsPane);
      EXPECT_EQ(s, count) << from;
    }
  }
  StatsRows after = rig.rows();
  ASSERT_EQ(after.size(), before.size());
  for (auto& [key, row] : after) {
    EXPECT_EQ(row.sessionDate, date + 3 * 86400);
    row.sessionDate = date;
  }
  EXPECT_EQ(after, before);
}

TEST(StatisticsWriter, OneRowLookupByStreetPositionAndThread) {
  ImportRig rig;
  rig.write(kFileName, hands({kHand1, kHand2}));
  ASSERT_EQ(rig.import().newSessions, 1);
  const std::string session = std::get<3>(rig.rows().begin()->first);
  Tarnwick_AppDelegate delegate(rig.data());
  delegate.initializeAllManagedObjectContexts();
  statistics::StatisticsWriter writer(delegate.stores(), delegate.readHelpers());

  struct Case {
    int street, position;
    ThreadCode thread;
    std::optional<std::pair<int, int>> table;  // the table answered, or none
  };
  constexpr ThreadCode kImport = ThreadCode::Import, kPane = ThreadCode::StatisticsPane,
                       kOutside = static_cast<ThreadCode>(0);
  const std::vector<Case> cases = {
      {1, 9, kImport, {{1, 9}}},
      {1, 9, kPane, {{1, 9}}},
      {5, 2, kPane, {{5, 2}}},
      {0, 0, kPane, {{0, 0}}},
      {-1, 9, kPane, {{0, 9}}},
      {6, 9, kPane, {{0, 9}}},
      {1, -1, kPane, {{1, 0}}},
      {1, 10, kPane, {{1, 0}}},
      {1, 9, ThreadCode::Hud, std::nullopt},
      {1, 9, ThreadCode::Graph, std::nullopt},
      {1, 9, ThreadCode::Analysis, std::nullopt},
      {1, 9, kOutside, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.street) + "/" + std::to_string(c.position) + " thread " +
                 std::to_string(static_cast<int>(c.thread)));
    const auto r =
        writer.getPlayerStatisticsObjectForPlayer("Cleo", session, c.street, c.position, c.thread);
    ASSERT_EQ(r.has_value(), c.table.has_value());
    if (!r) continue;
    EXPECT_EQ(std::make_pair(r->street, r->position), *c.table);
    EXPECT_EQ(r->value("handCount"),
              rowValue(rig.rows(), c.table->first, c.table->second, "Cleo", "handCount"));
  }
  EXPECT_FALSE(writer.getPlayerStatisticsObjectForPlayer("cleo", session, 1, 9, kPane));
  EXPECT_FALSE(writer.getPlayerStatisticsObjectForPlayer("Cleo", session + "x", 1, 9, kPane));
  const auto cleo = writer.getPlayerStatisticsObjectForPlayer("Cleo", session, 1, 9, kPane);
  ASSERT_TRUE(cleo);
  EXPECT_EQ(cleo->count("B2A"), 1);
  EXPECT_EQ(cleo->count("BCA"), 0);
  EXPECT_FALSE(cleo->value("SCA"));  // no such key on a Preflop row

  // Rows not yet committed by the import thread are seen through its own
  // connection only.
  StoreContext& ctx = delegate.stores().parserThreadStatisticsWriterMOC();
  sql::Connection* c = ctx.beginUnit();
  ASSERT_TRUE(c);
  {
    // Zed's row in PlayerStatisticsFlopCO only.
    statistics::StatisticsStore store(*c, "test");
    std::int64_t zed = 0;
    statistics::SessionKey key;
    ASSERT_TRUE(store.playerForWriting("Zed", zed));
    ASSERT_TRUE(store.sessionForWriting(session, rig.rows().begin()->second.sessionDate, key));
    statistics::CounterSet counters;
    counters.at(statistics::entityOf(2, 8), statistics::kRowCell) = 1;
    statistics::StatisticsStore::Outcome outcome{};
    ASSERT_TRUE(store.writeRecord(zed, key, counters, false,
                                  statistics::StatisticsStore::Write::CreateOrReplace, outcome));
  }
  EXPECT_TRUE(writer.getPlayerStatisticsObjectForPlayer("Zed", session, 2, 8, kImport));
  EXPECT_FALSE(writer.getPlayerStatisticsObjectForPlayer("Zed", session, 2, 8, kPane));
  ctx.reset();
  EXPECT_FALSE(writer.getPlayerStatisticsObjectForPlayer("Zed", session, 2, 8, kImport));
}

TEST(StatisticsWriter, CorpusCountersAreConsistent) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  ImportRig rig;
  // A private copy: other tests watch the corpus folder for files opened.
  const std::filesystem::path copy = rig.data().parent_path() / "corpus";
  std::filesystem::copy(corpus, copy, std::filesystem::copy_options::recursive);
  const ImportCounts counts = rig.importFolder(copy);
  ASSERT_GT(counts.newSessions, 40);
  int duplicates = 0;
  const StatsRows rows = rig.rows(&duplicates);
  expectCompleteRowSets(rows, duplicates);
  ASSERT_FALSE(rows.empty());

  const std::vector<std::string> suffixes = {"A", "F", "S", "H"};
  const std::vector<std::string> handCounts = {"handCount", "handCountFull", "handCountShort",
                                               "handCountHeadsup"};
  std::set<std::string> sessions;
  int checked = 0;
  for (const auto& [k, row] : rows) {
    const auto& [street, position, player, session] = k;
    sessions.insert(session);
    if (street != kAll) continue;
    SCOPED_TRACE(player + " in " + session + " position " + std::to_string(position));
    auto at = [&](int s, const std::string& key) {
      return rowValue(rows, s, position, player, key, session).value_or(0);
    };
    for (int cls = 0; cls < 4; ++cls) {
      const std::string& hc = handCounts[cls];
      const std::string& x = suffixes[cls];
      // Hands seen per street never exceed the hands dealt, street by street.
      EXPECT_EQ(at(kPre, hc), at(kAll, hc));
      for (int s = kFlop; s <= kShow; ++s) EXPECT_LE(at(s, hc), at(s - 1, hc)) << s;
      // Showdowns won never exceed showdowns seen, which are the Showdown
      // hands.
      EXPECT_LE(at(kShow, "SW" + x), at(kShow, "SC" + x));
      EXPECT_EQ(at(kShow, "SC" + x), at(kShow, hc));
      // A fold to a bet level needs that level faced.
      for (const auto& [fold, faced] : {std::pair{"F1", "S1"}, {"F2", "S2"}, {"F3", "S3"},
                                        {"F4", "S4"}, {"FC", "SCB"}})
        EXPECT_LE(at(kAll, fold + x), at(kAll, faced + x)) << fold;
      // Classes add up to at most the all-hands value.
      if (cls == 0) {
        EXPECT_GE(at(kAll, hc), at(kAll, handCounts[1]) + at(kAll, handCounts[2]) +
                                    at(kAll, handCounts[3]));
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
  EXPECT_EQ(static_cast<int>(sessions.size()), counts.newSessions);
}


// The same hands played five days later at another table: another session.
std::string laterTable(const std::string& text) {
  std::string out = text;
  for (auto [from, to] : {std::pair<std::string, std::string>{"2009/11/20", "2009/11/25"},
                          {"Tarnwick I'", "Tarnwick II'"},
                          {"Game #100000", "Game #200000"}})
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at))
      out.replace(at, from.size(), to), at += to.size();
  return out;
}

// A statistics reader that keeps its sums across imports sees every grown
// session exactly as a reader that kept nothing does: one older than its
// cutoff (two days before the latest session) through a full re-sum, the
// latest one through the rows after the cutoff only. The import writes the
// change log that tells the two apart. The career, read from the players'
// stored totals, equals those sums of all the rows.
TEST(StatisticsWriter, AReaderKeepingItsSumsSeesGrownSessionsExactly) {
  const char* const kLaterFile = "HH20091125 Tarnwick II - $0.01-$0.02 - USD No Limit Hold'em.txt";
  ImportRig rig;
  rig.write(kFileName, hands({kHand1, kHand2}));
  rig.write(kLaterFile, laterTable(hands({kHand1})));
  ASSERT_EQ(rig.import().newSessions, 2);
  StoreContexts contexts(rig.data());
  ASSERT_TRUE(contexts.initializeAllManagedObjectContexts().empty());
  statistics::StatisticQueries queries(contexts);
  const statistics::StatsInterval career{0, 0, 0, true, 2};
  // Every session before 2010 in the replayer: every row, summed from the
  // records and period sums.
  const statistics::StatsInterval allRows{0, 1262304000, 0, true, 1};
  auto readAll = [&](statistics::StatsReader& reader,
                     const statistics::StatsInterval& interval) {
    std::vector<std::int32_t> out;
    for (const char* player : {"Anna", "Bob", "Cleo", "Dan"}) {
      const std::vector<std::int32_t> sums = testing::readEveryKind(reader, interval, player);
      out.insert(out.end(), sums.begin(), sums.end());
    }
    return out;
  };
  statistics::StatsReader& kept = queries.hudReader();
  statistics::StatsReader& fresh = queries.paneReader();
  std::vector<std::int32_t> last = readAll(kept, allRows);
  EXPECT_EQ(readAll(kept, career), last);

  struct Step {
    const char* what;
    const char* file;
    std::string text;
    bool recent;  // whether the kept reader sums only the rows after its cutoff
  };
  const Step steps[] = {
      {"the older session grows, Dan joins", kFileName, hands({kHand1, kHand2, kHand3, kHand4}),
       false},
      {"the latest session grows", kLaterFile, laterTable(hands({kHand1, kHand2, kHand3})), true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    rig.write(step.file, step.text);
    ASSERT_EQ(rig.import().updatedSessions, 1);
    const std::uint64_t recentReads = kept.recentReadCount();
    const std::vector<std::int32_t> got = readAll(kept, allRows);
    EXPECT_EQ(kept.recentReadCount() > recentReads, step.recent);
    fresh.forgetSums();
    EXPECT_EQ(got, readAll(fresh, allRows));
    EXPECT_EQ(readAll(kept, career), got);
    EXPECT_NE(got, last);
    last = got;
  }
}

}  // namespace
}  // namespace tarnwick
