/*
 * Checks how sessions are stored in one database file per part of a month, and how they are read
 * back. Most tests write through storeSample, which opens a unit on the shard of the session's
 * date, inserts the rows and saves. They then read through the app's helpers, where a thread code
 * chooses the context, or query a file directly with queryInt. Each StoresTest test gets its own
 * scratch folder and app. Tests of a later launch destroy the first app before starting a second
 * one on the same folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "common/TestSupport.h"
#include "database/support/StoreFixtures.h"
#include "database/Tarnwick_AppDelegate.h"
#include "platform/fs/OpenFileLimit.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::kReaderThreads;
using testing::makeSampleSession;
using testing::queryInt;
using testing::ScratchDir;
using testing::storeSample;

// The day alone picks the part: days 1 to 7 give s11, 8 to 14 s12, 15 to 21 s13, and 22 to the
// month's end s14. So 2009/03/07 23:59 goes to s11 and the next minute, 2009/03/08 00:00, to s12.
// The month in the path has no leading zero.
TEST(ShardKey, SessionDatesPickYearMonthAndPartOfMonth) {
  struct Case {
    const char* dt;
    const char* path;
  } cases[] = {
      {"2009/03/10 21:15", "2009/3/s12.qvdb"}, {"2009/03/07 23:59", "2009/3/s11.qvdb"},
      {"2009/03/08 00:00", "2009/3/s12.qvdb"}, {"2009/03/14 10:00", "2009/3/s12.qvdb"},
      {"2009/03/15 10:00", "2009/3/s13.qvdb"}, {"2009/03/21 10:00", "2009/3/s13.qvdb"},
      {"2009/03/22 10:00", "2009/3/s14.qvdb"}, {"2009/03/31 10:00", "2009/3/s14.qvdb"},
      {"2010/01/01 00:05", "2010/1/s11.qvdb"}, {"1999/12/31 23:00", "1999/12/s14.qvdb"},
      {"2031/11/02 12:00", "2031/11/s11.qvdb"},
  };
  for (const auto& c : cases) {
    auto key = shardForSessionDate(c.dt);
    ASSERT_TRUE(key) << c.dt;
    EXPECT_EQ(key->relativePath(), c.path) << c.dt;
    // Parsing the path must give back the same key, so the two functions have to change together.
    EXPECT_EQ(shardFromRelativePath(c.path), key) << c.path;
  }
  // An empty string, days and months outside the calendar, dashes for slashes and a missing time
  // all yield no key, rather than being moved to a nearby valid date.
  for (const char* bad : {"", "2009/02/30 21:15", "2009/13/10 21:15", "2009/03/32 10:00",
                          "2009-03-10 21:15", "2009/03/10"})
    EXPECT_FALSE(shardForSessionDate(bad)) << bad;
  // The match is strict: a padded month, a part above 4, a year that is no number, a suffix after
  // the extension and an s2x name are all refused.
  for (const char* bad : {"2009/03/s15.qvdb", "2009/3/s15.qvdb", "x/3/s11.qvdb",
                          "2009/3/s11.qvdb.bak", "2009/3/s21.qvdb"})
    EXPECT_FALSE(shardFromRelativePath(bad)) << bad;
}

class StoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<Tarnwick_AppDelegate>(dir_.path() / "Tarnwick");
    // The call returns the list of stores that could not be used, so an empty list means a good
    // launch.
    ASSERT_TRUE(app_->initializeAllManagedObjectContexts().empty());
  }
  std::string data(const std::string& rel) { return (dir_.path() / "Tarnwick" / rel).string(); }
  // Looks the writer up through app_ on each call, so it must not be used once a test has reset
  // app_.
  SessionsContext& writer() { return app_->stores().parserThreadSessionsWriterMOC(); }

  // Declared before app_ because members are destroyed in reverse order: the app goes first, while
  // the folder object it works in still exists.
  ScratchDir dir_;
  std::unique_ptr<Tarnwick_AppDelegate> app_;
};

TEST_F(StoresTest, SessionLandsInTheShardOfItsDateOnly) {
  ASSERT_TRUE(storeSample(writer(), makeSampleSession("T1", "2009/03/10 21:15", 3)));
  EXPECT_TRUE(fs::exists(data("2009/3/s12.qvdb")));
  // Day 10 belongs to part 2, so the files of the month's other three parts must not even be
  // created.
  for (int part : {1, 3, 4}) EXPECT_FALSE(fs::exists(data("2009/3/s1" + std::to_string(part) + ".qvdb")));
  // queryInt gives -1 when no row matches, so a 3 proves both that the row is there and that its
  // value is right.
  EXPECT_EQ(queryInt(data("2009/3/s12.qvdb"), "SELECT lasthand FROM Sessions WHERE sessionid='T1'"), 3);
  EXPECT_TRUE(fs::exists(data("s2/s2.qvdb")));
  EXPECT_TRUE(fs::exists(data("s3/s3.qvdb")));
  EXPECT_TRUE(fs::exists(data("s4/s4.qvdb")));
  // Every file carries the database version.
  for (const char* rel : {"2009/3/s12.qvdb", "s2/s2.qvdb", "s3/s3.qvdb", "s4/s4.qvdb"})
    EXPECT_EQ(queryInt(data(rel), "PRAGMA user_version"), databaseVersion()) << rel;
  // The comparison is exact: owner read and write must be set, and any bit for group or others
  // fails the test.
  EXPECT_EQ(fs::status(data("2009/3/s12.qvdb")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(StoresTest, ReadersMadeBeforeANewShardReadItsSessionOnTheirThreads) {
  // The contexts exist (SetUp) before the shard file does.
  ASSERT_FALSE(fs::exists(data("2009/3/s12.qvdb")));
  // This lookup also makes each reader search once while there is no shard, so a reader that held
  // on to that empty view would fail below.
  for (ThreadCode code : kReaderThreads)
    EXPECT_TRUE(app_->readHelpers().getAllHandsForSession("T1", code).empty());

  ASSERT_TRUE(storeSample(writer(), makeSampleSession("T1", "2009/03/08 21:15", 3)));

  for (ThreadCode code : kReaderThreads) {
    std::size_t hands = 0, sessions = 0;
    // Each read runs on a fresh thread. The results go to locals that are checked only after join,
    // which makes the plain variables usable without a lock.
    std::thread reader([&] {
      hands = app_->readHelpers().getAllHandsForSession("T1", code).size();
      sessions = app_->readHelpers().getSessionsObjectArrayForSession("T1", code).size();
    });
    reader.join();
    EXPECT_EQ(hands, 3u) << "thread code " << static_cast<int>(code);
    EXPECT_EQ(sessions, 1u) << "thread code " << static_cast<int>(code);
  }
}

TEST_F(StoresTest, ShardsOfAnyYearAreFoundAtTheNextLaunch) {
  ASSERT_TRUE(storeSample(writer(), makeSampleSession("old", "1999/12/30 10:00", 2)));
  ASSERT_TRUE(storeSample(writer(), makeSampleSession("future", "2031/01/02 10:00", 2)));
  // The first app must be gone before the second one opens the same folder, so that what is read
  // below comes from the files and not from live contexts.
  app_.reset();
  Tarnwick_AppDelegate relaunched(dir_.path() / "Tarnwick");
  ASSERT_TRUE(relaunched.initializeAllManagedObjectContexts().empty());
  // Two sessions decades apart make two shards, and the new app must list both without being told
  // their years.
  EXPECT_EQ(relaunched.stores().shardRegistry().shards().size(), 2u);
  EXPECT_EQ(
      relaunched.readHelpers().getAllHandsForSession("old", ThreadCode::StatisticsPane).size(), 2u);
  EXPECT_EQ(relaunched.readHelpers().getAllHandsForSession("future", ThreadCode::Hud).size(), 2u);
}

// The number of rows of `table` in the file, and of rows whose parent is gone.
struct Counts {
  std::int64_t sessions, hands, actions, players, ranges, orphans;
};
// Only the Sessions count is limited to the given id. The other counts cover the whole file, so a
// test with two sessions in one shard has to expect the sum of both. The orphan figure adds up the
// rows of four child tables whose foreign key matches no parent.
Counts countsIn(const std::string& path, const std::string& id) {
  auto q = [&](const std::string& s) { return testing::queryInt(path, s); };
  return {q("SELECT count(*) FROM Sessions WHERE sessionid='" + id + "'"),
          q("SELECT count(*) FROM Hands"),
          q("SELECT count(*) FROM Actions"),
          q("SELECT count(*) FROM Players"),
          q("SELECT count(*) FROM Ranges"),
          q("SELECT (SELECT count(*) FROM Hands WHERE session_fk NOT IN (SELECT id FROM Sessions))"
            " + (SELECT count(*) FROM Players WHERE session_fk NOT IN (SELECT id FROM Sessions))"
            " + (SELECT count(*) FROM Actions WHERE hand_fk NOT IN (SELECT id FROM Hands))"
            " + (SELECT count(*) FROM Ranges WHERE player_fk NOT IN (SELECT id FROM Players))")};
}

TEST_F(StoresTest, ReplacingASessionLeavesOneRecordAndNoOrphans) {
  ASSERT_TRUE(storeSample(writer(), makeSampleSession("T1", "2009/03/08 21:15", 3, 6)));
  ASSERT_TRUE(storeSample(writer(), makeSampleSession("other", "2009/03/09 21:15", 2, 2)));
  // Same id and same shard as the first store, but with more hands (5 for 3) and fewer players (4
  // for 6), so rows left from the older record would show in the counts.
  ASSERT_TRUE(storeSample(writer(), makeSampleSession("T1", "2009/03/08 21:15", 5, 4)));

  Counts c = countsIn(data("2009/3/s12.qvdb"), "T1");
  EXPECT_EQ(c.sessions, 1);
  EXPECT_EQ(c.hands, 5 + 2);
  // makeSampleSession writes 15 actions for each hand, so 7 hands give 105. Likewise it gives each
  // player one range, hence equal counts of players and ranges.
  EXPECT_EQ(c.actions, (5 + 2) * 15);
  EXPECT_EQ(c.players, 4 + 2);
  EXPECT_EQ(c.ranges, 4 + 2);
  EXPECT_EQ(c.orphans, 0);
  EXPECT_EQ(app_->readHelpers().getAllHandsForSession("T1", ThreadCode::Hud).size(), 5u);
  EXPECT_EQ(app_->readHelpers().getAllHandsForSession("other", ThreadCode::Hud).size(), 2u);
}

TEST_F(StoresTest, ASessionWhoseDateMovedIsRemovedFromItsOldShard) {
  ASSERT_TRUE(storeSample(writer(), makeSampleSession("T1", "2009/03/08 21:15", 3)));
  // A reader keeps its connection to the old shard open meanwhile.
  ASSERT_EQ(app_->readHelpers().getAllHandsForSession("T1", ThreadCode::Graph).size(), 3u);
  // Day 8 lies in part 2 and day 23 in part 4, so the replacement goes to another file, and saving
  // it must also clear the record in s12.
  ASSERT_TRUE(storeSample(writer(), makeSampleSession("T1", "2009/03/23 21:15", 4)));

  EXPECT_EQ(countsIn(data("2009/3/s12.qvdb"), "T1").sessions, 0);
  EXPECT_EQ(countsIn(data("2009/3/s12.qvdb"), "T1").orphans, 0);
  EXPECT_EQ(countsIn(data("2009/3/s12.qvdb"), "T1").hands, 0);
  EXPECT_EQ(countsIn(data("2009/3/s14.qvdb"), "T1").sessions, 1);
  EXPECT_EQ(app_->readHelpers().getSessionsObjectArrayForSession("T1", ThreadCode::Graph).size(),
            1u);
  // Four hands, not 3 + 4: the reader that already had the old shard open must see the deletion
  // there as well as the new rows.
  EXPECT_EQ(app_->readHelpers().getAllHandsForSession("T1", ThreadCode::Graph).size(), 4u);
}

TEST_F(StoresTest, ResetAndFailedInsertsKeepTheOlderRecord) {
  ASSERT_TRUE(storeSample(writer(), makeSampleSession("T1", "2009/03/08 21:15", 3)));

  // Reset: the replacement begun in the unit is rolled back.
  auto shard = *shardForSessionDate("2009/03/08 21:15");
  SessionsUnit* unit = writer().beginUnit(shard);
  ASSERT_TRUE(unit);
  auto replacement = makeSampleSession("T1", "2009/03/08 21:15", 9);
  // Inserting a session whose id is already stored replaces the older record inside the unit. Just
  // one of the nine new hands is inserted, so the writer's own view drops from 3 hands to 1.
  std::int64_t sid = unit->insertSession(replacement.session);
  ASSERT_NE(sid, 0);
  ASSERT_NE(unit->insertHand(sid, replacement.hands[0]), 0);
  // Visible to the writer's own context before the save, not to readers.
  EXPECT_EQ(app_->readHelpers().getAllHandsForSession("T1", ThreadCode::Import).size(), 1u);
  EXPECT_EQ(app_->readHelpers().getAllHandsForSession("T1", ThreadCode::Hud).size(), 3u);
  writer().reset();
  EXPECT_FALSE(writer().hasOpenUnit());
  EXPECT_EQ(app_->readHelpers().getAllHandsForSession("T1", ThreadCode::Import).size(), 3u);

  // A unit with a failed insert (an action pointing at no hand) is never
  // committed.
  unit = writer().beginUnit(shard);
  ASSERT_TRUE(unit);
  sid = unit->insertSession(replacement.session);
  // No hand has the row id 987654, so the insert is refused. The unit remembers the failure, and
  // save() then returns false although the session row before it went in.
  EXPECT_FALSE(unit->insertAction(987654, {1, 0, 3, 0, 1}));
  EXPECT_TRUE(unit->failed());
  EXPECT_FALSE(writer().save());
  EXPECT_EQ(app_->readHelpers().getAllHandsForSession("T1", ThreadCode::Hud).size(), 3u);

  // A failed commit is reported and keeps the older record too.
  writer().failNextSaveForTesting();
  EXPECT_FALSE(storeSample(writer(), replacement));
  EXPECT_EQ(app_->readHelpers().getAllHandsForSession("T1", ThreadCode::Hud).size(), 3u);
  // Storing the same sample again succeeds, which shows that the forced failure covers one save
  // and that the failed unit does not block the next.
  EXPECT_TRUE(storeSample(writer(), replacement));
  EXPECT_EQ(app_->readHelpers().getAllHandsForSession("T1", ThreadCode::Hud).size(), 9u);
}

// Quitting saves open units of the calling thread and leaves those of other threads alone, since a
// half-imported session must not be committed from outside. The first half quits from the main
// thread while the import thread holds a unit. The second half quits from the thread that owns the
// units.
TEST_F(StoresTest, QuitCommitsOnlyUnitsOfItsOwnThread) {
  auto shard = *shardForSessionDate("2009/03/08 21:15");
  auto sample = makeSampleSession("half", "2009/03/08 21:15", 2);
  std::mutex m;
  std::condition_variable cv;
  bool begun = false, quitDone = false;
  std::thread import([&] {
    SessionsUnit* unit = writer().beginUnit(shard);
    ASSERT_TRUE(unit);
    unit->insertSession(sample.session);
    {
      // Both flags change under the mutex, so a thread that has just tested its condition and is
      // about to sleep cannot miss the notify.
      std::lock_guard lock(m);
      begun = true;
    }
    cv.notify_all();
    std::unique_lock lock(m);
    // Keeps the unit open until the main thread has called the quit handler. The predicate also
    // covers a flag set before the wait begins and wakeups without a cause.
    cv.wait(lock, [&] { return quitDone; });
    writer().reset();  // the import stops without finishing the session
  });
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return begun; });
  }
  EXPECT_EQ(app_->applicationShouldTerminate(), TerminateReply::TerminateNow);
  EXPECT_TRUE(writer().hasOpenUnit());  // not saved from the main thread
  {
    std::lock_guard lock(m);
    quitDone = true;
  }
  cv.notify_all();
  import.join();
  // The reset on the import thread discarded the row, so nothing of the half-written session may
  // be readable.
  EXPECT_TRUE(
      app_->readHelpers().getSessionsObjectArrayForSession("half", ThreadCode::Hud).empty());

  // On the import thread itself, the quit handler saves the open unit.
  std::thread own([&] {
    SessionsUnit* unit = writer().beginUnit(shard);
    ASSERT_TRUE(unit);
    unit->insertSession(sample.session);
    // Opens a unit on a second writer context of the same thread, because the quit handler has to
    // save the statistics unit as well as the sessions unit.
    StoreContext& stats = app_->stores().parserThreadStatisticsWriterMOC();
    sql::Connection* c = stats.beginUnit();
    ASSERT_TRUE(c);
    sql::CachedStatement s =
        c->cached("INSERT INTO StatisticsSessions (name, date) VALUES (?, 0)", "test");
    ASSERT_TRUE(s && s->bindAll("half").run());
    app_->applicationShouldTerminate();
    EXPECT_FALSE(writer().hasOpenUnit());
    EXPECT_FALSE(stats.hasOpenUnit());
  });
  own.join();
  EXPECT_EQ(app_->readHelpers().getSessionsObjectArrayForSession("half", ThreadCode::Hud).size(),
            1u);
  EXPECT_EQ(queryInt(data("s3/s3.qvdb"), "SELECT count(*) FROM StatisticsSessions"), 1);
}

TEST_F(StoresTest, ReadersKeepAFewConnectionsOpenAcrossManyShards) {
  // The last argument caps this reader at two open shard connections, fewer than the five shards
  // it is about to visit.
  SessionsContext reader(app_->stores().shardRegistry(), "small reader", false, 2);
  for (int month = 1; month <= 5; ++month) {
    std::string dt = "2011/0" + std::to_string(month) + "/03 10:00";
    ASSERT_TRUE(storeSample(writer(), makeSampleSession("m" + std::to_string(month), dt, 1)));
  }
  // The second round returns to shards whose connections had to be closed in the first, so it
  // checks that they are reopened on demand.
  for (int round = 0; round < 2; ++round)
    for (int month = 1; month <= 5; ++month)
      EXPECT_EQ(reader.fetchHands("m" + std::to_string(month), {}, "test").size(), 1u);
  EXPECT_LE(reader.openConnectionCount(), 2);
}

// The writer keeps the shards it visits open, within the process's
// descriptor limit less a reserve for the rest of the program.
TEST(WriterShards, OpenConnectionsFollowTheDescriptorLimit) {
  const struct {
    std::size_t fileLimit;
    int shards;
  } cases[] = {
      {0, SessionsContext::kMaxWriterShards},       // unlimited
      {64, SessionsContext::kMaxOpenShards},        // below the reserve
      {1024, 128},                                  // the usual default
      {100000, SessionsContext::kMaxWriterShards},  // bounded all the same
  };
  // A limit of 0 counts as unlimited, so it gets the same upper bound as 100000 and not the floor
  // that 64 gets.
  for (const auto& c : cases)
    EXPECT_EQ(SessionsContext::writerShardLimit(c.fileLimit), c.shards) << c.fileLimit;
}

TEST_F(StoresTest, TheWriterKeepsMoreShardsOpenThanAReader) {
  const int shards = SessionsContext::kMaxOpenShards + 4;
  // With a low process limit the writer may rightly close shards, and the exact count at the end
  // would then not hold.
  if (SessionsContext::writerShardLimit(openFileLimit()) < shards)
    GTEST_SKIP() << "the descriptor limit leaves the writer too few shards";
  for (int i = 0; i < shards; ++i) {
    // Gives each session a month of its own and so a shard of its own: i = 0 is 2001/01 and i = 13
    // is 2002/02.
    const int year = 2001 + i / 12, month = 1 + i % 12;
    char dt[32];
    std::snprintf(dt, sizeof dt, "%d/%02d/03 10:00", year, month);
    ASSERT_TRUE(storeSample(writer(), makeSampleSession("w" + std::to_string(i), dt, 1)));
  }
  EXPECT_EQ(writer().openConnectionCount(), shards);
}

// Hands come back in handid order (ties in the order written) whatever the
// order their rows were written in: in order, shuffled, with a handid twice,
// or interleaved with another session's rows; also from a later handid on.
TEST_F(StoresTest, HandsComeInHandidOrderWhateverOrderTheirRowsWereWritten) {
  struct Case {
    const char* name;
    std::vector<int> a, b;  // handids of sessions "A" and "B" in write order
    bool interleaved;       // the rows written A, B, A, B, ...
    std::int64_t after;
  } cases[] = {
      {"in order", {1, 2, 3, 4}, {1, 2}, false, 0},
      {"in order, later hands", {1, 2, 3, 4}, {1, 2}, false, 2},
      {"shuffled", {3, 1, 4, 2}, {1, 2}, false, 0},
      {"a handid twice", {1, 2, 2, 3}, {1}, false, 0},
      {"interleaved", {1, 2, 3}, {1, 2, 3}, true, 0},
      {"interleaved, later hands", {1, 2, 3}, {1, 2, 3}, true, 1},
  };
  int round = 0;
  for (const Case& c : cases) {
    // All cases write to the same shard file, so the round number keeps the session ids apart (A0,
    // B0, then A1, B1). A repeated id would replace the earlier session.
    const std::string suffix = std::to_string(round++);
    const ShardKey shard = *shardForSessionDate("2010/05/02 10:00");
    SessionsUnit* unit = writer().beginUnit(shard);
    ASSERT_TRUE(unit) << c.name;
    auto insert = [&](const std::string& id) {
      SessionRow row;
      row.sessionid = id + suffix;
      row.hero = "h";
      row.site = "PS";
      row.type = "Cash";
      row.game = "NLH";
      row.sessiondate = 1272794400;
      return unit->insertSession(row);
    };
    const std::int64_t sa = insert("A"), sb = insert("B");
    // stack[0] tells the rows apart: session 1 or 2, then the write position.
    auto hand = [](int handid, int marker) {
      HandRow h;
      h.handid = handid;
      h.stack.set(0, marker);
      return h;
    };
    auto writeA = [&](std::size_t k) { unit->insertHand(sa, hand(c.a[k], 100 + static_cast<int>(k))); };
    auto writeB = [&](std::size_t k) { unit->insertHand(sb, hand(c.b[k], 200 + static_cast<int>(k))); };
    if (c.interleaved) {
      // Runs to the longer of the two lists, and the bounds checks let the shorter one run out
      // early.
      for (std::size_t k = 0; k < std::max(c.a.size(), c.b.size()); ++k) {
        if (k < c.a.size()) writeA(k);
        if (k < c.b.size()) writeB(k);
      }
    } else {
      for (std::size_t k = 0; k < c.a.size(); ++k) writeA(k);
      for (std::size_t k = 0; k < c.b.size(); ++k) writeB(k);
    }
    ASSERT_TRUE(writer().save()) << c.name;

    for (const auto& [id, handids, base] :
         {std::tuple{"A", c.a, 100}, std::tuple{"B", c.b, 200}}) {
      // Expected: (handid, marker) of the hands after `after`, sorted.
      std::vector<std::pair<std::int64_t, std::int64_t>> want;
      // The marker repeats the write position, so sorting the pairs settles equal handids in write
      // order. Handids 1, 2, 2, 3 of session A become (1,100), (2,101), (2,102), (3,103), and the
      // shuffled 3, 1, 4, 2 become (1,101), (2,103), (3,100), (4,102).
      for (std::size_t k = 0; k < handids.size(); ++k)
        if (handids[k] > c.after) want.push_back({handids[k], base + static_cast<int>(k)});
      std::sort(want.begin(), want.end());
      HandQuery q;
      q.fields = {HandField::stack};
      q.seats = 1;
      q.afterHandId = c.after;
      // Starts with nine stale rows, more than any case returns, to show that readHands overwrites
      // what a reused vector holds. The number of valid rows is the returned n, not the vector's
      // size.
      std::vector<HandRow> reused(9, hand(99, 999));
      SessionsContext& reader = app_->stores().analysisThreadSessionsReaderMOC();
      const std::size_t n = reader.readHands(id + suffix, q, reused, "test");
      const std::vector<HandRow> fetched = reader.fetchHands(id + suffix, q, "test");
      ASSERT_EQ(n, want.size()) << c.name << " " << id;
      ASSERT_EQ(fetched.size(), want.size()) << c.name << " " << id;
      for (std::size_t k = 0; k < want.size(); ++k) {
        for (const HandRow* h : std::array<const HandRow*, 2>{&reused[k], &fetched[k]}) {
          EXPECT_EQ(h->handid, want[k].first) << c.name << " " << id << " " << k;
          EXPECT_EQ(h->stack[0], want[k].second) << c.name << " " << id << " " << k;
        }
      }
    }
  }
}

TEST_F(StoresTest, UnusableStoreFilesAreReportedAtLaunch) {
  ASSERT_TRUE(storeSample(writer(), makeSampleSession("T1", "2009/03/08 21:15", 1)));
  ASSERT_TRUE(storeSample(writer(), makeSampleSession("T2", "2009/04/08 21:15", 1)));
  // Closes the stores before their files are changed from outside.
  app_.reset();
  {
    sql::Connection c = sql::Connection::open(data("2009/4/s12.qvdb"), {}, "test");
    // One version above the current one is enough to make the file unusable; its contents are
    // otherwise intact.
    ASSERT_TRUE(c.setUserVersion(databaseVersion() + 1, "test"));
  }
  fs::create_directories(data("2009/5"));
  {
    // The inner block closes the stream, so the text is on disk before the relaunch. It stands
    // where a SQLite header belongs.
    std::ofstream junk(data("2009/5/s11.qvdb"));
    junk << "this is not a database, just text long enough to fill a header page.......";
  }
  Tarnwick_AppDelegate relaunched(dir_.path() / "Tarnwick");
  auto problems = relaunched.initializeAllManagedObjectContexts();
  ASSERT_EQ(problems.size(), 2u);
  // Keyed by path, so the test does not depend on the order in which problems are reported.
  std::map<std::string, StoreStatus> byPath;
  for (const auto& p : problems) byPath[p.path] = p.status;
  EXPECT_EQ(byPath[data("2009/4/s12.qvdb")], StoreStatus::VersionMismatch);
  EXPECT_EQ(byPath[data("2009/5/s11.qvdb")], StoreStatus::Damaged);
  // The usable shard still reads.
  EXPECT_EQ(relaunched.readHelpers().getAllHandsForSession("T1", ThreadCode::Hud).size(), 1u);
}

}  // namespace
}  // namespace tarnwick
