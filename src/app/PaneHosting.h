#pragma once

// The four chart panes of the main window's Graph, Statistics, Analysis and
// Results tabs, hosted: their store sources, the statistic queries shared
// with the HUD, the control models the panes share (player slots, shared
// pane controls, statistic chooser, graph controls) and the widgets. The
// controller tells it what happens elsewhere (a session chosen, a tab
// shown, a theme, the replayer's hand, an import's new sessions); it routes
// the panes' own requests (a hand to show, a hand list, the titles) back to
// the replayer and the window. Main thread only.
//
// The interval of the statistics and analysis panes is the session shown
// until the calendar navigation drives them through setInterval.

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/ResultsStore.h"
#include "platform/prefs/PrefStore.h"
#include "settings/Preferences.h"
#include "shell/PaneSwitch.h"

namespace tarnwick {

class MainThread;
class MainWindow;
class SessionFile;
class StoreContexts;
namespace statistics {
class StatisticQueries;
}
namespace panes {
class AnalysisPaneWidget;
class AnalysisSource;
class GameFilterNavigation;
class GraphControls;
class GraphPaneWidget;
class GraphSource;
class PaneControls;
class PaneTargetRouter;
class PlayerSlots;
class ResultsPaneWidget;
class ResultsSource;
class StatisticChooser;
class StatisticsHandSource;
class StatisticsPaneWidget;
class StatisticsSource;
}  // namespace panes

class PaneHosting : public QObject {
  Q_OBJECT
 public:
  struct Services {
    MainWindow& window;
    StoreContexts& stores;
    MainThread& mainThread;
    // The preference store (the statistic choice and the results settings
    // are kept there by their models) and the controller's preferences
    // with their writer (the graph options).
    PrefStore& prefStore;
    Preferences& prefs;
    std::function<void()> writePreferences;
    LocaleValues locale;
    std::string dataFolder;
    // The number of sessions in the session list.
    std::function<int()> sessionTotalCount;
    // The statistics and analysis runs' count of the interval's sessions
    // they read, for the session navigation.
    std::function<void(int)> setSessionIntervalCount;
    // The sessions the results leave out (every demonstration session once
    // the user has one session of his own).
    std::function<ResultsSessionKeys()> sessionsLeftOut;
  };

  // The interval of the statistics and analysis panes as the calendar
  // navigation hands it over.
  struct Interval {
    int type = 0;                  // 0 the session, 1 day, 2 week, 3 month, 4 year, 5 career
    std::vector<std::string> ids;  // its sessions, latest first
    std::int64_t firstDate = 0;    // date of the earliest session
    std::int64_t lastDate = 0;     // date of the latest
    bool moved = false;            // the same type, another period
    bool previous = false, next = false;  // steps remaining
  };

  // Builds the panes into the window's tabs; their workers start at once
  // and compute when their tab is in front.
  explicit PaneHosting(Services services);
  // Stops and joins the pane workers; the tabs get empty panes back.
  ~PaneHosting() override;

  // A session became the replayer's (`sessionId` its id in the stores).
  void sessionChosen(const std::shared_ptr<const SessionFile>& session,
                     const std::string& sessionId);
  // The tab in front changed: only that pane computes.
  void tabChanged(int pane);
  // The pane switch's plan for the bankroll window: it is put away on every
  // tab but the results tab and comes back there.
  void showBankrollWindows(const PaneSwitchPlan& plan);
  bool bankrollWindowUp() const;
  void setTheme(int theme);
  // The replayer's name hiding (0 shown, 1 the hero's name hidden, 2 all
  // names hidden): the panes, their pop-ups and texts name the players so.
  void setHideNames(int hideNames);
  // The replayer moved to another hand: the graph follows.
  void replayerHandChanged();
  // An import added or grew sessions.
  void importAddedSessions();
  // The results pane follows the session list: its count of sessions and
  // the sessions it leaves out.
  void resultsFollowTheList();
  // An import stored results without a new session (a tournament's summary
  // file): the results pane reads them.
  void resultsStored();
  // An import grew the session shown (`session` as re-read) to `handCount`
  // hands: the player pop-ups list the players who joined, the graph's hand
  // axis reaches the new hands, and it draws them.
  void shownSessionGrew(const std::shared_ptr<const SessionFile>& session, int handCount);
  // The panes' two-line view message (both none: cleared).
  void setViewMessage(std::optional<std::string> line1, std::optional<std::string> line2);
  // The currency or week-start preference changed.
  void preferencesChanged();
  // Before the controller writes its preferences: the choices the pane
  // models keep in the store itself go into `prefs`, so the write keeps
  // them.
  void keepPaneChoices(Preferences& prefs) const;

  // The hand list's descriptions that the graph's info line shows: of the
  // selected row's hand, and the hero's line of a hand the pointer drags
  // over.
  void setHandDescriptions(std::function<std::string(int hand)> selected,
                           std::function<std::optional<std::string>(int hand)> heroLine);

  // The calendar navigation's hooks: the interval of the statistics and
  // analysis panes, and the game filter's session lookups.
  void setInterval(const Interval& interval);
  void setGameFilterNavigation(panes::GameFilterNavigation* navigation);
  // The sessions of each kind (cash, tournaments, play-money cash,
  // play-money tournaments): the game pop-ups enable their items by them.
  void setGameTypeCounts(const std::array<int, 4>& counts);
  // The navigation's refreshes and steps: the game pop-ups back to "All
  // Sessions", the graph back to all hands, the table-size controls.
  void resetGameFilterPopups();
  void showAllHandsInGraph();
  void selectTableSizeSegment(int segment);
  void setTableSizeSegmentEnabled(int segment, bool enabled);
  void setPlayersLeft(int tableSizeClass);

  statistics::StatisticQueries& statisticQueries() { return *queries_; }
  panes::StatisticsPaneWidget& statisticsPane() { return *statistics_; }
  panes::GraphPaneWidget& graphPane() { return *graph_; }
  panes::AnalysisPaneWidget& analysisPane() { return *analysis_; }
  panes::ResultsPaneWidget& resultsPane() { return *results_; }
  panes::PlayerSlots& playerSlots() { return *players_; }
  panes::StatisticChooser& statisticChooser() { return *chooser_; }
  const panes::PaneControls& paneControls() const { return *controls_; }

 signals:
  // A bar click's hands for the hand search table (empty: its ordinary
  // list again). The first hand is already shown in the replayer.
  void handListRequested(const std::vector<int>& hands, const QString& label);
  // A click on the graph: that hand for the replayer and the hand list
  // (setHandFromSessionWindow:).
  void graphHandChosen(int hand);
  // The statistics or analysis pane's previous (false) or next (true)
  // interval button.
  void intervalStepRequested(bool next);
  // The statistics pane drew its chart: the window's title names its
  // interval (the calendar navigation builds it).
  void intervalTitleRequested();

 private:
  void buildStatistics();
  void buildGraph();
  void buildAnalysis();
  void buildResults();
  template <class Pane>
  void connectIntervalPane(Pane* pane);
  void showHandList(const std::vector<int>& hands, const QString& label);
  void applyInterval();
  void rebuildPlayerPopups();

  Services s_;
  std::function<std::optional<std::string>(int hand)> heroHandLine_;
  std::shared_ptr<const SessionFile> session_;
  std::string sessionId_;
  std::string hero_;
  int hideNames_ = 0;
  Interval interval_;
  // The shown session's seat count and the players dealt its last hand
  // (the table-size segments of the session interval).
  int seats_ = 0;
  int lastHandPlayers_ = 0;
  int frontPane_ = 0;

  // The sources and models outlive the widgets (declared first, the
  // widgets are deleted first).
  std::unique_ptr<statistics::StatisticQueries> queries_;
  std::unique_ptr<panes::StatisticsSource> statisticsSource_;
  std::unique_ptr<panes::StatisticsHandSource> statisticsHands_;
  std::unique_ptr<panes::GraphSource> graphSource_;
  std::unique_ptr<panes::AnalysisSource> analysisSource_;
  std::unique_ptr<panes::ResultsSource> resultsSource_;
  // The heroes the bankroll window offers, read on the main thread.
  std::unique_ptr<ResultsStore> bankrollHeroes_;
  std::unique_ptr<panes::StatisticChooser> chooser_;
  std::unique_ptr<panes::PlayerSlots> players_;
  std::unique_ptr<panes::PaneTargetRouter> router_;
  std::unique_ptr<panes::PaneControls> controls_;
  std::unique_ptr<panes::GraphControls> graphControls_;

  // Owned by the window's tabs once hosted.
  panes::StatisticsPaneWidget* statistics_ = nullptr;
  panes::GraphPaneWidget* graph_ = nullptr;
  panes::AnalysisPaneWidget* analysis_ = nullptr;
  panes::ResultsPaneWidget* results_ = nullptr;
};

}  // namespace tarnwick
