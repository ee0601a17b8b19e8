// The HUD's on and off is the player's choice: the real main window on an
// X server of the test's own, started once before any window manager runs
// (a login's autostart before the desktop is up: no window list), says that
// the display has no window manager and the HUD stays off, runs without it
// (its control panel's item unticked too), but keeps the choice; started
// again once openbox manages the display, it opens with the HUD on and its
// control panel shown.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <memory>

#include "app/HudHosting.h"
#include "app/MainWindow.h"
#include "app/WickController.h"
#include "common/WaitFor.h"
#include "hud/view/HudControlPanel.h"
#include "hud/view/HudController.h"
#include "hud/view/support/XServer.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/QtTestApp.h"

namespace tarnwick::testing {
namespace {

using hud::testing::Openbox;
using hud::testing::Xvfb;

// One bare X server for the test program (no window manager until the
// test starts one); the application runs on it.
Xvfb& server() {
  static Xvfb x;
  static const bool set = [] {
    if (!x.display().empty()) {
      ::setenv("DISPLAY", x.display().c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    return true;
  }();
  (void)set;
  return x;
}

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

TEST(HudChoice, ALaunchWithoutAWindowManagerLeavesTheHudOnForTheNext) {
  if (server().display().empty()) GTEST_SKIP() << "no X server can start: " << server().why();
  qtTestApp();
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the application is not on X11";

  ControllerRig rig;
  rig.realStores = true;
  rig.storedPrefs = {{"hudstate", "1"}, {"hudcontrolon", "1"}};
  QString told;
  auto launch = [&] {
    told.clear();
    WickController& c = rig.make();
    c.hudHosting().setExplain([&told](const QString& text) { told = text; });
    c.applicationDidFinishLaunching();
    c.mainWindow()->show();
    return &c;
  };

  // The bare display: off for this run, and why; the choice stays on,
  // also after other preferences are written.
  {
    WickController& c = *launch();
    MainWindow& window = *c.mainWindow();
    hud::HudController* hud = c.hudHosting().controller();
    ASSERT_NE(hud, nullptr);
    const QString missing = "No window manager runs on the X display \"" +
                            QString::fromStdString(server().display()) + "\"";
    EXPECT_TRUE(told.contains(missing)) << told.toStdString();
    EXPECT_FALSE(hud->isOn());
    EXPECT_FALSE(window.optionChecked(MainWindow::Command::Hud));
    EXPECT_FALSE(window.optionChecked(MainWindow::Command::HudControl));
    EXPECT_FALSE(hud->controlPanel().isVisible());
    c.hudHosting().grayTextItem()->trigger();
    EXPECT_EQ(rig.prefs->values["grayhudtext"], "1");
    EXPECT_EQ(rig.prefs->values["hudstate"], "1");
    c.quit();
  }

  // The desktop is up: the next launch opens with the HUD on.
  Openbox wm(server().display());
  ASSERT_TRUE(wm.running()) << wm.why();
  rig.storedPrefs = rig.prefs->values;
  rig.controller.reset();
  WickController& c = *launch();
  MainWindow& window = *c.mainWindow();
  hud::HudController* hud = c.hudHosting().controller();
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(told.isEmpty()) << told.toStdString();
  EXPECT_TRUE(hud->isOn());
  EXPECT_TRUE(window.optionChecked(MainWindow::Command::Hud));
  EXPECT_TRUE(window.optionChecked(MainWindow::Command::HudControl));
  EXPECT_TRUE(waitUntil([&] { return hud->controlPanel().isVisible(); }, drain));
  EXPECT_EQ(rig.prefs->values["hudstate"], "1");
  c.quit();
}

}  // namespace
}  // namespace tarnwick::testing
