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
#include "panes/controls/StatisticChooser.h"
#include "panes/graph/view/GraphPaneWidget.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/statistics/view/StatisticsPaneWidget.h"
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
  return p && p->settings == w.pane().requested() && w.pane().pending() == 0;
}

struct DemoRig {
  ControllerRig rig;
  WickController* c = nullptr;
  PaneHosting* panes = nullptr;
  MainWindow* window = nullptr;

  DemoRig() {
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
