// The clients' table windows on a real X server: an Xvfb of the test's own,
// with the test itself standing in for the window manager (it keeps the
// root's window list and active window, and marks minimized windows the
// way window managers do). Stand-in client windows with the clients'
// window classes and real table titles are found, matched to the live
// sessions of an import of the corpus files they come from, and followed
// as they move, change size, are minimized and come to the front.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "common/TestSupport.h"
#include "common/WaitFor.h"
#include "hud/WickHUD.h"
#include "hud/view/X11WindowSource.h"
#include "hud/view/support/XServer.h"
#include "import/HeadlessImport.h"
#include "statistics/StatisticQueries.h"

namespace tarnwick::hud {
namespace {

namespace fs = std::filesystem;
using testing::StandIn;
using testing::Xvfb;

TEST(X11WindowSource, FindsOnlyTheClientsWindows) {
  TARNWICK_REQUIRE_X(x);
  StandIn wm(x.display());
  const xcb_window_t stars = wm.window(
      "PokerStars.exe", "Aquila II - $0.01/$0.02 USD - No Limit Hold'em", 200, 100, 760, 548);
  wm.window("FullTiltPoker.exe", "Deuce - $1/$2 - No Limit Hold'em - Logged In As Hero", 1000, 100,
            794, 569);
  wm.window("XTerm", "private notes", 0, 0, 500, 300);
  // A title cut at 1 KiB, and one that is no UTF-8.
  wm.window("PokerStars.exe", std::string(3000, 'x'), 0, 700, 760, 548);
  wm.window("PokerStars.exe", std::string("Caf\xe9 - $1/$2"), 0, 700, 760, 548);
  wm.activate(stars);

  X11WindowSource source(ClientClassTable{}, x.display());
  ASSERT_TRUE(source.connected());
  const WindowScan scan = source.scan();
  EXPECT_TRUE(scan.available);
  EXPECT_EQ(scan.activeApp, "PokerStars");
  EXPECT_EQ(scan.activeWindow, stars);
  ASSERT_EQ(scan.windows.size(), 4u);
  const ClientWindowInfo& w = scan.windows[0];
  EXPECT_EQ(w.title, "Aquila II - $0.01/$0.02 USD - No Limit Hold'em");
  EXPECT_EQ(w.app, "PokerStars");
  EXPECT_EQ(w.x, 200);
  EXPECT_EQ(w.y, 100);
  EXPECT_EQ(w.w, 760);
  EXPECT_EQ(w.h, 548);
  EXPECT_TRUE(w.active);
  EXPECT_FALSE(w.minimized);
  EXPECT_EQ(scan.windows[1].app, "Full Tilt Poker");
  EXPECT_EQ(scan.windows[2].title.size(), 1024u);
  EXPECT_EQ(scan.windows[3].title, "Caf\u00e9 - $1/$2");
  for (const ClientWindowInfo& c : scan.windows) EXPECT_NE(c.title, "private notes");

  // The program's own window in front.
  const xcb_window_t own = wm.window("tarnwick", "Preferences", 0, 0, 400, 300);
  wm.markOwn(own);
  wm.activate(own);
  EXPECT_EQ(source.scan().activeApp, kProgramName);
}

TEST(X11WindowSource, ReportsChangesToTheWindowsItSaw) {
  TARNWICK_REQUIRE_X(x);
  StandIn wm(x.display());
  const xcb_window_t table =
      wm.window("PokerStars.exe", "Aquila II - $0.01/$0.02 USD", 200, 100, 760, 548);
  X11WindowSource source(ClientClassTable{}, x.display());
  ASSERT_GE(source.fileDescriptor(), 0);
  source.scan();
  source.takeChanges();
  auto changed = [&] {
    return tarnwick::testing::waitUntil(
        [&] { return source.takeChanges(); },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
  };
  wm.move(table, 300, 150, 760, 548);
  EXPECT_TRUE(changed());
  wm.minimize(table);
  EXPECT_TRUE(changed());
  const WindowScan scan = source.scan();
  ASSERT_EQ(scan.windows.size(), 1u);
  EXPECT_TRUE(scan.windows[0].minimized);
  EXPECT_EQ(scan.windows[0].x, 300);
  wm.activate(table);
  EXPECT_TRUE(changed());
}

// No window in front (none named active, or the one named is gone, as
// between a window's closing and the window manager's choice of the next
// one) is no other application in front: the front is unknown.
TEST(X11WindowSource, NoWindowInFrontLeavesTheFrontUnknown) {
  TARNWICK_REQUIRE_X(x);
  StandIn wm(x.display());
  const xcb_window_t table =
      wm.window("PokerStars.exe", "Aquila II - $0.01/$0.02 USD", 200, 100, 760, 548);
  const xcb_window_t own = wm.window("tarnwick", "Bankroll", 0, 0, 400, 300);
  wm.markOwn(own);
  X11WindowSource source(ClientClassTable{}, x.display());
  struct Step {
    const char* what;
    std::function<void()> act;
    bool unknown;
    const char* app;
  };
  const Step steps[] = {
      {"the program's window", [&] { wm.activate(own); }, false, kProgramName},
      {"none named active", [&] { wm.activate(XCB_NONE); }, true, ""},
      {"the table", [&] { wm.activate(table); }, false, "PokerStars"},
      {"the program's window again", [&] { wm.activate(own); }, false, kProgramName},
      {"that window destroyed, still named", [&] { wm.destroy(own); }, true, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    const WindowScan scan = source.scan();
    EXPECT_TRUE(scan.available);
    EXPECT_EQ(scan.frontUnknown, step.unknown);
    EXPECT_EQ(scan.activeApp, step.app);
    if (step.unknown) {
      EXPECT_EQ(scan.activeWindow, 0u);
    }
    EXPECT_EQ(scan.windows.size(), 1u);  // the table, whatever is in front
  }
}

// A display that cannot tell its windows says what it lacks: any display
// at all, a window manager, or only the window manager's list.
TEST(X11WindowSource, SaysWhatTheDisplayLacks) {
  TARNWICK_REQUIRE_X(x);
  auto gapOf = [](const std::string& display) {
    X11WindowSource source(ClientClassTable{}, display);
    const WindowScan scan = source.scan();
    EXPECT_EQ(scan.available, scan.gap == WindowListGap::none);
    return scan.gap;
  };
  EXPECT_EQ(gapOf(":65000"), WindowListGap::noDisplay);
  EXPECT_EQ(gapOf(x.display()), WindowListGap::noWindowManager);
  {
    // A window manager of its own kind: it redirects the root's children
    // but publishes no EWMH list.
    xcb_connection_t* wm = xcb_connect(x.display().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(wm), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(wm)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_generic_error_t* error = xcb_request_check(
        wm, xcb_change_window_attributes_checked(wm, root, XCB_CW_EVENT_MASK, &mask));
    EXPECT_EQ(error, nullptr) << "another window manager runs";
    std::free(error);
    EXPECT_EQ(gapOf(x.display()), WindowListGap::noWindowList);
    xcb_disconnect(wm);
  }
  StandIn ewmh(x.display());
  ewmh.sync();
  EXPECT_EQ(gapOf(x.display()), WindowListGap::none);
}

// The corpus files the stand-in tables show.
struct Table {
  const char* file;
  const char* session;
  const char* title;
  const char* cls;
  int x, y, w, h;
};
const Table kTables[] = {
    {"cash/Stars/Flop/NLHE-6max-USD-0.05-0.10-200911.txt",
     "May IV Hold'em No Limit ($0.05/$0.10 USD) - 2009/11/25 6:21:05 ET",
     "May IV - $0.05/$0.10 USD - No Limit Hold'em", "PokerStars.exe", 200, 100, 760, 548},
    {"tour/Stars/Flop/NLHE-USD-STT-20-201006.DONturbo.txt", "999999999",
     "$20+$0.80 NL Hold'em - Tournament 999999999 Table 1 - Logged In as Hero", "PokerStars.exe",
     1000, 100, 760, 548},
    {"cash/FTP/Flop/LHE-9max-USD-1-2.201012.Button.Player4.Sitting.out.txt",
     "Slaw - $1/$2 - Limit Hold'em - 20:26:12 ET - 2010/12/11",
     "Slaw - $1/$2 - Limit Hold'em - Logged In As Hero", "FullTiltPoker.exe", 200, 650, 794, 569},
};

class TrackedTables : public ::testing::Test {
 protected:
  void SetUp() override {
    auto corpusOpt = ::tarnwick::testing::corpusDir();
    if (!corpusOpt) GTEST_SKIP() << "hand-history corpus not found (set TARNWICK_CORPUS)";
    if (x_.display().empty()) GTEST_SKIP() << "no X server can start: " << x_.why();
    const fs::path folder = dir_ / "HandHistory";
    fs::create_directories(folder);
    for (const Table& t : kTables)
      fs::copy_file(*corpusOpt / t.file, folder / fs::path(t.file).filename());
    import_ = std::make_unique<HeadlessImport>((dir_ / "data").string(),
                                               std::vector<std::string>{folder.string()});
    ASSERT_TRUE(import_->run(ImportDriver::Sender::Timer));
    live_ = import_->liveSessions();
    ASSERT_EQ(live_.size(), 3u);

    wm_ = std::make_unique<StandIn>(x_.display());
    for (const Table& t : kTables)
      tables_.push_back(wm_->window(t.cls, t.title, t.x, t.y, t.w, t.h));
    lobby_ = wm_->window("PokerStars.exe", "PokerStars Lobby", 0, 0, 800, 600);
    wm_->window("PokerStars.exe", "Cashier", 0, 0, 600, 400);
    wm_->window("PokerStars.exe", "May V - $0.05/$0.10 USD - No Limit Hold'em", 0, 700, 760, 199);
    const xcb_window_t hidden = wm_->window(
        "PokerStars.exe", "May VI - $0.05/$0.10 USD - No Limit Hold'em", 0, 700, 760, 548);
    wm_->minimize(hidden);
    other_ = wm_->window("XTerm", "shell", 0, 0, 300, 300);
    wm_->activate(tables_[0]);

    queries_ = std::make_unique<statistics::StatisticQueries>(import_->delegate().stores());
    source_ = std::make_unique<X11WindowSource>(ClientClassTable{}, x_.display());
    hud_ = std::make_unique<WickHUD>(HudServices{import_->delegate(), *queries_, *source_});
    hud_->setLiveSessionsParsed(live_);
  }

  std::shared_ptr<const HudSnapshot> pass() {
    hud_->runPass();
    return hud_->snapshot();
  }
  static const TableWindow* record(const HudSnapshot& s, const char* title) {
    for (const TableWindow& w : s.windows)
      if (w.title == title) return &w;
    return nullptr;
  }
  int tableIndex(const HudSnapshot& s, const char* session) {
    for (std::size_t i = 0; i < s.tables.size(); ++i)
      if (s.tables[i].key == session) return static_cast<int>(i);
    return -100;
  }

  Xvfb x_;
  ::tarnwick::testing::ScratchDir dir_;
  std::unique_ptr<HeadlessImport> import_;
  LiveSessions live_;
  std::unique_ptr<StandIn> wm_;
  std::vector<xcb_window_t> tables_;
  xcb_window_t lobby_ = 0, other_ = 0;
  std::unique_ptr<statistics::StatisticQueries> queries_;
  std::unique_ptr<X11WindowSource> source_;
  std::unique_ptr<WickHUD> hud_;
};

TEST_F(TrackedTables, MatchesTheImportedSessionsToTheirWindows) {
  auto snap = pass();
  ASSERT_EQ(snap->windows.size(), 3u) << "lobby, cashier, small and minimized windows left out";
  ASSERT_EQ(snap->tables.size(), 3u);
  for (const Table& t : kTables) {
    SCOPED_TRACE(t.session);
    const HudTable* table = snap->table(t.session);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->window.title, t.title);
    EXPECT_EQ(table->window.x, t.x);
    EXPECT_EQ(table->window.y, t.y);
    EXPECT_EQ(table->window.w, t.w);
    EXPECT_TRUE(table->computed);
    EXPECT_FALSE(table->seats[table->heroSeat >= 0 ? table->heroSeat : 0].name.empty());
  }
  EXPECT_EQ(snap->table(kTables[0].session)->heroName, "Hero");
  EXPECT_EQ(snap->frontClient, kFrontPokerStars);
  EXPECT_EQ(snap->frontWindow, tableIndex(*snap, kTables[0].session));
  EXPECT_EQ(snap->window, Visibility::Show);
  EXPECT_FALSE(snap->windowsOverlap);
}

TEST_F(TrackedTables, FollowsMovesResizesMinimizingAndTheWindowInFront) {
  pass();
  // Moved and resized.
  wm_->move(tables_[1], 1100, 400, 760, 548);
  wm_->move(tables_[2], 150, 620, 600, 430);
  auto snap = pass();
  EXPECT_EQ(record(*snap, kTables[1].title)->x, 1100);
  EXPECT_EQ(record(*snap, kTables[1].title)->y, 400);
  EXPECT_EQ(record(*snap, kTables[2].title)->w, 600);
  EXPECT_EQ(record(*snap, kTables[2].title)->h, 430);

  // Another table comes to the front; the Full Tilt client is then in front.
  wm_->activate(tables_[2]);
  snap = pass();
  EXPECT_EQ(snap->frontClient, kFrontFullTilt);
  EXPECT_EQ(snap->frontWindow, tableIndex(*snap, kTables[2].session));
  EXPECT_EQ(snap->window, Visibility::Show);

  // The lobby in front: everything hidden within the pass.
  wm_->activate(lobby_);
  snap = pass();
  EXPECT_EQ(snap->frontWindow, kFrontWindowNone);
  EXPECT_EQ(snap->window, Visibility::Hide);
  EXPECT_EQ(snap->panels, Visibility::Hide);

  // Another application.
  wm_->activate(other_);
  snap = pass();
  EXPECT_EQ(snap->frontClient, kFrontOther);
  EXPECT_EQ(snap->window, Visibility::Hide);

  // The program's own window (its preferences): the tables beside it show
  // their panels; the control and data panels keep their state.
  const xcb_window_t prefs = wm_->window("tarnwick", "Preferences", 0, 0, 400, 300);
  wm_->markOwn(prefs);
  wm_->activate(prefs);
  snap = pass();
  EXPECT_EQ(snap->frontClient, kFrontSelf);
  EXPECT_EQ(snap->frontWindow, kFrontWindowSelf);
  EXPECT_EQ(snap->window, Visibility::Show);
  EXPECT_EQ(snap->panels, Visibility::Keep);

  // A table minimized loses its panels in the next pass.
  wm_->activate(tables_[0]);
  wm_->minimize(tables_[0]);
  snap = pass();
  EXPECT_EQ(snap->table(kTables[0].session), nullptr);
  EXPECT_EQ(snap->tables.size(), 2u);
  wm_->restore(tables_[0]);
  snap = pass();
  EXPECT_NE(snap->table(kTables[0].session), nullptr);
  EXPECT_EQ(snap->frontWindow, tableIndex(*snap, kTables[0].session));
}

TEST_F(TrackedTables, EightMaxOnTheFullTiltNineSeatTable) {
  wm_->activate(tables_[2]);
  auto seats = [&](const char* session) { return pass()->table(session)->seatCount; };
  EXPECT_EQ(seats(kTables[2].session), 9);
  hud_->toggleEightMax(kTables[2].title);
  EXPECT_EQ(seats(kTables[2].session), 8);
  hud_->toggleEightMax(kTables[0].title);
  EXPECT_EQ(seats(kTables[0].session), 6) << "a PokerStars table keeps its seats";
  hud_->toggleEightMax(kTables[2].title);
  EXPECT_EQ(seats(kTables[2].session), 9);
}

}  // namespace
}  // namespace tarnwick::hud
