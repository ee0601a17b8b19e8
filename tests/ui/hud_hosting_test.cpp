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
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <QWindow>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "app/HudHosting.h"
#include "app/ImportWindows.h"
#include "app/PaneHosting.h"
#include "app/PlatformChoice.h"
#include "app/PreferencesWindow.h"
#include "app/ReplayerHosting.h"
#include "app/MainWindow.h"
#include "browser/view/SessionBrowser.h"
#include "common/WaitFor.h"
#include "hud/HudScene.h"
#include "hud/HudSnapshot.h"
#include "hud/HudTexts.h"
#include "hud/view/HudController.h"
#include "hud/view/HudOverlay.h"
#include "hud/view/X11WindowSource.h"
#include "hud/view/support/XServer.h"
#include "browser/view/SessionTableModel.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "common/TestSupport.h"
#include "replayer/Replayer.h"
#include "replayer/view/ReplayerPane.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/OwnWindows.h"

namespace tarnwick {
namespace {

using testing::buttonOf;
using testing::ControllerRig;
using testing::openBankrollWindow;
using testing::waitUntil;
using hud::testing::Xvfb;

// A display whose window manager lists the windows (none of them poker
// tables), with another program's window in front, or `activeApp`'s.
class WindowListDouble : public hud::WindowSource {
 public:
  explicit WindowListDouble(std::string activeApp = "") : activeApp_(std::move(activeApp)) {}
  hud::WindowScan scan() override { return hud::WindowScan{true, activeApp_, {}}; }

 private:
  std::string activeApp_;
};

TEST(HudHosting, OffscreenTheHudStaysOffAndSaysWhy) {
  ControllerRig rig;
  rig.realStores = true;
  rig.storedPrefs["hudstate"] = "1";
  WickController& c = rig.launch();
  MainWindow& window = *c.mainWindow();
  ASSERT_NE(c.hudHosting().controller(), nullptr);
  // The preference said on: the launch runs without the HUD, without a
  // word on the table, and leaves the player's choice as it was for the
  // next launch, also when other preferences are written meanwhile.
  EXPECT_FALSE(window.optionChecked(MainWindow::Command::Hud));
  EXPECT_EQ(rig.prefs->values["hudstate"], "1");
  EXPECT_FALSE(window.tableMessage().contains("HUD"));
  c.hudHosting().grayTextItem()->trigger();
  EXPECT_EQ(rig.prefs->values["grayhudtext"], "1");
  EXPECT_EQ(rig.prefs->values["hudstate"], "1");
  // Asked from the menu, it says why on the status line.
  window.trigger(MainWindow::Command::Hud);
  EXPECT_FALSE(window.optionChecked(MainWindow::Command::Hud));
  EXPECT_TRUE(window.tableMessage().contains("X11"));
  EXPECT_TRUE(window.tableMessage().contains("\"offscreen\""));
  EXPECT_FALSE(c.hudHosting().controller()->controlPanel().isVisible());
  EXPECT_EQ(rig.prefs->values["hudstate"], "1");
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
// program's windows in front: the one last made active, the HUD control
// panel and the data panels being the program's floating panels. As with
// a window manager, the display knows of the new window in front before
// any window of the program hears of it: the front is taken as Qt
// activates the window, ahead of the widgets' own handlers. Set on the
// main thread, read by the HUD's worker.
//
// The offscreen platform also makes every window it shows the active one,
// the HUD's panel windows among them, which a real display never does with
// a window that takes no focus or is shown without activating (the HUD
// control panel): such a window gives the focus straight back to the
// window that had it.
constexpr const char* kUserActivates = "userActivates";

class OwnWindowsDouble : public QObject, public hud::WindowSource {
 public:
  OwnWindowsDouble() { QCoreApplication::instance()->installEventFilter(this); }
  hud::WindowScan scan() override {
    std::lock_guard g(m_);
    return scan_;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
        watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow() && w->testAttribute(Qt::WA_ShowWithoutActivating)) {
        if (event->type() == QEvent::Show)
          shownQuietly_.insert(w->windowHandle());
        else
          shownQuietly_.erase(w->windowHandle());
      }
    }
    if (event->type() == QEvent::FocusIn && watched->isWindowType()) {
      auto* window = static_cast<QWindow*>(watched);
      // Unless the user brings it to the front (see bringToFront).
      const bool asked = window->property(kUserActivates).toBool();
      window->setProperty(kUserActivates, false);
      const bool quiet = shownQuietly_.erase(window) > 0 && !asked;
      if (!quiet && !(window->flags() & Qt::WindowDoesNotAcceptFocus))
        focused_ = window;
      else if (focused_)
        focused_->requestActivate();
    }
    if (event->type() == QEvent::WindowActivate)
      if (QWidget* active = QApplication::activeWindow()) {
        std::lock_guard g(m_);
        scan_ = hud::WindowScan{true, hud::kProgramName, {}};
        scan_.activeIsOwnPanel = active->windowType() == Qt::Tool;
      }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::mutex m_;
  hud::WindowScan scan_{true, "", {}};
  QPointer<QWindow> focused_;
  std::set<const QWindow*> shownQuietly_;  // shown, not yet given the focus
};

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); }

// The user brings `w` to the front, clicking it again while another of the
// program's windows takes the focus on its way (the HUD hiding and showing
// its control panel); the HUD hears of it.
void bringToFront(WickController& c, QWidget& w) {
  ASSERT_TRUE(waitUntil(
      [&] {
        if (w.isActiveWindow()) return true;
        if (QWindow* window = w.windowHandle()) window->setProperty(kUserActivates, true);
        w.activateWindow();
        return false;
      },
      drain));
  c.hudHosting().replayerPlaceChanged();
  c.hudHosting().controller()->hud().recalculate();
}

// The first run imports the hand histories of the rig (answering the
// welcome window); the run after it starts with the HUD on, over the
// replayer's table, with `prefs` besides, on a display whose window in
// front is the one last made active.
WickController& launchHudAfterFirstRun(ControllerRig& rig,
                                       const std::map<std::string, std::string>& prefs = {},
                                       std::unique_ptr<hud::WindowSource> display = {}) {
  WickController& first = rig.launch();
  EXPECT_TRUE(waitUntil([&] { return first.importWindows().openPrompt() != nullptr; }, drain));
  if (QMessageBox* welcome = first.importWindows().openPrompt())
    for (QAbstractButton* b : welcome->buttons())
      if (b->text() == "Continue") b->click();
  EXPECT_TRUE(waitUntil([&] { return !rig.exits.empty(); }, drain));

  rig.storedPrefs = rig.prefs->values;
  rig.storedPrefs["hudstate"] = "1";
  rig.storedPrefs["hudcontrolon"] = "1";
  rig.storedPrefs["hudonplaybackon"] = "1";
  rig.storedPrefs["hudgraphson"] = "0";
  for (const auto& [key, value] : prefs) rig.storedPrefs[key] = value;
  rig.exits.clear();
  rig.controller.reset();
  WickController& c = rig.make();
  c.hudHosting().setWindowSourceForTesting(display ? std::move(display)
                                                   : std::make_unique<OwnWindowsDouble>());
  c.hudHosting().setExplain([](const QString&) {});
  c.applicationDidFinishLaunching();
  return c;
}

// The replayer's table with the HUD on it, the main window in front; then
// the control panel is clicked ("graphs", "text", the replayer option off
// and on again): the panels stay on the table, drawn as chosen.
TEST(HudHosting, UsingTheControlPanelKeepsThePanelsOnTheReplayerTable) {
  ControllerRig rig;
  rig.realImport = true;
  // The first run imports the demonstration sessions.
  rig.resourceDir = std::string(TARNWICK_SOURCE_DIR) + "/resources";
  WickController& c = launchHudAfterFirstRun(rig);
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
  bringToFront(c, window);
  ASSERT_TRUE(drawn(false)) << "the HUD over the replayer's table with the main window in front";

  hud::HudControlPanel& control = hud.controlPanel();
  ASSERT_TRUE(control.isVisible());
  bringToFront(c, control);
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
  bringToFront(c, *c.preferencesWindow());
  EXPECT_TRUE(waitUntil([&] { return overlay.scene().empty(); }, drain));
  c.quit();
}

// The user puts the control panel away with Escape, Ctrl+W or its close
// box: the menu item's check mark and the preference follow, and the menu
// brings it back at once. The HUD hiding it (another application in front)
// keeps the player's choice, and the check mark with it; the menu item then
// puts it away.
TEST(HudHosting, PuttingTheControlPanelAwayUnticksItsMenuItem) {
  ControllerRig rig;
  rig.realStores = true;
  rig.storedPrefs = {{"hudstate", "1"}, {"hudcontrolon", "1"}};
  rig.make();
  WickController& c = *rig.controller;
  // The program itself in front: the HUD's own passes leave the panel as it
  // is; the snapshots below stand for the windows in front.
  c.hudHosting().setWindowSourceForTesting(std::make_unique<WindowListDouble>(hud::kProgramName));
  c.hudHosting().setExplain([](const QString&) {});
  c.applicationDidFinishLaunching();
  MainWindow& window = *c.mainWindow();
  hud::HudController& hud = *c.hudHosting().controller();
  QWidget& panel = hud.controlPanel();
  ASSERT_TRUE(panel.isVisible());

  struct Way {
    const char* name;
    std::function<void()> putAway;
  };
  // A key pressed in the panel once the user has made it the active window.
  auto press = [&](const QKeySequence& key) {
    panel.activateWindow();
    QApplication::setActiveWindow(&panel);
    drain();
    QTest::keyClick(panel.focusWidget() ? panel.focusWidget() : &panel, key[0].key(),
                    key[0].keyboardModifiers());
    drain();
  };
  const Way ways[] = {
      {"Escape", [&] { press(QKeySequence(Qt::Key_Escape)); }},
      {"Ctrl+W", [&] { press(QKeySequence(QStringLiteral("Ctrl+W"))); }},
      {"close box", [&] { panel.close(); }},
  };
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    w.putAway();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_FALSE(window.optionChecked(MainWindow::Command::HudControl));
    EXPECT_EQ(rig.prefs->values["hudcontrolon"], "0");
    // A table in front does not bring it back.
    auto snap = std::make_shared<hud::HudSnapshot>();
    snap->panels = hud::Visibility::Show;
    hud.follow(snap);
    EXPECT_FALSE(panel.isVisible());
    // The next use of the menu item shows it again.
    window.trigger(MainWindow::Command::HudControl);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(window.optionChecked(MainWindow::Command::HudControl));
    EXPECT_EQ(rig.prefs->values["hudcontrolon"], "1");
  }
  // Hidden by the HUD (a window of another program in front), it stays
  // on, ticked.
  auto away = std::make_shared<hud::HudSnapshot>();
  away->panels = hud::Visibility::Hide;
  hud.follow(away);
  EXPECT_FALSE(panel.isVisible());
  EXPECT_TRUE(window.optionChecked(MainWindow::Command::HudControl));
  EXPECT_EQ(rig.prefs->values["hudcontrolon"], "1");
  // A table in front shows it again.
  auto table = std::make_shared<hud::HudSnapshot>();
  table->panels = hud::Visibility::Show;
  hud.follow(table);
  EXPECT_TRUE(panel.isVisible());
  EXPECT_TRUE(window.optionChecked(MainWindow::Command::HudControl));
  // Hidden again, the menu item puts it away: a table in front leaves it
  // away until the item brings it back.
  hud.follow(away);
  ASSERT_FALSE(panel.isVisible());
  window.trigger(MainWindow::Command::HudControl);
  EXPECT_FALSE(window.optionChecked(MainWindow::Command::HudControl));
  EXPECT_EQ(rig.prefs->values["hudcontrolon"], "0");
  hud.follow(table);
  EXPECT_FALSE(panel.isVisible());
  window.trigger(MainWindow::Command::HudControl);
  EXPECT_TRUE(panel.isVisible());
  EXPECT_TRUE(window.optionChecked(MainWindow::Command::HudControl));
  EXPECT_EQ(rig.prefs->values["hudcontrolon"], "1");
  // The program's own window still in front (its passes keep the panels
  // as they are): it stays.
  auto keep = std::make_shared<hud::HudSnapshot>();
  keep->panels = hud::Visibility::Keep;
  hud.follow(keep);
  EXPECT_TRUE(panel.isVisible());
  c.quit();
}

// The windows of an import stand alone: the control panel goes while the
// first run's welcome window and the progress window show, a table in
// front does not bring it back meanwhile, and it comes back after them.
TEST(HudHosting, TheControlPanelStepsAsideForTheImportsWindows) {
  ControllerRig rig;
  rig.realImport = true;
  rig.resourceDir = std::string(TARNWICK_SOURCE_DIR) + "/resources";
  rig.storedPrefs = {{"hudstate", "1"}, {"hudcontrolon", "1"}};
  // The run goes on after its import (no relaunch within the test).
  rig.relaunchDelayMs = 600000;
  rig.make();
  WickController& first = *rig.controller;
  // The program in front: the HUD's passes leave the panel as the windows
  // put it.
  first.hudHosting().setWindowSourceForTesting(
      std::make_unique<WindowListDouble>(hud::kProgramName));
  first.hudHosting().setExplain([](const QString&) {});
  first.applicationDidFinishLaunching();
  hud::HudController& hud = *first.hudHosting().controller();
  QWidget& panel = hud.controlPanel();
  auto tableInFront = [&] {
    auto snap = std::make_shared<hud::HudSnapshot>();
    snap->panels = hud::Visibility::Show;
    hud.follow(snap);
  };

  // The first run's welcome window.
  ASSERT_TRUE(waitUntil([&] { return first.importWindows().openPrompt() != nullptr; }, drain));
  ASSERT_TRUE(hud.isOn());
  EXPECT_FALSE(panel.isVisible()) << "beside the welcome window";
  tableInFront();
  EXPECT_FALSE(panel.isVisible());
  for (QAbstractButton* b : first.importWindows().openPrompt()->buttons())
    if (b->text() == "Continue") b->click();
  // The import ends with the main window back, and the panel with it.
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto& t = first.trace();
        return std::find(t.begin(), t.end(), "importFinished") != t.end();
      },
      drain));
  EXPECT_TRUE(first.mainWindow()->isVisible());
  EXPECT_TRUE(waitUntil([&] { return panel.isVisible(); }, drain))
      << "after the first run's import";

  // The progress window of an import the user asked for.
  ImportWindows& windows = first.importWindows();
  windows.showAddingWindow(3);
  ASSERT_TRUE(windows.addingWindow() && windows.addingWindow()->isVisible());
  EXPECT_FALSE(panel.isVisible()) << "beside the progress window";
  tableInFront();
  EXPECT_FALSE(panel.isVisible());
  windows.endAdding();
  EXPECT_TRUE(panel.isVisible()) << "after the progress window";
  first.quit();
}

// A display on which the program's own windows are in front, or none is
// (as between a window's closing and the window manager's choice of the
// next one); the test says which.
class ScriptedFront : public hud::WindowSource {
 public:
  hud::WindowScan scan() override {
    std::lock_guard g(m_);
    return scan_;
  }
  void programInFront() { set(hud::WindowScan{true, hud::kProgramName, {}}); }
  void noneInFront() {
    hud::WindowScan s{true, "", {}};
    s.frontUnknown = true;
    set(s);
  }

 private:
  void set(const hud::WindowScan& s) {
    std::lock_guard g(m_);
    scan_ = s;
  }
  std::mutex m_;
  hud::WindowScan scan_{true, hud::kProgramName, {}};
};

// The HUD's passes after the display changed, followed on the GUI thread:
// two of them, the second begun after the first was followed.
void passesFollowTheDisplay(hud::HudController& hud) {
  auto followed = [&] {
    const auto snap = hud.overlay().snapshot();
    return snap ? snap->pass : 0;
  };
  for (int k = 0; k < 2; ++k) {
    const auto before = followed();
    hud.hud().recalculate();
    ASSERT_TRUE(waitUntil([&] { return followed() > before; }, drain));
  }
}

// Done in the bankroll window: until the window manager has named the next
// window in front (the main window) no window is. The control panel stays
// on the screen and its menu item ticked, as the player chose.
TEST(HudHosting, ClosingTheBankrollWindowLeavesTheControlPanelShownAndTicked) {
  ControllerRig rig;
  rig.realImport = true;
  rig.resourceDir = std::string(TARNWICK_SOURCE_DIR) + "/resources";
  auto scripted = std::make_unique<ScriptedFront>();
  ScriptedFront& display = *scripted;
  WickController& c = launchHudAfterFirstRun(rig, {}, std::move(scripted));
  MainWindow& window = *c.mainWindow();
  hud::HudController& hud = *c.hudHosting().controller();
  ASSERT_TRUE(hud.isOn());
  QWidget& panel = hud.controlPanel();
  ASSERT_TRUE(waitUntil([&] { return panel.isVisible(); }, drain));
  ASSERT_NE(c.paneHosting(), nullptr);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    panes::BankrollWindow& bankroll = openBankrollWindow(c);
    ASSERT_TRUE(bankroll.isVisible());
    passesFollowTheDisplay(hud);
    QAbstractButton* done = buttonOf(bankroll, "Done");
    ASSERT_NE(done, nullptr);
    done->click();
    EXPECT_FALSE(bankroll.isVisible());
    display.noneInFront();
    passesFollowTheDisplay(hud);
    display.programInFront();
    passesFollowTheDisplay(hud);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(window.optionChecked(MainWindow::Command::HudControl));
    EXPECT_EQ(rig.prefs->values["hudcontrolon"], "1");
    // And on another tab.
    window.showPane(MainWindow::ReplayerPane);
    EXPECT_TRUE(panel.isVisible());
  }
  c.quit();
}

// The program's own windows in use stand above the control panel: it stops
// floating above other windows while the preferences window, the question
// before a large import or the bankroll window is the one in use (the
// window manager then puts it below that window), and floats again once
// the main window, or the panel itself, is in use.
TEST(HudHosting, TheProgramsOwnWindowsInUseStandAboveTheControlPanel) {
  ControllerRig rig;
  rig.realImport = true;
  rig.resourceDir = std::string(TARNWICK_SOURCE_DIR) + "/resources";
  WickController& c = launchHudAfterFirstRun(rig, {}, std::make_unique<ScriptedFront>());
  MainWindow& window = *c.mainWindow();
  hud::HudController& hud = *c.hudHosting().controller();
  ASSERT_TRUE(hud.isOn());
  hud::HudControlPanel& panel = hud.controlPanel();
  ASSERT_TRUE(waitUntil([&] { return panel.isVisible(); }, drain));
  ASSERT_NE(c.paneHosting(), nullptr);
  // What the window system is told: the panel's window floats or not.
  auto floats = [&] {
    EXPECT_EQ(panel.keptAbove(),
              panel.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    return panel.keptAbove();
  };
  auto use = [&](QWidget& w) {
    return waitUntil(
        [&] {
          w.activateWindow();
          return w.isActiveWindow();
        },
        drain);
  };
  ASSERT_TRUE(use(window));
  EXPECT_TRUE(floats());

  testing::OwnWindowCases own(c);
  for (const testing::OwnWindowCase& k : own.cases()) {
    SCOPED_TRACE(k.what);
    QWidget* w = k.open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(use(*w));
    EXPECT_FALSE(floats());
    EXPECT_TRUE(panel.isVisible());
    k.close(*w);
    ASSERT_TRUE(use(window));
    EXPECT_TRUE(floats());
  }
  // The panel itself in use floats on.
  c.showpreferences();
  ASSERT_TRUE(use(*c.preferencesWindow()));
  ASSERT_FALSE(floats());
  ASSERT_TRUE(use(panel));
  EXPECT_TRUE(floats());
  c.quit();
}

// A launch where the HUD cannot run says what is missing: an X display,
// the X11 platform the player set aside, or the display's window manager.
// The HUD's item and its control panel's are unticked, no panel shows, and
// both choices are kept for the next launch; the control panel's item says
// it again.
TEST(HudHosting, ALaunchWhereTheHudCannotRunSaysWhatIsMissing) {
  TARNWICK_REQUIRE_X(bare);  // a display without a window manager
  PlatformChoice qtDefault, player;
  qtDefault.why = PlatformChoice::Why::qtDefault;
  player.why = PlatformChoice::Why::player;
  struct Case {
    const char* what;
    std::optional<PlatformChoice> choice;  // the platform the launch chose
    bool onBareDisplay;                    // the HUD looks at `bare`
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"no display", qtDefault, false, {"No X display could be reached", "\"offscreen\""}},
      {"another platform", player, false, {"QT_QPA_PLATFORM", "\"offscreen\""}},
      {"a display without a window manager",
       std::nullopt,
       true,
       {"No window manager runs on the X display \"" + bare.display() + "\""}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    rememberPlatformChoice(k.choice);
    ControllerRig rig;
    rig.realStores = true;
    rig.storedPrefs = {{"hudstate", "1"}, {"hudcontrolon", "1"}};
    WickController& c = rig.make();
    if (k.onBareDisplay)
      c.hudHosting().setWindowSourceForTesting(
          std::make_unique<hud::X11WindowSource>(hud::ClientClassTable{}, bare.display()));
    QString told;
    c.hudHosting().setExplain([&told](const QString& text) { told = text; });
    c.applicationDidFinishLaunching();
    MainWindow& window = *c.mainWindow();
    hud::HudController* hud = c.hudHosting().controller();
    ASSERT_NE(hud, nullptr);
    for (const std::string& words : k.said)
      EXPECT_TRUE(told.contains(QString::fromStdString(words))) << told.toStdString();
    EXPECT_FALSE(window.optionChecked(MainWindow::Command::Hud));
    EXPECT_FALSE(window.optionChecked(MainWindow::Command::HudControl));
    EXPECT_FALSE(hud->controlPanel().isVisible());

    told.clear();
    window.trigger(MainWindow::Command::HudControl);
    EXPECT_TRUE(told.contains(QString::fromStdString(k.said.front()))) << told.toStdString();
    EXPECT_FALSE(window.optionChecked(MainWindow::Command::HudControl));
    EXPECT_FALSE(hud->controlPanel().isVisible());
    EXPECT_EQ(rig.prefs->values["hudstate"], "1");
    EXPECT_EQ(rig.prefs->values["hudcontrolon"], "1");
    c.quit();
  }
  rememberPlatformChoice(std::nullopt);
}

// ---------------------------------------------------------------------------
// The HUD over the replayer on the corpus's "May IV" session (PokerStars,
// 2009/11/25, 78 hands), with the hero's earlier session at another table
// (2009/11/20) imported beside it.

// The hero's session before "May IV" and "May IV" itself.
const char* const kHeroSessions[] = {"cash/Stars/Flop/NLHE-6max-EUR-0.05-0.10-200911.txt",
                                     "cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt"};

QPoint centreOf(const hud::RectF& r) {
  return QPoint(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2));
}

// A left click on a panel, as the window holding its table's panels passes
// it on.
void clickPanel(hud::HudOverlay& overlay, const hud::HitArea& area) {
  const hud::HitArea hit = area;  // the scene is laid out again on a click
  const QPoint p = centreOf(hit.rect);
  hud::PanelClick click;
  // Once the panel is drawn there (a pass may be laying the table out).
  ASSERT_TRUE(waitUntil(
      [&] {
        click = hud::clickAt(overlay.scene(), overlay.snapshot()->settings,
                             static_cast<float>(p.x()), static_cast<float>(p.y()), &hit.table);
        return click.kind != hud::PanelClick::Kind::none;
      },
      drain));
  emit overlay.panelClicked(click);
}

class ReplayerHud : public ::testing::Test {
 protected:
  // Imports the two sessions, starts the HUD run with `interval` and shows
  // "May IV" in the replayer, the main window in front.
  void start(const std::filesystem::path& corpus, int interval) {
    rig_.realImport = true;
    const std::filesystem::path folder =
        std::filesystem::path(rig_.home) / "Documents" / "HandHistory";
    std::filesystem::create_directories(folder);
    for (const char* file : kHeroSessions)
      std::filesystem::copy_file(corpus / file, folder / std::filesystem::path(file).filename());
    c_ = &launchHudAfterFirstRun(rig_, {{"hudinterval", std::to_string(interval)}});
    hud_ = c_->hudHosting().controller();
    ASSERT_TRUE(hud_ && hud_->isOn());
    MainWindow& window = *c_->mainWindow();
    SessionBrowser& browser = window.sessionBrowser();
    for (int row = 0; row < browser.sessionModel().rowCount(); ++row) {
      browser.selectSessionRow(row, false);
      drain();
      if (c_->playbackSession() &&
          c_->playbackSession()->header.ti.find("May IV") != std::string::npos)
        break;
    }
    ASSERT_TRUE(c_->playbackSession());
    ASSERT_NE(c_->playbackSession()->header.ti.find("May IV"), std::string::npos);
    bringToFront(*c_, window);
  }
  void TearDown() override {
    if (c_) c_->quit();
  }

  // The replayer goes on to `hand`, hand by hand.
  void stepTo(int hand) {
    replayer::Replayer& r = c_->mainWindow()->replayerPane().replayer();
    while (r.currentHand() < hand) {
      const int before = r.currentHand();
      c_->replayerHosting().item(ReplayerHosting::Item::NextHand)->trigger();
      ASSERT_GT(r.currentHand(), before);
    }
  }
  // The replayer's table as the HUD draws it, once a pass has seen the
  // replayer at `hand` and its long-term figures are in.
  std::optional<hud::HudTable> tableAt(int hand) {
    const hud::HudOverlay& overlay = hud_->overlay();
    std::optional<hud::HudTable> table;
    waitUntil(
        [&] {
          const auto snap = overlay.snapshot();
          if (!snap || snap->tables.empty() || !snap->tables[0].replayer ||
              snap->replayer.currentHand != hand || !snap->tables[0].computed)
            return false;
          table = snap->tables[0];
          return true;
        },
        drain);
    return table;
  }
  // The player data panel as shown: its title and the value of each row.
  std::map<QString, QString> shownPanel(QString& title) {
    std::map<QString, QString> rows;
    QWidget* window = hud_->dataPanels().averageWindow();
    auto* box = window->findChild<QGroupBox*>();
    auto* grid = box ? box->findChild<QGridLayout*>() : nullptr;
    if (!box || !grid) return rows;
    title = box->title();
    for (int r = 0; r < grid->rowCount(); ++r) {
      auto text = [&](int col) {
        QLayoutItem* item = grid->itemAtPosition(r, col);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        return label ? label->text() : QString();
      };
      rows[text(0)] = text(1);
    }
    return rows;
  }

  ControllerRig rig_;
  WickController* c_ = nullptr;
  hud::HudController* hud_ = nullptr;
};

// Every seat counts the hands before the one replayed, from the first hand
// of a freshly shown session on (none there), never hands still to come.
// From the hand text: the hero plays hands 1-4; "shaunsaville" sits at
// hands 2 to 4 only.
TEST_F(ReplayerHud, CountsOnlyTheHandsBeforeTheOneReplayedFromTheFirstHandOn) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  start(corpus, 2);  // the session
  struct Case {
    int hand;
    int heroHands;
    int shaunsavilleHands;  // -1 not seated
  };
  for (const Case& k : {Case{1, 0, -1}, Case{2, 1, 0}, Case{3, 2, 1}, Case{5, 4, -1}}) {
    SCOPED_TRACE(k.hand);
    stepTo(k.hand);
    const std::optional<hud::HudTable> t = tableAt(k.hand);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->handCount, k.hand - 1);
    const int hero = t->seatOf("Hero");
    ASSERT_GE(hero, 0);
    EXPECT_EQ(hud::statText(hud::kStatHands, t->seats[hero]), std::to_string(k.heroHands));
    const int other = t->seatOf("shaunsaville");
    if (k.shaunsavilleHands < 0) {
      EXPECT_LT(other, 0);
    } else {
      ASSERT_GE(other, 0);
      EXPECT_EQ(hud::statText(hud::kStatHands, t->seats[other]),
                std::to_string(k.shaunsavilleHands));
    }
  }
}

// Career figures. The player data panel opened on "shaunsaville" at hand 3
// turns to the hero at hand 5, where he is no longer seated: every figure
// under the hero's name is the hero's. From the files: the hero played one
// session before "May IV" (2009/11/20), so his sessions are 2;
// "shaunsaville" has only this one.
TEST_F(ReplayerHud, APanelThatFallsBackToTheHeroShowsTheHerosFigures) {
  TARNWICK_REQUIRE_CORPUS(corpus);
  start(corpus, 7);  // career
  stepTo(3);
  ASSERT_TRUE(tableAt(3));
  hud::HudOverlay& overlay = hud_->overlay();
  const hud::HitArea* hit = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const hud::HitArea& h : overlay.scene().hits)
          if (h.player == "shaunsaville") hit = &h;
        return hit != nullptr;
      },
      drain));
  clickPanel(overlay, *hit);
  QString title;
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto rows = shownPanel(title);
        return title == "shaunsaville" && rows.count("sess") && rows.at("sess") == "1";
      },
      drain))
      << title.toStdString();

  stepTo(5);
  std::map<QString, QString> rows;
  EXPECT_TRUE(waitUntil(
      [&] {
        rows = shownPanel(title);
        return title == "Hero" && rows.count("sess") && rows.at("sess") == "2";
      },
      drain))
      << title.toStdString() << " sess " << (rows.count("sess") ? rows["sess"].toStdString() : "-");
  // The click on the hero's own panel shows the same figures (the main
  // window back in front of the data panel).
  const std::map<QString, QString> fellBack = rows;
  bringToFront(*c_, *c_->mainWindow());
  const hud::HitArea* heroHit = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const hud::HitArea& h : overlay.scene().hits)
          if (h.player == "Hero") heroHit = &h;
        return heroHit != nullptr;
      },
      drain));
  // The same panel again closes it; once more opens it on the hero.
  const hud::HitArea heroArea = *heroHit;
  for (int click = 0; click < 2; ++click) {
    clickPanel(overlay, heroArea);
    drain();
  }
  EXPECT_TRUE(waitUntil([&] { return shownPanel(title) == fellBack && title == "Hero"; }, drain));
}

}  // namespace
}  // namespace tarnwick
