#include <gtest/gtest.h>

#include <set>

#include "common/TestSupport.h"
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
  EXPECT_EQ(hands.size(), 1u + 345u + 1u);  // id, the attributes, session_fk
  std::set<std::string> names(hands.begin(), hands.end());
  for (const char* col : {"handid", "allins", "stack0", "cards9", "position3range",
                          "position9other", "flagr7", "callst2", "raisesa0", "betratio9",
                          "sidepot9", "session_fk"})
    EXPECT_TRUE(names.count(col)) << col;
  EXPECT_EQ(columnsOf(r.connection, "Actions"),
            (std::vector<std::string>{"id", "actionid", "street", "action", "amount", "seat",
                                      "hand_fk"}));
  EXPECT_EQ(columnsOf(r.connection, "Ranges"),
            (std::vector<std::string>{"id", "rangeid", "firsthand", "lasthand", "seatind",
                                      "stack", "tablename", "player_fk"}));
  EXPECT_EQ(columnsOf(r.connection, "Sessions").size(), 1u + 14u + 10u);
  EXPECT_TRUE(columnsOf(r.connection, "Group").empty());

  // Every lookup of the readers goes through an index.
  for (const char* q : {"SELECT * FROM Sessions WHERE sessionid = 'x'",
                        "SELECT * FROM Hands WHERE session_fk = 1 AND handid > 0 ORDER BY handid",
                        "SELECT * FROM Actions WHERE hand_fk = 1",
                        "SELECT * FROM Players WHERE session_fk = 1",
                        "SELECT * FROM Ranges WHERE player_fk = 1"})
    EXPECT_NE(queryPlan(r.connection, q).find("USING"), std::string::npos) << q;
}

TEST(Schema, SixtyStatisticsTablesWithTheirCounters) {
  ScratchDir dir;
  auto r = openStoreFile((dir / "s3.qvdb").string(), StoreKind::Statistics, true, "test");
  ASSERT_EQ(r.status, StoreStatus::Ok);
  std::set<std::string> tables;
  for (int st = 0; st < kStatisticsStreetCount; ++st) {
    for (int pos = 0; pos < kStatisticsPositionCount; ++pos) {
      std::string name(statisticsTableName(st, pos));
      tables.insert(name);
      auto cols = columnsOf(r.connection, name);
      std::size_t counters = st < 5 ? 132 : (pos == 9 ? 13 : 12);
      EXPECT_EQ(cols.size(), 7u + counters) << name;
      std::set<std::string> set(cols.begin(), cols.end());
      EXPECT_TRUE(set.count("playerName") && set.count("sessionDate") &&
                  set.count("handCountHeadsup") && set.count("AIA"))
          << name;
      EXPECT_EQ(set.count("SSS"), name == "PlayerStatisticsShowdownBT" ? 1u : 0u) << name;
      EXPECT_EQ(set.count("R4BH"), st < 5 ? 1u : 0u) << name;
      EXPECT_EQ(set.count("SWS"), st == 5 ? 1u : 0u) << name;
    }
  }
  EXPECT_EQ(tables.size(), 60u);
  EXPECT_TRUE(tables.count("PlayerStatisticsAllStreetsAnyPosition"));
  EXPECT_TRUE(tables.count("PlayerStatisticsRiverHJ"));
  EXPECT_TRUE(statisticsTableName(6, 0).empty());
  EXPECT_TRUE(statisticsTableName(0, 10).empty());
  EXPECT_TRUE(statisticsTableName(-1, 0).empty());

  // One row per player and session; the two lookups use indexes.
  sql::Connection& c = r.connection;
  const char* insert =
      "INSERT INTO PlayerStatisticsFlopBB (playerName, sessionName, sessionDate) VALUES (?,?,?)";
  EXPECT_TRUE(c.prepare(insert, "test").bindAll("a", "s1", 10).run());
  EXPECT_TRUE(c.prepare(insert, "test").bindAll("a", "s2", 20).run());
  EXPECT_FALSE(c.prepare(insert, "test").bindAll("a", "s1", 10).run());
  EXPECT_NE(queryPlan(c, "SELECT * FROM PlayerStatisticsFlopBB WHERE playerName='a' AND "
                         "sessionName='s1'")
                .find("INDEX"),
            std::string::npos);
  EXPECT_NE(queryPlan(c, "SELECT SUM(VCA) FROM PlayerStatisticsFlopBB WHERE playerName='a' AND "
                         "sessionDate >= 0 AND sessionDate < 100")
                .find("sessionDate"),
            std::string::npos);
}

TEST(Schema, StoreFilesRefuseExtensionsAndUseWal) {
  ScratchDir dir;
  auto r = openStoreFile((dir / "s4.qvdb").string(), StoreKind::Results, true, "test");
  ASSERT_EQ(r.status, StoreStatus::Ok);
  sql::Statement mode = r.connection.prepare("PRAGMA journal_mode", "test");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.text(0), "wal");
  EXPECT_FALSE(r.connection.prepare("SELECT load_extension('libm.so.6')", "test").step());
  // Defensive mode: the schema cannot be edited by hand.
  r.connection.exec("PRAGMA writable_schema=ON", "test");
  EXPECT_FALSE(r.connection.exec("UPDATE sqlite_schema SET sql = '' WHERE 0", "test"));
  EXPECT_TRUE(r.connection.hasTable("ResultsSessions", "test"));
  EXPECT_TRUE(r.connection.hasTable("ResultsHeroes", "test"));

  // A reader does not create a missing file.
  auto missing = openStoreFile((dir / "none.qvdb").string(), StoreKind::Index, false, "test");
  EXPECT_EQ(missing.status, StoreStatus::Missing);
  EXPECT_FALSE(std::filesystem::exists(dir / "none.qvdb"));
}

}  // namespace
}  // namespace tarnwick
