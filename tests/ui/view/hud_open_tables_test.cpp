// The HUD of the real main window on an X server of the test's own (Xvfb
// with the openbox window manager), over stand-in poker client tables with
// the client's window class and real table titles whose hand-history files
// grow: tables open before the program starts get their panels after the
// first imports, with the program's own main window in front and no
// session clicked; and the panels over the replayer's table come back at
// once when the HUD is switched off and on again.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QMessageBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/HudHosting.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/WickController.h"
#include "browser/view/SessionBrowser.h"
#include "browser/view/SessionTableModel.h"
#include "common/WaitFor.h"
#include "hud/ClientWindows.h"
#include "hud/HudSnapshot.h"
#include "hud/view/HudControlPanel.h"
#include "hud/view/HudController.h"
#include "hud/view/HudOverlay.h"
#include "hud/view/support/XServer.h"
#include "import/HeadlessImport.h"
#include "replayer/Replayer.h"
#include "replayer/view/ReplayerPane.h"
#include "ui/support/HistoryTables.h"
#include "ui/support/QtTestApp.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;
using hud::testing::Openbox;
using hud::testing::StandIn;
using hud::testing::Xvfb;

// One X server for the test program (stopped at its exit); the
// application runs on it.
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

// Three PokerStars cash tables the hero plays, each in a client window of
// its own, apart from each other (the HUD draws every table that no other
// covers).
struct ClientTable {
  HistoryTable hands;
  const char* title;
  int x, y;
};
const ClientTable kTables[] = {
    {{"Tegmen", "2011/02/10 12:00:00", "Bob", "Anna", {}},
     "Tegmen - $0.01/$0.02 USD - No Limit Hold'em", 40, 40},
    {{"Rigel", "2011/02/10 12:05:00", "Bob", "Carl", {}},
     "Rigel - $0.01/$0.02 USD - No Limit Hold'em", 1100, 40},
    {{"Pollux", "2011/02/10 12:10:00", "Bob", "Dora", {}},
     "Pollux - $0.01/$0.02 USD - No Limit Hold'em", 40, 640},
};

// The hands of the tables' files: the client appends one hand to a table
// as it is played.
class Clients {
 public:
  explicit Clients(const fs::path& folder) : folder_(folder) { fs::create_directories(folder); }
  void play(std::size_t table, int hands) {
    HistoryTable t = kTables[table].hands;
    std::ofstream out(folder_ / historyTableFileName(t), std::ios::binary | std::ios::app);
    for (int i = 0; i < hands; ++i) {
      int& n = played_[table];
      t.heroCards.assign(static_cast<std::size_t>(n) + 1, "Ah Kd");
      out << historyTableHand(t, 27853167500LL + 1000 * static_cast<long long>(table) + n, n);
      ++n;
    }
  }

 private:
  fs::path folder_;
  int played_[3] = {};
};

// The keys of the live tables the HUD's last snapshot holds (the replayer's
// table left out).
std::set<std::string> liveTables(const hud::HudSnapshot* snap) {
  std::set<std::string> keys;
  if (snap)
    for (const hud::HudTable& t : snap->tables)
      if (!t.replayer) keys.insert(t.key);
  return keys;
}

class HudOverOpenTables : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server().display().empty()) GTEST_SKIP() << "no X server can start: " << server().why();
    qtTestApp();
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the application is not on X11";
    wm_ = std::make_unique<Openbox>(server().display());
    if (!wm_->running()) GTEST_SKIP() << wm_->why();
    display_ = std::make_unique<StandIn>(server().display(), false);
  }
  void TearDown() override {
    if (rig_.controller) rig_.controller->quit();
    rig_.controller.reset();
  }

  // The program ran before on these tables' first hands; the clients' table
  // windows are open and their files grow; then the program starts, with
  // the HUD on and the main window in front.
  WickController& launchBesideOpenTables() {
    rig_.realImport = true;
    const fs::path history = fs::path(rig_.home) / "Documents" / "HandHistory";
    clients_ = std::make_unique<Clients>(history);
    Clients& clients = *clients_;
    for (std::size_t t = 0; t < 3; ++t) clients.play(t, 3);
    // The run before: the sessions are in the stores.
    {
      HeadlessImport before(rig_.dataFolder, {history.string() + "/"});
      EXPECT_TRUE(before.run(ImportDriver::Sender::Menu, -1));
      before.finish();
    }
    for (std::size_t t = 0; t < 3; ++t) {
      windows_.push_back(display_->window("PokerStars.exe", kTables[t].title, kTables[t].x,
                                          kTables[t].y, 760, 548));
      clients.play(t, 2);
    }
    rig_.storedPrefs = {{"hudstate", "1"}, {"hudcontrolon", "1"}};
    WickController& c = rig_.launch();
    // The clients go on playing while the program starts.
    for (std::size_t t = 0; t < 3; ++t) clients.play(t, 1);
    // The launch asks before it imports what grew meanwhile.
    EXPECT_TRUE(waitUntil([&] { return c.importWindows().openPrompt() != nullptr; }, drain));
    if (QMessageBox* prompt = c.importWindows().openPrompt())
      for (QAbstractButton* b : prompt->buttons())
        if (b->text() == "Import Now") b->click();
    return c;
  }

  ControllerRig rig_;
  std::unique_ptr<Clients> clients_;
  std::unique_ptr<Openbox> wm_;
  std::unique_ptr<StandIn> display_;
  std::vector<xcb_window_t> windows_;
};

// The tracker started beside three tables being played: once its imports
// have taken their new hands, every table has its panels, with the main
// window still in front and no session chosen; and a table's hands go on
// being counted as the client plays on.
TEST_F(HudOverOpenTables, EveryTableHasItsPanelsWithNoClick) {
  WickController& c = launchBesideOpenTables();
  hud::HudController* hud = c.hudHosting().controller();
  ASSERT_TRUE(hud && hud->isOn());
  MainWindow& window = *c.mainWindow();
  const hud::HudOverlay& overlay = hud->overlay();
  // Each table's panels in a window inside the table's own.
  auto panelsOverEveryTable = [&] {
    const auto snap = overlay.snapshot();
    const std::set<std::string> keys = liveTables(snap.get());
    if (keys.size() != 3) return false;
    std::set<WId> parents;
    for (const std::string& key : keys) {
      QWindow* panels = overlay.panelWindow(key);
      if (!panels || !panels->isVisible() || !panels->parent()) return false;
      parents.insert(panels->parent()->winId());
    }
    return parents == std::set<WId>(windows_.begin(), windows_.end());
  };
  // What the panels are like when they are not as they should be.
  auto seen = [&] {
    std::string text;
    const auto snap = overlay.snapshot();
    if (snap) text += "front " + std::to_string(snap->frontClient) + "/" +
                      std::to_string(snap->frontWindow) + ";";
    for (const std::string& key : liveTables(snap.get())) {
      QWindow* panels = overlay.panelWindow(key);
      text += " " + key.substr(0, key.find(' ')) + ":" +
              (!panels ? "none" : panels->isVisible() ? "shown" : "hidden");
    }
    return text;
  };
  ASSERT_TRUE(waitUntil(panelsOverEveryTable, drain)) << seen();
  EXPECT_TRUE(window.isActiveWindow());
  EXPECT_EQ(overlay.snapshot()->frontClient, hud::kFrontSelf);
  EXPECT_FALSE(window.replayerPane().replayer().hasSession());

  // The client plays on at the first table: the update timer's imports
  // bring its hands to the table's panels.
  const std::string first = *liveTables(overlay.snapshot().get()).begin();
  auto hands = [&] {
    const hud::HudTable* t = overlay.snapshot()->table(first);
    return t ? t->handCount : -1;
  };
  const int before = hands();
  ASSERT_GT(before, 0);
  for (std::size_t t = 0; t < 3; ++t)
    if (kTables[t].hands.table == first.substr(0, first.find(' '))) clients_->play(t, 2);
  EXPECT_TRUE(waitUntil([&] { return hands() == before + 2; }, drain)) << hands();
}

// The replayer's table with its panels, the main window in front; the HUD
// switched off and on again from its menu brings them back at once, at the
// hand shown. Also after the player chose a statistic in the control
// panel's pop-up and came back to the main window: the display then has
// the main window in front while the toolkit no longer knows which of its
// windows is.
TEST_F(HudOverOpenTables, TheReplayersPanelsComeBackWhenTheHudIsOnAgain) {
  WickController& c = launchBesideOpenTables();
  hud::HudController* hud = c.hudHosting().controller();
  ASSERT_TRUE(hud && hud->isOn());
  MainWindow& window = *c.mainWindow();
  window.sessionBrowser().selectSessionRow(0, false);
  window.showPane(MainWindow::ReplayerPane);
  replayer::Replayer& replayer = window.replayerPane().replayer();
  ASSERT_TRUE(replayer.hasSession());
  const hud::HudOverlay& overlay = hud->overlay();
  auto replayerPanels = [&] {
    QWindow* panels = overlay.panelWindow(hud::kReplayerKey);
    return panels && panels->isVisible() && !overlay.scene().panelRects().empty();
  };
  ASSERT_TRUE(waitUntil(replayerPanels, drain)) << "the replayer's table has its panels";
  const int hand = replayer.currentHand();
  for (const bool popupFirst : {false, true}) {
    SCOPED_TRACE(popupFirst ? "after a pop-up of the control panel" : "the main window in front");
    if (popupFirst) {
      QWidget& panel = hud->controlPanel();
      panel.activateWindow();
      ASSERT_TRUE(waitUntil([&] { return panel.isActiveWindow(); }, drain));
      QComboBox* popup = hud->controlPanel().statPopup(0);
      popup->showPopup();
      ASSERT_TRUE(waitUntil([&] { return popup->view()->isVisible(); }, drain));
      window.activateWindow();
      ASSERT_TRUE(waitUntil(
          [&] { return display_->activeWindow() == static_cast<xcb_window_t>(window.winId()); },
          drain));
    }
    window.trigger(MainWindow::Command::Hud);
    ASSERT_FALSE(hud->isOn());
    EXPECT_TRUE(waitUntil([&] { return !replayerPanels(); }, drain));
    window.trigger(MainWindow::Command::Hud);
    ASSERT_TRUE(hud->isOn());
    // With the HUD's next passes.
    EXPECT_TRUE(waitUntil(replayerPanels, drain));
    EXPECT_EQ(replayer.currentHand(), hand);
  }
}

}  // namespace
}  // namespace tarnwick::testing
