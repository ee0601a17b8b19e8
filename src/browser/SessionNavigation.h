#pragma once

// The calendar navigation of the main window: the current session, the
// interval around it (the session, a day, week, month or year, or the whole
// career) and the steps that move them, session by session or period by
// period. The statistics and analysis panes compute over the interval; the
// main window shows its title and enables the step controls. Everything
// here runs on the main thread; the indices live in the session list, whose
// atomics the pane workers read.

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "browser/CalendarPeriods.h"
#include "browser/SessionList.h"

namespace tarnwick {

class SupportDict;

// What the game filter needs of a session's SupportDict entry.
struct SessionEntryFacts {
  std::string heroName;
  std::string sessionType;  // "Cash", "SNG", "SO", "HU", "MTT"
  bool realMoney = false;
};
// Looks up the entry of a session id; nullopt when SupportDict has none.
using SessionFactsLookup = std::function<std::optional<SessionEntryFacts>(const std::string&)>;
// The lookup over SupportDict (which must outlive it).
SessionFactsLookup supportDictFacts(const SupportDict& supportDict);

// The enabled states and choices of the navigation's controls, as the main
// window shows them.
struct NavigationControls {
  // Segments 0 (previous, older) and 1 (next, newer) of the statistics and
  // analysis panes' step controls.
  bool intervalPrevEnabled = false;
  bool intervalNextEnabled = false;
  // The graph pane's session control.
  bool sessionPrevEnabled = false;
  bool sessionNextEnabled = false;
  // The selected segment of both interval controls (the interval type).
  int intervalSegment = kIntervalSession;
  // The labels beside the step controls; the first label of each pane is
  // drawn at 70 % opacity when dimmed.
  std::string stepLabel = "Session";
  bool stepLabelDimmed = false;
  // The game filter pop-ups of both panes.
  bool gamePopupsEnabled = false;
  bool operator==(const NavigationControls&) const = default;
};

// Who hears of the navigation's moves: the statistics and analysis panes and
// the main window. Every method has an empty default.
class NavigationListener {
 public:
  virtual ~NavigationListener() = default;
  // The statistics pane, then the analysis pane: the interval type
  // (recalculates only when it changed) and a moved interval.
  virtual void setInterval(int intervalType) {}
  virtual void setPrevOrNextInterval() {}
  // The analysis pane's y axis and both panes' info texts need redrawing.
  virtual void intervalViewsNeedDisplay() {}
  // The session table selects this session's row alone and scrolls to it.
  // When the selected session changes, the table's selection handler calls
  // SessionNavigation::sessionChosen (nested, before this returns).
  virtual void selectSessionRow(int index, const std::string& sessionId) {}
  virtual void showControls(const NavigationControls& controls) {}
  // The main window's title (sent only while the statistics or the analysis
  // pane is shown).
  virtual void setWindowTitle(const std::string& title) {}
  // Empties the session search field and lists every session again.
  virtual void clearSessionSearch() {}
  // Both game filter pop-ups select "All Sessions".
  virtual void resetGameFilterPopups() {}
  // The graph pane's hands control selects all hands.
  virtual void showAllHandsInGraph() {}
  // The replayer's shared message code (-4: no session in the replayer).
  virtual void setMessageCode(int code) {}
  // The table-size controls of both panes and the panes' table-size class.
  virtual void selectPlayerCountSegment(int segment) {}
  virtual void setPlayerCountSegmentEnabled(int segment, bool enabled) {}
  virtual void setPlayersLeft(int tableSizeClass) {}
};

// Pane codes of the main window's tabs.
enum PaneCode : int {
  kPaneReplayer = 0,
  kPaneGraph = 1,
  kPaneStatistics = 2,
  kPaneAnalysis = 3,
  kPaneResults = 4,
};

class SessionNavigation {
 public:
  SessionNavigation(SessionList& list, SessionFactsLookup facts,
                    NavigationListener* listener = nullptr);
  SessionNavigation(const SessionNavigation&) = delete;
  SessionNavigation& operator=(const SessionNavigation&) = delete;

  void setListener(NavigationListener* listener);
  void setFactsLookup(SessionFactsLookup facts) { facts_ = std::move(facts); }

  // ---- state set from outside

  // The stored calendar mode and first day of the week, at launch (no
  // recomputation, nobody told).
  void setCalendarSettings(const CalendarSettings& settings) { settings_ = settings; }
  // The hero of the session shown in the replayer; calendar steps and the
  // interval bounds consider only the hero's sessions.
  void setHeroName(std::string hero) { hero_ = std::move(hero); }
  // The game filter of the statistics and analysis panes: game 0 all, 1 cash,
  // other tournaments; money 0 any, 2 real money, other play money.
  void setGameFilter(int gameType, int moneyType);
  // The visible pane; the interval title becomes the window's title only on
  // the statistics and analysis panes.
  void setCurrentPane(int pane) { current_pane_ = pane; }
  // The replayed session's window title, the interval title of type 0.
  void setWindowTitleText(std::string text) { window_title_text_ = std::move(text); }

  // The session table's selection handler chose the session at `index` of
  // the sorted list: it becomes current, its date the reference date, its
  // hero the hero; the bounds and the step controls follow.
  void sessionChosen(int index, std::string heroName);

  // ---- interval bounds

  void setFirstAndLastSessions();
  int indexOfFirstSessionInInterval() const;
  int indexOfLastSessionInInterval() const;
  int indexOfFirstSessionIn(CalendarUnit unit) const;
  int indexOfLastSessionIn(CalendarUnit unit) const;

  // ---- queries (no side effects)

  // Whether a step to the next (newer) or previous (older) session or period
  // would find something. For calendar intervals they ask the very search
  // the step makes, so a control is enabled exactly when its step moves.
  bool nextIntervalRemaining() const;
  bool prevIntervalRemaining() const;
  bool anyNextSessionsAfter(CalendarUnit unit, CivilMinutes date) const;
  bool anyPrevSessionsBefore(CalendarUnit unit, CivilMinutes date) const;
  bool doesSessionMeetCriteria(const SessionRecord& record) const;
  int findNextSessionWithCorrectType() const;
  int findPrevSessionWithCorrectType() const;
  bool correctGameType(const std::string& sessionType, bool realMoney) const;
  // The session date at `index` in the local zone, as the stores keep it;
  // nullopt for an index outside the list.
  std::optional<time_t> getDateOfSessionAtIndex(int index) const;

  // ---- steps (indices and reference date only; the commands refresh)

  void nextSession();
  void prevSession();
  void nextStatisticsSession();
  void prevStatisticsSession();
  // Calendar steps; false when no session was found (nothing changed).
  bool nextPeriodSessions(CalendarUnit unit);
  bool prevPeriodSessions(CalendarUnit unit);

  // ---- commands

  // The graph pane's session control: segment 1 newer, 0 older.
  void nextprevsession(int segment);
  // The statistics and analysis panes' step controls: segment 1 next, 0
  // previous, by the interval type.
  void nextprevstatisticsinterval(int segment);
  // The interval controls: the new interval type. `sessionInReplayer` tells
  // whether the replayer shows a session (type 0 needs one).
  void sessiontocareer(int intervalType, bool sessionInReplayer);
  // The calendar mode; false (nothing done) when it is the one in force.
  bool setcalendar(bool calendarOn);
  // The first day of the week (0 Sunday, 1 Monday); false when unchanged.
  bool setWeekStartDay(int day);
  // The table-size segment `segment` of both panes' controls becomes enabled
  // or not; disabling the selected one (`selectedSegment`) first falls back
  // to all hands.
  void setEnabledForPlayerCountControlSegment(bool enabled, int segment, int selectedSegment);

  // ---- refresh and title

  // After a move: the panes get the interval type, the current session's row
  // is selected, the bounds and the controls follow, the title is rebuilt.
  void updateIntervalInfo();
  // The interval title; it becomes the window's title on the statistics and
  // analysis panes.
  std::string updateGlobalTitleText();
  NavigationControls controls() const;

  // ---- state

  int currentSessionIndex() const { return list_.current_session_index.load(); }
  int firstSessionIndex() const { return list_.first_session_index.load(); }
  int lastSessionIndex() const { return list_.last_session_index.load(); }
  int intervalType() const { return global_interval_type_; }
  const CalendarSettings& calendarSettings() const { return settings_; }
  std::optional<CivilMinutes> referenceDate() const { return statistics_current_date_; }
  const std::string& heroName() const { return hero_; }
  int gameType() const { return statistics_game_type_; }
  int moneyType() const { return statistics_money_type_; }
  int playersLeft() const { return global_players_left_; }

 private:
  // The records the walks read, and how many of them count.
  struct View {
    SessionListSnapshotPtr list;
    int count = 0;
    CivilMinutes minutes(int i) const { return (*list)[static_cast<size_t>(i)].minutes; }
    const SessionRecord& operator[](int i) const { return (*list)[static_cast<size_t>(i)]; }
  };
  View view() const;
  bool meets(const View& v, int i) const { return doesSessionMeetCriteria(v[i]); }
  bool factsPassFilter(const std::string& id) const;
  // The oldest (newest) session meeting the criteria from `from` on in
  // the older (newer) direction before the walk leaves the period; `from`
  // when there is none.
  int oldestInPeriodFrom(const View& v, int from, CivilMinutes start) const;
  int newestInPeriodFrom(const View& v, int from, CivilMinutes end) const;
  std::optional<int> findNextPeriodSession(const View& v, CalendarUnit unit,
                                           CivilMinutes date) const;
  std::optional<int> findPrevPeriodSession(const View& v, CalendarUnit unit,
                                           CivilMinutes date) const;
  void setIndices(int current, int first, int last);
  void setCurrent(int index);
  void showControls();
  void resetGameFilter();

  SessionList& list_;
  SessionFactsLookup facts_;
  NavigationListener* listener_;
  NavigationListener noListener_;

  int global_interval_type_ = kIntervalSession;
  CalendarSettings settings_;
  std::optional<CivilMinutes> statistics_current_date_;
  std::string hero_;
  int statistics_game_type_ = 0;
  int statistics_money_type_ = 0;
  int global_players_left_ = 0;
  int current_pane_ = kPaneReplayer;
  std::string window_title_text_;
  bool refreshing_ = false;  // updateIntervalInfo is selecting the row
};

}  // namespace tarnwick
