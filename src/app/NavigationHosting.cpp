// The calendar navigation, its controls, the window title, the pane switch
// and the preference commands, hosted in the main window.

#include "app/NavigationHosting.h"

#include <QAbstractButton>
#include <QButtonGroup>

#include "app/IntervalBar.h"
#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/PreferencesWindow.h"
#include "app/SessionListController.h"
#include "app/WickController.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "model/SessionFile.h"
#include "model/SupportDict.h"
#include "panes/controls/PaneControls.h"
#include "replayer/view/ReplayerPane.h"

namespace tarnwick {

// The statistics and analysis panes' game filter over the navigation: the
// filter the pop-ups show is the navigation's.
class NavigationHosting::GameFilter : public panes::GameFilterNavigation {
 public:
  // Holds the hosting object and not the navigation, because rebuildNavigation() replaces the
  // navigation while this filter stays registered with the panes.
  explicit GameFilter(NavigationHosting& h) : h_(h) {}
  bool currentSessionIsRightType(int gameType, int moneyType) override {
    // The filter is set before the test and stays set even when the answer is false, so a
    // following search for the next or previous session already uses the new types.
    nav().setGameFilter(gameType, moneyType);
    const SessionListSnapshotPtr list = h_.c_.sessionList().sorted();
    const int current = nav().currentSessionIndex();
    // The index is checked against the snapshot before it is used: with 5 sessions, -1 and 5 both
    // give false without touching the list.
    return current >= 0 && current < static_cast<int>(list->size()) &&
           nav().doesSessionMeetCriteria((*list)[static_cast<size_t>(current)]);
  }
  long currentSessionIndex() override { return nav().currentSessionIndex(); }
  long findNextSessionWithCorrectType() override { return nav().findNextSessionWithCorrectType(); }
  long findPrevSessionWithCorrectType() override { return nav().findPrevSessionWithCorrectType(); }
  void setCurrentSessionIndex(long index) override {
    // Writes the index into the shared session list only; no table row is selected and no session
    // is shown by this.
    h_.c_.sessionList().current_session_index = static_cast<int>(index);
  }
  void updateIntervalInfo() override {
    // The types chosen in the pop-ups have to reach the navigation first, or the interval would be
    // worked out with the previous filter.
    syncFilter();
    nav().updateIntervalInfo();
  }
  bool prevIntervalRemaining() override { return nav().prevIntervalRemaining(); }
  bool nextIntervalRemaining() override { return nav().nextIntervalRemaining(); }

 private:
  // Looked up on every call, so that it is the navigation in force after a rebuild.
  SessionNavigation& nav() { return *h_.navigation_; }
  // "All Sessions" clears the filter without asking about the session.
  void syncFilter() {
    if (!h_.panes_) return;
    const panes::PaneControls& controls = h_.panes_->paneControls();
    nav().setGameFilter(controls.statisticsGameType(), controls.statisticsMoneyType());
  }
  NavigationHosting& h_;
};

NavigationHosting::NavigationHosting(WickController& controller) : c_(controller) {
  MainWindow& window = *c_.mainWindow();
  // The bar has to exist before rebuildNavigation() runs below, since that ends in showControls(),
  // which draws on it.
  bar_ = new IntervalBar(&window);
  window.setTabCornerWidget(bar_);
  connect(bar_, &IntervalBar::intervalChosen, this, &NavigationHosting::sessiontocareer);
  connect(bar_, &IntervalBar::intervalStepClicked, this,
          &NavigationHosting::nextprevstatisticsinterval);
  connect(bar_, &IntervalBar::sessionStepClicked, this, &NavigationHosting::nextprevsession);

  // The two session signals do different work: sessionShown tells the present navigation of a
  // choice, while listReplaced throws that navigation away and builds another.
  SessionListController& sessions = c_.sessionListController();
  // Direct: the refresh selects a row and needs the session chosen before
  // it goes on.
  connect(&sessions, &SessionListController::sessionShown, this,
          &NavigationHosting::sessionShown, Qt::DirectConnection);
  connect(&sessions, &SessionListController::listReplaced, this,
          &NavigationHosting::rebuildNavigation);
  connect(&window, &MainWindow::paneShown, this,
          [this](MainWindow::Pane pane) { paneChanged(static_cast<int>(pane)); });
  // The session's window title is the replayer's: the current session's
  // interval title follows it.
  connect(&window.replayerPane(), &replayer::ReplayerPane::replayerWindowTitleChanged, this,
          [this](const QString& title) {
            // The lambda reads navigation_ when the title changes, so it reaches the current
            // object after a rebuild. The text goes in before the title is worked out from it.
            navigation_->setWindowTitleText(title.toStdString());
            navigation_->updateGlobalTitleText();
          });
  // Makes the first navigation. The handlers connected above use navigation_ unchecked, so this
  // must be done before any of their signals arrive.
  rebuildNavigation();
  bindPreferencesWindow();
}

NavigationHosting::~NavigationHosting() = default;

// Runs once at construction and again whenever the session list is replaced. Whatever the
// navigation must remember across that has to be put in again here.
void NavigationHosting::rebuildNavigation() {
  SessionFactsLookup facts;
  // With no support dictionary the lookup stays an empty function. Otherwise the lambda holds the
  // shared pointer, which keeps the dictionary alive as long as the lookup made from it.
  if (std::shared_ptr<SupportDict> support = c_.supportDict())
    facts = [support, lookup = supportDictFacts(*support)](const std::string& id) {
      return lookup(id);
    };
  Preferences& prefs = c_.preferences();
  NavigationListener* listener = this;
  navigation_ =
      std::make_unique<SessionNavigation>(c_.sessionList(), std::move(facts), listener);
  // A new navigation knows neither the calendar preferences nor the tab in front, so both are
  // handed over before its controls are read.
  navigation_->setCalendarSettings({prefs.global_calendar_on, prefs.week_start_day});
  navigation_->setCurrentPane(current_pane_);
  // The commands keep a plain pointer to the navigation, so they are remade with it, and the new
  // object needs its listener added again.
  commands_ = std::make_unique<PreferenceCommands>(prefs, *c_.services_.prefs,
                                                   c_.services_.locale, navigation_.get());
  commands_->addListener(static_cast<PreferenceListener*>(this));
  showControls(navigation_->controls());
}

void NavigationHosting::bindPreferencesWindow() {
  PreferencesWindow& w = *c_.preferencesWindow();
  // The id of the clicked button is the command's argument: button 1 of the week start group calls
  // setweekstart(1). commands_ is read at the click, so these connections, made once, stay valid
  // after a rebuild.
  auto bind = [this](QButtonGroup* group, bool (PreferenceCommands::*command)(int)) {
    connect(group, &QButtonGroup::idClicked, this,
            [this, command](int tag) {
              // The choices the panes keep in the store go into the set the
              // command writes, so that the write keeps them.
              if (panes_) panes_->keepPaneChoices(c_.preferences());
              ((*commands_).*command)(tag);
            });
  };
  bind(w.prefs_update_radio, &PreferenceCommands::setupdateinterval);
  bind(w.prefs_weekstart_radio, &PreferenceCommands::setweekstart);
  bind(w.prefs_dealcount_radio, &PreferenceCommands::setdealcount);
  bind(w.prefs_textcolor_radio, &PreferenceCommands::setplaybackcolors);
  bind(w.prefs_af_preflop_radio, &PreferenceCommands::setafincludespreflop);
  bind(w.prefs_currency_radio, &PreferenceCommands::setdefaultcurrency);
  bind(w.version_check_radio, &PreferenceCommands::setversioninterval);
  bind(w.prefs_calendar_radio, &PreferenceCommands::setcalendar);
}

// ---------------------------------------------------------------------------
// Actions.

void NavigationHosting::sessiontocareer(int intervalType) {
  // The last argument tells the navigation whether the replayer has a session at all, which the
  // choice of the session interval depends on.
  navigation_->sessiontocareer(intervalType,
                               c_.mainWindow()->replayerPane().replayer().hasSession());
  // A refused choice (the session while none is shown, or the type in
  // force) shows the type in force again.
  showControls(navigation_->controls());
}

void NavigationHosting::nextprevstatisticsinterval(int segment) {
  // Segment 0 steps back and 1 steps forward, the same numbering the panes' step request is turned
  // into in hostPanes().
  navigation_->nextprevstatisticsinterval(segment);
}

void NavigationHosting::nextprevsession(int segment) { navigation_->nextprevsession(segment); }

void NavigationHosting::updateIntervalInfo() { navigation_->updateIntervalInfo(); }

// To be called once: a second call would connect the signals again and each step request would
// then move twice.
void NavigationHosting::hostPanes(PaneHosting& panes) {
  panes_ = &panes;
  connect(&panes, &PaneHosting::intervalStepRequested, this,
          [this](bool next) { nextprevstatisticsinterval(next ? 1 : 0); });
  connect(&panes, &PaneHosting::intervalTitleRequested, this,
          [this] { navigation_->updateGlobalTitleText(); });
  // The results pane shows the week start and the currency.
  connect(this, &NavigationHosting::resultsWeekStartChanged, &panes,
          [&panes](int) { panes.preferencesChanged(); });
  connect(this, &NavigationHosting::resultsCurrencyChanged, &panes,
          [&panes](int) { panes.preferencesChanged(); });
  game_filter_ = std::make_unique<GameFilter>(*this);
  panes.setGameFilterNavigation(game_filter_.get());
  // Intervals sent before this point were dropped because panes_ was null, so the panes get the
  // current one now.
  sendInterval(false);
}

void NavigationHosting::sendInterval(bool moved) {
  if (!panes_) return;
  // The snapshot is held for the whole function, so the count and the ids come from the same list.
  const SessionListSnapshotPtr list = c_.sessionList().sorted();
  const int count = static_cast<int>(list->size());
  PaneHosting::Interval interval;
  interval.type = navigation_->intervalType();
  interval.moved = moved;
  const NavigationControls controls = navigation_->controls();
  interval.previous = controls.intervalPrevEnabled;
  interval.next = controls.intervalNextEnabled;
  // First is the oldest session of the interval, last the newest.
  const int first = navigation_->firstSessionIndex();
  const int last = navigation_->lastSessionIndex();
  // The list runs from newest to oldest, so the newest session has the smaller index. With 5
  // sessions, first 3 and last 1, the loop collects the ids at 1, 2 and 3. Indices out of range or
  // in the wrong order leave the ids empty.
  if (last >= 0 && first < count && last <= first) {
    for (int i = last; i <= first; ++i) interval.ids.push_back((*list)[static_cast<size_t>(i)].id);
    interval.firstDate = navigation_->getDateOfSessionAtIndex(first).value_or(0);
    interval.lastDate = navigation_->getDateOfSessionAtIndex(last).value_or(0);
  }
  // Sent even when no session was collected, so the panes still learn the type and which steps are
  // possible.
  panes_->setInterval(interval);
}

// The session table's selection handler has shown a session.
void NavigationHosting::sessionShown(const std::shared_ptr<const SessionFile>& session) {
  if (!session) return;
  // The title text and the chosen session go in before the last call, which works out the window
  // title from them.
  navigation_->setWindowTitleText(replayerWindowTitle());
  navigation_->sessionChosen(c_.sessionList().current_session_index, session->header.pn);
  navigation_->updateGlobalTitleText();
}

void NavigationHosting::paneChanged(int pane) {
  // Kept here as well as in the navigation, so that a rebuilt navigation can be given the same
  // pane.
  current_pane_ = pane;
  navigation_->setCurrentPane(pane);
  bar_->showForPane(pane);

  MainWindow& window = *c_.mainWindow();
  replayer::ReplayerPane& replayer = window.replayerPane();
  SessionList& list = c_.sessionList();
  const Preferences& prefs = c_.preferences();
  PaneSwitchState state;
  // The state is gathered in full before anything below changes it, because the plan compares the
  // current session with the one noted at an earlier switch.
  state.currentSessionIndex = list.current_session_index;
  state.prevSessionIndex = list.prev_session_index;
  state.playbackControlUp = replayer.playbackControlsShown();
  state.playing = replayer.playing();
  state.mainWindowVisible = window.isVisible();
  state.textchatDrawerOpen = prefs.textchat_drawer_open;
  state.windowTitleText = replayerWindowTitle();
  state.bankrollWindowUp = panes_ && panes_->bankrollWindowUp();
  const PaneSwitchPlan plan = planPaneSwitch(pane, state);

  // The plan may ask for a replay while the replayer holds no session, so that is checked here.
  if (plan.replayCurrentHand && replayer.replayer().hasSession()) replayer.playhand();
  list.prev_session_index = plan.prevSessionIndex;
  // A plan without a title leaves the window's title alone; an empty one gives the application's
  // name.
  if (plan.windowTitle)
    window.setWindowTitle(
        QString::fromStdString(plan.windowTitle->empty() ? "Tarnwick" : *plan.windowTitle));
  if (pane == kPaneStatistics || pane == kPaneAnalysis) navigation_->updateGlobalTitleText();
  // The chat drawer is the replayer pane's own: it goes and comes back
  // with the pane, its menu item keeping the user's choice.
  emit paneSwitched(plan);
}

// ---------------------------------------------------------------------------
// What the navigation tells.

void NavigationHosting::selectSessionRow(int, const std::string& sessionId) {
  SessionBrowser& browser = c_.mainWindow()->sessionBrowser();
  // The row is looked up by id and the index passed in is ignored, as the table's rows have an
  // order of their own. A session that is not in the table gives a negative row and nothing is
  // selected.
  const long row = browser.sessionModel().rows()->indexOf(sessionId);
  if (row < 0) return;
  // Nested: the selection handler shows the session before this returns.
  browser.selectSessionRow(row, true);
}

void NavigationHosting::showControls(const NavigationControls& controls) {
  bar_->showControls(controls);
  // Every change of the controls also sends the interval to the panes, since the step buttons'
  // state is part of it.
  sendInterval(false);
}

std::string NavigationHosting::replayerWindowTitle() const {
  return c_.mainWindow()->replayerPane().replayerWindowTitle().toStdString();
}

void NavigationHosting::setWindowTitle(const std::string& title) {
  c_.mainWindow()->setWindowTitle(QString::fromStdString(title.empty() ? "Tarnwick" : title));
}

// ---------------------------------------------------------------------------
// What the preference commands tell.

void NavigationHosting::updateIntervalChanged(int seconds) {
  QTimer& timer = c_.update_timer_;
  // Restarts a running timer with the new period, 5 seconds becoming 5000 ms. A stopped timer is
  // left stopped.
  if (timer.isActive()) timer.start(seconds * 1000);
}

void NavigationHosting::hudTurnedOff() {
  // The menu's check mark is cleared before the signal, so its receivers find the menu already up
  // to date.
  c_.mainWindow()->setOptionChecked(MainWindow::Command::Hud, false);
  emit hudSwitchedOff();
}

void NavigationHosting::dealCountChanged(int deals) {
  c_.mainWindow()->replayerPane().setDealCount(deals);
}

void NavigationHosting::seatTextColourChanged(bool allWhite) {
  replayer::ReplayerPane& pane = c_.mainWindow()->replayerPane();
  // Works on a copy of the present settings and changes one field, so the pane's other table
  // settings are kept.
  replayer::TableSettings settings = pane.settings();
  settings.allWhite = allWhite;
  pane.setSettings(settings);
}

void NavigationHosting::calendarModeChanged(bool calendarOn) {
  // Button 0 stands for calendar on and 1 for off. Checking it from code does not emit idClicked,
  // so the calendar command is not run a second time.
  if (QAbstractButton* cell = c_.preferencesWindow()->prefs_calendar_radio->button(calendarOn ? 0 : 1))
    cell->setChecked(true);
}

}  // namespace tarnwick
