// The chart panes in the main window's tabs, on the real import and stores of
// the demonstration sessions a new user sees: choosing a session shows its
// data in the graph, statistics, analysis and results tabs, only the tab in
// front computes, a click on the graph shows that hand in the replayer and
// the graph follows the replayer's hand, the bankroll window opens from the
// results tab, the panes' stored choices survive the controller's own
// preference writes, and the preferences window's currency and week start
// reach them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QImage>
#include <QMessageBox>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <tuple>

#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/PreferencesWindow.h"
#include "app/WickController.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/WaitFor.h"
#include "model/SessionFile.h"
#include "panes/analysis/view/AnalysisPaneWidget.h"
#include "panes/controls/PlayerSlots.h"
#include "panes/controls/StatisticChooser.h"
#include "panes/graph/view/GraphPaneWidget.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/statistics/view/StatisticsPaneWidget.h"
#include "panes/statistics/view/StatisticsViews.h"
#include "model/SupportDict.h"
#include "panes/view/PaneChartWidget.h"
#include "panes/view/SegmentedControl.h"
#include "replayer/view/ReplayerPane.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick::testing {
namespace {

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

// The pane's worker published a complete run of what was asked last.
template <class Widget>
bool settled(Widget& w) {
  auto p = w.pane().published();
  return w.pane().idle() && p && p->settings == w.pane().requested();
}

bool resultsSettled(panes::ResultsPaneWidget& w) {
  auto p = w.pane().published();
  return p && p->settings == w.pane().requested() && w.pane().pending() == 0 && w.displayed() == p;
}

struct DemoRig {
  ControllerRig rig;
  WickController* c = nullptr;
  PaneHosting* panes = nullptr;
  MainWindow* window = nullptr;

  // `prepare` fills the rig's folders before the first run.
  explicit DemoRig(const std::function<void(ControllerRig&)>& prepare = {}) {
    if (prepare) prepare(rig);
    c = &launchOnDemonstrations(rig);
    panes = c->paneHosting();
    window = c->mainWindow();
  }
  ~DemoRig() {
    if (c) c->quit();
  }
  SessionBrowser& browser() { return window->sessionBrowser(); }
  int rowCount() { return browser().sessionModel().rowCount(); }
  void choose(int row) {
    browser().selectSessionRow(row, false);
    drain();
  }
  // The tab comes to the front and its pane's run ends.
  template <class Widget>
  bool show(MainWindow::Pane pane, Widget& w) {
    window->showPane(pane);
    return waitUntil([&] { return settled(w); }, drain);
  }
};

TEST(PaneTabs, EveryDemonstrationSessionShowsDataInEveryPane) {
  DemoRig r;
  ASSERT_NE(r.panes, nullptr);
  ASSERT_EQ(r.rowCount(), 4);
  // The panes stand in their tabs.
  EXPECT_TRUE(r.window->paneWidget(MainWindow::GraphPane)->isAncestorOf(&r.panes->graphPane()));
  EXPECT_TRUE(r.window->paneWidget(MainWindow::StatisticsPane)->isAncestorOf(&r.panes->statisticsPane()));
  EXPECT_TRUE(r.window->paneWidget(MainWindow::AnalysisPane)->isAncestorOf(&r.panes->analysisPane()));
  EXPECT_TRUE(r.window->paneWidget(MainWindow::ResultsPane)->isAncestorOf(&r.panes->resultsPane()));

  std::size_t cashSessions = 0;
  for (int row = 0; row < r.rowCount(); ++row) {
    r.choose(row);
    ASSERT_TRUE(r.c->playbackSession());
    const SessionFile& session = *r.c->playbackSession();
    cashSessions += session.header.st == "Cash";
    SCOPED_TRACE(session.header.ti);
    const std::string hero = session.header.pn;
    ASSERT_FALSE(hero.empty());

    // Graph: every hand of the session, the hero's line.
    panes::GraphPaneWidget& graph = r.panes->graphPane();
    ASSERT_TRUE(r.show(MainWindow::GraphPane, graph));
    auto g = graph.pane().published();
    EXPECT_TRUE(g->result.hasSession);
    EXPECT_EQ(g->result.lastShown, static_cast<int>(session.hands.size()));
    EXPECT_EQ(g->settings.sessionId, *r.c->sessionId());

    // Statistics: the hero in slot 1 with the session's hands played.
    panes::StatisticsPaneWidget& stats = r.panes->statisticsPane();
    ASSERT_TRUE(r.show(MainWindow::StatisticsPane, stats));
    auto s = stats.pane().published();
    EXPECT_TRUE(s->result.complete);
    EXPECT_TRUE(s->result.message.empty()) << s->result.message;
    EXPECT_GT(s->result.graphcount, 0);
    EXPECT_GT(s->result.players[0].thp, 0);
    EXPECT_EQ(s->result.sessionName, *r.c->sessionId());

    // Analysis: the hero's hands of the session walked.
    panes::AnalysisPaneWidget& analysis = r.panes->analysisPane();
    ASSERT_TRUE(r.show(MainWindow::AnalysisPane, analysis));
    auto a = analysis.pane().published();
    EXPECT_TRUE(a->result.complete);
    EXPECT_EQ(a->settings.playername, std::optional<std::string>(hero));
    EXPECT_EQ(a->result.sessionsplayed, 1);
    EXPECT_GT(a->result.thpcount, 0);
  }

  // Results: the demonstrations lie years back; over "all" each cash
  // session has its dot.
  panes::ResultsPaneWidget& results = r.panes->resultsPane();
  r.panes->setTheme(2);  // for the drawing's check below
  r.window->showPane(MainWindow::ResultsPane);
  results.chooseInterval(5);
  // Settled, and its redisplay (which sets the title) served.
  ASSERT_TRUE(waitUntil([&] { return resultsSettled(results) && !results.titleText().empty(); },
                        drain));
  auto res = results.pane().published();
  EXPECT_FALSE(res->result.noSessions);
  ASSERT_GT(cashSessions, 0u);
  EXPECT_EQ(res->result.players[0].dots.size(), cashSessions);
  EXPECT_EQ(r.window->windowTitle().toStdString(), results.titleText());
  // ... and they are drawn: in the dark theme the hero's dots and bankroll
  // line are the only yellow on the pane (the chart was once kept as
  // first drawn, before its layout was known, and stayed empty).
  for (int k = 0; k < 5; ++k) drain();
  const QImage shot = results.render().convertToFormat(QImage::Format_RGB32);
  int yellow = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      if (c.red() > 170 && c.green() > 170 && c.blue() < 90) ++yellow;
    }
  EXPECT_GT(yellow, 100) << "no hero dots or bankroll line drawn";
}

// A launch on stored sessions where none was shown before (the folder was
// filled by the command-line import, or the shown session went away):
// the results pane still knows the sessions are there and shows them,
// rather than "No sessions found".
TEST(PaneTabs, ResultsShowTheStoredSessionsBeforeAnyIsChosen) {
  DemoRig r;
  ASSERT_NE(r.panes, nullptr);
  r.c->quit();
  drain();
  PlistValue support = r.rig.supportOnDisk();
  ASSERT_TRUE(support.erase(SupportDict::kCurrent));
  ASSERT_TRUE(support.writeFile(r.rig.supportPath()));
  r.c = &r.rig.relaunchRun();
  r.panes = r.c->paneHosting();
  r.window = r.c->mainWindow();
  ASSERT_NE(r.panes, nullptr);
  ASSERT_EQ(r.rowCount(), 4);
  EXPECT_FALSE(r.c->playbackSession()) << "a session was shown at launch";

  panes::ResultsPaneWidget& results = r.panes->resultsPane();
  r.window->showPane(MainWindow::ResultsPane);
  results.chooseInterval(5);
  ASSERT_TRUE(waitUntil([&] { return resultsSettled(results) && !results.titleText().empty(); },
                        drain));
  const auto res = results.pane().published();
  EXPECT_FALSE(res->result.noSessions);
  EXPECT_FALSE(res->result.players[0].dots.empty());
  EXPECT_NE(r.window->windowTitle().toStdString(), "Results Pane");
}

// With TARNWICK_RENDERS set to a folder: every pane of every
// demonstration session in every theme, as the user sees them, written
// there as demo-<row>-<pane>-theme<k>.png (results over all sessions).
TEST(PaneTabs, RendersOfEveryDemonstrationSessionInEveryTheme) {
  const char* renders = std::getenv("TARNWICK_RENDERS");
  if (!renders) GTEST_SKIP() << "TARNWICK_RENDERS not set";
  std::filesystem::create_directories(renders);
  DemoRig r;
  ASSERT_NE(r.panes, nullptr);
  // A first render paints the chart, whose drawing sets the axes and
  // layers; the second shows them all.
  auto save = [&](auto& pane, const std::string& name) {
    pane.render();
    for (int k = 0; k < 5; ++k) drain();
    const auto file = std::filesystem::path(renders) / (name + ".png");
    EXPECT_TRUE(pane.render().save(QString::fromStdString(file.string()))) << file;
  };
  for (int theme = 0; theme < 4; ++theme) {
    r.panes->setTheme(theme);
    const std::string suffix = "-theme" + std::to_string(theme);
    for (int row = 0; row < r.rowCount(); ++row) {
      r.choose(row);
      const std::string prefix = "demo-" + std::to_string(row) + "-";
      ASSERT_TRUE(r.show(MainWindow::GraphPane, r.panes->graphPane()));
      save(r.panes->graphPane(), prefix + "graph" + suffix);
      ASSERT_TRUE(r.show(MainWindow::StatisticsPane, r.panes->statisticsPane()));
      save(r.panes->statisticsPane(), prefix + "statistics" + suffix);
      ASSERT_TRUE(r.show(MainWindow::AnalysisPane, r.panes->analysisPane()));
      save(r.panes->analysisPane(), prefix + "analysis" + suffix);
    }
    panes::ResultsPaneWidget& results = r.panes->resultsPane();
    r.window->showPane(MainWindow::ResultsPane);
    results.chooseInterval(5);
    ASSERT_TRUE(waitUntil([&] { return resultsSettled(results) && !results.titleText().empty(); },
                          drain));
    drain();
    save(results, "demo-results" + suffix);
  }
}

// With TARNWICK_RENDERS set to a folder and the hand-history corpus at
// hand: the corpus imported as a new user's first run does, and each pane
// in the smallest window and in a 1600 x 1000 one, in every theme: the
// graph of the session with the most hands (and of a cash session), the
// statistics and analysis of that session for four players, the results
// over all sessions. Written as corpus-<pane>-<size>-theme<k>.png.
TEST(PaneTabs, RendersOfTheCorpusAtTwoSizesInEveryTheme) {
  const char* renders = std::getenv("TARNWICK_RENDERS");
  if (!renders) GTEST_SKIP() << "TARNWICK_RENDERS not set";
  const auto found = corpusDir();
  if (!found) GTEST_SKIP() << "hand-history corpus not found (set TARNWICK_CORPUS)";
  const std::filesystem::path corpus = *found;
  std::filesystem::create_directories(renders);
  DemoRig r([&](ControllerRig& rig) {
    const std::filesystem::path history = std::filesystem::path(rig.home) / "Documents/HandHistory";
    std::filesystem::create_directories(history);
    for (const char* part : {"cash", "tour", "summaries"})
      std::filesystem::copy(corpus / part, history / part, std::filesystem::copy_options::recursive);
  });
  ASSERT_NE(r.panes, nullptr);
  // The session with the most hands, and the first cash session.
  int longest = 0, cash = -1;
  std::size_t most = 0;
  for (int row = 0; row < r.rowCount(); ++row) {
    r.choose(row);
    if (!r.c->playbackSession()) continue;
    const SessionFile& f = *r.c->playbackSession();
    if (f.hands.size() > most) most = f.hands.size(), longest = row;
    if (cash < 0 && f.header.st == "Cash") cash = row;
  }
  auto save = [&](QWidget& pane, const std::string& name) {
    for (int k = 0; k < 5; ++k) drain();
    pane.grab();
    for (int k = 0; k < 5; ++k) drain();
    const auto file = std::filesystem::path(renders) / (name + ".png");
    EXPECT_TRUE(pane.grab().save(QString::fromStdString(file.string()))) << file;
  };
  for (const auto& [size, w, h] : {std::tuple{"small", 0, 0}, std::tuple{"large", 1600, 1000}}) {
    if (w == 0) r.window->resize(r.window->minimumSizeHint());
    else r.window->resize(w, h);
    for (int theme = 0; theme < 4; ++theme) {
      r.panes->setTheme(theme);
      const std::string suffix = std::string("-") + size + "-theme" + std::to_string(theme);
      for (const int row : {longest, cash}) {
        if (row < 0) continue;
        r.choose(row);
        const std::string which = row == longest ? "long" : "cash";
        // Four players where the session has them.
        panes::PlayerSlots& players = r.panes->playerSlots();
        for (int k = 1; k < 4; ++k)
          if (static_cast<int>(players.menu(k).titles.size()) > k + 1)
            players.popupmenuselection(k, k + 1, theme);
        ASSERT_TRUE(r.show(MainWindow::GraphPane, r.panes->graphPane()));
        save(r.panes->graphPane(), "corpus-graph-" + which + suffix);
        ASSERT_TRUE(r.show(MainWindow::StatisticsPane, r.panes->statisticsPane()));
        save(r.panes->statisticsPane(), "corpus-statistics-" + which + suffix);
        ASSERT_TRUE(r.show(MainWindow::AnalysisPane, r.panes->analysisPane()));
        save(r.panes->analysisPane(), "corpus-analysis-" + which + suffix);
      }
      panes::ResultsPaneWidget& results = r.panes->resultsPane();
      r.window->showPane(MainWindow::ResultsPane);
      results.chooseInterval(5);
      ASSERT_TRUE(waitUntil([&] { return resultsSettled(results) && !results.titleText().empty(); },
                            drain));
      save(results, "corpus-results" + suffix);
    }
  }
}

// In a 1600 x 1000 window each chart fills its tab (the size it had in
// every window, about 760 x 400, is its smallest), its axes along it, and
// what it is laid out with follows: the statistics groups share the width
// drawn, and a click there finds the bar under it.
TEST(PaneTabs, EachChartTakesTheRoomItsTabGives) {
  DemoRig r;
  ASSERT_NE(r.panes, nullptr);
  r.window->resize(1600, 1000);
  r.window->show();
  r.choose(0);
  auto chartOf = [](QWidget& pane) {
    const auto charts = pane.findChildren<panes::PaneChartWidget*>();
    return charts.size() == 1 ? charts.front() : nullptr;
  };
  struct Tab {
    MainWindow::Pane pane;
    QWidget* widget;
  };
  const Tab tabs[] = {{MainWindow::GraphPane, &r.panes->graphPane()},
                      {MainWindow::StatisticsPane, &r.panes->statisticsPane()},
                      {MainWindow::AnalysisPane, &r.panes->analysisPane()},
                      {MainWindow::ResultsPane, &r.panes->resultsPane()}};
  for (const Tab& t : tabs) {
    SCOPED_TRACE(t.pane);
    r.window->showPane(t.pane);
    for (int k = 0; k < 5; ++k) drain();
    panes::PaneChartWidget* chart = chartOf(*t.widget);
    ASSERT_NE(chart, nullptr);
    EXPECT_GE(chart->width(), 1000);
    EXPECT_GE(chart->height(), 600);
    // The tab holds the chart, not an empty margin beside or below it.
    const QRect inTab(chart->mapTo(t.widget, QPoint(0, 0)), chart->size());
    EXPECT_LE(t.widget->width() - inTab.right(), 150);
    EXPECT_LE(t.widget->height() - inTab.bottom(), 120);
  }

  panes::StatisticsPaneWidget& stats = r.panes->statisticsPane();
  ASSERT_TRUE(r.show(MainWindow::StatisticsPane, stats));
  for (int k = 0; k < 5; ++k) drain();
  const auto shown = stats.chart()->shown();
  ASSERT_TRUE(shown);
  ASSERT_GT(shown->result.graphcount, 0);
  EXPECT_EQ(shown->result.groupwidth, stats.chart()->width() / shown->result.graphcount);
  // The middle of the first group's first bar (the hero's chips in pot),
  // low on it.
  const auto& lay = shown->result;
  const double x = lay.groupgap + lay.barwidth / 2.0;
  stats.clickChart(x, 3);
  EXPECT_NE(stats.infoText().find(shown->settings.playerNames[0].value_or("?")), std::string::npos)
      << stats.infoText();
}

TEST(PaneTabs, OnlyThePaneInFrontComputesAndHandsGoBothWays) {
  DemoRig r;
  ASSERT_NE(r.panes, nullptr);
  r.choose(0);
  panes::GraphPaneWidget& graph = r.panes->graphPane();
  panes::StatisticsPaneWidget& stats = r.panes->statisticsPane();
  panes::AnalysisPaneWidget& analysis = r.panes->analysisPane();
  panes::ResultsPaneWidget& results = r.panes->resultsPane();

  // Each tab puts its own pane in front and the others behind.
  const MainWindow::Pane tabs[] = {MainWindow::ReplayerPane, MainWindow::GraphPane,
                                   MainWindow::StatisticsPane, MainWindow::AnalysisPane,
                                   MainWindow::ResultsPane, MainWindow::GraphPane};
  for (MainWindow::Pane tab : tabs) {
    SCOPED_TRACE(tab);
    r.window->showPane(tab);
    EXPECT_EQ(graph.pane().inFront(), tab == MainWindow::GraphPane);
    EXPECT_EQ(stats.pane().inFront(), tab == MainWindow::StatisticsPane);
    EXPECT_EQ(analysis.pane().inFront(), tab == MainWindow::AnalysisPane);
    EXPECT_EQ(results.pane().inFront(), tab == MainWindow::ResultsPane);
  }

  // A session chosen while the graph is in front: the panes behind run
  // nothing until their tab is shown. The runs their tabs asked for above
  // may still be on their way (a worker's thread can start late on a busy
  // machine): count from the moment every worker rests.
  ASSERT_TRUE(waitUntil([&] {
    return settled(graph) && stats.pane().idle() && analysis.pane().idle();
  }, drain));
  const auto statsRuns = stats.pane().runCount();
  const auto analysisRuns = analysis.pane().runCount();
  r.choose(1);
  ASSERT_TRUE(waitUntil([&] { return settled(graph); }, drain));
  EXPECT_EQ(graph.pane().published()->settings.sessionId, *r.c->sessionId());
  EXPECT_EQ(stats.pane().runCount(), statsRuns);
  EXPECT_EQ(analysis.pane().runCount(), analysisRuns);

  // A click on the graph's fifth hand shows it in the replayer; a hand
  // chosen in the replayer is the graph's current hand.
  replayer::ReplayerPane& replayer = r.window->replayerPane();
  auto shown = graph.pane().published();
  ASSERT_GE(shown->result.lastShown, 8);
  const double perHand = graph.chart()->width() / double(shown->result.lastShown);
  graph.chart()->releaseAt(perHand * 4.5);
  drain();
  EXPECT_EQ(replayer.replayer().currentHand(), 5);
  EXPECT_EQ(graph.pane().curhand(), 5);
  replayer.selecthand(8);
  drain();
  EXPECT_EQ(graph.pane().curhand(), 8);

  // The bankroll window opens from the results tab.
  r.window->showPane(MainWindow::ResultsPane);
  QToolButton* bankroll = nullptr;
  for (QToolButton* b : results.findChildren<QToolButton*>())
    if (b->text() == "Bankroll...") bankroll = b;
  ASSERT_NE(bankroll, nullptr);
  bankroll->click();
  EXPECT_TRUE(results.bankrollWindow().isVisible());
  bankroll->click();
  EXPECT_FALSE(results.bankrollWindow().isVisible());
}

// The segmented control of a pane that has a segment reading `label`.
panes::SegmentedControl* segmentsWith(QWidget& pane, const QString& label) {
  for (auto* s : pane.findChildren<panes::SegmentedControl*>())
    for (int i = 0; i < s->count(); ++i)
      if (s->button(i)->text() == label) return s;
  return nullptr;
}

TEST(PaneTabs, ThePotsFiltersShowWhatTheGraphIsFilteredBy) {
  DemoRig r;
  ASSERT_NE(r.panes, nullptr);
  r.choose(0);
  panes::GraphPaneWidget& graph = r.panes->graphPane();
  ASSERT_TRUE(r.show(MainWindow::GraphPane, graph));
  QToolButton* pots = nullptr;
  for (QToolButton* b : graph.findChildren<QToolButton*>())
    if (b->text() == "Pots") pots = b;
  ASSERT_NE(pots, nullptr);
  pots->click();
  ASSERT_TRUE(waitUntil([&] { return settled(graph); }, drain));
  panes::SegmentedControl* wonLost = segmentsWith(graph, "Won");
  panes::SegmentedControl* street = segmentsWith(graph, "Showdown");
  ASSERT_NE(wonLost, nullptr);
  ASSERT_NE(street, nullptr);
  EXPECT_EQ(wonLost->selected(), 0);
  EXPECT_EQ(street->selected(), 0);

  // Each click: the graph filters by it and the controls show it.
  struct Click {
    panes::SegmentedControl* control;
    int segment;
    int wonorlost, winstreet;  // what the graph is asked to show
  };
  const Click clicks[] = {{wonLost, 1, 1, -1}, {street, 2, 1, 1}, {wonLost, 2, 2, 1},
                          {street, 0, 2, -1}, {wonLost, 0, 0, -1}};
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.control->button(c.segment)->text().toStdString());
    ASSERT_TRUE(c.control->button(c.segment)->isEnabled());
    c.control->button(c.segment)->click();
    drain();
    EXPECT_EQ(graph.pane().requested().wonorlost, c.wonorlost);
    EXPECT_EQ(graph.pane().requested().winstreet, c.winstreet);
    EXPECT_EQ(wonLost->selected(), c.wonorlost);
    EXPECT_EQ(street->selected(), c.winstreet < 0 ? 0 : c.winstreet + 1);
    ASSERT_TRUE(waitUntil([&] { return settled(graph); }, drain));
    // Still so once the filtered graph is drawn.
    EXPECT_EQ(wonLost->selected(), c.wonorlost);
    EXPECT_EQ(street->selected(), c.winstreet < 0 ? 0 : c.winstreet + 1);
  }
}

TEST(PaneTabs, ThemeReachesEveryPaneAndPaneChoicesSurviveThePreferenceWrites) {
  DemoRig r;
  ASSERT_NE(r.panes, nullptr);
  r.choose(0);
  r.window->trigger(MainWindow::Command::Theme2);
  EXPECT_EQ(r.panes->graphPane().theme(), 2);
  EXPECT_EQ(r.panes->statisticsPane().theme(), 2);
  EXPECT_EQ(r.panes->analysisPane().theme(), 2);
  EXPECT_EQ(r.panes->resultsPane().theme(), 2);

  // The statistic chooser and the results pane keep their choices in the
  // store; a later write of the controller's preferences (a theme change)
  // must not put the old ones back.
  r.panes->statisticChooser().statisticspopupmenuselection(0, 7);
  r.window->showPane(MainWindow::ResultsPane);
  r.panes->resultsPane().chooseInterval(4);
  EXPECT_EQ(r.rig.prefs->values["stat1"], "7");
  EXPECT_EQ(r.rig.prefs->values["resultsinterval"], "4");
  r.window->trigger(MainWindow::Command::Theme1);
  EXPECT_EQ(r.rig.prefs->values["stat1"], "7");
  EXPECT_EQ(r.rig.prefs->values["resultsinterval"], "4");
  EXPECT_EQ(r.c->preferences().statistics_stat_index[0], 7);

  // The preferences window's currency and week start reach the results
  // pane at once, are written, and the panes' choices survive that write.
  PreferencesWindow& prefs = *r.c->preferencesWindow();
  const panes::WickResults& results = r.panes->resultsPane().pane();
  prefs.prefs_currency_radio->button(2)->click();
  EXPECT_EQ(results.requested().currency, 2);
  EXPECT_EQ(r.rig.prefs->values["currencypref"], "2");
  prefs.prefs_weekstart_radio->button(0)->click();
  EXPECT_EQ(results.requested().weekStart, 0);
  EXPECT_EQ(r.rig.prefs->values["weekstart"], "0");
  prefs.prefs_currency_radio->button(1)->click();
  EXPECT_EQ(results.requested().currency, 1);
  EXPECT_EQ(r.rig.prefs->values["stat1"], "7");
  EXPECT_EQ(r.rig.prefs->values["resultsinterval"], "4");
}

}  // namespace
}  // namespace tarnwick::testing
