// The calendar navigation over a small history of two heroes that crosses
// month and year ends, a leap day and the daylight-saving changes of Berlin
// and New York: a table of (current session, step, expected session and
// interval), run in both zones; the step controls against the steps they
// stand for; the game filter, the session steps, the interval type, the
// calendar mode and the week start.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "browser/SessionNavigation.h"
#include "common/TestSupport.h"
#include "model/SupportDict.h"
#include "platform/log/Log.h"
#include "platform/time/LocalTime.h"

namespace tarnwick {
namespace {

// Sessions are named "<hero> <date>", optionally followed by " SNG" (a
// tournament) and " play" (play money); the hero is A or B.
struct NamedSession {
  std::string id;
  std::string hero;
  std::string date;
  bool cash = true;
  bool real = true;
};

// Cuts the id by position: the hero runs to the first blank and the date is the 16 characters
// after it, so "A 2009/05/03 10:00 SNG play" gives A, 2009/05/03 10:00, cash false and real false.
// An id without a blank makes the second substr throw, and a date of another width would be cut
// short or take in part of the suffix.
NamedSession named(const std::string& id) {
  NamedSession s;
  s.id = id;
  s.hero = id.substr(0, id.find(' '));
  s.date = id.substr(s.hero.size() + 1, 16);
  s.cash = id.find(" SNG") == std::string::npos;
  s.real = id.find(" play") == std::string::npos;
  return s;
}

// Written newest first, as the sorted list is, where index 0 is the newest session; going back in
// time raises the index. A new entry changes the neighbours the table below expects: an A session
// in April 2009 would end the jump from 8 March to 24 October.
const std::vector<std::string> kHistory = {
    "A 2009/11/01 01:30",  // New York's repeated hour
    "A 2009/10/25 02:30",  // Berlin's repeated hour
    "B 2009/10/24 23:59", "A 2009/10/24 14:45",
    "A 2009/03/31 12:00",
    "A 2009/03/29 23:30",  // the day Berlin loses an hour
    "A 2009/03/29 02:30",  // a time Berlin's clocks skip
    "A 2009/03/08 02:30",  // a time New York's clocks skip
    "A 2009/02/20 10:00", "A 2009/02/03 09:00", "A 2009/02/01 00:00",
    "A 2009/01/31 23:59", "A 2009/01/11 14:30", "A 2009/01/05 08:30",
    "A 2009/01/01 00:00",
    "B 2008/12/31 23:59", "B 2008/12/30 12:00", "A 2008/12/24 20:00",
    "A 2008/03/01 00:00", "A 2008/02/29 21:00", "B 2008/02/28 23:00",
};

// Records what the navigation tells the panes and the window, and plays the
// session table: selecting another session's row runs the selection handler.
class RecordingListener : public NavigationListener {
 public:
  // History fills in both pointers once the navigation exists; a row selection before that would
  // go through a null pointer.
  SessionNavigation* nav = nullptr;
  const SessionList* list = nullptr;
  std::string shown;

  void setInterval(int type) override { intervals.push_back(type); }
  void setPrevOrNextInterval() override { ++moves; }
  // The early return plays a table that reports only a change of row. shown is set before
  // sessionChosen runs, so a second request for the same row from inside that call ends at once
  // instead of recursing. The hero passed on is the player of the list's record at index, which is
  // how a step can change the hero.
  void selectSessionRow(int index, const std::string& id) override {
    if (id == shown) return;
    shown = id;
    nav->sessionChosen(index, (*list->sorted())[static_cast<size_t>(index)].player);
  }
  void showControls(const NavigationControls& c) override { controls = c; }
  void setWindowTitle(const std::string& t) override { titles.push_back(t); }
  void clearSessionSearch() override { ++searchesCleared; }
  void resetGameFilterPopups() override { ++filterResets; }
  void setMessageCode(int code) override { messageCode = code; }

  // Kept as a whole sequence, so that a test can tell a refused request, which adds no entry, from
  // a repeated one, which adds the same type again.
  std::vector<int> intervals;
  int moves = 0;
  NavigationControls controls;
  std::vector<std::string> titles;
  int searchesCleared = 0;
  int filterResets = 0;
  int messageCode = 0;
};

// Builds the session list, the SupportDict facts and the navigation from the ids alone and
// connects navigation and listener in both directions. Tests name sessions by id and leave the
// conversion to and from list positions to index and idAt.
class History {
 public:
  // With withEntries false the first id given is still listed but has no entry in SupportDict,
  // because listed feeds the list and root feeds SupportDict. The other ids get the same entry in
  // both. Sorting follows adding, since index and idAt read sorted().
  explicit History(const std::vector<std::string>& ids, bool withEntries = true)
      : support_("/nonexistent"), list_("/data") {
    PlistValue root = PlistValue::dict();
    PlistValue listed = PlistValue::dict();
    for (const auto& id : ids) {
      const NamedSession s = named(id);
      PlistValue e = PlistValue::dict();
      e.set("dt", s.date);
      e.set("pn", s.hero);
      e.set("sn", "PS");
      e.set("st", s.cash ? "Cash" : "SNG");
      // A play-money session has no rm key at all, rather than one with a false value.
      if (s.real) e.set("rm", "1");
      listed.set(id, e);
      if (withEntries || id != ids.front()) root.set(id, e);
    }
    support_.modify([&](PlistValue& r) { r = root; });
    list_.addAllSessionFilesToAllSessionsDict(&listed);
    list_.sortAllSessionsArrayAndUpdateSessionTable(false);
    nav = std::make_unique<SessionNavigation>(list_, supportDictFacts(support_), &listener);
    listener.nav = nav.get();
    listener.list = &list_;
  }

  // An unknown id fails the test here but does not end it, as EXPECT_GE is not fatal; the negative
  // index still goes on to the caller.
  int index(const std::string& id) const {
    const long i = list_.sorted()->indexOf(id);
    EXPECT_GE(i, 0) << id;
    return static_cast<int>(i);
  }
  // Where at gives no record, "(none)" takes the place of the id, so that a wrong index shows up
  // as a readable mismatch and not as a null dereference.
  std::string idAt(int i) const {
    const SessionRecord* r = list_.sorted()->at(i);
    return r ? r->id : "(none)";
  }
  // The user chooses the session's row.
  void show(const std::string& id) {
    // Set first, so that a selection of this same row during sessionChosen returns early in the
    // listener and does not run the handler a second time.
    listener.shown = id;
    nav->sessionChosen(index(id), named(id).hero);
  }
  std::string current() const { return idAt(nav->currentSessionIndex()); }
  // First and last are meant in time, not in the list: first is the oldest session of the interval
  // and has the highest index, last is the newest and has the lowest. The career over three
  // sessions gives first 2 and last 0.
  std::string first() const { return idAt(nav->firstSessionIndex()); }
  std::string last() const { return idAt(nav->lastSessionIndex()); }

  SessionList& list() { return list_; }

  RecordingListener listener;
  std::unique_ptr<SessionNavigation> nav;

 private:
  SupportDict support_;
  SessionList list_;
};

class NavigationZoneTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { setLogSink([](std::string_view, std::string_view) {}); }
  void TearDown() override { setLogSink(nullptr); }
  // A member initialiser runs before SetUp and the test body, so the zone is in force before a
  // History reads its first date.
  testing::ZoneScope zone_{GetParam()};
};

// The values are what the step methods take: 0 goes to older sessions, 1 to newer ones. As the
// newest session has index 0, Next lowers the index.
enum Step { Prev = 0, Next = 1 };

TEST_P(NavigationZoneTest, CalendarStepsFromSessionToSession) {
  // A row reads: apply settings, show from, choose type, step once, then compare the current
  // session and the bounds. A step that moves lands on the oldest session of the new interval, so
  // current equals first in each row: a month back from 31 March 2009 gives 1 February, with 20
  // February as last.
  struct Case {
    const char* name;
    int type;
    // Whether calendar intervals are on, then the first day of the week, 0 for Sunday and 1 for
    // Monday. The week start changes the result for the same session: 5 January 2009 is a Monday,
    // so with weeks from Monday the 11th still belongs to its week and the next step goes to 31
    // January. With weeks from Sunday the week ends on the 10th and the step stops at the 11th.
    CalendarSettings settings;
    const char* from;
    Step step;
    const char* current;
    const char* first;
    const char* last;
  } cases[] = {
      {"previous month from the 31st: the oldest session of February", kIntervalMonth,
       {true, 1}, "A 2009/03/31 12:00", Prev,
       "A 2009/02/01 00:00", "A 2009/02/01 00:00", "A 2009/02/20 10:00"},
      {"previous month finds 23:59 on the last day", kIntervalMonth, {true, 1},
       "A 2009/02/03 09:00", Prev,
       "A 2009/01/01 00:00", "A 2009/01/01 00:00", "A 2009/01/31 23:59"},
      {"next month", kIntervalMonth, {true, 1}, "A 2009/01/05 08:30", Next,
       "A 2009/02/01 00:00", "A 2009/02/01 00:00", "A 2009/02/20 10:00"},
      {"next month skips empty months", kIntervalMonth, {true, 1}, "A 2009/03/08 02:30", Next,
       "A 2009/10/24 14:45", "A 2009/10/24 14:45", "A 2009/10/25 02:30"},
      {"previous month over the year end passes the other hero", kIntervalMonth, {true, 1},
       "A 2009/01/01 00:00", Prev,
       "A 2008/12/24 20:00", "A 2008/12/24 20:00", "A 2008/12/24 20:00"},
      {"next month from a leap day", kIntervalMonth, {true, 1}, "A 2008/02/29 21:00", Next,
       "A 2008/03/01 00:00", "A 2008/03/01 00:00", "A 2008/03/01 00:00"},
      {"previous month finds nothing and stays", kIntervalMonth, {true, 1},
       "A 2008/02/29 21:00", Prev,
       "A 2008/02/29 21:00", "A 2008/02/29 21:00", "A 2008/02/29 21:00"},
      {"previous year passes 1 January 00:00 of the current year", kIntervalYear, {true, 1},
       "A 2009/03/31 12:00", Prev,
       "A 2008/02/29 21:00", "A 2008/02/29 21:00", "A 2008/12/24 20:00"},
      {"previous year from 1 January 00:00", kIntervalYear, {true, 1},
       "A 2009/01/01 00:00", Prev,
       "A 2008/02/29 21:00", "A 2008/02/29 21:00", "A 2008/12/24 20:00"},
      {"next year", kIntervalYear, {true, 1}, "A 2008/03/01 00:00", Next,
       "A 2009/01/01 00:00", "A 2009/01/01 00:00", "A 2009/11/01 01:30"},
      {"previous day passes days of the other hero only", kIntervalDay, {true, 1},
       "A 2009/01/01 00:00", Prev,
       "A 2008/12/24 20:00", "A 2008/12/24 20:00", "A 2008/12/24 20:00"},
      {"next day passes days of the other hero only", kIntervalDay, {true, 1},
       "A 2008/12/24 20:00", Next,
       "A 2009/01/01 00:00", "A 2009/01/01 00:00", "A 2009/01/01 00:00"},
      {"next day from the day Berlin loses an hour", kIntervalDay, {true, 1},
       "A 2009/03/29 02:30", Next,
       "A 2009/03/31 12:00", "A 2009/03/31 12:00", "A 2009/03/31 12:00"},
      {"previous day: the whole of that day", kIntervalDay, {true, 1},
       "A 2009/03/31 12:00", Prev,
       "A 2009/03/29 02:30", "A 2009/03/29 02:30", "A 2009/03/29 23:30"},
      {"next week, weeks from Monday", kIntervalWeek, {true, 1}, "A 2009/01/05 08:30", Next,
       "A 2009/01/31 23:59", "A 2009/01/31 23:59", "A 2009/02/01 00:00"},
      {"next week, weeks from Sunday", kIntervalWeek, {true, 0}, "A 2009/01/05 08:30", Next,
       "A 2009/01/11 14:30", "A 2009/01/11 14:30", "A 2009/01/11 14:30"},
      {"previous week, weeks from Sunday", kIntervalWeek, {true, 0},
       "A 2009/02/01 00:00", Prev,
       "A 2009/01/31 23:59", "A 2009/01/31 23:59", "A 2009/01/31 23:59"},
      {"previous week, weeks from Monday", kIntervalWeek, {true, 1},
       "A 2009/02/01 00:00", Prev,
       "A 2009/01/05 08:30", "A 2009/01/05 08:30", "A 2009/01/11 14:30"},
      {"centred next day", kIntervalDay, {false, 1}, "A 2009/01/05 08:30", Next,
       "A 2009/01/11 14:30", "A 2009/01/11 14:30", "A 2009/01/11 14:30"},
      {"centred previous day over an autumn change", kIntervalDay, {false, 1},
       "A 2009/11/01 01:30", Prev,
       "A 2009/10/24 14:45", "A 2009/10/24 14:45", "A 2009/10/25 02:30"},
      {"centred previous month from the 31st", kIntervalMonth, {false, 1},
       "A 2009/03/31 12:00", Prev,
       "A 2009/03/08 02:30", "A 2009/03/08 02:30", "A 2009/03/08 02:30"},
      {"centred next year", kIntervalYear, {false, 1}, "A 2008/02/29 21:00", Next,
       "A 2008/12/24 20:00", "A 2008/12/24 20:00", "A 2009/03/31 12:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh history for each row, because the navigation keeps its settings, hero, interval type
    // and current session from one call to the next.
    History h(kHistory);
    h.nav->setCalendarSettings(c.settings);
    h.show(c.from);
    h.nav->sessiontocareer(c.type, true);
    // Taken after the set-up calls, so that just the step's own report is counted. The row that
    // finds no older session expects this report too: a step that stays where it is still
    // refreshes the panes.
    const int movesBefore = h.listener.moves;
    h.nav->nextprevstatisticsinterval(c.step);
    EXPECT_EQ(h.current(), c.current);
    EXPECT_EQ(h.first(), c.first);
    EXPECT_EQ(h.last(), c.last);
    // The refresh selected the current session's row, and the panes heard.
    EXPECT_EQ(h.listener.shown, c.current);
    EXPECT_EQ(h.listener.moves, movesBefore + 1);
    EXPECT_EQ(h.listener.intervals.back(), c.type);
  }
}

// For every session, calendar unit, mode and direction: a step control is
// enabled exactly when its step moves, and the bounds hold the current
// session between them.
TEST_P(NavigationZoneTest, StepControlsAreEnabledExactlyWhereAStepMoves) {
  const std::vector<CalendarSettings> modes = {{true, 1}, {true, 0}, {false, 1}};
  for (const CalendarSettings& mode : modes) {
    History h(kHistory);
    h.nav->setCalendarSettings(mode);
    // Counts through the units by value, which needs kIntervalDay to kIntervalYear to be
    // consecutive. All rounds of one mode share the history, so show and sessiontocareer at the
    // start of a round have to replace whatever the previous step left behind.
    for (int type = kIntervalDay; type <= kIntervalYear; ++type)
      for (const std::string& from : kHistory)
        for (Step step : {Prev, Next}) {
          SCOPED_TRACE(from + " type " + std::to_string(type) + (step == Next ? " next" : " prev") +
                       (mode.calendarOn ? " calendar" : " centred") +
                       " week " + std::to_string(mode.weekStartDay));
          h.show(from);
          h.nav->sessiontocareer(type, true);
          // A copy, because the step below refreshes listener.controls, and it is the state before
          // the step that has to predict the step.
          const NavigationControls c = h.listener.controls;
          // Checked here and again after the step: a current session that moved while the bounds
          // stayed behind would fall outside them.
          EXPECT_LE(h.nav->lastSessionIndex(), h.nav->currentSessionIndex());
          EXPECT_LE(h.nav->currentSessionIndex(), h.nav->firstSessionIndex());
          const bool enabled = step == Next ? c.intervalNextEnabled : c.intervalPrevEnabled;
          // The bounds belong to the comparison, so a step that changed just the interval and not
          // the current session would also count as a move.
          const auto before = std::make_tuple(h.current(), h.first(), h.last());
          h.nav->nextprevstatisticsinterval(step);
          const auto after = std::make_tuple(h.current(), h.first(), h.last());
          EXPECT_EQ(enabled, before != after);
          EXPECT_LE(h.nav->lastSessionIndex(), h.nav->currentSessionIndex());
          EXPECT_LE(h.nav->currentSessionIndex(), h.nav->firstSessionIndex());
        }
  }
}

// The centred previous month looks before (D - 1 month - 15 days) + 1 month
// - 1 minute, which from 31 March is 13 March 11:59: a session on 14 March
// is outside the interval (from 16 March) and yet not found. The control
// says so rather than offering a step that goes nowhere.
TEST_P(NavigationZoneTest, CentredMonthControlFollowsItsStep) {
  History h({"A 2009/03/31 12:00", "A 2009/03/14 10:00"});
  h.nav->setCalendarSettings({false, 1});
  h.show("A 2009/03/31 12:00");
  h.nav->sessiontocareer(kIntervalMonth, true);
  // With the bound still at 31 March, the session of 14 March is not part of the current interval.
  // The disabled control below therefore comes from the step's own search, not from a session that
  // is already covered.
  EXPECT_EQ(h.first(), "A 2009/03/31 12:00");
  EXPECT_FALSE(h.listener.controls.intervalPrevEnabled);
  h.nav->nextprevstatisticsinterval(Prev);
  EXPECT_EQ(h.current(), "A 2009/03/31 12:00");
}

// Runs each TEST_P once per zone with the same expectations. 2009/03/29 02:30 does not exist in
// Berlin but is an ordinary time in New York, and for 2009/03/08 02:30 it is the other way round,
// so a calculation that takes each day for 24 hours has two chances to fail.
INSTANTIATE_TEST_SUITE_P(Zones, NavigationZoneTest,
                         ::testing::Values(testing::kBerlinZone, testing::kNewYorkZone));

// For tests whose expectations are not tied to a certain zone; they run in the zone of the
// process. The one that compares absolute dates sets its own zone.
class NavigationTest : public ::testing::Test {
 protected:
  void SetUp() override { setLogSink([](std::string_view, std::string_view) {}); }
  void TearDown() override { setLogSink(nullptr); }
};

TEST_F(NavigationTest, GameFilterAndSessionSteps) {
  History h({"A 2009/05/06 10:00 SNG", "B 2009/05/05 10:00 SNG", "A 2009/05/04 10:00",
             "A 2009/05/03 10:00 SNG play", "A 2009/05/02 10:00 SNG", "A 2009/05/01 10:00"});
  // No interval type is chosen, so the statistics steps go from session to session, as first and
  // last equal to current show further down. In setGameFilter the first number is the game, 1 for
  // cash and 2 for tournaments, and the second the money: 0 for either, 1 for play, 2 for real.
  h.show("A 2009/05/04 10:00");

  // Tournaments: the statistics session steps go to A's tournaments only.
  h.nav->setGameFilter(2, 0);
  // Goes from index 2 over B's tournament at index 1 to index 0. The way back passes B again and
  // also the cash session the test started from, and stops at index 3.
  h.nav->nextprevstatisticsinterval(Next);
  EXPECT_EQ(h.current(), "A 2009/05/06 10:00 SNG");
  h.nav->nextprevstatisticsinterval(Prev);
  EXPECT_EQ(h.current(), "A 2009/05/03 10:00 SNG play");
  EXPECT_EQ(h.first(), h.current());
  EXPECT_EQ(h.last(), h.current());

  // Real-money tournaments pass over the play-money one.
  h.nav->setGameFilter(2, 2);
  h.nav->nextprevstatisticsinterval(Prev);
  EXPECT_EQ(h.current(), "A 2009/05/02 10:00 SNG");
  // Play money only: nothing older; the step stays and is disabled.
  h.nav->setGameFilter(2, 1);
  // Older than 2 May there is just the cash session of 1 May, while the play-money tournament of 3
  // May lies on the newer side, so the two directions have to give different answers.
  EXPECT_FALSE(h.nav->prevIntervalRemaining());
  EXPECT_TRUE(h.nav->nextIntervalRemaining());
  h.nav->nextprevstatisticsinterval(Prev);
  EXPECT_EQ(h.current(), "A 2009/05/02 10:00 SNG");

  // The graph pane's session steps take the adjacent row whoever its hero is
  // and clear the filter.
  h.show("A 2009/05/04 10:00");
  h.nav->setGameFilter(2, 0);
  h.nav->nextprevsession(Next);
  EXPECT_EQ(h.current(), "B 2009/05/05 10:00 SNG");
  // The hero follows the row: the step selects it through the listener, which passes the record's
  // player to sessionChosen.
  EXPECT_EQ(h.nav->heroName(), "B");
  EXPECT_EQ(h.nav->gameType(), 0);
  EXPECT_EQ(h.listener.filterResets, 1);
  EXPECT_EQ(h.listener.shown, "B 2009/05/05 10:00 SNG");
  EXPECT_TRUE(h.listener.controls.sessionPrevEnabled);
  EXPECT_TRUE(h.listener.controls.sessionNextEnabled);
  h.nav->nextprevsession(Next);
  EXPECT_EQ(h.nav->currentSessionIndex(), 0);
  EXPECT_FALSE(h.listener.controls.sessionNextEnabled);
  const int cleared = h.listener.searchesCleared;
  h.nav->nextprevsession(Next);  // nothing newer: no step, no search cleared
  EXPECT_EQ(h.nav->currentSessionIndex(), 0);
  EXPECT_EQ(h.listener.searchesCleared, cleared);
}

TEST_F(NavigationTest, CashFilterOverATournamentHistoryFindsNothing) {
  History h({"A 2009/05/03 10:00 SNG", "A 2009/05/02 10:00 SNG", "A 2009/05/01 10:00 SNG"});
  h.show("A 2009/05/02 10:00 SNG");
  h.nav->setGameFilter(1, 0);
  // "Not found" is reported as the current index, not as -1, so a caller has to compare the result
  // with currentSessionIndex to learn whether there is a session to step to.
  EXPECT_EQ(h.nav->findNextSessionWithCorrectType(), h.nav->currentSessionIndex());
  EXPECT_EQ(h.nav->findPrevSessionWithCorrectType(), h.nav->currentSessionIndex());
  EXPECT_FALSE(h.nav->nextIntervalRemaining());
  EXPECT_FALSE(h.nav->prevIntervalRemaining());
  h.nav->nextprevstatisticsinterval(Next);
  EXPECT_EQ(h.current(), "A 2009/05/02 10:00 SNG");
  // With calendar intervals no session meets the criteria either.
  h.nav->sessiontocareer(kIntervalMonth, true);
  // The bounds fall back to the current session, although it is a tournament itself and fails the
  // cash filter, so first and last still name a session of the list.
  EXPECT_EQ(h.first(), "A 2009/05/02 10:00 SNG");
  EXPECT_EQ(h.last(), "A 2009/05/02 10:00 SNG");
}

TEST_F(NavigationTest, SessionWithoutSupportDictEntry) {
  // The newest session is listed but SupportDict has no entry for it.
  History h({"A 2009/05/03 10:00 SNG", "A 2009/05/02 10:00 SNG", "A 2009/05/01 10:00"},
            /*withEntries=*/false);
  h.show("A 2009/05/01 10:00");
  const SessionRecord& orphan = (*h.list().sorted())[0];
  h.nav->setGameFilter(1, 0);
  // Without an entry a session does not count as cash, but it does pass the tournament filter
  // below.
  EXPECT_FALSE(h.nav->doesSessionMeetCriteria(orphan));
  h.nav->setGameFilter(2, 0);
  EXPECT_TRUE(h.nav->doesSessionMeetCriteria(orphan));
  EXPECT_EQ(h.idAt(h.nav->findNextSessionWithCorrectType()), "A 2009/05/02 10:00 SNG");
  h.show("A 2009/05/02 10:00 SNG");
  // From index 1 the only newer row is the one without an entry, and the result is the current
  // index, meaning none found. Passing doesSessionMeetCriteria is thus not enough for the search
  // to go there.
  EXPECT_EQ(h.idAt(h.nav->findNextSessionWithCorrectType()), "A 2009/05/02 10:00 SNG");
}

TEST_F(NavigationTest, IntervalTypeControlsAndTitle) {
  History h({"A 2009/01/02 01:00", "A 2008/11/20 10:00", "A 2008/03/14 22:00"});
  h.show("A 2008/11/20 10:00");
  h.nav->setWindowTitleText("PS 12 NL $0.25/$0.50");

  // No session in the replayer: the session interval is refused.
  h.nav->sessiontocareer(kIntervalMonth, true);
  // The false says that the replayer has no session. The refusal sends a message code and leaves
  // the month in force.
  h.nav->sessiontocareer(kIntervalSession, false);
  EXPECT_EQ(h.listener.messageCode, -4);
  EXPECT_EQ(h.nav->intervalType(), kIntervalMonth);

  // The replayer is shown: the title does not touch the window.
  EXPECT_TRUE(h.listener.titles.empty());
  h.nav->setCurrentPane(kPaneStatistics);
  EXPECT_EQ(h.nav->updateGlobalTitleText(), "November 2008");
  EXPECT_EQ(h.listener.titles.back(), "November 2008");

  h.nav->sessiontocareer(kIntervalCareer, true);
  // The range runs from the month of the oldest session to that of the newest. The two blanks
  // before the dash and the one at the end are part of the expected text.
  EXPECT_EQ(h.listener.titles.back(), "March 2008  - January 2009 ");
  EXPECT_EQ(h.nav->firstSessionIndex(), 2);
  EXPECT_EQ(h.nav->lastSessionIndex(), 0);
  NavigationControls career = h.listener.controls;
  EXPECT_FALSE(career.intervalPrevEnabled);
  EXPECT_FALSE(career.intervalNextEnabled);
  EXPECT_EQ(career.intervalSegment, kIntervalCareer);
  EXPECT_EQ(career.stepLabel, "Interval");
  EXPECT_TRUE(career.stepLabelDimmed);
  EXPECT_TRUE(career.gamePopupsEnabled);
  // A step request with the career only refreshes.
  h.nav->nextprevstatisticsinterval(Next);
  EXPECT_EQ(h.current(), "A 2008/11/20 10:00");

  h.nav->sessiontocareer(kIntervalMonth, true);
  EXPECT_FALSE(h.listener.controls.stepLabelDimmed);
  h.nav->sessiontocareer(kIntervalSession, true);
  // For the session interval the title is the text given to setWindowTitleText at the start of the
  // test; it has outlasted the month and career titles in between.
  EXPECT_EQ(h.listener.titles.back(), "PS 12 NL $0.25/$0.50");
  EXPECT_EQ(h.listener.controls.stepLabel, "Session");
  EXPECT_FALSE(h.listener.controls.gamePopupsEnabled);
  // One entry for each accepted request: month, career, career again from the step that only
  // refreshed, month, session. The refused session interval has left no entry.
  EXPECT_EQ(h.listener.intervals, (std::vector<int>{kIntervalMonth, kIntervalCareer,
                                                    kIntervalCareer, kIntervalMonth,
                                                    kIntervalSession}));
}

TEST_F(NavigationTest, CalendarModeAndWeekStartMoveTheBoundsAndTellThePanes) {
  History h({"A 2009/01/12 09:00", "A 2009/01/11 14:30", "A 2009/01/06 10:00",
             "A 2009/01/04 10:00"});
  h.show("A 2009/01/11 14:30");  // a Sunday
  h.nav->sessiontocareer(kIntervalWeek, true);
  EXPECT_EQ(h.first(), "A 2009/01/06 10:00");  // Monday 5 to Sunday 11
  EXPECT_EQ(h.last(), "A 2009/01/11 14:30");

  const int moves = h.listener.moves;
  // The result tells whether the setting changed. Sunday 11 January turns from the last day of its
  // week into the first, so the 6th drops out and Monday the 12th comes in. Giving the same value
  // again returns false and sends the panes no further report.
  EXPECT_TRUE(h.nav->setWeekStartDay(0));  // Sunday 11 to Saturday 17
  EXPECT_EQ(h.first(), "A 2009/01/11 14:30");
  EXPECT_EQ(h.last(), "A 2009/01/12 09:00");
  EXPECT_EQ(h.listener.moves, moves + 1);
  EXPECT_FALSE(h.nav->setWeekStartDay(0));
  EXPECT_EQ(h.listener.moves, moves + 1);

  // Centred on Sunday 14:30: Thursday 8 at 02:30 to Thursday 15 at 02:30.
  EXPECT_TRUE(h.nav->setcalendar(false));
  // Three and a half days on either side leave the 6th outside and the 12th inside. These are the
  // bounds that weeks from Sunday gave as well, yet the panes are told, because the mode itself
  // changed.
  EXPECT_EQ(h.first(), "A 2009/01/11 14:30");
  EXPECT_EQ(h.last(), "A 2009/01/12 09:00");
  EXPECT_EQ(h.listener.moves, moves + 2);
  EXPECT_FALSE(h.nav->setcalendar(false));
  EXPECT_EQ(h.listener.moves, moves + 2);
  EXPECT_TRUE(h.nav->setcalendar(true));
  EXPECT_TRUE(h.nav->setWeekStartDay(1));
  EXPECT_EQ(h.first(), "A 2009/01/06 10:00");
}

TEST_F(NavigationTest, EmptyListOneSessionAndNoHero) {
  {
    History h({});
    h.nav->setCurrentPane(kPaneStatistics);
    // Counts through the interval types by value. With an empty list the current index is still 0,
    // so an index of 0 does not prove that a session exists; getDateOfSessionAtIndex(0) gives no
    // date below.
    for (int type = 0; type <= kIntervalCareer; ++type) {
      h.nav->sessiontocareer(type, true);
      EXPECT_FALSE(h.nav->nextIntervalRemaining());
      EXPECT_FALSE(h.nav->prevIntervalRemaining());
      h.nav->nextprevstatisticsinterval(Prev);
      h.nav->nextprevstatisticsinterval(Next);
      EXPECT_EQ(h.nav->currentSessionIndex(), 0);
    }
    EXPECT_EQ(h.nav->updateGlobalTitleText(), "");
    // The window is told of an empty title too; otherwise it would go on showing the previous one.
    EXPECT_EQ(h.listener.titles.back(), "");
    EXPECT_FALSE(h.nav->getDateOfSessionAtIndex(0));
  }
  {
    History h({"A 2009/05/01 10:00"});
    h.show("A 2009/05/01 10:00");
    for (int type = 0; type <= kIntervalCareer; ++type) {
      h.nav->sessiontocareer(type, true);
      EXPECT_FALSE(h.nav->nextIntervalRemaining()) << type;
      EXPECT_FALSE(h.nav->prevIntervalRemaining()) << type;
    }
  }
  {
    // Before a session was shown there is no hero: the bounds of the
    // calendar intervals stay at the current session and no step moves.
    History h({"A 2009/05/03 10:00", "A 2009/05/02 10:00", "A 2009/05/01 10:00"});
    h.show("A 2009/05/02 10:00");
    // Has to follow show, because sessionChosen sets the hero and would put A back.
    h.nav->setHeroName("");
    h.nav->sessiontocareer(kIntervalYear, true);
    EXPECT_EQ(h.first(), "A 2009/05/02 10:00");
    EXPECT_EQ(h.last(), "A 2009/05/02 10:00");
    EXPECT_FALSE(h.nav->nextIntervalRemaining());
    EXPECT_FALSE(h.nav->prevIntervalRemaining());
  }
}

TEST_F(NavigationTest, DatesOfSessionsForTheStatisticQueries) {
  // Comes before the History, so that the list's dates and parseSessionDate below are read in the
  // same zone.
  testing::ZoneScope zone(testing::kBerlinZone);
  History h({"A 2009/05/03 10:00", "A 2009/05/01 10:00"});
  auto date = h.nav->getDateOfSessionAtIndex(1);
  // Fatal, since the next line dereferences the date. Of the two sessions index 1 is the older; 2
  // and -1 lie just outside the two ends of the list.
  ASSERT_TRUE(date);
  EXPECT_EQ(*date, parseSessionDate("2009/05/01 10:00"));
  EXPECT_FALSE(h.nav->getDateOfSessionAtIndex(2));
  EXPECT_FALSE(h.nav->getDateOfSessionAtIndex(-1));
}

}  // namespace
}  // namespace tarnwick
