// The chart panes in the main window's tabs: built on the stores, told of
// the session shown, the tab in front, the theme and the replayer's hand;
// their hand clicks go to the replayer.

#include "app/PaneHosting.h"

#include <QScrollArea>
#include <algorithm>
#include <array>
#include <charconv>

#include "app/MainWindow.h"
#include "model/SessionFile.h"
#include "panes/analysis/AnalysisSource.h"
#include "panes/analysis/view/AnalysisPaneWidget.h"
#include "panes/controls/GraphControls.h"
#include "panes/controls/PaneControls.h"
#include "panes/controls/PaneTargetRouter.h"
#include "panes/controls/PlayerSlots.h"
#include "panes/controls/StatisticChooser.h"
#include "panes/graph/GraphSource.h"
#include "panes/graph/view/GraphPaneWidget.h"
#include "panes/results/ResultsSource.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/statistics/StatisticsSource.h"
#include "panes/statistics/view/StatisticsPaneWidget.h"
#include "panes/view/EmptyPane.h"
#include "replayer/view/ReplayerPane.h"
#include "statistics/StatisticQueries.h"

namespace tarnwick {

using namespace panes;

namespace {

// The session type code the panes compare: 1 cash, 3 sit-and-go, 4
// shoot-out, 2 any other tournament.
int sessionTypeCode(const std::string& type) {
  if (type == "Cash") return 1;
  if (type == "SNG") return 3;
  if (type == "SO") return 4;
  return 2;
}

// A whole number kept in the preference store; `fallback` when absent or
// not a number.
int storedInt(const PrefStore& store, const std::string& key, int fallback) {
  const std::optional<std::string> text = store.get(key);
  if (!text) return fallback;
  int value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  return ec == std::errc() && end == text->data() + text->size() ? value : fallback;
}

// The charts' smallest size: they take the room their tab gives them and
// shrink with it down to this, where their texts still read and keep apart
// (a pane beside the session browser fits the smallest main window).
constexpr int kChartWidth = 420;
constexpr int kChartHeight = 200;

// A pane's widget in its tab, sized to it: a window narrower or lower than
// the pane's smallest chart scrolls it instead of squeezing the session
// browser.
void host(MainWindow& window, MainWindow::Pane pane, QWidget* widget) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(widget);
  window.setPaneWidget(pane, scroll);
}

}  // namespace

PaneHosting::PaneHosting(Services services)
    : s_(std::move(services)), hideNames_(s_.prefs.hide_names) {
  queries_ = std::make_unique<statistics::StatisticQueries>(s_.stores);
  statisticsSource_ = makeStoreStatisticsSource(s_.stores, *queries_);
  statisticsHands_ = makeStoreStatisticsHandSource(s_.stores);
  graphSource_ = makeStoreGraphSource(s_.stores);
  analysisSource_ = makeStoreAnalysisSource(s_.stores);
  resultsSource_ = makeStoreResultsSource(s_.stores, s_.dataFolder);
  bankrollHeroes_ =
      std::make_unique<ResultsStore>(s_.stores, s_.stores.mainThreadBankrollResultsReaderMOC());

  chooser_ = std::make_unique<StatisticChooser>(s_.prefStore);
  players_ = std::make_unique<PlayerSlots>();
  router_ = std::make_unique<PaneTargetRouter>();
  controls_ = std::make_unique<PaneControls>(*router_);
  graphControls_ = std::make_unique<GraphControls>(s_.prefs, s_.writePreferences, *controls_);

  // The order in which the workers start: graph, statistics, analysis,
  // results.
  buildGraph();
  buildStatistics();
  buildAnalysis();
  buildResults();
  router_->redrawAnalysisYAxisFn = [this] { analysis_->update(); };
  controls_->startUp();

  setTheme(s_.prefs.theme_id);
  preferencesChanged();
  tabChanged(s_.window.currentPane());

  // The graph follows the replayer's hand.
  connect(&s_.window.replayerPane(), &replayer::ReplayerPane::handShown, this,
          [this] { replayerHandChanged(); });
}

PaneHosting::~PaneHosting() {
  // The widgets join their workers before the sources go.
  s_.window.setPaneWidget(MainWindow::GraphPane, new EmptyPane("graph", nullptr));
  s_.window.setPaneWidget(MainWindow::StatisticsPane, new EmptyPane("statistics", nullptr));
  s_.window.setPaneWidget(MainWindow::AnalysisPane, new EmptyPane("analysis", nullptr));
  s_.window.setPaneWidget(MainWindow::ResultsPane, new EmptyPane("results", nullptr));
}

// The statistics and analysis panes' bar clicks and interval steps, and
// the count of the interval's sessions their runs read, which the session
// navigation keeps.
template <class Pane>
void PaneHosting::connectIntervalPane(Pane* pane) {
  connect(pane, &Pane::sessionIntervalCountChanged, this, [this](int count) {
    if (s_.setSessionIntervalCount) s_.setSessionIntervalCount(count);
  });
  connect(pane, &Pane::handListRequested, this,
          [this](const std::vector<int>& hands, const QString& label) { showHandList(hands, label); });
  connect(pane, &Pane::previousIntervalRequested, this, [this] { emit intervalStepRequested(false); });
  connect(pane, &Pane::nextIntervalRequested, this, [this] { emit intervalStepRequested(true); });
}

void PaneHosting::buildGraph() {
  graph_ = new GraphPaneWidget(*graphSource_, s_.mainThread,
                               GraphPaneWidget::Models{*players_, *controls_, *graphControls_},
                               nullptr, kChartWidth, kChartHeight);
  graph_->registerWith(*router_);
  // A click on the graph makes that hand the replayer's; a drag shows the
  // hand under the pointer on the info line.
  connect(graph_, &GraphPaneWidget::handChosen, this, &PaneHosting::graphHandChosen);
  connect(graph_, &GraphPaneWidget::handHovered, this, [this](int hand) {
    graph_->setSessionHandInfoText(hand, heroHandLine_ ? heroHandLine_(hand) : std::nullopt);
  });
  host(s_.window, MainWindow::GraphPane, graph_);
}

void PaneHosting::buildStatistics() {
  statistics_ = new StatisticsPaneWidget(*statisticsSource_, s_.mainThread,
                                         StatisticsPaneWidget::Models{*chooser_, *players_, *controls_},
                                         statisticsHands_.get(), nullptr, kChartWidth,
                                         kChartHeight);
  statistics_->registerWith(*router_);
  statistics_->pane().setPreflopAF(s_.prefs.statistics_preflop_af);
  connectIntervalPane(statistics_);
  connect(statistics_, &StatisticsPaneWidget::statisticsTitleTextRequested, this,
          &PaneHosting::intervalTitleRequested);
  host(s_.window, MainWindow::StatisticsPane, statistics_);
}

void PaneHosting::buildAnalysis() {
  analysis_ = new AnalysisPaneWidget(*analysisSource_, s_.mainThread,
                                     AnalysisPaneWidget::Models{*players_, *controls_}, nullptr,
                                     kChartWidth, kChartHeight);
  analysis_->registerWith(*router_);
  connectIntervalPane(analysis_);
  host(s_.window, MainWindow::AnalysisPane, analysis_);
}

void PaneHosting::buildResults() {
  results_ = new ResultsPaneWidget(*resultsSource_, s_.mainThread, s_.prefStore, s_.dataFolder,
                                   nullptr, kChartWidth, kChartHeight);
  connect(results_, &ResultsPaneWidget::resultsTitleTextChanged, this, [this](const QString& title) {
    if (frontPane_ == MainWindow::ResultsPane) s_.window.setWindowTitle(title);
  });
  host(s_.window, MainWindow::ResultsPane, results_);
  // The bankroll window lists the heroes itself when it opens a dialog, as
  // the results pane lists them (without the sessions it leaves out): it
  // may be opened before the pane's first run has listed them.
  results_->bankrollWindow().listHeroes = [this](std::vector<std::string>& names,
                                                 std::vector<std::string>& sites) {
    bankrollHeroes_->leaveOut(s_.sessionsLeftOut ? s_.sessionsLeftOut() : ResultsSessionKeys{});
    bankrollHeroes_->getAllHeroes(names, sites);
  };
  // The results are those of every session listed, whether or not one is
  // shown yet (a launch with no session chosen before).
  resultsFollowTheList();
}

void PaneHosting::resultsFollowTheList() {
  results_->pane().setSessionTotalCount(s_.sessionTotalCount ? s_.sessionTotalCount() : 0);
  results_->pane().setSessionsLeftOut(s_.sessionsLeftOut ? s_.sessionsLeftOut()
                                                         : ResultsSessionKeys{});
}

void PaneHosting::sessionChosen(const std::shared_ptr<const SessionFile>& session,
                                const std::string& sessionId) {
  if (!session) return;
  session_ = session;
  sessionId_ = sessionId;
  const SessionHeader& h = session->header;
  hero_ = h.pn;
  const int seats = h.sc.value_or(0);
  const int typeCode = sessionTypeCode(h.st);
  seats_ = seats;
  lastHandPlayers_ = session->hands.empty() ? 0 : session->hands.back().header.pc;
  const int total = s_.sessionTotalCount ? s_.sessionTotalCount() : 0;

  // The player slots from the session's players, the hero in slot 1 when
  // none of the chosen players sits here.
  players_->setShownNames(ShownNames(hideNames_, *session_));
  // While names are shown the graph's names stay as they are (no other run).
  if (hideNames_ != 0) graph_->setShownNames(ShownNames(hideNames_, *session_));
  rebuildPlayerPopups();
  statistics_->setPlayerIndices();

  statistics_->pane().setHeroName(hero_);
  statistics_->pane().setSessionTotalCount(total);
  statistics_->pane().setCurrentSession(sessionId_);
  analysis_->setHeroName(hero_);
  controls_->setCurrentGameType(typeCode);

  WickGraph::SessionChoice choice;
  choice.sessionId = sessionId_;
  choice.hero = hero_;
  choice.handCount = static_cast<int>(session->hands.size());
  choice.sessionType = typeCode;
  choice.realMoney = h.rm;
  choice.showDecimal = typeCode == 1 && h.rm;
  choice.currencyType = h.cs == 2 || h.cs == 3 ? h.cs : 1;
  choice.file = session;
  graph_->pane().setCurrencyType(choice.currencyType);
  graph_->setSession(choice, seats);

  results_->pane().setSessionTotalCount(total);

  // The interval of the session shown is the session itself. A calendar
  // interval stays as it is: the navigation sends the one that holds this
  // session once it has placed it, and until then the table-size controls
  // keep to the calendar interval rather than to this one session.
  if (interval_.type == 0) {
    interval_ = Interval{};
    interval_.ids = {sessionId_};
  }
  interval_.moved = false;
  applyInterval();
  controls_->enableGraphButtonsDependingOnSeatCount(seats);

  statistics_->pane().recalculate();
  analysis_->pane().recalculate();
  graph_->pane().recalculate();
  replayerHandChanged();
}

void PaneHosting::setInterval(const Interval& interval) {
  interval_ = interval;
  applyInterval();
}

void PaneHosting::applyInterval() {
  const int total = s_.sessionTotalCount ? s_.sessionTotalCount() : 0;
  WickStatistics& stats = statistics_->pane();
  stats.setSessionTotalCount(total);
  stats.setIntervalDates(interval_.firstDate, interval_.lastDate);
  stats.setInterval(interval_.type);
  analysis_->pane().setSessions(total, interval_.ids);
  analysis_->pane().setInterval(interval_.type);
  controls_->sessiontocareer(interval_.type);
  if (interval_.moved) {
    stats.setPrevOrNextInterval();
    analysis_->pane().setPrevOrNextInterval();
  }
  // The step buttons of both panes, by the navigation's answers (the
  // controls keep them, so a later change of another control leaves them).
  controls_->setPrevNext(interval_.previous, interval_.next);
  // The table-size segments by the interval now in force: the session's
  // seats and players for the session, all of them for a calendar interval.
  if (session_) {
    controls_->setCurrentSessionShape(interval_.type, seats_, lastHandPlayers_);
    controls_->enablePlayerCountButtons();
  }
}

void PaneHosting::setHandDescriptions(std::function<std::string(int hand)> selected,
                                      std::function<std::optional<std::string>(int hand)> heroLine) {
  graph_->selectedHandDescription = std::move(selected);
  heroHandLine_ = std::move(heroLine);
}

void PaneHosting::setGameFilterNavigation(GameFilterNavigation* navigation) {
  controls_->setNavigation(navigation);
}

void PaneHosting::setGameTypeCounts(const std::array<int, 4>& counts) {
  controls_->setGameTypeCounts(counts);
}

void PaneHosting::resetGameFilterPopups() { controls_->resetGameFilterPopups(); }

// The hands control and the graph agree: the graph leaves a window of
// hands for all of them.
void PaneHosting::showAllHandsInGraph() {
  if (!graphControls_->allHands()) graphControls_->sethandsgraph(0);
}

void PaneHosting::selectTableSizeSegment(int segment) { controls_->selectTableSizeSegment(segment); }

void PaneHosting::setTableSizeSegmentEnabled(int segment, bool enabled) {
  controls_->setTableSizeSegmentEnabled(segment, enabled);
}

void PaneHosting::setPlayersLeft(int tableSizeClass) {
  controls_->setGlobalPlayersLeft(tableSizeClass);
  statistics_->pane().setPlayersLeft(tableSizeClass);
  analysis_->pane().setPlayersLeft(tableSizeClass);
}

void PaneHosting::tabChanged(int pane) {
  frontPane_ = pane;
  graph_->setInFront(pane == MainWindow::GraphPane);
  statistics_->setInFront(pane == MainWindow::StatisticsPane);
  analysis_->setInFront(pane == MainWindow::AnalysisPane);
  results_->setInFront(pane == MainWindow::ResultsPane);
  // The results pane titles the window over its tab; the other tabs' titles
  // are the navigation's (the replayer's title of the session, the interval
  // titles).
  if (pane == MainWindow::ResultsPane && !results_->titleText().empty())
    s_.window.setWindowTitle(QString::fromStdString(results_->titleText()));
}

void PaneHosting::showBankrollWindows(const PaneSwitchPlan& plan) {
  // The deposit, withdrawal and edit windows are modal: no tab changes
  // while one of them is open, so only the bankroll window is in the plan.
  if (plan.bankrollWindow != PaneSwitchPlan::Show::Leave)
    results_->showBankrollWindow(plan.bankrollWindow == PaneSwitchPlan::Show::Show);
}

bool PaneHosting::bankrollWindowUp() const { return results_->bankrollWindowUp(); }

void PaneHosting::setTheme(int theme) {
  players_->setTheme(theme);
  graph_->setTheme(theme);
  statistics_->setTheme(theme);
  analysis_->setTheme(theme);
  results_->setTheme(theme);
}

void PaneHosting::setHideNames(int hideNames) {
  hideNames_ = hideNames;
  results_->setHideNames(hideNames);
  if (!session_) return;
  players_->setShownNames(ShownNames(hideNames_, *session_));
  graph_->setShownNames(ShownNames(hideNames_, *session_));
  statistics_->namesChanged();
  analysis_->namesChanged();
  replayerHandChanged();
}

void PaneHosting::replayerHandChanged() {
  replayer::Replayer& r = s_.window.replayerPane().replayer();
  if (!r.hasSession() || !session_) return;
  std::array<std::string, kGraphSeats> seats;
  const auto names = r.seatNames();
  std::copy_n(names.begin(), std::min(names.size(), seats.size()), seats.begin());
  // The seats named as the replayer's table names them.
  for (int seat = 0; seat < kGraphSeats; ++seat) {
    std::string& name = seats[static_cast<std::size_t>(seat)];
    if (hideNames_ == 0 || name.empty() || name == "empty seat") continue;
    if (seat == r.heroSeat())
      name = "Hero";
    else if (hideNames_ == 2)
      name = "Seat " + std::to_string(seat + 1);
  }
  graph_->setCurHand(r.currentHand(), seats);
}

void PaneHosting::importAddedSessions() {
  // The statistics and analysis panes start over: no game filter, no info
  // lines until their next runs.
  controls_->initStatisticsAndAnalysisPanes();
  statistics_->clearInfoText();
  analysis_->clearInfoText();
  const int total = s_.sessionTotalCount ? s_.sessionTotalCount() : 0;
  statistics_->pane().setSessionTotalCount(total);
  analysis_->pane().setSessions(total, interval_.ids);
  statistics_->pane().setPrevOrNextInterval();
  analysis_->pane().setPrevOrNextInterval();
  graph_->pane().setForceRecalculation();
  graph_->pane().recalculate();
  resultsFollowTheList();
  resultsStored();
}

void PaneHosting::resultsStored() {
  results_->pane().setNewSummaryParsed();
  results_->pane().recalculate();
}

// The player pop-ups list the session's players: a chosen player stays in
// his slot, the hero goes to slot 1 when no slot holds a player.
void PaneHosting::rebuildPlayerPopups() {
  std::vector<std::string> names;
  names.reserve(session_->players.size());
  for (const SessionPlayer& p : session_->players) names.push_back(p.pn);
  players_->initializePlayerPopups(names);
  players_->populatePlayerPopups(hero_.empty() ? std::nullopt : std::optional<std::string>(hero_),
                                 s_.prefs.theme_id);
}

void PaneHosting::shownSessionGrew(const std::shared_ptr<const SessionFile>& session,
                                   int handCount) {
  if (session && session_) {
    // A player who sat down in the new hands joins the pop-ups; the players
    // chosen keep their slots, and the panes read the slots again (a slot's
    // menu index follows its player).
    session_ = session;
    lastHandPlayers_ = session->hands.empty() ? 0 : session->hands.back().header.pc;
    players_->setShownNames(ShownNames(hideNames_, *session_));
    rebuildPlayerPopups();
    statistics_->setPlayerIndices();
    graph_->setPlayerIndices();
  }
  graph_->pane().setMaxHand(handCount);
  graph_->pane().setForceRecalculation();
}

void PaneHosting::setViewMessage(std::optional<std::string> line1,
                                 std::optional<std::string> line2) {
  graph_->setViewMessageLine1(line1, line2);
  statistics_->setViewMessageLine1(line1, line2);
  analysis_->setViewMessageLine1(line1, line2);
  results_->setViewMessageLine1(std::move(line1), std::move(line2));
}

void PaneHosting::preferencesChanged() {
  results_->pane().setCurrency(s_.prefs.globalCurrencyInt(s_.locale));
  results_->setCurrencyLook(s_.prefs.globalCurrencyString(s_.locale),
                            s_.locale.locale_country_string);
  results_->pane().setWeekStartDay(s_.prefs.week_start_day);
}

void PaneHosting::keepPaneChoices(Preferences& prefs) const {
  for (std::size_t k = 0; k < prefs.statistics_stat_index.size(); ++k)
    prefs.statistics_stat_index[k] = chooser_->ids()[k];
  const PrefStore& store = s_.prefStore;
  if (auto hero = store.get("resultshero"); hero && !hero->empty()) prefs.results_hero_name = *hero;
  for (std::size_t k = 0; k < prefs.results_player_name.size(); ++k)
    prefs.results_player_name[k] =
        store.get("resultsplayer" + std::to_string(k + 1)).value_or(std::string());
  struct Kept {
    const char* key;
    int Preferences::*field;
  };
  static constexpr Kept kKept[] = {
      {"resultsinterval", &Preferences::results_current_interval},
      {"resultsgame", &Preferences::results_game_type},
      {"resultssession", &Preferences::results_session_type},
      {"resultsseats", &Preferences::results_seat_count},
      {"resultsbuyin", &Preferences::results_buyin},
      {"resultsblinds", &Preferences::results_blinds},
      {"resultssite", &Preferences::results_site},
      {"resultsstack", &Preferences::results_stack},
      {"resultsspeed", &Preferences::results_speed},
      {"resultstime", &Preferences::results_time},
      {"resultsgraph", &Preferences::results_graph},
  };
  for (const Kept& k : kKept) prefs.*k.field = storedInt(store, k.key, prefs.*k.field);
}

void PaneHosting::showHandList(const std::vector<int>& hands, const QString& label) {
  // The first listed hand is shown and played; the list itself goes to the
  // hand search table.
  if (!hands.empty()) {
    replayer::ReplayerPane& pane = s_.window.replayerPane();
    if (pane.replayer().hasSession()) {
      if (hands.front() == pane.replayer().currentHand())
        pane.playhand();
      else
        pane.selecthand(hands.front());
      s_.window.setHandSelection(QString::number(pane.replayer().currentHand()));
    }
  }
  emit handListRequested(hands, label);
}

}  // namespace tarnwick
