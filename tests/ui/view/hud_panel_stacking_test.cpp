// The HUD control panel and the program's own windows, on a laptop's
// screen with larger text and a German desktop (1366x768, text at 144 dpi,
// de_DE): on an X server of the test's own with the openbox window manager,
// the program is started as a new user would (the demonstration sessions,
// the welcome window, the relaunch), with the HUD and its control panel
// on. The window manager's stacking order (_NET_CLIENT_LIST_STACKING) says
// what covers what: the preferences window, the question before a large
// import and the bankroll window each stand above the control panel while
// in use, and the panel floats above the main window again, and above a
// poker client's table, once they are not. Done in the bankroll window
// leaves the panel on the screen and its menu item ticked, however the
// window manager passes the front on.
//
// Scale and text size are fixed when Qt starts, so the cases run in a
// process of their own: this program started again on that screen (the
// test DISABLED_HudPanelStackingRun.OnThisScreen below).

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/HudHosting.h"
#include "app/ImportWindows.h"
#include "app/MainWindow.h"
#include "app/PaneHosting.h"
#include "app/PreferencesWindow.h"
#include "app/WickController.h"
#include "common/ProcessLocale.h"
#include "common/WaitFor.h"
#include "hud/HudSnapshot.h"
#include "hud/view/HudControlPanel.h"
#include "hud/view/HudController.h"
#include "hud/view/HudOverlay.h"
#include "hud/view/support/XServer.h"
#include "panes/results/view/BankrollWindow.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "ui/support/ControllerFixture.h"
#include "ui/support/OwnWindows.h"
#include "ui/support/QtTestApp.h"
#include "ui/support/RunAgain.h"

namespace tarnwick::testing {
namespace {

namespace fs = std::filesystem;

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

// The test's own look at the window manager's view of the display.
class WmView {
 public:
  WmView() : c_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~WmView() { xcb_disconnect(c_); }
  WmView(const WmView&) = delete;
  WmView& operator=(const WmView&) = delete;

  // The managed windows, bottom to top.
  std::vector<xcb_window_t> stacking() const { return windows("_NET_CLIENT_LIST_STACKING"); }
  xcb_window_t active() const {
    const auto w = windows("_NET_ACTIVE_WINDOW");
    return w.empty() ? XCB_NONE : w.front();
  }
  // `upper` lies above `lower` in the stacking order (both managed).
  bool above(const QWidget& upper, const QWidget& lower) const {
    const auto s = stacking();
    const auto u = std::find(s.begin(), s.end(), id(upper));
    const auto l = std::find(s.begin(), s.end(), id(lower));
    return u != s.end() && l != s.end() && u > l;
  }
  bool hasState(const QWidget& w, const char* state) const {
    for (xcb_atom_t a : windows("_NET_WM_STATE", id(w)))
      if (a == atom(state)) return true;
    return false;
  }
  bool viewable(const QWidget& w) const {
    auto* r = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, id(w)), nullptr);
    const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(r);
    return v;
  }
  static xcb_window_t id(const QWidget& w) {
    return w.windowHandle() ? static_cast<xcb_window_t>(w.windowHandle()->winId()) : XCB_NONE;
  }

  // A poker client's table of another program, asked to the front as a
  // pager asks.
  xcb_window_t clientTable(const std::string& title) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    const xcb_window_t win = xcb_generate_id(c_);
    const std::uint32_t felt = 0x2e7d32;  // a table's green, under the panel's place
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, win, root_, 560, 120, 760, 548, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &felt);
    const std::string cls = std::string("pokerstars.exe") + '\0' + "PokerStars.exe" + '\0';
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(cls.size()), cls.data());
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
                        8, static_cast<std::uint32_t>(title.size()), title.data());
    xcb_map_window(c_, win);
    sync();
    return win;
  }
  void activate(xcb_window_t win) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = win;
    ev.type = atom("_NET_ACTIVE_WINDOW");
    ev.data.data32[0] = 2;  // a pager's request
    xcb_send_event(c_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ev));
    sync();
  }
  void destroy(xcb_window_t win) {
    xcb_destroy_window(c_, win);
    sync();
  }

 private:
  xcb_atom_t atom(const char* name) const { return hud::testing::internAtom(c_, name); }
  std::vector<xcb_window_t> windows(const char* property, xcb_window_t of = XCB_NONE) const {
    auto* r = xcb_get_property_reply(
        c_,
        xcb_get_property(c_, 0, of == XCB_NONE ? root_ : of, atom(property),
                         XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr);
    std::vector<xcb_window_t> out;
    if (r && r->format == 32) {
      const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
      out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
  }
  void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  xcb_connection_t* c_;
  xcb_window_t root_ = XCB_NONE;
};

// With TARNWICK_RENDERS set to a folder, the screen is written there.
void render(const char* name) {
  const char* renders = std::getenv("TARNWICK_RENDERS");
  if (!renders) return;
  fs::create_directories(renders);
  QGuiApplication::primaryScreen()->grabWindow(0).save(
      QString::fromStdString((fs::path(renders) / name).string()));
}

// The window is the one the window manager names active (the player
// clicked it).
bool inUse(const WmView& wm, QWidget& w) {
  return waitUntil(
      [&] {
        if (wm.active() == WmView::id(w)) return true;
        w.activateWindow();
        return false;
      },
      drain);
}

// Every case on this screen.
void stacking(WickController& c) {
  WmView wm;
  MainWindow& window = *c.mainWindow();
  hud::HudController* hud = c.hudHosting().controller();
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(hud->isOn());
  hud::HudControlPanel& panel = hud->controlPanel();
  // The panel floats above the main window in use.
  auto panelFloats = [&] {
    return waitUntil(
        [&] {
          return wm.viewable(panel) && wm.above(panel, window) &&
                 wm.hasState(panel, "_NET_WM_STATE_ABOVE");
        },
        drain);
  };
  ASSERT_TRUE(inUse(wm, window));
  ASSERT_TRUE(panelFloats()) << "the control panel over the main window";

  testing::OwnWindowCases own(c);
  for (const testing::OwnWindowCase& k : own.cases()) {
    SCOPED_TRACE(k.what);
    QWidget* w = k.open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(inUse(wm, *w));
    EXPECT_TRUE(waitUntil([&] { return wm.above(*w, panel); }, drain))
        << "the panel over the " << k.what;
    EXPECT_TRUE(wm.viewable(panel));
    std::string file = "panel-under-" + std::string(k.what) + ".png";
    std::replace(file.begin(), file.end(), ' ', '-');
    render(file.c_str());
    k.close(*w);
    ASSERT_TRUE(inUse(wm, window));
    EXPECT_TRUE(panelFloats()) << "after the " << k.what;
  }

  window.showPane(MainWindow::ResultsPane);
  // Done in the bankroll window, over and over (the window manager names
  // no window, or the one gone, in front for a moment): the panel stays,
  // ticked, through the HUD's passes that follow.
  panes::BankrollWindow& bankroll = c.paneHosting()->resultsPane().bankrollWindow();
  QAbstractButton* open = buttonOf(c.paneHosting()->resultsPane(), "Bankroll...");
  ASSERT_NE(open, nullptr);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    open->click();
    ASSERT_TRUE(inUse(wm, bankroll));
    buttonOf(bankroll, "Done")->click();
    ASSERT_TRUE(waitUntil([&] { return wm.active() == WmView::id(window); }, drain));
    const auto passes = hud->overlay().snapshot() ? hud->overlay().snapshot()->pass : 0;
    hud->hud().recalculate();
    ASSERT_TRUE(waitUntil(
        [&] {
          const auto snap = hud->overlay().snapshot();
          return snap && snap->pass > passes + 1;
        },
        [&] {
          hud->hud().recalculate();
          drain();
        }));
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(wm.viewable(panel));
    EXPECT_TRUE(window.optionChecked(MainWindow::Command::HudControl));
  }
  window.showPane(MainWindow::ReplayerPane);

  // A poker client's table in front: the panel floats above it.
  const xcb_window_t table = wm.clientTable(
      "Aquila II - $0.01/$0.02 USD - No Limit Hold'em");
  wm.activate(table);
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto s = wm.stacking();
        const auto t = std::find(s.begin(), s.end(), table);
        const auto p = std::find(s.begin(), s.end(), WmView::id(panel));
        return wm.active() == table && t != s.end() && p != s.end() && p > t &&
               wm.hasState(panel, "_NET_WM_STATE_ABOVE");
      },
      drain))
      << "the panel over a client's table in front";
  render("panel-over-a-client-table.png");
  wm.destroy(table);
}

}  // namespace

// This screen's cases, in this process (started by the test below).
TEST(DISABLED_HudPanelStackingRun, OnThisScreen) {
  if (!std::getenv("TARNWICK_STACKING_RUN"))
    GTEST_SKIP() << "started by HudPanelStacking.TheProgramsWindowsStandAboveTheControlPanel";
  qtTestApp();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  ControllerRig rig;
  rig.realImport = true;
  rig.resourceDir = std::string(TARNWICK_SOURCE_DIR) + "/resources";
  WickController& first = rig.launch();
  ASSERT_TRUE(waitUntil([&] { return first.importWindows().openPrompt() != nullptr; }, drain));
  QAbstractButton* go = buttonOf(*first.importWindows().openPrompt(), "Continue");
  ASSERT_NE(go, nullptr);
  go->click();
  ASSERT_TRUE(waitUntil([&] { return !rig.exits.empty(); }, drain));
  WickController& c = rig.relaunchRun();
  ASSERT_EQ(rig.prefs->values["hudstate"], "1");
  ASSERT_EQ(rig.prefs->values["hudcontrolon"], "1");
  stacking(c);
  c.quit();
}

// 1366x768 with text at 144 dpi and a German desktop, managed by openbox;
// the cases run in a process of their own, whose output is shown when it
// fails.
TEST(HudPanelStacking, TheProgramsWindowsStandAboveTheControlPanel) {
  hud::testing::Xvfb x("1366x768x24");
  if (x.display().empty()) GTEST_SKIP() << "no X server can start: " << x.why();
  hud::testing::Openbox wm(x.display());
  ASSERT_TRUE(wm.running()) << wm.why();

  std::vector<std::string> e = environmentWithout([](const std::string& v) {
    return startsWith(v, "DISPLAY=") || startsWith(v, "QT_") || startsWith(v, "LANG=") ||
           startsWith(v, "LC_");
  });
  e.push_back("DISPLAY=" + x.display());
  e.push_back("QT_QPA_PLATFORM=xcb");
  e.push_back("QT_FONT_DPI=144");
  e.push_back(std::string("LANG=") + kGermanLocale);
  e.push_back(std::string("LC_ALL=") + kGermanLocale);
  e.push_back("TARNWICK_STACKING_RUN=1");
  ScratchDir dir;
  runAgainWith("DISABLED_HudPanelStackingRun.OnThisScreen", std::move(e), dir / "run.out");
}

}  // namespace tarnwick::testing
