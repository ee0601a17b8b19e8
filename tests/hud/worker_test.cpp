// The HUD pass over stored sessions and a fake window list: what is shown
// when, which hands each table's statistics cover, the replayer table, the
// long-term intervals, hand-overs during a pass and the 8-max toggle.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <numeric>
#include <thread>

#include "common/WaitFor.h"
#include "hud/HudScene.h"
#include "hud/HudTexts.h"
#include "platform/time/LocalTime.h"
#include "support/HudFixture.h"

namespace tarnwick::hud {
namespace {

using testing::clientWindow;
using testing::FixtureSession;
using testing::HudHarness;
using testing::HudStores;
using testing::liveEntry;
using testing::plainSession;

// A session id and its window title share the table name and the stakes but differ in order and in
// the start time, which the title lacks. A pass therefore has to match the two; comparing them for
// equality would find nothing.
const std::string kAquila = "Aquila II Hold'em No Limit ($0.01/$0.02 USD) - 2010/05/01 20:00:00 ET";
const std::string kAquilaTitle = "Aquila II - $0.01/$0.02 USD - No Limit Hold'em";
const std::string kVega = "Vega Hold'em No Limit ($0.01/$0.02 USD) - 2010/05/01 20:05:00 ET";
const std::string kVegaTitle = "Vega - $0.01/$0.02 USD - No Limit Hold'em";

// The active application is given by name apart from the window list, so a test can leave a table
// in the list while something else is in front. An empty name stands for another application in
// the cases below.
WindowScan scanOf(std::vector<ClientWindowInfo> windows, std::string activeApp = "PokerStars") {
  WindowScan s;
  s.available = true;
  s.activeApp = std::move(activeApp);
  s.windows = std::move(windows);
  return s;
}

// The same with the program's own floating panel (the HUD control panel)
// as the active window.
WindowScan underOwnPanel(std::vector<ClientWindowInfo> windows) {
  // The active application is the same as when one of the program's ordinary windows is in front.
  // Only the flag set next tells the two apart, and the tests expect opposite results for them.
  WindowScan s = scanOf(std::move(windows), kProgramName);
  s.activeIsOwnPanel = true;
  return s;
}

// Tables share their size and height on the screen; a test that shows two of them passes a
// different x so that they do not lie on top of each other.
ClientWindowInfo table(const std::string& title, bool active = false, double x = 100) {
  return clientWindow(title, x, 100, 760, 548, "PokerStars", active);
}

// 45 hands at six seats; seat 3 holds "Early" for hands 1-39 and "Late" from
// hand 40; seat 0's chip change in hand i is i, so its cash result names
// the hands counted.
FixtureSession aquila45() {
  FixtureSession s = plainSession(kAquila, 6, 45);
  // Each range is first hand, last hand, seat. This replaces the player whom plainSession put in
  // seat 3.
  s.players[3] = {"Early", {{1, 39, 3}}};
  // "Late" becomes players[6] although he sits at seat 3, so from here on an index into players is
  // not always a seat number.
  s.players.push_back({"Late", {{40, 45, 3}}});
  for (auto& h : s.hands) {
    // Distinct amounts make the sum reveal which hands were counted, not just how many: hands
    // 36-45 give 405, while any other ten hands in a row give another sum.
    h.change.set(0, h.handid);
    h.change.set(3, 1);
  }
  // Two hands far apart get cards, so a test can tell which hand the shown cards come from: hand
  // 11 is the one before the replayed hand 12, and hand 45 is the last of the session.
  s.hands[10].cards.set(0, "ASKH");  // hand 11
  s.hands[44].cards.set(0, "QDJC");  // hand 45
  return s;
}

// Both ends are included. With last below first the loop does not run and the sum is 0, which the
// replayer case at the first hand relies on with the range 1 to 0.
std::int64_t sumOf(int first, int last) {
  std::int64_t sum = 0;
  for (int i = first; i <= last; ++i) sum += i;
  return sum;
}

class HudPass : public ::testing::Test {
 protected:
  // gtest builds the fixture anew for each test. The harness is a local of the test body, so it is
  // destroyed before this member.
  HudStores stores;
};

TEST_F(HudPass, ShowsAndHidesByWhatIsInFront) {
  const FixtureSession s = aquila45();
  ASSERT_TRUE(stores.store(s));
  HudHarness h(stores);
  h.hud().setLiveSessionsParsed({{kAquila, liveEntry(s)}});

  h.source.set(scanOf({table(kAquilaTitle, true)}));
  auto snap = h.pass();
  ASSERT_EQ(snap->tables.size(), 1u);
  EXPECT_EQ(snap->frontWindow, 0);
  EXPECT_EQ(snap->window, Visibility::Show);
  EXPECT_EQ(snap->panels, Visibility::Show);
  EXPECT_TRUE(snap->newData);
  EXPECT_EQ(snap->tables[0].seats[0].name, "P0");
  EXPECT_EQ(snap->tables[0].heroSeat, 0);

  // The expected front window is compared only in rows that still have a table; in the other rows
  // the value only serves the check of the playback pane.
  struct Case {
    const char* name;
    WindowScan scan;
    int frontWindow;
    Visibility window, panels;
    std::size_t tables;
  };
  // The lobby belongs to the poker client and is active, but its title matches no session. It
  // shows that the client being in front is not enough to show the panels.
  auto lobby = clientWindow("PokerStars Lobby", 0, 0, 900, 700, "PokerStars", true);
  auto minimized = table(kAquilaTitle, true);
  minimized.minimized = true;
  // The rows run one after another on the same harness, so each pass starts from the state the
  // previous row left behind, and a row must hold whatever came before it.
  const Case cases[] = {
      {"the program's control panel over the table", underOwnPanel({table(kAquilaTitle)}), 0,
       Visibility::Show, Visibility::Show, 1},
      {"client lobby in front", scanOf({table(kAquilaTitle), lobby}), kFrontWindowNone,
       Visibility::Hide, Visibility::Hide, 1},
      {"another application", scanOf({table(kAquilaTitle)}, ""), kFrontWindowNone, Visibility::Hide,
       Visibility::Hide, 0},
      {"the program itself", scanOf({table(kAquilaTitle)}, kProgramName), kFrontWindowSelf,
       Visibility::Show, Visibility::Keep, 1},
      {"an unmatched table", scanOf({table(kAquilaTitle), table("Zeta - $1/$2", true, 900)}),
       kFrontWindowUnmatched, Visibility::Show, Visibility::Show, 1},
      {"the table minimized", scanOf({minimized, lobby}), kFrontWindowNone, Visibility::Hide,
       Visibility::Keep, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each row, so that the pane's visibility in the snapshot is decided by this
    // row's scan and not by an earlier one.
    h.hud().setPlaybackPaneInFront(true);
    h.source.set(c.scan);
    snap = h.pass();
    EXPECT_EQ(snap->tables.size(), c.tables);
    EXPECT_EQ(snap->window, c.window);
    EXPECT_EQ(snap->panels, c.panels);
    if (c.tables) {
      EXPECT_EQ(snap->frontWindow, c.frontWindow);
    }
    // The pane is expected to go in one row only, the program itself in front with a table still
    // matched. In all the others one side of this condition is true.
    EXPECT_EQ(snap->playbackPaneVisible, c.frontWindow != kFrontWindowSelf || c.tables == 0);
  }
}

TEST_F(HudPass, LiveTablesCountTheirLastHands) {
  const FixtureSession s = aquila45();
  ASSERT_TRUE(stores.store(s));
  HudHarness h(stores);
  h.hud().setLiveSessionsParsed({{kAquila, liveEntry(s)}});
  h.source.set(scanOf({table(kAquilaTitle, true)}));

  struct Case {
    int interval;
    int first;
    int hands;  // of the players seated all along
  };
  // The count goes down from 30 to 10 and then up to 45, so figures must be both dropped and added
  // again when the interval changes. Interval 1 covers hands 16-45, interval 0 hands 36-45, and
  // interval 2 the whole session.
  for (const Case& c : {Case{1, 16, 30}, Case{0, 36, 10}, Case{2, 1, 45}}) {
    SCOPED_TRACE(c.interval);
    h.hud().setHUDStatInterval(c.interval);
    const HudTable& t = h.pass()->tables.at(0);
    EXPECT_EQ(t.seats[0].counts.thp, c.hands);
    EXPECT_EQ(t.seats[0].cashResults, sumOf(c.first, 45));
    // Sat down at hand 40: only his own hands.
    EXPECT_EQ(t.seats[3].name, "Late");
    // Hands 40 to 45 lie inside even the shortest interval, which starts at hand 36, so the count
    // is 6 in every round.
    EXPECT_EQ(t.seats[3].counts.thp, 6);
    // The cards and the hand count below belong to the session's last hand and its length, so they
    // stay the same whatever the interval.
    EXPECT_EQ(t.seats[0].holeCards, (std::array<std::string, 2>{"QD", "JC"}));
    EXPECT_EQ(t.handCount, 45);
  }

  // The interval changes while no table is matched (another application in
  // front): the table shows the new interval's hands when it is back.
  h.source.set(scanOf({table(kAquilaTitle)}, ""));
  // The loop above ended on interval 2, so figures kept from then would give 45 hands instead of
  // 10 when the table returns.
  h.hud().setHUDStatInterval(0);
  EXPECT_TRUE(h.pass()->tables.empty());
  h.source.set(scanOf({table(kAquilaTitle, true)}));
  EXPECT_EQ(h.pass()->tables.at(0).seats[0].counts.thp, 10);
}

TEST_F(HudPass, AnUnchangedSessionIsNotReadAgain) {
  FixtureSession s = aquila45();
  ASSERT_TRUE(stores.store(s));
  HudHarness h(stores);
  h.hud().setLiveSessionsParsed({{kAquila, liveEntry(s)}});
  h.source.set(scanOf({table(kAquilaTitle, true)}));
  ASSERT_TRUE(h.pass()->newData);
  // The counter runs on over the whole test, so the later checks are written as additions to this
  // value.
  const auto read = h.hud().handsReadForTesting();
  EXPECT_EQ(read, 45u);
  EXPECT_FALSE(h.pass()->newData);

  // The import stores the session again with two more hands: the hand read
  // again to check the rest and the two new ones.
  s.hands.push_back(testing::plainHand(46, 6));
  s.hands.push_back(testing::plainHand(47, 6));
  // Players still seated at hand 45 stay for the two new hands. "Early" left at hand 39 and is not
  // extended; "Late" now spans hands 40-47, which makes the 8 hands expected below.
  for (auto& p : s.players)
    if (p.ranges[0].last == 45) p.ranges[0].last = 47;
  ASSERT_TRUE(stores.store(s));
  h.hud().setLiveSessionsParsed({{kAquila, liveEntry(s)}});
  auto snap = h.pass();
  EXPECT_TRUE(snap->newData);
  EXPECT_EQ(h.hud().handsReadForTesting(), read + 3);
  EXPECT_EQ(snap->tables[0].seats[1].counts.thp, 47);
  EXPECT_EQ(snap->tables[0].seats[3].counts.thp, 8);

  // A hand that changed (a cut hand stored complete) reads the session anew.
  s.hands.back().flagp.set(1, "7");
  ASSERT_TRUE(stores.store(s));
  h.hud().setLiveSessionsParsed({{kAquila, liveEntry(s)}});
  snap = h.pass();
  // One hand is read and found to differ, then all 47 are read from the start. The total is 45 + 3
  // + 1 + 47 = 96.
  EXPECT_EQ(h.hud().handsReadForTesting(), read + 3 + 1 + 47);
  // The changed hand is the only one in which seat 1 enters the pot. Figures kept from the
  // previous pass would give 0 here.
  EXPECT_EQ(snap->tables[0].seats[1].counts.at(Count::vpp, 1), 1);
}

class ReplayerPass : public HudPass {
 protected:
  // The replayer showing `id` at `hand`, its window in front.
  void replay(HudHarness& h, const FixtureSession& s, int hand, const LiveSessions& others = {}) {
    // The replayer's entry goes through the same dictionary as the imported sessions, so the
    // snapshot handed to the HUD holds both kinds side by side.
    LiveSessionsDict dict;
    dict.takeImport(others);
    dict.setReplayerEntry(testing::replayerEntry(s, hand));
    h.hud().setLiveSessionsParsed(dict.snapshot());
    ClientWindowInfo w = clientWindow("Poker Stars: " + s.id, 0, 0, 712, 654, "", true);
    // The replayer's window is handed over on its own and does not appear in the scan. That is why
    // the window list below is empty and the active application is the program itself.
    h.hud().setReplayerWindow(w);
    h.source.set(scanOf({}, kProgramName));
  }
};

TEST_F(ReplayerPass, CountsTheHandsBeforeTheOneReplayed) {
  FixtureSession s = aquila45();
  // Index 30 is hand 31, as hand numbers start at 1. Of the cases below only the last one counts
  // hands that far.
  s.hands[30].sittingout.set(0, 1);  // seat 0 sat out hand 31
  ASSERT_TRUE(stores.store(s));
  HudHarness h(stores);
  struct Case {
    int hand, interval;
    int first, last;  // hands counted
    std::array<std::string, 2> cards;
  };
  // The range ends one hand before the replayed one, and the cards are those of that previous
  // hand. Hand 12 with the ten-hand interval counts 2-11 and shows hand 11's cards; hand 5 has
  // only four hands before it, fewer than its interval allows, and hand 4 has no cards stored.
  const Case cases[] = {{12, 0, 2, 11, {"AS", "KH"}},
                        {5, 1, 1, 4, {"", ""}},
                        {1, 0, 1, 0, {"??", "??"}},  // none yet at the first hand
                        {60, 2, 1, 44, {"", ""}}};  // a hand beyond the store: the last one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hand);
    h.hud().setHUDStatInterval(c.interval);
    replay(h, s, c.hand);
    auto snap = h.pass();
    ASSERT_EQ(snap->tables.size(), 1u);
    const HudTable& t = snap->tables[0];
    EXPECT_TRUE(t.replayer);
    EXPECT_EQ(t.sessionId, kAquila);
    EXPECT_EQ(snap->frontWindow, 0);
    // For the range 1-44 the hand sat out takes 31 from the sum and one from the count: 990
    // becomes 959 and 44 becomes 43.
    const bool satOut = c.first <= 31 && 31 <= c.last;
    EXPECT_EQ(t.seats[0].cashResults, sumOf(c.first, c.last) - (satOut ? 31 : 0));
    EXPECT_EQ(t.seats[0].counts.thp, c.last - c.first + 1 - (satOut ? 1 : 0));
    EXPECT_EQ(t.seats[0].holeCards, c.cards);
    // The names follow the replayed hand itself, not the counted ones: at hand 60, taken as hand
    // 45, seat 3 is "Late".
    EXPECT_EQ(t.seats[3].name, c.hand >= 40 ? "Late" : "Early");
  }
  // Every seat's hand count is that of the hands before the one replayed,
  // the hero's too, also at the first hand.
  EXPECT_EQ(statText(kStatHands, h.hud().snapshot()->tables[0].seats[0]), "43");
  // snapshot() gives what the last pass published, here the case at hand 60. Its 44 counted hands
  // stand for seat 1, while seat 0 has one fewer for the hand it sat out.
  EXPECT_EQ(statText(kStatHands, h.hud().snapshot()->tables[0].seats[1]), "44");
  // Going back from the end to the first hand must bring the figures down to zero, not leave those
  // of the later position.
  replay(h, s, 1);
  const HudTable& first = h.pass()->tables[0];
  EXPECT_EQ(first.handCount, 0);
  for (int seat : {0, 1}) EXPECT_EQ(statText(kStatHands, first.seats[seat]), "0") << seat;
}

// The HUD control panel comes to the front over the replayer (a click on
// "graphs"): the panels stay on the replayer's table, with the new setting.
// The program's preferences window in front takes them away.
TEST_F(ReplayerPass, TheControlPanelInFrontKeepsThePanelsOnTheReplayerTable) {
  const FixtureSession s = aquila45();
  ASSERT_TRUE(stores.store(s));
  HudHarness h(stores);
  h.hud().setHUDonPlayback(true);
  h.hud().setPlaybackPaneInFront(true);
  replay(h, s, 12);
  auto snap = h.pass();
  ASSERT_EQ(snap->frontWindow, 0);
  EXPECT_FALSE(buildScene(*snap, {}).empty());

  // The same replayer window, now without the focus, because the control panel has taken it.
  ClientWindowInfo behind = clientWindow("Poker Stars: " + s.id, 0, 0, 712, 654, "", false);
  h.hud().setReplayerWindow(behind);
  h.source.set(underOwnPanel({}));
  // Changed while the panel is in front, so the next pass has to bring the new setting into a
  // scene whose table is no longer the active window.
  h.hud().setShowGraphs(true);
  snap = h.pass();
  EXPECT_EQ(snap->frontClient, kFrontSelf);
  EXPECT_EQ(snap->frontWindow, 0);
  EXPECT_EQ(snap->window, Visibility::Show);
  EXPECT_TRUE(snap->playbackPaneVisible);
  const HudScene scene = buildScene(*snap, {});
  EXPECT_EQ(scene.panelRects().size(), 7u) << "six seat panels and the table panel";
  EXPECT_TRUE(std::any_of(scene.items.begin(), scene.items.end(),
                          [](const SceneItem& i) { return i.kind == SceneItem::Kind::fill; }))
      << "the statistics drawn as graphs";

  // The replayer's window is still recorded as inactive. The one thing that changed is that the
  // active window of the program is no longer its own panel, and this alone takes the table out of
  // front.
  h.source.set(scanOf({}, kProgramName));
  snap = h.pass();
  EXPECT_EQ(snap->frontWindow, kFrontWindowSelf);
  EXPECT_FALSE(snap->playbackPaneVisible);
  EXPECT_TRUE(buildScene(*snap, {}).empty());
}

// Whether the replayer's window is the one in front: the display's word
// when it has one (the toolkit's lags after a pop-up of the program's
// panel had the focus), else the toolkit's.
TEST_F(ReplayerPass, TheDisplaySaysWhetherTheReplayerIsInFront) {
  const FixtureSession s = aquila45();
  ASSERT_TRUE(stores.store(s));
  HudHarness h(stores);
  h.hud().setHUDonPlayback(true);
  // The two ids only have to differ from each other and from 0, which means that the display names
  // no window.
  constexpr std::uint32_t kReplayerId = 0x600006, kTableId = 0x400009;
  struct Case {
    const char* what;
    bool toolkitSaysActive;
    std::uint32_t displayActive;  // 0: the display does not say
    bool replayerInFront;
  };
  // In the first two rows the two sources contradict each other and the display wins. In the last
  // two it gives no window, so the toolkit's flag decides.
  const Case cases[] = {
      {"the display has it in front, the toolkit lags", false, kReplayerId, true},
      {"another window in front, the toolkit lags", true, kTableId, false},
      {"the display does not say", true, 0, true},
      {"the display does not say, nor the toolkit", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This sets up the session and the hand, but also an active window without an id. That window
    // is replaced below by the one the row describes.
    replay(h, s, 12);
    ClientWindowInfo w =
        clientWindow("Poker Stars: " + s.id, 0, 0, 712, 654, "", c.toolkitSaysActive);
    w.id = kReplayerId;
    h.hud().setReplayerWindow(w);
    h.hud().setPlaybackPaneInFront(true);
    // The active application is the same in every row, so the result depends only on the window id
    // and the toolkit's flag.
    WindowScan scan = scanOf({}, kProgramName);
    scan.activeWindow = c.displayActive;
    h.source.set(scan);
    const auto snap = h.pass();
    EXPECT_EQ(snap->frontWindow == 0, c.replayerInFront);
    EXPECT_EQ(buildScene(*snap, {}).empty(), !c.replayerInFront);
  }
}

TEST_F(ReplayerPass, AnotherSessionOfTheSameLengthShowsItsOwnPlayers) {
  const FixtureSession first = aquila45();
  // Both sessions have 45 hands and are replayed at hand 12, so neither the length nor the
  // position shows that anything changed. Only the id and the players differ.
  FixtureSession second = plainSession(kVega, 6, 45, "V");
  ASSERT_TRUE(stores.store(first));
  ASSERT_TRUE(stores.store(second));
  HudHarness h(stores);
  replay(h, first, 12);
  EXPECT_EQ(h.pass()->tables[0].seats[1].name, "P1");
  replay(h, second, 12);
  const HudTable& t = h.pass()->tables[0];
  EXPECT_EQ(t.seats[1].name, "V1");
  // The second session has no chip changes, so anything other than 0 would be left over from the
  // first one.
  EXPECT_EQ(t.seats[0].cashResults, 0);
}

TEST_F(HudPass, ANewSessionLeavesEveryTableItsOwnPlayers) {
  const FixtureSession a = aquila45();
  const FixtureSession v = plainSession(kVega, 6, 20, "V");
  // This session comes before the other two both by name and by start time. When it joins, their
  // positions in either order shift, and a table tied to a position instead of its session id
  // would show another table's players.
  const std::string early = "Acamar Hold'em No Limit ($0.01/$0.02 USD) - 2010/05/01 19:00:00 ET";
  const FixtureSession e = plainSession(early, 6, 5, "A");
  for (const auto* s : {&a, &v, &e}) ASSERT_TRUE(stores.store(*s));
  HudHarness h(stores);
  h.hud().setLiveSessionsParsed({{kAquila, liveEntry(a)}, {kVega, liveEntry(v)}});
  h.source.set(scanOf({table(kAquilaTitle, true), table(kVegaTitle, false, 900)}));
  auto snap = h.pass();
  ASSERT_EQ(snap->tables.size(), 2u);

  h.hud().setLiveSessionsParsed(
      {{kAquila, liveEntry(a, false)}, {kVega, liveEntry(v, false)}, {early, liveEntry(e)}});
  h.source.set(scanOf({table(kAquilaTitle, true), table(kVegaTitle, false, 900),
                       table("Acamar - $0.01/$0.02 USD", false, 500)}));
  snap = h.pass();
  ASSERT_EQ(snap->tables.size(), 3u);
  // Tables are looked up by session id, so the checks do not depend on their order in the
  // snapshot.
  EXPECT_EQ(snap->table(early)->seats[2].name, "A2");
  EXPECT_EQ(snap->table(kAquila)->seats[2].name, "P2");
  EXPECT_EQ(snap->table(kVega)->seats[2].name, "V2");
  EXPECT_EQ(snap->table(kVega)->seats[2].counts.thp, 20);
  EXPECT_EQ(snap->table(kVega)->window.title, kVegaTitle);
}

// Three sessions of "Bob": 19:00 and 21:00 the day before the replayed one
// (2010/05/01 20:00). Bob enters the pot in 5 of 10, 3 of 20 and every hand.
class LongTermPass : public ReplayerPass {
 protected:
  // The sessions differ in length and in how often Bob enters the pot, so a total tells which of
  // them were added: 10, 20 and 30 hands with 5, 3 and 30 entries.
  void SetUp() override {
    before = session("Alpha Hold'em No Limit", "2010/04/30 19:00", 10, 5);
    dayBefore = session("Beta Hold'em No Limit", "2010/04/30 21:00", 20, 3);
    replayed = session(kAquila, "2010/05/01 20:00", 30, 30);
    for (const auto* s : {&before, &dayBefore, &replayed}) ASSERT_TRUE(stores.store(*s));
  }
  static FixtureSession session(const std::string& id, const std::string& dt, int hands, int vpip) {
    FixtureSession s = plainSession(id, 6, hands, "X");
    s.dt = dt;
    // Statistics over several sessions are gathered by player name, so the same name in each
    // session is what links them.
    s.players[1].name = "Bob";
    s.hero = "X0";
    // The flags go to the first hands at seat 1, Bob's seat. vpip must not be larger than hands,
    // or the index runs past the end.
    for (int i = 0; i < vpip; ++i) s.hands[i].flagp.set(1, "7");
    return s;
  }
  FixtureSession before, dayBefore, replayed;
};

TEST_F(LongTermPass, ReplayerTableAddsTheDayBeforeToTheHandsBeforeTheCurrentOne) {
  HudHarness h(stores);
  h.hud().setHUDStatInterval(3);
  replay(h, replayed, 12);
  const SeatStats& bob = h.pass()->tables.at(0).seats[1];
  EXPECT_EQ(bob.name, "Bob");
  // The second session began 23 hours before the replayed one and counts in full; the first began
  // 25 hours before and is left out. From the replayed session come the 11 hands before hand 12.
  EXPECT_EQ(bob.counts.thp, 20 + 11);
  EXPECT_EQ(bob.counts.at(Count::vpp, 1), 3 + 11);
  // Bob entered the pot in 14 of 31 hands, which is 45.2 percent.
  EXPECT_EQ(statText(kStatVpip, bob), "45%");
}

TEST_F(LongTermPass, LiveCareerReplacesTheSessionFigures) {
  // A fixed clock keeps the long-term intervals independent of the day the test runs.
  const std::int64_t now = parseSessionDate("2010/05/01 23:00").value();
  HudHarness h(stores, now);
  h.hud().setHUDStatID(kStatAggression, 3);
  h.hud().setHUDStatInterval(7);
  h.hud().setLiveSessionsParsed({{kAquila, liveEntry(replayed)}});
  h.source.set(scanOf({table(kAquilaTitle, true)}));
  const HudTable& t = h.pass()->tables.at(0);
  // The live session is already among the stored ones, so its 30 hands must count once. Adding the
  // session's own figures to the career ones would give 90 instead of 60.
  EXPECT_EQ(t.seats[1].counts.thp, 10 + 20 + 30);
  EXPECT_EQ(t.seats[1].counts.at(Count::vpp, 1), 5 + 3 + 30);
  EXPECT_EQ(t.seats[1].counts.at(Count::calls, 1), 5 + 3 + 30);
  EXPECT_EQ(t.seats[1].counts.at(Count::calls, 0), 0) << "aggression without preflop";

  // The day: only the session played today.
  h.hud().setHUDStatInterval(3);
  // At 23:00 the two earlier sessions are 26 and 28 hours old, so neither falls within the day.
  EXPECT_EQ(h.pass()->tables.at(0).seats[1].counts.thp, 30);
}

TEST_F(LongTermPass, EverySeatedPlayerGetsLongTermOrSessionFigures) {
  // Bob again, at a table whose hero sat down at hand 2.
  FixtureSession lateHero = plainSession(kVega, 6, 8, "N");
  lateHero.dt = "2010/05/01 21:00";
  lateHero.players[1].name = "Bob";
  // The hero is absent from hand 1, so he has 7 of the 8 hands, and his seat cannot be taken from
  // the first hand alone.
  lateHero.players[2].ranges[0].first = 2;
  lateHero.hero = "N2";
  ASSERT_TRUE(stores.store(lateHero));
  // A session the statistics store does not know.
  const std::string unknownId =
      "Acamar Hold'em No Limit ($0.01/$0.02 USD) - 2010/05/01 21:30:00 ET";
  FixtureSession unknown = plainSession(unknownId, 6, 8, "U");
  unknown.dt = "2010/05/01 21:30";
  // One entry into the pot gives the session's own figures a value that can be told from empty
  // ones.
  unknown.hands[0].flagp.set(1, "7");
  ASSERT_TRUE(stores.store(unknown, false));

  HudHarness h(stores, parseSessionDate("2010/05/01 23:00").value());
  h.hud().setHUDStatInterval(5);
  h.hud().setLiveSessionsParsed({{kVega, liveEntry(lateHero)}, {unknownId, liveEntry(unknown)}});
  h.source.set(scanOf({table(kVegaTitle, true), table("Acamar - $0.01/$0.02 USD", false, 900)}));
  auto snap = h.pass();
  const HudTable& vega = *snap->table(kVega);
  EXPECT_EQ(vega.heroSeat, 2);
  // All of Bob's stored sessions count, although only this table is live for him: 60 earlier hands
  // and the 8 played here. No pot entries were set in this session, so those stay at 38.
  EXPECT_EQ(vega.seats[1].counts.thp, 10 + 20 + 30 + 8);
  EXPECT_EQ(vega.seats[1].counts.at(Count::vpp, 1), 5 + 3 + 30);
  EXPECT_EQ(vega.seats[2].counts.thp, 7);
  const HudTable& acamar = *snap->table(unknownId);
  // With nothing in the statistics store, the seat falls back to the session's own hands instead
  // of showing zeros.
  EXPECT_EQ(acamar.seats[1].counts.thp, 8);
  EXPECT_EQ(acamar.seats[1].counts.at(Count::vpp, 1), 1);
  // One hand of eight is 12.5 percent, and the text shows 12.
  EXPECT_EQ(statText(kStatVpip, acamar.seats[1]), "12%");
}

TEST_F(HudPass, AHandOverDuringAPassIsTakenByTheNextOne) {
  const FixtureSession first = aquila45();
  const FixtureSession second = plainSession(kVega, 6, 45, "V");
  ASSERT_TRUE(stores.store(first));
  ASSERT_TRUE(stores.store(second));
  HudHarness h(stores);
  auto replayerEntry = [](const FixtureSession& s) { return testing::replayerEntry(s, 1); };
  h.hud().setReplayerWindow(clientWindow("Poker Stars: table", 0, 0, 712, 654, "", true));
  h.source.set(scanOf({}, kProgramName));
  h.hud().setLiveSessionsParsed({{kReplayerKey, replayerEntry(first)}});

  // The mutex guards the two flags and heldPass, which are shared between the test and the worker
  // running the hook.
  std::mutex m;
  std::condition_variable cv;
  bool held = false, release = false;
  std::uint64_t heldPass = 0;
  // Installed before start(), so the very first pass already meets it.
  h.hud().setPassHookForTesting([&](const char* stage) {
    if (std::string(stage) != "statistics") return;
    std::unique_lock lock(m);
    // Only the first pass is held. Later ones go straight through, or the pass that should take
    // the new session would be delayed too.
    if (held) return;
    held = true;
    // The held pass has not published yet, so its number is one more than the publishes so far.
    heldPass = h.publishes() + 1;
    cv.notify_all();
    // Waiting gives up the mutex, which lets the test see held and later set release. The
    // condition is checked again after each wake-up, so a spurious one does not let the pass go
    // early.
    cv.wait(lock, [&] { return release; });
  });
  h.hud().start();
  h.hud().recalculate();
  {
    std::unique_lock lock(m);
    // The wait has a limit, so a worker that never reaches the stage fails the test instead of
    // hanging it.
    ASSERT_TRUE(cv.wait_for(lock, tarnwick::testing::kEventLimit, [&] { return held; }));
  }
  // The pass is held: the new session comes in now.
  h.hud().setLiveSessionsParsed({{kReplayerKey, replayerEntry(second)}});
  {
    // The flag changes under the mutex, so the worker cannot test it, miss the notification and
    // then sleep on.
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  std::shared_ptr<const HudSnapshot> snap;
  // The held pass may still publish the first session, so the test polls until a player of the
  // second one appears; "V1" sits only there.
  ASSERT_TRUE(tarnwick::testing::waitUntil(
      [&] {
        snap = h.hud().snapshot();
        return !snap->tables.empty() && snap->tables[0].seats[1].name == "V1";
      },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }))
      << "the hand-over was lost";
  // heldPass can be read without the mutex: it is written once, before held was seen as true, and
  // the hook returns early from then on.
  EXPECT_LE(snap->pass, heldPass + 1) << "within the pass after the held one";
  // The hook refers to locals of this test, so the worker has to stop before they go out of scope.
  h.hud().terminate();
}

TEST_F(HudPass, EightMaxToggleOnFullTiltNineSeatTables) {
  FixtureSession ft =
      plainSession("Deuce - $1/$2 - No Limit Hold'em - 21:42:27 ET - 2010/05/02", 9, 5);
  ft.site = "FT";
  FixtureSession ps = plainSession(kAquila, 8, 5);
  ASSERT_TRUE(stores.store(ft));
  ASSERT_TRUE(stores.store(ps));
  HudHarness h(stores);
  h.hud().setLiveSessionsParsed({{ft.id, liveEntry(ft)}, {kAquila, liveEntry(ps)}});
  // The title ends in the logged-in player where the session id has the time and date, so this
  // table too is found by matching and not by equality.
  const std::string ftTitle = "Deuce - $1/$2 - No Limit Hold'em - Logged In As P0";
  h.source.set(scanOf({clientWindow(ftTitle, 0, 0, 794, 569, "Full Tilt Poker", true),
                       table(kAquilaTitle, false, 900)},
                      "Full Tilt Poker"));
  // Each call runs a new pass, so a toggle made just before it shows in the seat count.
  auto seatsOf = [&](const std::string& key) { return h.pass()->table(key)->seatCount; };
  EXPECT_EQ(seatsOf(ft.id), 9);
  // The toggle takes the window title, while the result is read by session id; the pass connects
  // the two.
  h.hud().toggleEightMax(ftTitle);
  EXPECT_EQ(seatsOf(ft.id), 8);
  h.hud().toggleEightMax(kAquilaTitle);
  EXPECT_EQ(seatsOf(kAquila), 8) << "a PokerStars eight-seat table stays one";
  h.hud().toggleEightMax(ftTitle);
  // A second toggle undoes the first, so the nine stored seats are back.
  EXPECT_EQ(seatsOf(ft.id), 9);
  EXPECT_EQ(seatsOf(kAquila), 8);
}

}  // namespace
}  // namespace tarnwick::hud
