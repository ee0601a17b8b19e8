// The HUD in the application: made and started at launch on the real
// stores, switched on and off by the HUD menu with the control panel, its
// choices kept in the preferences, off with a reason where the run cannot
// place windows over the poker tables (the offscreen platform), and its
// panels kept on the replayer's table while the control panel is used.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <mutex>

#include "app/HudHosting.h"
#include "app/ImportWindows.h"
#include "app/PreferencesWindow.h"
#include "app/MainWindow.h"
#include "browser/view/SessionBrowser.h"
#include "common/WaitFor.h"
#include "hud/HudScene.h"
#include "hud/view/HudController.h"
#include "hud/view/HudOverlay.h"
#include "replayer/view/ReplayerPane.h"
#include "ui/support/ControllerFixture.h"

namespace tarnwick {
namespace {

using testing::ControllerRig;
using testing::waitUntil;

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

// The program on the real stores with the HUD off and a display that lists
// its windows; `told` receives what the HUD explains.
WickController& launchWithWindowList(ControllerRig& rig, QString& told) {
  rig.realStores = true;
  rig.storedPrefs["hudstate"] = "0";
  rig.make();
  WickController& c = *rig.controller;
  c.hudHosting().setWindowSourceForTesting(std::make_unique<WindowListDouble>());
  c.hudHosting().setExplain([&told](const QString& text) { told = text; });
  c.applicationDidFinishLaunching();
  return c;
}

TEST(HudHosting, TheMenuSwitchesTheHudAndItsControlPanel) {
  ControllerRig rig;
  QString told;
  WickController& c = launchWithWindowList(rig, told);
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

// The rebuild closes the stores the HUD's worker reads: the HUD stops and
// its windows go before they close.
TEST(HudHosting, TheRebuildStopsTheHudAndPutsItsWindowsAway) {
  ControllerRig rig;
  QString told;
  WickController& c = launchWithWindowList(rig, told);
  MainWindow& window = *c.mainWindow();
  hud::HudController* hud = c.hudHosting().controller();
  ASSERT_NE(hud, nullptr);
  window.trigger(MainWindow::Command::Hud);
  ASSERT_TRUE(hud->controlPanel().isVisible());

  window.trigger(MainWindow::Command::Rebuild);
  ASSERT_EQ(rig.rebuild->asked.size(), 1u);
  EXPECT_FALSE(hud->controlPanel().isVisible());
  EXPECT_EQ(rig.exits, std::vector<int>{0});
  // Stopped by the rebuild itself, before it deleted the stores, not by
  // the quit that follows.
  const auto& trace = c.trace();
  const auto stopped = std::find(trace.begin(), trace.end(), "hudStopped");
  EXPECT_LT(stopped, std::find(trace.begin(), trace.end(), "storesDeleted"));
}

// A display whose window manager lists no poker table and has one of the
// program's windows in front: the one the test made active, the HUD
// control panel being one of the program's floating panels. Set on the
// main thread, read by the HUD's worker.
class OwnWindowsDouble : public hud::WindowSource {
 public:
  hud::WindowScan scan() override {
    std::lock_guard g(m_);
    return scan_;
  }
  void front(const QWidget& active) {
    std::lock_guard g(m_);
    scan_ = hud::WindowScan{true, hud::kProgramName, {}};
    scan_.activeIsOwnPanel = active.windowType() == Qt::Tool;
  }

 private:
  std::mutex m_;
  hud::WindowScan scan_{true, "", {}};
};

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

// The user brings `w` to the front; the HUD hears of it.
void bringToFront(WickController& c, QWidget& w, OwnWindowsDouble& display) {
  w.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return w.isActiveWindow(); }, drain));
  display.front(w);
  c.hudHosting().replayerPlaceChanged();
  c.hudHosting().controller()->hud().recalculate();
}

// The replayer's table with the HUD on it, the main window in front; then
// the control panel is clicked ("graphs", "text", the replayer option off
// and on again): the panels stay on the table, drawn as chosen.
TEST(HudHosting, UsingTheControlPanelKeepsThePanelsOnTheReplayerTable) {
  ControllerRig rig;
  rig.realImport = true;
  rig.resourceDir = std::string(TARNWICK_SOURCE_DIR) + "/resources";
  // The first run imports the demonstration sessions.
  WickController& first = rig.launch();
  ASSERT_TRUE(waitUntil([&] { return first.importWindows().openPrompt() != nullptr; }, drain));
  for (QAbstractButton* b : first.importWindows().openPrompt()->buttons())
    if (b->text() == "Continue") b->click();
  ASSERT_TRUE(waitUntil([&] { return !rig.exits.empty(); }, drain));

  rig.storedPrefs = rig.prefs->values;
  rig.storedPrefs["hudstate"] = "1";
  rig.storedPrefs["hudcontrolon"] = "1";
  rig.storedPrefs["hudonplaybackon"] = "1";
  rig.storedPrefs["hudgraphson"] = "0";
  rig.exits.clear();
  rig.controller.reset();
  WickController& c = rig.make();
  auto source = std::make_unique<OwnWindowsDouble>();
  OwnWindowsDouble& display = *source;
  c.hudHosting().setWindowSourceForTesting(std::move(source));
  c.hudHosting().setExplain([](const QString&) {});
  c.applicationDidFinishLaunching();
  MainWindow& window = *c.mainWindow();
  hud::HudController& hud = *c.hudHosting().controller();
  ASSERT_TRUE(hud.isOn());
  if (!window.replayerPane().replayer().hasSession())
    window.sessionBrowser().selectSessionRow(0, false);
  ASSERT_TRUE(window.replayerPane().replayer().hasSession());

  const hud::HudOverlay& overlay = hud.overlay();
  auto graphs = [&] {
    const auto& items = overlay.scene().items;
    return std::any_of(items.begin(), items.end(), [](const hud::SceneItem& i) {
      return i.kind == hud::SceneItem::Kind::fill;
    });
  };
  // The replayer's table and its players' panels (once the welcome banner
  // is gone), each with its texts.
  auto drawn = [&](bool asGraphs) {
    return waitUntil(
        [&] {
          const auto* snap = overlay.snapshot().get();
          return snap && !snap->tables.empty() && snap->tables[0].replayer &&
                 !overlay.scene().panelRects().empty() && graphs() == asGraphs;
        },
        drain);
  };
  bringToFront(c, window, display);
  ASSERT_TRUE(drawn(false)) << "the HUD over the replayer's table with the main window in front";

  hud::HudControlPanel& control = hud.controlPanel();
  ASSERT_TRUE(control.isVisible());
  bringToFront(c, control, display);
  control.graphsButton()->click();
  EXPECT_TRUE(drawn(true)) << "graphs chosen in the control panel in front";
  QPushButton* text = nullptr;
  for (QPushButton* b : control.findChildren<QPushButton*>())
    if (b->text() == "text") text = b;
  ASSERT_NE(text, nullptr);
  text->click();
  EXPECT_TRUE(drawn(false)) << "text chosen in the control panel in front";

  control.onPlaybackOption()->click();
  EXPECT_TRUE(waitUntil([&] { return overlay.scene().empty(); }, drain))
      << "the HUD taken off the replayer's table";
  control.onPlaybackOption()->click();
  EXPECT_TRUE(drawn(false)) << "and put back on it";

  // The preferences window in front is a window of the program's own, not
  // a panel used over the table: the panels go.
  c.showpreferences();
  bringToFront(c, *c.preferencesWindow(), display);
  EXPECT_TRUE(waitUntil([&] { return overlay.scene().empty(); }, drain));
  c.quit();
}

}  // namespace
}  // namespace tarnwick
