// The data layer's two scoped types: a cached statement that gives up its
// snapshot when its use ends, and the transaction every write goes through
// (commit, rollback on scope exit, a read scope joining an open write); and
// the handler told of a file found malformed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/sql/Sql.h"

namespace tarnwick {
namespace {

struct TwoConnections {
  testing::ScratchDir dir;
  sql::Connection a, b;
  TwoConnections() {
    const std::string path = (dir / "t.db").string();
    a = sql::Connection::open(path, {.create = true}, "test a");
    b = sql::Connection::open(path, {}, "test b");
    EXPECT_TRUE(a.exec("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2);", "test"));
  }
  static std::int64_t count(sql::Connection& c) {
    sql::CachedStatement s = c.cached("SELECT COUNT(*) FROM t", "test");
    return s && s->step() ? s->int64(0) : -1;
  }
};

TEST(CachedStatement, AHalfReadQueryDoesNotKeepAnOldSnapshot) {
  TwoConnections db;
  {
    // Reads the first of two rows and leaves the rest unread.
    sql::CachedStatement s = db.a.cached("SELECT v FROM t ORDER BY v", "test");
    ASSERT_TRUE(s && s->step());
  }
  ASSERT_TRUE(db.b.exec("INSERT INTO t VALUES (3)", "test"));
  // Had the first query stayed open, its read snapshot would hide the row.
  EXPECT_EQ(TwoConnections::count(db.a), 3);
  // The statement comes back rewound, bindings cleared.
  sql::CachedStatement again = db.a.cached("SELECT v FROM t ORDER BY v", "test");
  ASSERT_TRUE(again && again->step());
  EXPECT_EQ(again->int64(0), 1);
}

TEST(Transaction, CommitsOrRollsBackAndReadScopesJoinAnOpenWrite) {
  TwoConnections db;
  {
    sql::Transaction t(db.a, sql::Transaction::Kind::Immediate, "test");
    ASSERT_TRUE(t.active());
    ASSERT_TRUE(db.a.exec("INSERT INTO t VALUES (3)", "test"));
    {
      // A read scope inside the write sees the unsaved row and leaves the
      // write open when it ends.
      sql::Transaction read(db.a, sql::Transaction::Kind::Read, "test");
      EXPECT_TRUE(read.active());
      EXPECT_EQ(TwoConnections::count(db.a), 3);
    }
    EXPECT_TRUE(db.a.inTransaction());
    EXPECT_EQ(TwoConnections::count(db.b), 2);  // not yet committed
  }  // dies without commit: rolled back
  EXPECT_FALSE(db.a.inTransaction());
  EXPECT_EQ(TwoConnections::count(db.a), 2);

  {
    sql::Transaction t(db.a, sql::Transaction::Kind::Immediate, "test");
    ASSERT_TRUE(db.a.exec("INSERT INTO t VALUES (4)", "test"));
    EXPECT_TRUE(t.commit());
    EXPECT_FALSE(t.active());
  }
  EXPECT_EQ(TwoConnections::count(db.b), 3);

  // A second writer cannot begin while the first holds the file (the busy
  // timeout is cut short by a zero timeout here).
  sqlite3_busy_timeout(db.b.handle(), 0);
  sql::Transaction first(db.a, sql::Transaction::Kind::Immediate, "test");
  sql::Transaction second(db.b, sql::Transaction::Kind::Immediate, "test");
  EXPECT_TRUE(first.active());
  EXPECT_FALSE(second.active());
  EXPECT_FALSE(second.commit());
}


// A read that meets a malformed page calls the handler with the file's
// path (once per failing statement); a read that merely finds nothing, or
// fails for another reason, does not.
TEST(MalformedStore, AReadOfADamagedPageCallsTheHandlerWithTheFile) {
  testing::ScratchDir dir;
  const std::string path = (dir / "t.db").string();
  {
    sql::Connection c = sql::Connection::open(path, {.create = true}, "test");
    ASSERT_TRUE(c.exec("PRAGMA journal_mode=DELETE; CREATE TABLE t (v TEXT);", "test"));
    for (int i = 0; i < 40; ++i)
      ASSERT_TRUE(c.exec("INSERT INTO t VALUES (printf('%.2000c', 'x'))", "test"));
  }
  std::vector<std::string> told;
  sql::setMalformedStoreHandler([&](const std::string& file) { told.push_back(file); });
  sql::Connection c = sql::Connection::open(path, {}, "test");
  sql::Statement fine = c.prepare("SELECT count(*) FROM t WHERE v = 'y'", "test");
  ASSERT_TRUE(fine && fine.step());
  EXPECT_FALSE(c.prepare("SELECT nothing FROM nowhere", "test"));
  EXPECT_TRUE(told.empty());
  {
    // A page in the middle of the table's rows, zeroed.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(20 * 4096);
    f.write(std::string(4096, '\0').data(), 4096);
  }
  sql::Connection again = sql::Connection::open(path, {}, "test");
  sql::Statement all = again.prepare("SELECT count(*) FROM t NOT INDEXED", "test");
  ASSERT_TRUE(all);
  EXPECT_FALSE(all.step());
  EXPECT_TRUE(all.failed());
  sql::setMalformedStoreHandler({});
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(std::filesystem::path(told[0]).filename(), "t.db");
}

}  // namespace
}  // namespace tarnwick
