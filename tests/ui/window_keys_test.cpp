// The small windows around the main window close with Escape and Ctrl+W as
// with their close boxes, the HUD control panel's first place leaves the
// main window's menu bar and session list free, and Help > Send Feedback
// without a mail program says so and shows the address to write to.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "app/MainWindow.h"
#include "app/MenuHosting.h"
#include "app/PaneHosting.h"
#include "app/PreferencesWindow.h"
#include "app/WindowPlaces.h"
#include "app/WickController.h"
#include "common/WaitFor.h"
#include "hud/view/HudDataPanels.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "shell/VersionCheck.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick::testing {
namespace {

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

// Makes `window` the active one and presses the key in it, as the user
// does in a window that has the focus.
void pressIn(QWidget* window, const QKeySequence& key) {
  window->activateWindow();
  QApplication::setActiveWindow(window);
  drain();
  QWidget* target = window->focusWidget() ? window->focusWidget() : window;
  QTest::keyClick(target, key[0].key(), key[0].keyboardModifiers());
  drain();
}

TEST(WindowKeys, EscapeAndCtrlWCloseTheSmallWindowsAsTheirCloseBoxesDo) {
  ControllerRig rig;
  WickController& c = launchOnDemonstrations(rig);
  ASSERT_NE(c.paneHosting(), nullptr);
  panes::ResultsPaneWidget& results = c.paneHosting()->resultsPane();
  QToolButton* bankrollButton = nullptr;
  for (QToolButton* b : results.findChildren<QToolButton*>())
    if (b->text() == "Bankroll...") bankrollButton = b;
  ASSERT_NE(bankrollButton, nullptr);
  hud::HudDataPanels panels(false);
  hud::PanelDict player;
  player["pname"] = "Wickster";

  struct Case {
    const char* window;
    std::function<QWidget*()> open;      // shows the window, answers it
    std::function<bool()> stillWanted;  // what the close box clears
  };
  const Case cases[] = {
      {"preferences",
       [&]() -> QWidget* {
         c.showpreferences();
         return c.preferencesWindow();
       },
       [&] { return c.prefsUp(); }},
      {"bankroll",
       [&]() -> QWidget* {
         c.mainWindow()->showPane(MainWindow::ResultsPane);
         if (!bankrollButton->isChecked()) bankrollButton->click();
         return &results.bankrollWindow();
       },
       [&] { return bankrollButton->isChecked(); }},
      {"HUD player",
       [&]() -> QWidget* {
         panels.updatePlayer(player, true);
         return panels.averageWindow();
       },
       [&] { return panels.playerPanelOn(); }},
      {"HUD table",
       [&]() -> QWidget* {
         panels.updateTable(player, true);
         return panels.tableWindow();
       },
       [&] { return panels.tablePanelOn(); }},
  };
  for (const Case& k : cases) {
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence("Ctrl+W")}) {
      SCOPED_TRACE(std::string(k.window) + " " + key.toString().toStdString());
      QWidget* window = k.open();
      ASSERT_NE(window, nullptr);
      drain();
      ASSERT_TRUE(window->isVisible());
      ASSERT_TRUE(k.stillWanted());
      pressIn(window, key);
      EXPECT_FALSE(window->isVisible());
      EXPECT_FALSE(k.stillWanted());
      EXPECT_TRUE(c.mainWindow()->isVisible());
    }
  }
  c.quit();
}

TEST(WindowKeys, TheHudControlPanelFirstGoesBesideTheMainWindow) {
  const QRect screen(0, 0, 1600, 1000);
  const QSize panel(220, 160);
  struct Case {
    const char* main;
    QRect frame;
  };
  const Case cases[] = {
      {"room on the right", QRect(100, 100, 800, 600)},
      {"room on the left only", QRect(700, 50, 900, 700)},
      {"maximized", screen},
      {"the first size on a screen of 1600 x 1000", QRect(40, 50, 1520, 900)},
      {"larger than the screen", QRect(-20, -20, 1700, 1100)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.main);
    const QRect placed(besideMainWindow(k.frame, panel, screen), panel);
    EXPECT_TRUE(screen.contains(placed));
    // The menu bar, and the session list at the window's top left.
    const QRect menuBar(k.frame.left(), k.frame.top(), k.frame.width(), 60);
    const QRect sessionListTop(k.frame.left(), k.frame.top(), 420, 300);
    EXPECT_FALSE(placed.intersects(menuBar.intersected(screen)));
    EXPECT_FALSE(placed.intersects(sessionListTop.intersected(screen)));
    // Nor over the session and hand lists down the left side.
    const QRect lists(k.frame.left(), k.frame.top(), 420, k.frame.height());
    EXPECT_FALSE(placed.intersects(lists.intersected(screen)));
    // Nor over the replayer's controls and the status line along the bottom.
    const QRect controls(k.frame.left(), k.frame.bottom() - 100, k.frame.width(), 100);
    EXPECT_FALSE(placed.intersects(controls.intersected(screen)));
  }
}

TEST(WindowKeys, FeedbackWithoutAMailProgramShowsTheAddress) {
  ControllerRig rig;
  WickController& c = launchOnDemonstrations(rig);
  MenuHosting& menus = c.menuHosting();
  int asked = 0;
  menus.setUrlOpener([&](const QUrl&) {
    ++asked;
    return false;
  });
  EXPECT_EQ(menus.feedbackMessage(), nullptr);
  c.mainWindow()->findChild<QAction*>("sendfeedback")->trigger();
  EXPECT_EQ(asked, 1);
  QMessageBox* box = menus.feedbackMessage();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  const std::string address = readUpdateSettings(*rig.prefs).supportAddress;
  ASSERT_FALSE(address.empty());
  EXPECT_NE((box->text() + box->informativeText()).toStdString().find(address), std::string::npos)
      << box->informativeText().toStdString();
  box->close();

  // A mail program that takes the mail: no message.
  menus.setUrlOpener([&](const QUrl&) { return true; });
  c.mainWindow()->findChild<QAction*>("sendfeedback")->trigger();
  EXPECT_FALSE(box->isVisible());
  c.quit();
}

}  // namespace
}  // namespace tarnwick::testing
