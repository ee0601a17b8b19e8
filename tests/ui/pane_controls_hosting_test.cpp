// The statistics and analysis panes' own controls in the real main window,
// on the demonstration sessions a new user imports: the game pop-ups enable
// the kinds the import found and filter what both panes count, a session
// step puts them back on "All Sessions", the panes' previous/next interval
// buttons follow the sessions older and newer than the interval, and the
// import's progress and summary reach the panes' message.
//
// The demonstration files are two cash tables ("Demo Lyra" 2010/10/02 and
// "Demo Kepler" 2010/11/05) and two tournaments (a sit-and-go 2011/03/20 and
// tournament 9999999991 2011/02/12), one session each.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <algorithm>
#include <string>

#include "app/ImportWindows.h"
#include "app/IntervalBar.h"
#include "app/MainWindow.h"
#include "app/NavigationHosting.h"
#include "app/PaneHosting.h"
#include "app/WickController.h"
#include "browser/SessionList.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/WaitFor.h"
#include "model/SessionFile.h"
#include "panes/analysis/view/AnalysisPaneWidget.h"
#include "panes/graph/view/GraphPaneWidget.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/statistics/view/StatisticsPaneWidget.h"
#include "panes/statistics/view/StatisticsViews.h"
#include "panes/view/PanePopup.h"
#include "panes/view/SegmentedControl.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick::testing {
namespace {

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

template <class Widget>
bool settled(Widget& w) {
  auto p = w.pane().published();
  return w.pane().idle() && p && p->settings == w.pane().requested();
}

std::string demonstrationResources() { return std::string(TARNWICK_SOURCE_DIR) + "/resources"; }

// The first run's import of the demonstration sessions (answered in its
// welcome window), up to the relaunch it schedules.
WickController& firstRunOnDemonstrations(ControllerRig& rig,
                                         const std::string& resources = demonstrationResources()) {
  rig.realImport = true;
  rig.resourceDir = resources;
  WickController& first = rig.launch();
  EXPECT_TRUE(waitUntil([&] { return first.importWindows().openPrompt() != nullptr; }, drain));
  if (QMessageBox* welcome = first.importWindows().openPrompt())
    for (QAbstractButton* b : welcome->buttons())
      if (b->text() == "Continue") b->click();
  return first;
}

// The run after that first import, on the four demonstration sessions.
struct DemoWindow {
  ControllerRig rig;
  WickController* c = nullptr;
  PaneHosting* panes = nullptr;
  MainWindow* window = nullptr;

  // `resources`: a copy of the program's resources, to hold fewer
  // demonstration sessions.
  explicit DemoWindow(const std::string& resources = demonstrationResources()) {
    firstRunOnDemonstrations(rig, resources);
    EXPECT_TRUE(waitUntil([&] { return !rig.exits.empty(); }, drain));
    c = &rig.relaunchRun();
    panes = c->paneHosting();
    window = c->mainWindow();
  }
  ~DemoWindow() {
    if (c) c->quit();
  }
  SessionBrowser& browser() { return window->sessionBrowser(); }
  int rowCount() { return browser().sessionModel().rowCount(); }
  // The row whose session starts on `date` ("2010/10/02").
  void chooseSessionOf(const std::string& date) {
    for (int row = 0; row < rowCount(); ++row) {
      browser().selectSessionRow(row, false);
      drain();
      if (c->playbackSession() && c->playbackSession()->header.dt.rfind(date, 0) == 0) return;
    }
    ADD_FAILURE() << "no session of " << date;
  }
  void chooseInterval(int type) {
    c->navigationHosting().intervalBar().intervalControl().button(type)->click();
    drain();
  }
};

// The game pop-up of a pane: the pop-up whose first item is "All Sessions".
panes::PanePopup* gamePopup(QWidget& pane) {
  for (panes::PanePopup* p : pane.findChildren<panes::PanePopup*>())
    if (p->count() == 3 && p->itemText(0) == "All Sessions") return p;
  return nullptr;
}

// The items a user can pick when the pop-up opens.
std::vector<bool> enabledItems(panes::PanePopup& popup) {
  popup.showPopup();
  drain();
  std::vector<bool> enabled;
  auto* model = qobject_cast<QStandardItemModel*>(popup.model());
  for (int i = 0; i < popup.count(); ++i) enabled.push_back(model->item(i)->isEnabled());
  popup.hidePopup();
  drain();
  return enabled;
}

// The pane's own previous and next interval buttons.
std::pair<QToolButton*, QToolButton*> stepButtons(QWidget& pane) {
  QToolButton* previous = nullptr;
  QToolButton* next = nullptr;
  for (QToolButton* b : pane.findChildren<QToolButton*>()) {
    if (b->toolTip() == "Previous interval") previous = b;
    if (b->toolTip() == "Next interval") next = b;
  }
  return {previous, next};
}

TEST(PaneControlsHosting, GamePopupsEnableTheImportedKindsAndFilterBothPanes) {
  DemoWindow d;
  ASSERT_NE(d.panes, nullptr);
  ASSERT_EQ(d.rowCount(), 4);
  panes::StatisticsPaneWidget& stats = d.panes->statisticsPane();
  panes::AnalysisPaneWidget& analysis = d.panes->analysisPane();
  panes::PanePopup* statsGame = gamePopup(stats);
  panes::PanePopup* analysisGame = gamePopup(analysis);
  ASSERT_NE(statsGame, nullptr);
  ASSERT_NE(analysisGame, nullptr);

  d.chooseSessionOf("2010/10/02");
  d.window->showPane(MainWindow::StatisticsPane);
  // Over one session the filter means nothing: the pop-up is off.
  EXPECT_FALSE(statsGame->isEnabled());

  // Over the career: all four sessions, both kinds offered.
  d.chooseInterval(5);
  ASSERT_TRUE(waitUntil([&] { return settled(stats); }, drain));
  EXPECT_EQ(stats.pane().published()->result.sessioncount, 4);
  EXPECT_TRUE(statsGame->isEnabled());
  EXPECT_EQ(enabledItems(*statsGame), (std::vector<bool>{true, true, true}));

  // A kind chosen in one pop-up shows in both. The analysis pane counts
  // the two sessions of that kind; the statistics pane, filtered, shows the
  // session in the replayer, which moves to one of the kind when it is
  // not (the cash table of 2010/10/02 for "Tournaments").
  struct Case {
    int item;
    int statisticsSessions, analysisSessions;
    bool cashShown;
  } cases[] = {{1, 1, 2, true}, {2, 1, 2, false}, {0, 4, 4, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.item);
    d.window->showPane(MainWindow::StatisticsPane);
    emit statsGame->activated(k.item);
    drain();
    EXPECT_EQ(statsGame->currentIndex(), k.item);
    EXPECT_EQ(analysisGame->currentIndex(), k.item);
    ASSERT_TRUE(d.c->playbackSession());
    EXPECT_EQ(d.c->playbackSession()->header.st == "Cash", k.cashShown);
    // The navigation keeps the count of the sessions each run read (told
    // after the run, from the worker).
    auto intervalCount = [&] { return d.c->sessionList().session_interval_count.load(); };
    ASSERT_TRUE(waitUntil([&] { return settled(stats); }, drain));
    EXPECT_EQ(stats.pane().published()->result.sessioncount, k.statisticsSessions);
    EXPECT_TRUE(waitUntil([&] { return intervalCount() == k.statisticsSessions; }, drain))
        << intervalCount();
    d.window->showPane(MainWindow::AnalysisPane);
    ASSERT_TRUE(waitUntil([&] { return settled(analysis); }, drain));
    EXPECT_EQ(analysis.pane().published()->result.sessionsplayed, k.analysisSessions);
    EXPECT_TRUE(waitUntil([&] { return intervalCount() == k.analysisSessions; }, drain))
        << intervalCount();
  }

  // The graph shows a window of ten hands; the navigation's refresh after
  // "All Sessions" puts the graph back on all hands, its control with it.
  panes::GraphPaneWidget& graph = d.panes->graphPane();
  panes::SegmentedControl* hands = nullptr;
  for (panes::SegmentedControl* sc : graph.findChildren<panes::SegmentedControl*>())
    if (sc->button(0)->text() == "All hands") hands = sc;
  ASSERT_NE(hands, nullptr);
  d.window->showPane(MainWindow::GraphPane);
  hands->button(1)->click();
  drain();
  ASSERT_FALSE(graph.pane().requested().allhands);
  d.window->showPane(MainWindow::StatisticsPane);
  emit statsGame->activated(1);
  drain();
  emit statsGame->activated(0);
  drain();
  EXPECT_TRUE(graph.pane().requested().allhands);
  EXPECT_TRUE(hands->button(0)->isChecked());

  // A session step of the graph pane clears the filter: both pop-ups show
  // "All Sessions" and the panes count every session again.
  d.window->showPane(MainWindow::AnalysisPane);
  emit analysisGame->activated(1);
  drain();
  ASSERT_TRUE(waitUntil([&] { return settled(analysis); }, drain));
  ASSERT_EQ(analysis.pane().published()->result.sessionsplayed, 2);
  d.window->showPane(MainWindow::GraphPane);
  QToolButton* older = d.c->navigationHosting().intervalBar().olderSession();
  QToolButton* newer = d.c->navigationHosting().intervalBar().newerSession();
  (newer->isEnabled() ? newer : older)->click();
  drain();
  EXPECT_EQ(statsGame->currentIndex(), 0);
  EXPECT_EQ(analysisGame->currentIndex(), 0);
  d.window->showPane(MainWindow::AnalysisPane);
  ASSERT_TRUE(waitUntil([&] { return settled(analysis); }, drain));
  EXPECT_EQ(analysis.pane().published()->result.sessionsplayed, 4);
  d.window->showPane(MainWindow::StatisticsPane);
  ASSERT_TRUE(waitUntil([&] { return settled(stats); }, drain));
  EXPECT_EQ(stats.pane().published()->result.sessioncount, 4);
}

// The table-size control of a pane: the segments "All" .. "Heads-up".
panes::SegmentedControl* tableSizes(QWidget& pane) {
  for (panes::SegmentedControl* sc : pane.findChildren<panes::SegmentedControl*>())
    if (sc->count() == 4 && sc->button(3)->text() == "Heads-up") return sc;
  return nullptr;
}

std::vector<bool> enabledSegments(panes::SegmentedControl& control) {
  std::vector<bool> enabled;
  for (int i = 0; i < control.count(); ++i) enabled.push_back(control.button(i)->isEnabled());
  return enabled;
}

// A calendar interval offers every table size, also after a step to a
// month whose only session is a six-seat table dealt short-handed; the
// session as the interval offers what that session had.
TEST(PaneControlsHosting, EveryTableSizeStaysOpenAfterACalendarStep) {
  DemoWindow d;
  ASSERT_NE(d.panes, nullptr);
  panes::StatisticsPaneWidget& stats = d.panes->statisticsPane();
  panes::SegmentedControl* sizes = tableSizes(stats);
  ASSERT_NE(sizes, nullptr);
  d.chooseSessionOf("2010/11/05");
  d.window->showPane(MainWindow::StatisticsPane);
  d.chooseInterval(3);
  ASSERT_TRUE(waitUntil([&] { return settled(stats); }, drain));
  drain();
  EXPECT_EQ(enabledSegments(*sizes), std::vector<bool>(4, true));

  stepButtons(stats).first->click();
  drain();
  ASSERT_TRUE(d.c->playbackSession());
  ASSERT_EQ(d.c->playbackSession()->header.dt.substr(0, 10), "2010/10/02");
  ASSERT_TRUE(waitUntil([&] { return settled(stats); }, drain));
  drain();
  EXPECT_EQ(enabledSegments(*sizes), std::vector<bool>(4, true));
  EXPECT_EQ(enabledSegments(*tableSizes(d.panes->analysisPane())), std::vector<bool>(4, true));

  // The session itself: six seats, so no full ring.
  d.chooseInterval(0);
  ASSERT_TRUE(waitUntil([&] { return settled(stats); }, drain));
  drain();
  EXPECT_FALSE(sizes->button(1)->isEnabled());
  EXPECT_TRUE(sizes->button(0)->isEnabled());
}

// The end of an import that adds a session starts the statistics and
// analysis panes over: the game pop-ups show "All Sessions" again and the
// panes count every session.
TEST(PaneControlsHosting, AnImportThatAddsSessionsPutsTheGameFilterBack) {
  // Three of the demonstration sessions first, the fourth later.
  ScratchDir resources;
  const std::filesystem::path demos =
      std::filesystem::path(demonstrationResources()) / "demosessions";
  const std::filesystem::path copies = resources / "demosessions";
  std::filesystem::create_directories(copies);
  std::filesystem::path later;
  for (const auto& entry : std::filesystem::directory_iterator(demos)) {
    if (entry.path().filename().string().find("T9999999991") != std::string::npos)
      later = entry.path();
    else
      std::filesystem::copy_file(entry.path(), copies / entry.path().filename());
  }
  ASSERT_FALSE(later.empty());
  DemoWindow d(resources.str());
  ASSERT_NE(d.panes, nullptr);
  ASSERT_EQ(d.rowCount(), 3);
  panes::StatisticsPaneWidget& stats = d.panes->statisticsPane();
  panes::AnalysisPaneWidget& analysis = d.panes->analysisPane();
  panes::PanePopup* statsGame = gamePopup(stats);
  panes::PanePopup* analysisGame = gamePopup(analysis);
  ASSERT_TRUE(statsGame && analysisGame);
  d.chooseSessionOf("2010/10/02");
  d.window->showPane(MainWindow::AnalysisPane);
  d.chooseInterval(5);
  emit analysisGame->activated(1);
  drain();
  ASSERT_TRUE(waitUntil([&] { return settled(analysis); }, drain));
  ASSERT_EQ(analysis.pane().published()->result.sessionsplayed, 2);
  ASSERT_EQ(statsGame->currentIndex(), 1);

  std::filesystem::copy_file(later, copies / later.filename());
  const long before = std::count(d.c->trace().begin(), d.c->trace().end(), "importFinished");
  d.c->newfiles(true);
  ASSERT_TRUE(waitUntil(
      [&] {
        return std::count(d.c->trace().begin(), d.c->trace().end(), "importFinished") > before;
      },
      drain));
  drain();
  ASSERT_EQ(d.rowCount(), 4);
  EXPECT_EQ(statsGame->currentIndex(), 0);
  EXPECT_EQ(analysisGame->currentIndex(), 0);
  EXPECT_EQ(analysis.pane().requested().gametype, 0);
  EXPECT_EQ(stats.pane().requested().gametype, 0);
  ASSERT_TRUE(waitUntil([&] { return settled(analysis); }, drain));
  EXPECT_EQ(analysis.pane().published()->result.sessionsplayed, 4);
}

TEST(PaneControlsHosting, OnlyTheImportedKindsAreOffered) {
  // Only the cash tables imported: "Tournaments" cannot be chosen.
  ControllerRig rig;
  rig.realImport = true;
  ScratchDir resources;
  std::filesystem::create_directories(resources / "demosessions");
  const std::filesystem::path demos =
      std::filesystem::path(TARNWICK_SOURCE_DIR) / "resources" / "demosessions";
  for (const auto& entry : std::filesystem::directory_iterator(demos))
    if (entry.path().filename().string().find("Demo") != std::string::npos)
      std::filesystem::copy_file(entry.path(), resources / "demosessions" / entry.path().filename());
  rig.resourceDir = resources.str();
  WickController& first = rig.launch();
  ASSERT_TRUE(waitUntil([&] { return first.importWindows().openPrompt() != nullptr; }, drain));
  for (QAbstractButton* b : first.importWindows().openPrompt()->buttons())
    if (b->text() == "Continue") b->click();
  ASSERT_TRUE(waitUntil([&] { return !rig.exits.empty(); }, drain));
  WickController& c = rig.relaunchRun();
  ASSERT_NE(c.paneHosting(), nullptr);
  ASSERT_EQ(c.sessionList().getSessionTotalCount(), 2);
  c.navigationHosting().intervalBar().intervalControl().button(5)->click();
  drain();
  panes::PanePopup* popup = gamePopup(c.paneHosting()->analysisPane());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(enabledItems(*popup), (std::vector<bool>{true, true, false}));
  c.quit();
}

TEST(PaneControlsHosting, StepButtonsOfThePanesFollowTheOlderAndNewerSessions) {
  DemoWindow d;
  ASSERT_NE(d.panes, nullptr);
  auto [statsPrev, statsNext] = stepButtons(d.panes->statisticsPane());
  auto [analysisPrev, analysisNext] = stepButtons(d.panes->analysisPane());
  ASSERT_TRUE(statsPrev && statsNext && analysisPrev && analysisNext);
  d.window->showPane(MainWindow::StatisticsPane);

  // Interval 0 is the session, 4 the year: 2010 holds the two cash
  // tables, 2011 the two tournaments.
  struct Case {
    const char* date;
    int interval;
    bool previous, next;
  } cases[] = {
      {"2010/10/02", 0, false, true}, {"2010/11/05", 0, true, true},
      {"2011/02/12", 0, true, true},  {"2011/03/20", 0, true, false},
      {"2010/11/05", 4, false, true}, {"2011/02/12", 4, true, false},
      {"2011/02/12", 5, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.date) + " interval " + std::to_string(k.interval));
    d.chooseInterval(0);
    d.chooseSessionOf(k.date);
    d.chooseInterval(k.interval);
    EXPECT_EQ(statsPrev->isEnabled(), k.previous);
    EXPECT_EQ(statsNext->isEnabled(), k.next);
    EXPECT_EQ(analysisPrev->isEnabled(), k.previous);
    EXPECT_EQ(analysisNext->isEnabled(), k.next);
  }

  // A click on the pane's own next button steps to the newer year, whose
  // buttons then say there is an older one and no newer one.
  d.chooseInterval(0);
  d.chooseSessionOf("2010/10/02");
  d.chooseInterval(4);
  statsNext->click();
  drain();
  ASSERT_TRUE(d.c->playbackSession());
  EXPECT_EQ(d.c->playbackSession()->header.dt.substr(0, 4), "2011");
  EXPECT_TRUE(statsPrev->isEnabled());
  EXPECT_FALSE(statsNext->isEnabled());
}

TEST(PaneControlsHosting, TheImportTellsThePanesItsProgressAndItsSummary) {
  ControllerRig rig;
  // Time to look at the first run's window before it starts again.
  rig.relaunchDelayMs = 60000;
  WickController* first = nullptr;
  // While the sessions are being added, the panes say so; the first
  // session added is shown meanwhile.
  std::vector<std::string> seenWhileImporting;
  rig.realImport = true;
  rig.resourceDir = std::string(TARNWICK_SOURCE_DIR) + "/resources";
  first = &rig.make();
  QObject::connect(first, &WickController::sessionShown, first, [&] {
    if (PaneHosting* panes = first->paneHosting())
      seenWhileImporting.push_back(
          panes->statisticsPane().chart()->viewMessage().line1.value_or(""));
  });
  first->applicationDidFinishLaunching();
  ASSERT_TRUE(waitUntil([&] { return first->importWindows().openPrompt() != nullptr; }, drain));
  for (QAbstractButton* b : first->importWindows().openPrompt()->buttons())
    if (b->text() == "Continue") b->click();
  ASSERT_TRUE(waitUntil(
      [&] { return first->mainWindow()->tableMessage().contains("total session"); }, drain));
  ASSERT_FALSE(seenWhileImporting.empty());
  EXPECT_EQ(seenWhileImporting.front(), "Importing sessions...");

  // The summary: the new sessions on the first line, nothing updated.
  PaneHosting* panes = first->paneHosting();
  ASSERT_NE(panes, nullptr);
  const panes::ViewMessage& statsMessage = panes->statisticsPane().chart()->viewMessage();
  EXPECT_EQ(statsMessage.line1, std::optional<std::string>("4 new sessions"));
  EXPECT_EQ(statsMessage.line2, std::nullopt);
  EXPECT_TRUE(statsMessage.show);
  EXPECT_EQ(panes->graphPane().chart()->viewMessage().line1,
            std::optional<std::string>("4 new sessions"));
  first->quit();
}

}  // namespace
}  // namespace tarnwick::testing
