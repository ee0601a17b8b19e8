// The HUD in the application: made and started at launch on the real
// stores, switched on and off by the HUD menu with the control panel, its
// choices kept in the preferences, and off with a reason where the run
// cannot place windows over the poker tables (the offscreen platform).

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QWidget>

#include "app/HudHosting.h"
#include "app/MainWindow.h"
#include "hud/view/HudController.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick {
namespace {

using testing::ControllerRig;

// A display whose window manager lists the windows (none of them poker
// tables).
class WindowListDouble : public hud::WindowSource {
 public:
  hud::WindowScan scan() override { return hud::WindowScan{true, "", {}}; }
};

TEST(HudHosting, OffscreenTheHudStaysOffAndSaysWhy) {
  ControllerRig rig;
  rig.realStores = true;
  WickController& c = rig.launch();
  MainWindow& window = *c.mainWindow();
  ASSERT_NE(c.hudHosting().controller(), nullptr);
  // The preference said on: the launch turns it off without a word on the
  // table, and keeps it off for the next launch.
  EXPECT_FALSE(window.optionChecked(MainWindow::Command::Hud));
  EXPECT_EQ(rig.prefs->values["hudstate"], "0");
  EXPECT_FALSE(window.tableMessage().contains("HUD"));
  // Asked from the menu, it says why on the status line.
  window.trigger(MainWindow::Command::Hud);
  EXPECT_FALSE(window.optionChecked(MainWindow::Command::Hud));
  EXPECT_TRUE(window.tableMessage().contains("X11"));
  EXPECT_TRUE(window.tableMessage().contains("\"offscreen\""));
  EXPECT_FALSE(c.hudHosting().controller()->controlPanel().isVisible());
  c.quit();
}

TEST(HudHosting, TheMenuSwitchesTheHudAndItsControlPanel) {
  ControllerRig rig;
  rig.realStores = true;
  rig.storedPrefs["hudstate"] = "0";
  rig.make();
  WickController& c = *rig.controller;
  c.hudHosting().setWindowSourceForTesting(std::make_unique<WindowListDouble>());
  QString told;
  c.hudHosting().setExplain([&](const QString& text) { told = text; });
  c.applicationDidFinishLaunching();
  MainWindow& window = *c.mainWindow();
  hud::HudController* hud = c.hudHosting().controller();
  ASSERT_NE(hud, nullptr);
  EXPECT_FALSE(window.optionChecked(MainWindow::Command::Hud));
  EXPECT_TRUE(window.optionChecked(MainWindow::Command::HudControl));

  window.trigger(MainWindow::Command::Hud);
  EXPECT_TRUE(told.isEmpty());
  EXPECT_TRUE(hud->isOn());
  EXPECT_TRUE(window.optionChecked(MainWindow::Command::Hud));
  EXPECT_EQ(rig.prefs->values["hudstate"], "1");
  EXPECT_TRUE(hud->controlPanel().isVisible());

  // The control panel's item hides it and is kept; the HUD stays on.
  window.trigger(MainWindow::Command::HudControl);
  EXPECT_FALSE(window.optionChecked(MainWindow::Command::HudControl));
  EXPECT_FALSE(hud->controlPanel().isVisible());
  EXPECT_EQ(rig.prefs->values["hudcontrolon"], "0");
  window.trigger(MainWindow::Command::HudControl);
  EXPECT_TRUE(hud->controlPanel().isVisible());

  // The two options of the HUD menu and of the control panel agree.
  QAction* gray = c.hudHosting().grayTextItem();
  ASSERT_NE(gray, nullptr);
  EXPECT_FALSE(gray->isChecked());
  gray->trigger();
  EXPECT_TRUE(gray->isChecked());
  EXPECT_EQ(rig.prefs->values["grayhudtext"], "1");
  EXPECT_TRUE(hud->controlPanel().grayTextOption()->isChecked());
  emit hud->controlPanel().onPlaybackChosen(false);
  EXPECT_FALSE(c.hudHosting().onPlaybackItem()->isChecked());
  EXPECT_EQ(rig.prefs->values["hudonplaybackon"], "0");

  // Off again: the control panel goes with it.
  window.trigger(MainWindow::Command::Hud);
  EXPECT_FALSE(hud->isOn());
  EXPECT_FALSE(window.optionChecked(MainWindow::Command::Hud));
  EXPECT_EQ(rig.prefs->values["hudstate"], "0");
  EXPECT_FALSE(hud->controlPanel().isVisible());
  c.quit();
}

}  // namespace
}  // namespace tarnwick
