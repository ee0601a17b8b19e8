/*
 * Checks how a SessionList turns the support dictionary into a newest-first list and keeps it in
 * order as sessions are added. The list tests fill a dictionary with entries amid keys that are
 * not sessions, hand it to the list and read the result back through snapshots. sorted() gives the
 * whole list, while rows() gives what the table shows, which can lag behind during a search until
 * a sort call without search text. The last tests cover the plain functions for names, the game
 * filter and file paths.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "browser/SessionList.h"
#include "platform/log/Log.h"

namespace tarnwick {
namespace {

PlistValue entry(const std::string& dt, const std::string& pn = "Ann",
                 const std::string& sn = "PS", const std::string& st = "Cash") {
  PlistValue e = PlistValue::dict();
  e.set("dt", dt);
  e.set("pn", pn);
  e.set("sn", sn);
  e.set("st", st);
  return e;
}

// Gives a dictionary with eight keys that are not sessions, so that a list that mistook one for an
// entry would fail the counts below.
PlistValue supportWithSpecialKeys() {
  PlistValue sd = PlistValue::dict();
  for (const char* k : {"files", "folders", "skipped", "sfiles"}) sd.set(k, PlistValue::dict());
  sd.set("dbversion", "1");
  sd.set("ffversion", "1");
  sd.set("type0", "3");
  sd.set("current", "PS 7");
  return sd;
}

std::vector<std::string> ids(const SessionListSnapshot& s) {
  std::vector<std::string> out;
  for (const auto& r : s.records()) out.push_back(r->id);
  return out;
}

class SessionListTest : public ::testing::Test {
 protected:
  // The sink swallows log output during a test; TearDown removes it so that it does not stay in
  // place for tests outside this fixture.
  void SetUp() override { setLogSink([](std::string_view, std::string_view) {}); }
  void TearDown() override { setLogSink(nullptr); }
};

TEST_F(SessionListTest, BuildsNewestFirstAndSkipsNonSessions) {
  PlistValue sd = supportWithSpecialKeys();
  PlistValue a = entry("2010/11/05 21:07", "Ann", "PS", "SNG");
  sd.set("PS 123/4:5", a);
  sd.set("FT 9", entry("2010/11/05 21:07", "Bo", "FT", "Cash"));
  sd.set("PS 7", entry("2009/01/11 14:30"));
  PlistValue bad = entry("2011/01/01 10:00");
  // An error key keeps the entry out of the list. Its date is the newest here, so it would take
  // row 0 if it were let in.
  bad.set("error", "");
  sd.set("PS 8", bad);
  sd.set("PS no date", entry("yesterday"));

  SessionList list("/data");
  list.addAllSessionFilesToAllSessionsDict(&sd);
  EXPECT_TRUE(list.sortAllSessionsArrayAndUpdateSessionTable(false));
  auto all = list.sorted();
  ASSERT_EQ(all->size(), 3u);
  EXPECT_EQ((*all)[2].id, "PS 7");
  EXPECT_EQ((*all)[0].date, "2010/11/05 21:07");
  EXPECT_EQ((*all)[1].date, "2010/11/05 21:07");
  // The two newest entries share a date and their order is left open, so the record is looked up
  // by id rather than by row.
  const SessionRecord& r = (*all)[all->indexOf("PS 123/4:5")];
  EXPECT_EQ(r.dictpath, "/data/2010/11/PS 123.4.5.plist");
  EXPECT_EQ(r.player, "Ann");
  EXPECT_EQ(r.site, "PS");
  EXPECT_EQ(r.type, "SNG");
  EXPECT_EQ(list.getSessionTotalCount(), 3);
  EXPECT_EQ(list.session_interval_count.load(), 3);
  EXPECT_EQ(list.rows(), list.sorted());
  EXPECT_FALSE(list.noSessionsOnLaunch());
}

TEST_F(SessionListTest, NoSessionsCountsListableEntriesOnly) {
  SessionList list("/d");
  list.addAllSessionFilesToAllSessionsDict(nullptr);
  EXPECT_TRUE(list.noSessionsOnLaunch());
  EXPECT_TRUE(list.sorted()->empty());

  // Many special keys but every session skipped: still no sessions.
  PlistValue sd = supportWithSpecialKeys();
  // Eight skipped entries and eight special keys make sixteen keys and no session, so the answer
  // cannot come from the size of the dictionary.
  for (int i = 0; i < 8; ++i) {
    PlistValue e = entry("2010/01/01 10:00");
    e.set("error", "euros");
    sd.set("PS " + std::to_string(i), e);
  }
  list.addAllSessionFilesToAllSessionsDict(&sd);
  EXPECT_TRUE(list.noSessionsOnLaunch());

  sd.set("PS ok", entry("2010/01/01 10:00"));
  list.addAllSessionFilesToAllSessionsDict(&sd);
  EXPECT_FALSE(list.noSessionsOnLaunch());
}

TEST_F(SessionListTest, DemonstrationSessionsLeaveWhenTheUserHasAHistory) {
  // Demonstration sessions are those read from the installed demonstration
  // folder; the user's own sessions stay whatever their ids look like.
  struct Case {
    int own, demos;
    size_t demosListed;
    size_t demosOutOfResults;
  };
  // Five own sessions leave all nine demonstrations listed, while six drop nine. Of 11
  // demonstrations 2 therefore stay listed and demos_left_out is 9. The results follow a lower
  // threshold, a single own session.
  for (const Case& c :
       {Case{0, 9, 9, 0}, Case{1, 9, 9, 9}, Case{5, 9, 9, 9}, Case{6, 9, 0, 9}, Case{6, 11, 2, 11}}) {
    SCOPED_TRACE(std::to_string(c.own) + " own, " + std::to_string(c.demos) + " demos");
    PlistValue sd = supportWithSpecialKeys();
    sd.find("folders")->set("5", "/opt/tarnwick/demosessions/");
    sd.find("folders")->set("101", "/home/a/hh/");
    for (int i = 0; i < c.own; ++i) {
      // Named as the demonstrations are, but from the user's own folder.
      PlistValue own = entry("2010/01/01 10:00");
      own.set("f0", "/home/a/hh/t" + std::to_string(i) + ".txt");
      sd.set((i % 2 ? "Demo " : "999999999") + std::to_string(i) + " own", own);
    }
    for (int i = 0; i < c.demos; ++i) {
      PlistValue demo = entry("2008/01/01 10:00");
      demo.set("f0", "/opt/tarnwick/demosessions/d" + std::to_string(i) + ".txt");
      sd.set("T" + std::to_string(i), demo);
    }
    SessionList list("/d");
    list.addAllSessionFilesToAllSessionsDict(&sd);
    EXPECT_EQ(list.sorted()->size(), static_cast<size_t>(c.own) + c.demosListed);
    for (int i = 0; i < c.own; ++i)
      EXPECT_GE(list.sorted()->indexOf((i % 2 ? "Demo " : "999999999") + std::to_string(i) + " own"), 0);
    EXPECT_EQ(list.demos_left_out.load(), c.demos - static_cast<int>(c.demosListed));
    // The sessions the results leave out are named, with their site: every
    // demonstration once the user has one session of his own, whether the
    // list still holds it or not.
    const ResultsSessionKeys leftOut = list.sessionsLeftOut();
    EXPECT_EQ(leftOut.size(), c.demosOutOfResults);
    for (const ResultsSessionKey& k : leftOut) {
      // Own ids begin with Demo or 999999999, so a leading T proves that no own session was left
      // out.
      EXPECT_EQ(k.id.rfind("T", 0), 0u) << k.id;
      EXPECT_EQ(k.site, "PS");
    }
  }
}

TEST_F(SessionListTest, ImportAdditionsInsertInOrderAndReplaceById) {
  PlistValue sd = supportWithSpecialKeys();
  sd.set("A", entry("2010/03/01 10:00"));
  sd.set("C", entry("2010/01/01 10:00"));
  SessionList list("/d");
  list.addAllSessionFilesToAllSessionsDict(&sd);
  list.sortAllSessionsArrayAndUpdateSessionTable(false);

  sd.set("B", entry("2010/02/01 10:00"));
  auto change = list.addNewSessionToAllSessionsDict(sd, "B");
  ASSERT_TRUE(change);
  EXPECT_EQ(change->insertedAt, 1);
  EXPECT_EQ(change->removedAt, -1);
  EXPECT_EQ(ids(*list.sorted()), (std::vector<std::string>{"A", "B", "C"}));

  // Updated entry of a listed session: replaced, not listed twice.
  sd.set("C", entry("2010/04/01 10:00", "Zed"));
  // C moves from the end to the front: removedAt is its row in the old list, 2, and insertedAt its
  // row in the new one, 0, as 2010/04/01 is now the newest date.
  change = list.addNewSessionToAllSessionsDict(sd, "C");
  ASSERT_TRUE(change);
  EXPECT_EQ(change->removedAt, 2);
  EXPECT_EQ(change->insertedAt, 0);
  EXPECT_EQ(ids(*list.sorted()), (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ((*list.sorted())[0].player, "Zed");

  PlistValue skipped = entry("2010/05/01 10:00");
  skipped.set("error", "1");
  sd.set("E", skipped);
  EXPECT_FALSE(list.addNewSessionToAllSessionsDict(sd, "E"));
  EXPECT_FALSE(list.addNewSessionToAllSessionsDict(sd, "missing"));
  EXPECT_FALSE(list.addNewSessionToAllSessionsDict(sd, "files"));
}

TEST_F(SessionListTest, SearchTextKeepsRowsAndCounts) {
  PlistValue sd = supportWithSpecialKeys();
  sd.set("A", entry("2010/03/01 10:00"));
  SessionList list("/d");
  list.addAllSessionFilesToAllSessionsDict(&sd);
  list.sortAllSessionsArrayAndUpdateSessionTable(false);
  list.setSessionResults(std::make_shared<const SessionListSnapshot>());

  sd.set("B", entry("2010/04/01 10:00"));
  list.addNewSessionToAllSessionsDict(sd, "B");
  // True means that search text is present: the call returns false and leaves rows and total
  // alone, so the total stays 1 although the list holds 2. The same call with false brings both up
  // to date.
  EXPECT_FALSE(list.sortAllSessionsArrayAndUpdateSessionTable(true));
  EXPECT_EQ(list.sorted()->size(), 2u);  // in the list at once
  EXPECT_TRUE(list.rows()->empty());     // the search's rows stay
  EXPECT_EQ(list.getSessionTotalCount(), 1);
  EXPECT_TRUE(list.sortAllSessionsArrayAndUpdateSessionTable(false));
  EXPECT_EQ(list.getSessionTotalCount(), 2);
  EXPECT_TRUE(list.rowsAreWholeList());
}

TEST_F(SessionListTest, RemainingSessionsAndIndexLookups) {
  PlistValue sd = supportWithSpecialKeys();
  SessionList list("/d");
  // The list runs newest first, so previous means a higher index and next a lower one. With three
  // sessions, index 0 has only a previous one, index 2 only a next one, and index 1 has both.
  auto check = [&](int current, bool prev, bool next) {
    list.current_session_index = current;
    EXPECT_EQ(list.prevSessionRemaining(), prev) << current;
    EXPECT_EQ(list.nextSessionRemaining(), next) << current;
  };
  list.addAllSessionFilesToAllSessionsDict(&sd);
  list.sortAllSessionsArrayAndUpdateSessionTable(false);
  check(0, false, false);
  sd.set("A", entry("2010/03/01 10:00"));
  list.addAllSessionFilesToAllSessionsDict(&sd);
  list.sortAllSessionsArrayAndUpdateSessionTable(false);
  check(0, false, false);
  sd.set("B", entry("2010/02/01 10:00"));
  sd.set("C", entry("2010/01/01 10:00"));
  list.addAllSessionFilesToAllSessionsDict(&sd);
  list.sortAllSessionsArrayAndUpdateSessionTable(false);
  check(0, true, false);
  check(1, true, true);
  check(2, false, true);

  EXPECT_EQ(list.sessionIDForIndex(2), "C");
  EXPECT_FALSE(list.sessionIDForIndex(3));
  EXPECT_FALSE(list.sessionIDForIndex(-1));
}

// Readers on other threads keep a consistent list while the main thread
// adds sessions.
TEST_F(SessionListTest, SnapshotsStayWholeWhileTheListGrows) {
  PlistValue sd = supportWithSpecialKeys();
  SessionList list("/d");
  list.addAllSessionFilesToAllSessionsDict(&sd);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      // One snapshot serves the whole pass, so its size and its rows belong together even when the
      // list changes meanwhile.
      auto snap = list.sorted();
      for (size_t i = 1; i < snap->size(); ++i) ASSERT_GE((*snap)[i - 1].date, (*snap)[i].date);
    }
  });
  for (int i = 0; i < 300; ++i) {
    char dt[32];
    // Days stop at 28 so that the date is valid in every month, and zero padding lets the reader
    // compare dates as text. Sessions arrive out of order: i = 13 gives 2010/02/14 10:13, older
    // than i = 11 with 2010/12/12 10:11.
    std::snprintf(dt, sizeof dt, "2010/%02d/%02d 10:%02d", 1 + i % 12, 1 + i % 28, i % 60);
    std::string id = "S" + std::to_string(i);
    sd.set(id, entry(dt));
    list.addNewSessionToAllSessionsDict(sd, id);
  }
  // The reader loops until this is set, so it has to come before the join, which would otherwise
  // wait forever.
  done = true;
  reader.join();
  EXPECT_EQ(list.sorted()->size(), 300u);
}

TEST(SessionListNames, WeekdayMonthAndGameFilter) {
  // Weekdays count from 0 and months from 1; the numbers tried outside the range give the last
  // name, Saturday or December.
  EXPECT_EQ(longWeekdayString(0), "Sunday");
  EXPECT_EQ(longWeekdayString(5), "Friday");
  EXPECT_EQ(longWeekdayString(-1), "Saturday");
  EXPECT_EQ(longWeekdayString(7), "Saturday");
  EXPECT_EQ(longMonthString(1), "January");
  EXPECT_EQ(longMonthString(11), "November");
  EXPECT_EQ(longMonthString(0), "December");
  EXPECT_EQ(longMonthString(13), "December");

  struct Case {
    int game, money, code;
    bool real, expected;
  };
  // Game 0 lets a session through even when money is 2 and real is false. In the other rows game
  // has to equal code; then money 0 accepts either kind, 2 needs real to be true, 1 passes with
  // real false, and the unknown 7 is refused.
  for (const Case& c : {Case{0, 2, 2, false, true}, Case{1, 0, 1, false, true},
                        Case{1, 0, 2, true, false}, Case{2, 0, 2, true, true},
                        Case{2, 0, 1, true, false}, Case{1, 2, 1, true, true},
                        Case{1, 2, 1, false, false}, Case{1, 1, 1, false, true},
                        Case{1, 7, 1, true, false}}) {
    EXPECT_EQ(currentSessionIsRightType(c.game, c.money, c.code, c.real), c.expected)
        << c.game << " " << c.money << " " << c.code << " " << c.real;
  }
}

TEST(SessionFilePath, DatesAndIds) {
  EXPECT_EQ(sessionFilePath("/d", "2010/11/05 21:07", "PS 123/4:5"),
            "/d/2010/11/PS 123.4.5.plist");
  // The month directory drops its leading zero, 01 to 1. A date has to exist in the calendar, so
  // month 13 and 30 February give no path, and neither does the id "..".
  EXPECT_EQ(sessionFilePath("/d", "2009/01/11 14:30", "x"), "/d/2009/1/x.plist");
  EXPECT_FALSE(sessionFilePath("/d", "2009/13/11 14:30", "x"));
  EXPECT_FALSE(sessionFilePath("/d", "2009/02/30 14:30", "x"));
  EXPECT_FALSE(sessionFilePath("/d", "", "x"));
  EXPECT_FALSE(sessionFilePath("/d", "2009/01/11 14:30", ".."));
}

}  // namespace
}  // namespace tarnwick
