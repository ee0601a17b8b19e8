#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>

#include "app/MainWindow.h"
#include "replayer/view/ReplayerPane.h"
#include "ui/support/QtTestApp.h"

namespace {

TEST(MainWindow, PanesMessagesAndClose) {
  tarnwick::testing::qtTestApp();
  tarnwick::MainWindow window;
  window.show();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Tarnwick");
  ASSERT_EQ(window.statistics_window_tabview->count(), tarnwick::MainWindow::PaneCount);

  // Messages are plain text, whatever they hold (the table draws them so).
  window.setTableMessage("\n<b>3</b> total sessions");
  EXPECT_EQ(window.replayer_pane->tableMessage(), "\n<b>3</b> total sessions");
  EXPECT_EQ(window.tableMessage(), "\n<b>3</b> total sessions");
  EXPECT_EQ(window.statusBar()->currentMessage(), "<b>3</b> total sessions");

  // Closing hides the window and hands the decision on.
  QSignalSpy closed(&window, &tarnwick::MainWindow::closeRequested);
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(closed.count(), 1);
}

}  // namespace
