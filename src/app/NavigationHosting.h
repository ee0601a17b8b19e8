#pragma once

// The calendar navigation and the preference commands as the main window
// hosts them: the session navigation over the session list (made again
// whenever the list is replaced), its controls on the tab bar, the window
// title it names, the pane switch, and the preferences window's radio
// groups bound to their commands.
//
// What the navigation and the preference commands tell panes that other
// hostings own (statistics, analysis, graph, results, replayer controls,
// HUD) leaves here as signals; those hostings connect to them.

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
  // ---- for the statistics and analysis panes' hosting
  // The interval type (each pane recalculates only when it changed).
  void intervalTypeChanged(int intervalType);
  // The interval moved: recalculate.
  void intervalMoved();
  // The analysis y axis and both info texts need redrawing.
  void intervalViewsNeedRedraw();
  // The step controls' and interval controls' state (the panes' own
  // previous/next buttons follow intervalPrevEnabled/intervalNextEnabled).
  void controlsShown(const NavigationControls& controls);
  void gameFilterPopupsReset();
  void playerCountSegmentSelected(int segment);
  void playerCountSegmentEnabled(int segment, bool enabled);
  void playersLeftChanged(int tableSizeClass);
  void preflopAFSwitched(bool includesPreflop);
  // ---- for the graph pane's hosting
  void allHandsShownInGraph();
  // ---- for the results pane's hosting
  void resultsWeekStartChanged(int day);
  void resultsCurrencyChanged(int currency);
  // ---- for the HUD's hosting
  // "Never" as the update interval turned the HUD off.
  void hudSwitchedOff();
  // ---- for the search hosting: empty the session field, list all.
  void sessionSearchCleared();
  // ---- the replayer's shared message code (-4: no session shown).
  void messageCodeSet(int code);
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

  // NavigationListener.
  void setInterval(int intervalType) override { emit intervalTypeChanged(intervalType); }
  void setPrevOrNextInterval() override {
    sendInterval(true);
    emit intervalMoved();
  }
  void intervalViewsNeedDisplay() override { emit intervalViewsNeedRedraw(); }
  void selectSessionRow(int index, const std::string& sessionId) override;
  void showControls(const NavigationControls& controls) override;
  void setWindowTitle(const std::string& title) override;
  void clearSessionSearch() override { emit sessionSearchCleared(); }
  void resetGameFilterPopups() override { emit gameFilterPopupsReset(); }
  void showAllHandsInGraph() override { emit allHandsShownInGraph(); }
  void setMessageCode(int code) override { emit messageCodeSet(code); }
  void selectPlayerCountSegment(int segment) override { emit playerCountSegmentSelected(segment); }
  void setPlayerCountSegmentEnabled(int segment, bool enabled) override {
    emit playerCountSegmentEnabled(segment, enabled);
  }
  void setPlayersLeft(int tableSizeClass) override { emit playersLeftChanged(tableSizeClass); }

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
