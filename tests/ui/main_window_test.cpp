// The main window as a host: one hosting point per tab, messages as plain
// text on the hosted replayer pane, commands handed on, close handed on.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "replayer/view/ReplayerPane.h"
#include "ui/support/QtTestApp.h"

namespace tarnwick {
namespace {

// Counts the commands the window's menu items hand on.
class RecordingCommands : public MenuCommands {
 public:
#define RECORD(name) \
  void name() override { calls.push_back(#name); }
  RECORD(newfiles)
  RECORD(newfolder)
  RECORD(savecurrenthand)
  RECORD(savecurrentsession)
  RECORD(printwindow)
  RECORD(saveskippedsessions)
  RECORD(rebuildskipped)
  RECORD(rebuild)
  RECORD(showpreferences)
  RECORD(quit)
  RECORD(togglefourcolorsuits)
  RECORD(keyanimateplaybackpressed)
  RECORD(togglelearningmode)
  RECORD(settextchatdrawer)
  RECORD(showOrHidePlaybackControls)
  RECORD(toggleHideHeroName)
  RECORD(toggleHideAllNames)
  RECORD(keyplaypausepressed)
  RECORD(keystarthandpressed)
  RECORD(keyprevactionpressed)
  RECORD(keynextactionpressed)
  RECORD(keyprevstreetpressed)
  RECORD(keynextstreetpressed)
  RECORD(keyendhandpressed)
  RECORD(keyprevhandpressed)
  RECORD(keynexthandpressed)
  RECORD(keyprevsessionpressed)
  RECORD(keynextsessionpressed)
  RECORD(keylastlivehandpressed)
  RECORD(toggleHUD)
  RECORD(toggleHUDcontrolPanel)
  RECORD(toggleHUDonPlayback)
  RECORD(togglegrayhudtext)
  RECORD(miniaturizewindow)
  RECORD(deminiaturizewindow)
  RECORD(closewindow)
  RECORD(showmainwindow)
  RECORD(playbackpane)
  RECORD(sessionpane)
  RECORD(statisticspane)
  RECORD(analysispane)
  RECORD(resultspane)
  RECORD(sendfeedback)
#undef RECORD
  void settheme(int id) override { calls.push_back("settheme " + std::to_string(id)); }
  bool mainWindowIsActive() const override { return true; }
  std::vector<std::string> calls;
};

TEST(MainWindow, HostsOnePaneWidgetPerTab) {
  testing::qtTestApp();
  MainWindow window;
  for (int p = 0; p < MainWindow::PaneCount; ++p)
    EXPECT_NE(window.paneWidget(static_cast<MainWindow::Pane>(p)), nullptr) << p;

  // A pane's widget replaces the one before, which goes; the tab in front
  // stays in front.
  window.showPane(MainWindow::StatisticsPane);
  QPointer<QWidget> before = window.paneWidget(MainWindow::StatisticsPane);
  auto* statistics = new QWidget;
  window.setPaneWidget(MainWindow::StatisticsPane, statistics);
  EXPECT_EQ(window.paneWidget(MainWindow::StatisticsPane), statistics);
  EXPECT_TRUE(before.isNull());
  EXPECT_EQ(window.currentPane(), MainWindow::StatisticsPane);

  // The replayer pane is hosted typed; the message shown moves to the new
  // one.
  window.setTableMessage("\n3 total sessions");
  auto* replayer = new replayer::ReplayerPane({});
  window.setReplayerPane(replayer);
  EXPECT_EQ(&window.replayerPane(), replayer);
  EXPECT_EQ(window.paneWidget(MainWindow::ReplayerPane), replayer);
  EXPECT_EQ(window.tableMessage(), "\n3 total sessions");
}

TEST(MainWindow, MessagesCommandsAndClose) {
  testing::qtTestApp();
  MainWindow window;
  window.show();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Tarnwick");

  // Messages are plain text, whatever they hold.
  window.setTableMessage("\n<b>3</b> total sessions");
  EXPECT_EQ(window.tableMessage(), "\n<b>3</b> total sessions");
  EXPECT_EQ(window.statusBar()->currentMessage(), "<b>3</b> total sessions");

  // A command reaches the commands set, as its menu item would send it.
  RecordingCommands commands;
  window.setMenuCommands(&commands);
  window.trigger(MainWindow::Command::NewFiles);
  window.trigger(MainWindow::Command::Hud);
  window.trigger(MainWindow::Command::Theme2);
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"newfiles", "toggleHUD", "settheme 2"}));
  EXPECT_TRUE(window.optionChecked(MainWindow::Command::Hud));

  // Closing hides the window and hands the decision on.
  QSignalSpy closed(&window, &MainWindow::closeRequested);
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(closed.count(), 1);
}

}  // namespace
}  // namespace tarnwick
