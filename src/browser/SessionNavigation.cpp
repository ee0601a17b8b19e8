/*
 * Moves the current session and the bounds of the shown interval through the session list, and
 * tells a listener what to redraw. Index 0 is the newest session, so a "next" step lowers the
 * index and a "previous" step raises it, and the first session of an interval has the higher
 * index. A command changes the indices in the shared SessionList, then recomputes the bounds, the
 * controls and the title. Calendar steps start from statistics_current_date_ and accept only
 * sessions of the current hero that pass the game filter. The remaining queries run the same
 * searches as the steps, so a button's state agrees with what its step would find.
 */
#include "browser/SessionNavigation.h"

#include <algorithm>

#include "model/SupportDict.h"
#include "platform/time/LocalTime.h"

namespace tarnwick {

SessionFactsLookup supportDictFacts(const SupportDict& supportDict) {
  // The lookup keeps a reference to the dictionary, which must outlive it and any
  // SessionNavigation that holds it. Special keys are refused before the search, so an id that
  // equals one gives no facts.
  return [&supportDict](const std::string& id) {
    return supportDict.inspect([&](const PlistValue& root) -> std::optional<SessionEntryFacts> {
      if (SupportDict::isSpecialKey(id)) return std::nullopt;
      const PlistValue* e = root.find(id);
      if (!e || !e->isDict()) return std::nullopt;
      const SessionEntryView entry(*e);
      return SessionEntryFacts{entry.heroName(), entry.sessionType(), entry.realMoney()};
    });
  };
}

SessionNavigation::SessionNavigation(SessionList& list, SessionFactsLookup facts,
                                     NavigationListener* listener)
    : list_(list), facts_(std::move(facts)), listener_(listener ? listener : &noListener_) {}

void SessionNavigation::setListener(NavigationListener* listener) {
  listener_ = listener ? listener : &noListener_;
}

void SessionNavigation::setGameFilter(int gameType, int moneyType) {
  statistics_game_type_ = gameType;
  statistics_money_type_ = moneyType;
}

SessionNavigation::View SessionNavigation::view() const {
  View v;
  v.list = list_.sorted();
  // The count and the list are published separately and may differ for a while. With a total of 12
  // and a list of 10 the count is 10, so every index from 0 to count - 1 is valid in this
  // snapshot.
  v.count = std::min(list_.session_total_count.load(), static_cast<int>(v.list->size()));
  if (v.count < 0) v.count = 0;
  return v;
}

void SessionNavigation::setIndices(int current, int first, int last) {
  list_.current_session_index = current;
  list_.first_session_index = first;
  list_.last_session_index = last;
}

// The interval shrinks to the one session. statistics_current_date_ and hero_ are not touched
// here; sessionChosen sets them when the row is selected.
void SessionNavigation::setCurrent(int index) { setIndices(index, index, index); }

void SessionNavigation::sessionChosen(int index, std::string heroName) {
  const View v = view();
  // An index outside the list changes nothing, not even the hero.
  if (index < 0 || index >= v.count) return;
  list_.current_session_index = index;
  statistics_current_date_ = v.minutes(index);
  hero_ = std::move(heroName);
  // Within a refresh the bounds and the controls follow right after.
  if (refreshing_) return;
  setFirstAndLastSessions();
  showControls();
}

// ---------------------------------------------------------------------------
// Criteria.

bool SessionNavigation::correctGameType(const std::string& sessionType, bool realMoney) const {
  // Any type other than "Cash" is passed as 0 and so counts as a tournament.
  return currentSessionIsRightType(statistics_game_type_, statistics_money_type_,
                                   sessionType == "Cash" ? 1 : 0, realMoney);
}

bool SessionNavigation::factsPassFilter(const std::string& id) const {
  // A session without an entry has no type and no real money.
  std::optional<SessionEntryFacts> facts = facts_ ? facts_(id) : std::nullopt;
  // Without an entry, a session passes as a play money tournament: game 2 with money 0 lets it
  // through, game 1 does not. The two searches for the correct type below differ, as they skip
  // such a session.
  return facts ? correctGameType(facts->sessionType, facts->realMoney) : correctGameType("", false);
}

bool SessionNavigation::doesSessionMeetCriteria(const SessionRecord& record) const {
  // With no hero set, no session qualifies, so calendar steps find nothing until a session with a
  // hero has been chosen.
  if (hero_.empty() || record.player != hero_) return false;
  // Game 0 accepts every type, so the facts lookup is skipped for each row of a scan.
  return statistics_game_type_ == 0 || factsPassFilter(record.id);
}

int SessionNavigation::findNextSessionWithCorrectType() const {
  const View v = view();
  const int current = currentSessionIndex();
  // The scan goes towards newer sessions. std::min keeps the start inside the list when the
  // current index is stale: with 10 sessions and index 14 it starts at 9.
  for (int i = std::min(current, v.count) - 1; i >= 0; --i) {
    std::optional<SessionEntryFacts> facts = facts_ ? facts_(v[i].id) : std::nullopt;
    if (facts && !hero_.empty() && facts->heroName == hero_ &&
        correctGameType(facts->sessionType, facts->realMoney))
      return i;
  }
  // Returning the current index means that nothing was found; the remaining queries rely on this
  // by comparing the result with it.
  return current;
}

int SessionNavigation::findPrevSessionWithCorrectType() const {
  const View v = view();
  const int current = currentSessionIndex();
  // The scan goes towards older sessions, and std::max keeps a negative current index from giving
  // a negative start.
  for (int i = std::max(current + 1, 0); i < v.count; ++i) {
    std::optional<SessionEntryFacts> facts = facts_ ? facts_(v[i].id) : std::nullopt;
    if (facts && !hero_.empty() && facts->heroName == hero_ &&
        correctGameType(facts->sessionType, facts->realMoney))
      return i;
  }
  return current;
}

std::optional<time_t> SessionNavigation::getDateOfSessionAtIndex(int index) const {
  const View v = view();
  if (index < 0 || index >= v.count) return std::nullopt;
  return parseSessionDate(v[index].date);
}

// ---------------------------------------------------------------------------
// Interval bounds.

void SessionNavigation::setFirstAndLastSessions() {
  const int type = global_interval_type_;
  if (type == kIntervalSession) {
    const int current = currentSessionIndex();
    list_.first_session_index = current;
    list_.last_session_index = current;
  } else if (calendarUnitOf(type)) {
    list_.first_session_index = indexOfFirstSessionInInterval();
    list_.last_session_index = indexOfLastSessionInInterval();
  } else {
    // The remaining types span the whole list, whatever the hero or the filter: 40 sessions give
    // first 39 and last 0. An empty list gives 0 for both instead of -1.
    list_.last_session_index = 0;
    list_.first_session_index = std::max(0, view().count - 1);
  }
}

int SessionNavigation::indexOfFirstSessionInInterval() const {
  if (auto unit = calendarUnitOf(global_interval_type_)) return indexOfFirstSessionIn(*unit);
  return currentSessionIndex();
}

int SessionNavigation::indexOfLastSessionInInterval() const {
  if (auto unit = calendarUnitOf(global_interval_type_)) return indexOfLastSessionIn(*unit);
  return currentSessionIndex();
}

int SessionNavigation::oldestInPeriodFrom(const View& v, int from, CivilMinutes start) const {
  int result = from;
  for (int i = std::max(from + 1, 0); i < v.count; ++i) {
    // The list runs from new to old, so the first session before the start ends the scan. One that
    // merely fails the criteria is passed over. From index 3 with a start of 400, minutes of 500,
    // 420 and 390 at indices 4 to 6 give 4 if the session at 5 does not qualify. The session at
    // "from" is taken without a test.
    if (v.minutes(i) < start) break;
    if (meets(v, i)) result = i;
  }
  return result;
}

int SessionNavigation::newestInPeriodFrom(const View& v, int from, CivilMinutes end) const {
  int result = from;
  for (int i = std::min(from, v.count) - 1; i >= 0; --i) {
    // The end is exclusive: a session exactly on it belongs to the following period.
    if (v.minutes(i) >= end) break;
    if (meets(v, i)) result = i;
  }
  return result;
}

int SessionNavigation::indexOfFirstSessionIn(CalendarUnit unit) const {
  const int current = currentSessionIndex();
  if (!statistics_current_date_) return current;
  // The period is taken from statistics_current_date_, not from the record at the current index,
  // so the two must be kept in step. Without a date, the interval is just the current session.
  return oldestInPeriodFrom(view(), current,
                            periodOf(unit, *statistics_current_date_, settings_).start);
}

int SessionNavigation::indexOfLastSessionIn(CalendarUnit unit) const {
  const int current = currentSessionIndex();
  if (!statistics_current_date_) return current;
  return newestInPeriodFrom(view(), current,
                            periodOf(unit, *statistics_current_date_, settings_).end);
}

// ---------------------------------------------------------------------------
// Searches of the calendar steps, shared with the remaining queries.

std::optional<int> SessionNavigation::findNextPeriodSession(const View& v, CalendarUnit unit,
                                                            CivilMinutes date) const {
  const CivilMinutes boundary = nextStepBoundary(unit, date, settings_);
  // Scanning from the current session towards newer ones makes the first match the oldest that
  // qualifies. With a boundary of 1000 and minutes of 900, 1000 and 1100 at indices 4, 3 and 2,
  // index 3 is found if it meets the criteria.
  for (int i = std::min(currentSessionIndex(), v.count) - 1; i >= 0; --i)
    if (v.minutes(i) >= boundary && meets(v, i)) return i;
  return std::nullopt;
}

std::optional<int> SessionNavigation::findPrevPeriodSession(const View& v, CalendarUnit unit,
                                                            CivilMinutes date) const {
  const PrevStepBoundary boundary = prevStepBoundary(unit, date, settings_);
  // The first match is the newest qualifying session that the boundary admits, which is the newest
  // end of the period to show.
  for (int i = std::max(currentSessionIndex() + 1, 0); i < v.count; ++i)
    if (boundary.admits(v.minutes(i)) && meets(v, i)) return i;
  return std::nullopt;
}

bool SessionNavigation::anyNextSessionsAfter(CalendarUnit unit, CivilMinutes date) const {
  return findNextPeriodSession(view(), unit, date).has_value();
}

bool SessionNavigation::anyPrevSessionsBefore(CalendarUnit unit, CivilMinutes date) const {
  return findPrevPeriodSession(view(), unit, date).has_value();
}

bool SessionNavigation::nextIntervalRemaining() const {
  const int current = currentSessionIndex();
  if (view().count < 1 || current < 1) return false;
  const int type = global_interval_type_;
  // Without a game filter, the neighbour alone decides and its hero is not compared, just as
  // nextStatisticsSession steps to it unchecked.
  if (type == kIntervalSession || type > kIntervalCareer)
    return statistics_game_type_ == 0 || findNextSessionWithCorrectType() != current;
  if (auto unit = calendarUnitOf(type))
    return statistics_current_date_ && anyNextSessionsAfter(*unit, *statistics_current_date_);
  return false;
}

bool SessionNavigation::prevIntervalRemaining() const {
  const int current = currentSessionIndex();
  const int count = view().count;
  if (count < 1 || current >= count - 1) return false;
  const int type = global_interval_type_;
  if (type == kIntervalSession)
    return statistics_game_type_ == 0 || findPrevSessionWithCorrectType() != current;
  if (auto unit = calendarUnitOf(type))
    return statistics_current_date_ && anyPrevSessionsBefore(*unit, *statistics_current_date_);
  return false;
}

// ---------------------------------------------------------------------------
// Steps.

void SessionNavigation::resetGameFilter() {
  statistics_game_type_ = 0;
  statistics_money_type_ = 0;
  listener_->resetGameFilterPopups();
}

void SessionNavigation::nextSession() {
  const int current = currentSessionIndex();
  // At the newest session the index stays, but the filter is still reset. The step ignores the
  // filter, and clearing it makes the later queries accept every game type.
  setCurrent(current > 0 ? current - 1 : current);
  resetGameFilter();
}

void SessionNavigation::prevSession() {
  const int current = currentSessionIndex();
  setCurrent(current < view().count - 1 ? current + 1 : current);
  resetGameFilter();
}

void SessionNavigation::nextStatisticsSession() {
  const int current = currentSessionIndex();
  if (current < 1) return;
  // With a filter and no match, the current index comes back, so the call only shrinks the bounds
  // to the current session.
  setCurrent(statistics_game_type_ != 0 ? findNextSessionWithCorrectType() : current - 1);
}

void SessionNavigation::prevStatisticsSession() {
  const int current = currentSessionIndex();
  if (current >= view().count - 1) return;
  setCurrent(statistics_game_type_ != 0 ? findPrevSessionWithCorrectType() : current + 1);
}

bool SessionNavigation::nextPeriodSessions(CalendarUnit unit) {
  if (!statistics_current_date_) return false;
  const View v = view();
  const std::optional<int> found = findNextPeriodSession(v, unit, *statistics_current_date_);
  if (!found) return false;
  const int f = *found;
  // The period is that of the session found, so periods without a qualifying session are skipped.
  // The scan continues to newer sessions from there: if f is 7 and the newest match is 4, the
  // indices become 7, 7 and 4.
  setIndices(f, f, newestInPeriodFrom(v, f, periodOf(unit, v.minutes(f), settings_).end));
  // The date has to move with the index, because the next step and the recomputed bounds both
  // start from it.
  statistics_current_date_ = v.minutes(f);
  return true;
}

bool SessionNavigation::prevPeriodSessions(CalendarUnit unit) {
  if (!statistics_current_date_) return false;
  const View v = view();
  const std::optional<int> found = findPrevPeriodSession(v, unit, *statistics_current_date_);
  if (!found) return false;
  const int f = *found;
  // The oldest session of the period becomes the current one.
  const int first = oldestInPeriodFrom(v, f, periodOf(unit, v.minutes(f), settings_).start);
  // Here the search hits the newest end first, the reverse of the next step: if f is 12 and the
  // oldest match is 15, the indices become 15, 15 and 12.
  setIndices(first, first, f);
  statistics_current_date_ = v.minutes(first);
  return true;
}

// ---------------------------------------------------------------------------
// Commands.

void SessionNavigation::nextprevsession(int segment) {
  const int current = currentSessionIndex();
  // Segment 1 steps to the newer session and 0 to the older one. The search is cleared only when a
  // step is possible, while the controls are refreshed in every case.
  if (segment == 1 && current >= 1) {
    listener_->clearSessionSearch();
    nextSession();
    updateIntervalInfo();
  } else if (segment == 0 && current < view().count - 1) {
    listener_->clearSessionSearch();
    prevSession();
    updateIntervalInfo();
  }
  showControls();
}

void SessionNavigation::nextprevstatisticsinterval(int segment) {
  listener_->clearSessionSearch();
  const bool next = segment == 1;
  if (global_interval_type_ == kIntervalSession) {
    if (next)
      nextStatisticsSession();
    else
      prevStatisticsSession();
  } else if (auto unit = calendarUnitOf(global_interval_type_)) {
    if (next)
      nextPeriodSessions(*unit);
    else
      prevPeriodSessions(*unit);
  }
  updateIntervalInfo();
  listener_->setPrevOrNextInterval();
}

void SessionNavigation::sessiontocareer(int intervalType, bool sessionInReplayer) {
  if (intervalType < kIntervalSession || intervalType > kIntervalCareer) return;
  // This test comes before the one for an unchanged type, so the message code is also sent when
  // the session interval is already set.
  if (intervalType == kIntervalSession && !sessionInReplayer) {
    listener_->setMessageCode(-4);
    return;
  }
  if (intervalType == global_interval_type_) return;
  // The type must be stored first, since the bounds, the controls and the title are all worked out
  // from it.
  global_interval_type_ = intervalType;
  listener_->clearSessionSearch();
  setFirstAndLastSessions();
  showControls();
  updateGlobalTitleText();
  listener_->setInterval(intervalType);
  listener_->intervalViewsNeedDisplay();
}

bool SessionNavigation::setcalendar(bool calendarOn) {
  if (calendarOn == settings_.calendarOn) return false;
  settings_.calendarOn = calendarOn;
  setFirstAndLastSessions();
  showControls();
  listener_->intervalViewsNeedDisplay();
  updateGlobalTitleText();
  // The panes computed over the old bounds.
  listener_->setPrevOrNextInterval();
  return true;
}

bool SessionNavigation::setWeekStartDay(int day) {
  if (day == settings_.weekStartDay) return false;
  settings_.weekStartDay = day;
  // Only a calendar week has its bounds moved here. For other intervals the first and last indices
  // stay, though the panes are still notified.
  if (global_interval_type_ == kIntervalWeek && settings_.calendarOn) {
    list_.first_session_index = indexOfFirstSessionIn(CalendarUnit::Week);
    list_.last_session_index = indexOfLastSessionIn(CalendarUnit::Week);
  }
  showControls();
  updateGlobalTitleText();
  listener_->setPrevOrNextInterval();
  return true;
}

void SessionNavigation::setEnabledForPlayerCountControlSegment(bool enabled, int segment,
                                                               int selectedSegment) {
  // If the segment being disabled is the selected one, the selection first goes back to segment 0
  // and the players-left value to 0. Disabling an unselected segment keeps the selection.
  if (!enabled && selectedSegment == segment) {
    listener_->selectPlayerCountSegment(0);
    listener_->setPlayersLeft(0);
    global_players_left_ = 0;
  }
  listener_->setPlayerCountSegmentEnabled(segment, enabled);
}

// ---------------------------------------------------------------------------
// Refresh and title.

NavigationControls SessionNavigation::controls() const {
  NavigationControls c;
  c.intervalPrevEnabled = prevIntervalRemaining();
  c.intervalNextEnabled = nextIntervalRemaining();
  // The session buttons look only at the position in the list, while the interval buttons above
  // also depend on the filter and the calendar.
  c.sessionPrevEnabled = list_.prevSessionRemaining();
  c.sessionNextEnabled = list_.nextSessionRemaining();
  c.intervalSegment = global_interval_type_;
  c.stepLabel = global_interval_type_ == kIntervalSession ? "Session" : "Interval";
  c.stepLabelDimmed = global_interval_type_ == kIntervalCareer;
  c.gamePopupsEnabled = global_interval_type_ != kIntervalSession;
  return c;
}

void SessionNavigation::showControls() { listener_->showControls(controls()); }

void SessionNavigation::updateIntervalInfo() {
  listener_->setInterval(global_interval_type_);
  {
    const View v = view();
    const int current = currentSessionIndex();
    refreshing_ = true;
    // Selecting the row may call back into sessionChosen, which changes the current index, the
    // date and the hero. With refreshing_ set it stops there, and the bounds and controls are
    // computed once, below, from the new values.
    if (current >= 0 && current < v.count) listener_->selectSessionRow(current, v[current].id);
    refreshing_ = false;
  }
  setFirstAndLastSessions();
  showControls();
  listener_->showAllHandsInGraph();
  listener_->intervalViewsNeedDisplay();
  updateGlobalTitleText();
}

std::string SessionNavigation::updateGlobalTitleText() {
  const View v = view();
  IntervalTitleInput in;
  in.sessionCount = v.count;
  in.intervalType = global_interval_type_;
  in.settings = settings_;
  in.referenceDate = statistics_current_date_;
  in.windowTitleText = window_title_text_;
  // The oldest session is at the end of the list and the newest at 0. With no sessions, both
  // fields keep their defaults.
  if (v.count > 0) {
    in.oldestSession = v.minutes(v.count - 1);
    in.newestSession = v.minutes(0);
  }
  std::string title = intervalTitle(in);
  // The title is returned for any pane, but the window shows it only while the statistics or
  // analysis pane is current.
  if (current_pane_ == kPaneStatistics || current_pane_ == kPaneAnalysis)
    listener_->setWindowTitle(title);
  return title;
}

}  // namespace tarnwick
