#pragma once

// The calendar navigation and the preference commands as the main window
// hosts them: the session navigation over the session list (made again
// whenever the list is replaced), its controls on the tab bar, the window
// title it names, the pane switch, and the preferences window's radio
// groups bound to their commands.
//
// What the navigation and the preference commands tell panes that other
// hostings own (results, replayer controls, HUD) leaves here as signals;
// those hostings connect to them. The chart panes' hosting is told
// directly once it exists: the interval, its steps, the game filter, the
// graph's hands and the table-size controls.

#include <QObject>
#include <QPointer>
#include <memory>

#include "app/PaneHosting.h"
#include "browser/SessionNavigation.h"
#include "shell/PaneSwitch.h"
#include "shell/PreferenceCommands.h"

namespace tarnwick {

class IntervalBar;
class SessionFile;
class WickController;

class NavigationHosting : public QObject,
                          private NavigationListener,
                          private PreferenceListener {
  Q_OBJECT
 public:
  explicit NavigationHosting(WickController& controller);
  ~NavigationHosting() override;

  SessionNavigation& navigation() { return *navigation_; }
  PreferenceCommands& preferenceCommands() { return *commands_; }
  IntervalBar& intervalBar() { return *bar_; }

  // The controls' actions.
  // The interval controls: the new interval type.
  void sessiontocareer(int intervalType);
  // The statistics and analysis panes' step controls: 1 next, 0 previous.
  void nextprevstatisticsinterval(int segment);
  // The graph pane's session control: 1 newer, 0 older.
  void nextprevsession(int segment);
  // The import added sessions: the interval and the controls follow.
  void updateIntervalInfo();
  // The chart panes are hosted: the statistics and analysis panes compute
  // over the navigation's interval, their step buttons step it, their game
  // filter moves the current session, and their charts ask for its title.
  void hostPanes(PaneHosting& panes);

 signals:
  // ---- for the statistics pane's hosting
  void preflopAFSwitched(bool includesPreflop);
  // ---- for the results pane's hosting
  void resultsWeekStartChanged(int day);
  void resultsCurrencyChanged(int currency);
  // ---- for the HUD's hosting
  // "Never" as the update interval turned the HUD off.
  void hudSwitchedOff();
  // ---- for the search hosting: empty the session field, list all.
  void sessionSearchCleared();
  // ---- a tab came to the front; this class has set the title, the
  // navigation's pane, the replay of the current hand and the chat dock.
  // The rest of the plan (chart pane in front and its recalculation, the
  // playback panel, the HUD over the replayer, the bankroll windows) is
  // for the panes', replayer controls' and HUD's hostings.
  void paneSwitched(const PaneSwitchPlan& plan);

 private:
  // The title the replayer gives the session it shows ("" none).
  std::string replayerWindowTitle() const;
  void rebuildNavigation();
  void sessionShown(const std::shared_ptr<const SessionFile>& session);
  void paneChanged(int pane);
  void bindPreferencesWindow();
  // The interval to the statistics and analysis panes (`moved`: the same
  // type, another period).
  void sendInterval(bool moved);
  class GameFilter;

  // NavigationListener. The interval type reaches the panes with the
  // interval itself (showControls sends it after every refresh), and the
  // panes' views redraw when their runs publish; the shared message code
  // (-4, no session shown) is read by nothing here.
  void setPrevOrNextInterval() override { sendInterval(true); }
  void selectSessionRow(int index, const std::string& sessionId) override;
  void showControls(const NavigationControls& controls) override;
  void setWindowTitle(const std::string& title) override;
  void clearSessionSearch() override { emit sessionSearchCleared(); }
  void resetGameFilterPopups() override {
    if (panes_) panes_->resetGameFilterPopups();
  }
  void showAllHandsInGraph() override {
    if (panes_) panes_->showAllHandsInGraph();
  }
  void selectPlayerCountSegment(int segment) override {
    if (panes_) panes_->selectTableSizeSegment(segment);
  }
  void setPlayerCountSegmentEnabled(int segment, bool enabled) override {
    if (panes_) panes_->setTableSizeSegmentEnabled(segment, enabled);
  }
  void setPlayersLeft(int tableSizeClass) override {
    if (panes_) panes_->setPlayersLeft(tableSizeClass);
  }

  // PreferenceListener.
  void updateIntervalChanged(int seconds) override;
  void hudTurnedOff() override;
  void weekStartChanged(int day) override { emit resultsWeekStartChanged(day); }
  void dealCountChanged(int deals) override;
  void seatTextColourChanged(bool allWhite) override;
  void preflopAFChanged(bool includesPreflop) override {
    emit preflopAFSwitched(includesPreflop);
  }
  void currencyChanged(int currency) override { emit resultsCurrencyChanged(currency); }
  void calendarModeChanged(bool calendarOn) override;

  WickController& c_;
  IntervalBar* bar_ = nullptr;  // owned by the main window
  std::unique_ptr<SessionNavigation> navigation_;
  std::unique_ptr<PreferenceCommands> commands_;
  int current_pane_ = kPaneReplayer;
  // Gone when the panes are (quit, rebuild).
  QPointer<PaneHosting> panes_;
  std::unique_ptr<GameFilter> game_filter_;
};

}  // namespace tarnwick
