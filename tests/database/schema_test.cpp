/*
 * The layout of the store files is checked by asking SQLite itself: which columns a table has,
 * which duplicates it refuses, and how it plans to run the readers' queries. Each store is made by
 * opening a path in a scratch directory as a writer with openStoreFile, whose result carries a
 * status and the connection. The plan checks matter as much as the columns, since a query still
 * returns the right rows when an index is lost and just becomes slower. The last two tests also
 * cover what happens when a file is opened again, opened as a reader or not there.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/TestSupport.h"
#include "database/Schema.h"
#include "database/StoreFile.h"
#include "database/Tarnwick_AppDelegate.h"

namespace tarnwick {
namespace {

using testing::ScratchDir;

std::vector<std::string> columnsOf(sql::Connection& c, const std::string& table) {
  std::vector<std::string> cols;
  sql::Statement s = c.prepare("SELECT name FROM pragma_table_info(?)", "test");
  s.bind(1, table);
  while (s.step()) cols.push_back(s.text(0));
  return cols;
}

// Returns SQLite's plan for a query without running it. Column 3 of the result is the readable
// detail, such as a SEARCH with the index it uses; a plain scan of a table has no USING in it.
std::string queryPlan(sql::Connection& c, const std::string& query) {
  std::string plan;
  sql::Statement s = c.prepare("EXPLAIN QUERY PLAN " + query, "test");
  while (s.step()) plan += s.text(3) + "\n";
  return plan;
}

TEST(Schema, SessionsStoreTablesCarryTheAttributeNames) {
  ScratchDir dir;
  auto r = openStoreFile((dir / "s.qvdb").string(), StoreKind::Sessions, true, "test");
  ASSERT_EQ(r.status, StoreStatus::Ok);
  auto hands = columnsOf(r.connection, "Hands");
  // The count catches a column that was added or lost, which the sample of names below might miss.
  EXPECT_EQ(hands.size(), 1u + 345u + 1u);  // id, the attributes, session_fk
  std::set<std::string> names(hands.begin(), hands.end());
  for (const char* col : {"handid", "allins", "stack0", "cards9", "position3range",
                          "position9other", "flagr7", "callst2", "raisesa0", "betratio9",
                          "sidepot9", "session_fk"})
    EXPECT_TRUE(names.count(col)) << col;
  // These lists are compared in order, so inserting a column in the middle fails the test just as
  // a missing one does.
  EXPECT_EQ(columnsOf(r.connection, "Actions"),
            (std::vector<std::string>{"id", "actionid", "street", "action", "amount", "seat",
                                      "hand_fk"}));
  EXPECT_EQ(columnsOf(r.connection, "Ranges"),
            (std::vector<std::string>{"id", "rangeid", "firsthand", "lasthand", "seatind",
                                      "stack", "tablename", "player_fk"}));
  EXPECT_EQ(columnsOf(r.connection, "Sessions").size(), 1u + 14u + 10u);
  // There is no table called Group in this store.
  EXPECT_TRUE(columnsOf(r.connection, "Group").empty());

  // Every lookup of the readers goes through an index.
  for (const char* q : {"SELECT * FROM Sessions WHERE sessionid = 'x'",
                        "SELECT * FROM Hands WHERE session_fk = 1 AND handid > 0 ORDER BY handid",
                        "SELECT * FROM Actions WHERE hand_fk = 1",
                        "SELECT * FROM Players WHERE session_fk = 1",
                        "SELECT * FROM Ranges WHERE player_fk = 1"})
    EXPECT_NE(queryPlan(r.connection, q).find("USING"), std::string::npos) << q;
}

// Six streets by ten positions give sixty entity names, which the code checks first. The second
// half opens a statistics store, whose tables hold one column per position, and tries its unique
// keys and its indexes.
TEST(Schema, StatisticsEntitiesAndTheirPackedStore) {
  // The sixty entities and their keys, as the writer and the queries name them.
  std::set<std::string> entities;
  for (int st = 0; st < kStatisticsStreetCount; ++st) {
    for (int pos = 0; pos < kStatisticsPositionCount; ++pos) {
      std::string name(statisticsTableName(st, pos));
      entities.insert(name);
      const auto& cols = statisticsCounterColumns(st, pos);
      // Streets 0 to 4 have 132 counters. Street 5, the showdown, has 12, and 13 at position 9,
      // where SSS is added.
      EXPECT_EQ(cols.size(), st < 5 ? 132u : (pos == 9 ? 13u : 12u)) << name;
      std::set<std::string> set(cols.begin(), cols.end());
      EXPECT_EQ(set.count("AIA"), 1u) << name;
      EXPECT_EQ(set.count("SSS"), name == "PlayerStatisticsShowdownBT" ? 1u : 0u) << name;
      EXPECT_EQ(set.count("R4BH"), st < 5 ? 1u : 0u) << name;
      EXPECT_EQ(set.count("SWS"), st == 5 ? 1u : 0u) << name;
    }
  }
  // Names go into a set, so a size of 60 also proves that no two pairs of street and position
  // share one.
  EXPECT_EQ(entities.size(), 60u);
  EXPECT_TRUE(entities.count("PlayerStatisticsAllStreetsAnyPosition"));
  EXPECT_TRUE(entities.count("PlayerStatisticsRiverHJ"));
  // An index one past either end, or below zero, gives an empty name and not a neighbouring
  // table's.
  EXPECT_TRUE(statisticsTableName(6, 0).empty());
  EXPECT_TRUE(statisticsTableName(0, 10).empty());
  EXPECT_TRUE(statisticsTableName(-1, 0).empty());

  // The store: names, sessions with their dates, one record per player and
  // session with a blob per position, the period sums and each player's
  // totals.
  ScratchDir dir;
  auto r = openStoreFile((dir / "s3.qvdb").string(), StoreKind::Statistics, true, "test");
  ASSERT_EQ(r.status, StoreStatus::Ok);
  sql::Connection& c = r.connection;
  const std::vector<std::string> positions = {"AnyPosition", "SB", "BB", "UG", "EP",
                                              "MP",          "LP", "HJ", "CO", "BT"};
  // Appends the ten position columns to a table's own leading columns. The list is taken by value,
  // so the caller's is left alone.
  auto with = [&](std::vector<std::string> cols) {
    cols.insert(cols.end(), positions.begin(), positions.end());
    return cols;
  };
  EXPECT_EQ(columnsOf(c, "StatisticsPlayers"), (std::vector<std::string>{"id", "name"}));
  EXPECT_EQ(columnsOf(c, "StatisticsSessions"), (std::vector<std::string>{"id", "name", "date"}));
  EXPECT_EQ(columnsOf(c, "StatisticsRecords"),
            with({"id", "player", "session", "date", "counted"}));
  EXPECT_EQ(columnsOf(c, "StatisticsPeriods"), with({"id", "player", "period", "sessions"}));
  EXPECT_EQ(columnsOf(c, "StatisticsTotals"), with({"id", "sessions"}));
  EXPECT_EQ(columnsOf(c, "StatisticsChanges"),
            (std::vector<std::string>{"session", "date", "seq"}));

  // Names are unique and exact; a record is unique per session and player.
  const char* player = "INSERT INTO StatisticsPlayers (name) VALUES (?)";
  // "a" and "A" are two players, so the unique key compares case; the second "a" is refused.
  EXPECT_TRUE(c.prepare(player, "test").bindAll("a").run());
  EXPECT_TRUE(c.prepare(player, "test").bindAll("A").run());
  EXPECT_FALSE(c.prepare(player, "test").bindAll("a").run());
  const char* record =
      "INSERT INTO StatisticsRecords (player, session, date, counted) VALUES (?, ?, ?, 1)";
  // The key is the pair of player and session: (1, 1) and (1, 2) fit side by side, while (1, 1)
  // again is refused even with another date. The position blobs are left out, so a record may
  // exist without them.
  EXPECT_TRUE(c.prepare(record, "test").bindAll(1, 1, 10).run());
  EXPECT_TRUE(c.prepare(record, "test").bindAll(1, 2, 20).run());
  EXPECT_FALSE(c.prepare(record, "test").bindAll(1, 1, 30).run());
  // Every read goes through an index.
  for (const char* q :
       {"SELECT AnyPosition FROM StatisticsRecords WHERE player = 1 AND date BETWEEN 0 AND 100",
        "SELECT date FROM StatisticsRecords WHERE player = 1 AND date >= 5 ORDER BY date LIMIT 1",
        "SELECT * FROM StatisticsRecords WHERE session = 1 AND player = 1",
        "SELECT * FROM StatisticsRecords WHERE session = 1",
        "SELECT BT FROM StatisticsPeriods WHERE player = 1 AND period BETWEEN 0 AND 9",
        "SELECT id FROM StatisticsPlayers WHERE name = 'a'",
        "SELECT id FROM StatisticsSessions WHERE name = 's'"})
    EXPECT_NE(queryPlan(c, q).find("INDEX"), std::string::npos) << q;
}

// The results pane's reads (a player's or every hero's rows between two
// starts, oldest first, of the pane's columns) are answered from an index
// alone with no sort, in a new store and in one made before that index,
// once a writer opens it.
TEST(Schema, ResultsPaneReadsComeFromAnIndexAloneAlsoInAnOlderStore) {
  std::string columns;
  // The select list is built from the same constant that names the pane's columns, so a column
  // added there is checked against the indexes without touching this test.
  for (std::string_view c : kResultsPaneColumns) columns += (columns.empty() ? "" : ", ") + std::string(c);
  const std::string reads[] = {
      "sessionPlayer = 'x' AND sessionDateStart >= 0 AND sessionDateStart < 9",
      "sessionPlayer = 'x' AND sessionSite = 'PS' AND sessionDateStart >= 0 AND "
      "sessionDateStart < 9",
      "sessionPlayerIsHero = 1 AND sessionDateStart >= 0 AND sessionDateStart < 9"};
  // COVERING INDEX in the plan means that the table itself is not read, and TEMP B-TREE would mean
  // a separate sort. The second check holds in both states, because the older indexes also have
  // the start time right after the chooser.
  auto expectCovered = [&](sql::Connection& c, bool covered) {
    for (const std::string& where : reads) {
      const std::string plan = queryPlan(
          c, "SELECT " + columns + " FROM ResultsSessions WHERE " + where + " ORDER BY sessionDateStart");
      EXPECT_EQ(plan.find("COVERING INDEX") != std::string::npos, covered) << where << ": " << plan;
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << where << ": " << plan;
    }
  };
  ScratchDir dir;
  const std::string path = (dir / "s4.qvdb").string();
  {
    auto r = openStoreFile(path, StoreKind::Results, true, "test");
    ASSERT_EQ(r.status, StoreStatus::Ok);
    expectCovered(r.connection, true);
    // As an earlier build left it: the two indexes on the chooser and the
    // start alone.
    sql::Statement s = r.connection.prepare(
        "SELECT name FROM sqlite_schema WHERE type = 'index' AND sql LIKE '%sessionResult%'", "test");
    // The names are collected first and the indexes dropped afterwards, since SQLite refuses to
    // drop an index while a statement is still reading.
    std::vector<std::string> wide;
    while (s.step()) wide.push_back(s.text(0));
    // Two indexes serve three reads: the read with a site begins with sessionPlayer too, so it can
    // share that player's index.
    ASSERT_EQ(wide.size(), 2u);
    for (const std::string& name : wide)
      ASSERT_TRUE(r.connection.exec("DROP INDEX \"" + name + "\"", "test"));
    for (const char* chooser : {"sessionPlayer", "sessionPlayerIsHero"})
      ASSERT_TRUE(r.connection.exec(std::string("CREATE INDEX old_") + chooser +
                                        " ON ResultsSessions (" + chooser + ", sessionDateStart)",
                                    "test"));
    // Proves that the setup really has the older shape; without this the final check could pass on
    // indexes that had not been dropped. The block then closes the connection.
    expectCovered(r.connection, false);
  }
  // A reader must still open the older store without trouble. It stays open while the writer below
  // brings the indexes up to date.
  auto reader = openStoreFile(path, StoreKind::Results, false, "test");
  ASSERT_EQ(reader.status, StoreStatus::Ok);
  auto writer = openStoreFile(path, StoreKind::Results, true, "test");
  ASSERT_EQ(writer.status, StoreStatus::Ok);
  // Opening as a writer was enough to make the reads covered again.
  expectCovered(writer.connection, true);
}

TEST(Schema, StoreFilesRefuseExtensionsAndUseWal) {
  ScratchDir dir;
  auto r = openStoreFile((dir / "s4.qvdb").string(), StoreKind::Results, true, "test");
  ASSERT_EQ(r.status, StoreStatus::Ok);
  sql::Statement mode = r.connection.prepare("PRAGMA journal_mode", "test");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.text(0), "wal");
  // A SELECT without a table yields one row when it succeeds, so a false step means that the call
  // itself was refused.
  EXPECT_FALSE(r.connection.prepare("SELECT load_extension('libm.so.6')", "test").step());
  // Defensive mode: the schema cannot be edited by hand.
  r.connection.exec("PRAGMA writable_schema=ON", "test");
  EXPECT_FALSE(r.connection.exec("UPDATE sqlite_schema SET sql = '' WHERE 0", "test"));
  EXPECT_TRUE(r.connection.hasTable("ResultsSessions", "test"));
  EXPECT_TRUE(r.connection.hasTable("ResultsHeroes", "test"));

  // A reader does not create a missing file.
  auto missing = openStoreFile((dir / "none.qvdb").string(), StoreKind::Index, false, "test");
  // An absent file has a status of its own, which lets a caller tell it from a store that opened.
  EXPECT_EQ(missing.status, StoreStatus::Missing);
  // The directory is checked as well, because SQLite creates a missing database file by default
  // when it opens one.
  EXPECT_FALSE(std::filesystem::exists(dir / "none.qvdb"));
}

}  // namespace
}  // namespace tarnwick
