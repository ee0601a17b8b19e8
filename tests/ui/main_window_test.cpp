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
#include "common/RecordingMenuCommands.h"
#include "replayer/view/ReplayerPane.h"
#include "ui/support/QtTestApp.h"

namespace tarnwick {
namespace {

using RecordingCommands = testing::RecordingMenuCommands;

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
