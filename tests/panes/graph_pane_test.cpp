// The graph pane's core: the scale and number texts, the 10-hand window
// and the current hand, clicks on the graph, the change test, and the data
// step over small sessions (starting stacks, stacks after each hand, seat
// stretches that end or begin inside the window, heads-up opponents, the
// pots graph's scale).

#include <gtest/gtest.h>

#include <tuple>

#include <chrono>

#include "panes/graph/GraphChart.h"
#include "panes/graph/WickGraph.h"
#include "panes/support/GraphFixtures.h"

namespace tarnwick::panes {
namespace {

using testing::FakeGraphSource;

TEST(GraphScale, StepsAndRounding) {
  // The round step (1, 2 or 5 times a power of ten) of a tenth of the
  // maximum.
  const std::pair<std::int64_t, std::int64_t> steps[] = {
      {10, 1},      {11, 2},     {19, 2},      {20, 2},        {21, 5},
      {50, 5},      {100, 10},   {1000, 100},  {1234, 200},    {2450, 500},
      {400775, 50000},           {499999999, 50000000},        {500000001, 100000000}};
  for (auto [m, step] : steps) EXPECT_EQ(getYAxisIncrementFromMax(m), step) << m;
  EXPECT_EQ(roundUpToStep(1234, 250), 1250);
  EXPECT_EQ(roundUpToStep(1000, 250), 1000);
  EXPECT_EQ(roundUpToStep(7, 0), 7);
}

TEST(GraphTexts, MoneyBigBlindsAndChanges) {
  EXPECT_EQ(moneyText(99999, 1), "$999.99");
  EXPECT_EQ(moneyText(1250, 2), "€12.50 ");  // euro texts end with a blank
  EXPECT_EQ(moneyText(1250, 3), "£12.50");
  // The big-blind width follows the amount in cents, not the figure.
  EXPECT_EQ(bigBlindText(2.0, 100000), " 2.0 bb");
  EXPECT_EQ(bigBlindText(2.5, 999), "2.5 bb");

  GraphSettings cash;
  cash.cashgame = true;
  cash.realmoney = true;
  GraphSettings cents = cash;
  cents.showdecimal = true;
  GraphSettings tournament;
  GraphSettings playMoney = cash;
  playMoney.realmoney = false;
  const struct {
    const GraphSettings& s;
    std::int64_t change;
    const char* text;
  } cases[] = {
      {cash, -250, "-$2"}, {cash, 250, "+$2"},        {tournament, -250, "-250"},
      {tournament, 250, "+250"}, {cents, -50, "-$0.50"}, {playMoney, 250, "+2"},
  };
  for (const auto& c : cases) EXPECT_EQ(changeText(c.change, c.s), c.text) << c.change;
}

// A pane over a fake session, with the worker running.
class Pane {
 public:
  explicit Pane(FakeGraphSource& source) : pane_(source, main_) {
    pane_.start();
    pane_.setInFront(true);
  }
  ~Pane() { pane_.terminate(); }
  WickGraph* operator->() { return &pane_; }

  void choose(const std::string& id, int hands, int type = 2) {
    WickGraph::SessionChoice c;
    c.sessionId = id;
    c.hero = "Hero";
    c.handCount = hands;
    c.sessionType = type;
    pane_.setNewSessionHandCount(c);
  }

  // Waits until every run asked for has finished and the displayed
  // settings are the requested ones.
  GraphPublishedPtr settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      main_.drainFor(std::chrono::milliseconds(2));
      auto p = pane_.published();
      if (pane_.idle() && p && p->settings == pane_.requested()) {
        main_.drain();
        return p;
      }
    }
    ADD_FAILURE() << "no result";
    return nullptr;
  }

  std::pair<int, int> window() {
    auto p = settle();
    return p ? std::pair{p->settings.minhand, p->settings.maxhand} : std::pair{0, 0};
  }

 private:
  QueuedMainThread main_;
  WickGraph pane_;
};

// Session "S30": 30 hands, the hero in seat 0 throughout.
struct ThirtyHands : FakeGraphSource {
  ThirtyHands() : FakeGraphSource("S30", 6) {
    player(0, "Hero", {{1, 30, 0}});
    for (int h = 0; h < 30; ++h) hand({1500, 1500});
  }
};

// Brings a 30-hand session into the 10-hand window 11-20.
void windowElevenToTwenty(Pane& p) {
  p.choose("S30", 30);
  p.settle();
  p->setAllHands(false);
  p->recalculate();
  ASSERT_EQ(p.window(), (std::pair{1, 10}));
  p->setCurHand(15);
  ASSERT_EQ(p.window(), (std::pair{11, 20}));
}

TEST(GraphWindow, FollowsTheReplayersHand) {
  const struct {
    int hand;
    std::pair<int, int> window;
  } cases[] = {{20, {20, 29}}, {11, {2, 11}}, {25, {21, 30}}, {16, {11, 20}}};
  for (const auto& c : cases) {
    ThirtyHands source;
    Pane p(source);
    windowElevenToTwenty(p);
    p->setCurHand(c.hand);
    EXPECT_EQ(p.window(), c.window) << c.hand;
    EXPECT_EQ(p->curhand(), c.hand);
  }
  // The session's last hand from the window 21-30 leaves the window.
  ThirtyHands source;
  Pane p(source);
  windowElevenToTwenty(p);
  p->setCurHand(25);
  ASSERT_EQ(p.window(), (std::pair{21, 30}));
  const auto runs = p->runCount();
  p->setCurHand(30);
  EXPECT_EQ(p.window(), (std::pair{21, 30}));
  EXPECT_EQ(p->runCount(), runs);
  // Ten hands or fewer: always the whole session.
  EXPECT_EQ(setMinAndMax({1, 8}, 5, 8, false), (HandWindow{1, 8}));
}

TEST(GraphWindow, ClicksNameAShownHandAndMoveTheWindowOnlyAtItsEdges) {
  ThirtyHands source;
  Pane p(source);
  windowElevenToTwenty(p);
  const double width = 600;  // 60 per hand
  const struct {
    double x;
    int hand;
    bool moves;
  } cases[] = {
      {65, 12, false},   // column 1
      {599, 20, true},   // the last column, not the session's last hand
      {600, 20, true},   // a release at the right edge names no hand past it
      {-30, 11, true},   // a release left of the view: the first hand shown
  };
  for (const auto& c : cases) {
    windowElevenToTwenty(p);
    p->setCurHand(15);
    const auto runs = p->runCount();
    EXPECT_EQ(p->mouseUp(c.x, width), std::optional<int>(c.hand)) << c.x;
    p.settle();
    EXPECT_EQ(p->runCount() > runs, c.moves) << c.x;
  }
  // With every hand shown, clicking the current hand does nothing.
  p->setAllHands(true);
  p->recalculate();
  p.settle();
  p->setCurHand(7);
  EXPECT_EQ(p->mouseUp(6 * 20 + 1, width), std::nullopt);  // 20 per hand: hand 7
  EXPECT_EQ(p->mouseUp(7 * 20 + 1, width), std::optional<int>(8));
}

TEST(GraphWindow, ClickAtTheSessionEdgesOnlyMovesTheMarker) {
  ThirtyHands source;
  Pane p(source);
  windowElevenToTwenty(p);
  p->setCurHand(25);
  ASSERT_EQ(p.window(), (std::pair{21, 30}));
  const auto runs = p->runCount();
  EXPECT_EQ(p->mouseUp(599, 600), std::optional<int>(30));
  p.settle();
  EXPECT_EQ(p->runCount(), runs);
  EXPECT_EQ(p->curhand(), 30);
}

TEST(GraphChangeTest, SessionAndSettingsButNotTheCurrentHand) {
  ThirtyHands source;
  Pane p(source);
  p.choose("S30", 30);
  const auto first = p.settle();
  ASSERT_TRUE(first);
  p->setCurHand(9);
  EXPECT_FALSE(p->settingsChangedSincePreviousDisplay());
  // Another session with the same hand count and players is drawn.
  source.sessionRow.sessionid = "S31";
  p.choose("S31", 30);
  const auto second = p.settle();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->settings.sessionId, "S31");
  EXPECT_TRUE(second->result.hasSession);
  // Label mode 2 turns both kinds of labels off.
  p->setDrawInflections(2);
  EXPECT_FALSE(p->requested().showinflections);
  EXPECT_FALSE(p->requested().showbigblinds);
}

GraphSettings settingsFor(const std::string& id, int hands, std::array<int, 4> players,
                          int type = 2) {
  return testing::graphSettings(id, hands, players, type);
}

GraphResult dataOf(FakeGraphSource& source, const GraphSettings& s) {
  QueuedMainThread main;
  WickGraph pane(source, main);
  auto r = pane.generateData(s, [] { return false; });
  EXPECT_TRUE(r);
  return r ? *r : GraphResult{};
}

TEST(GraphData, TournamentStartingStack) {
  const struct {
    std::vector<std::int64_t> stacks;
    std::int64_t start;
  } cases[] = {{{1500, 1500, 0, 3000}, 1500}, {{0, 1500, 1500, 3000}, 2000}};
  for (const auto& c : cases) {
    FakeGraphSource source("T", 4);
    source.player(0, "Hero", {{1, 1, 1}});
    source.hand(c.stacks);
    EXPECT_EQ(dataOf(source, settingsFor("T", 1, {1, 0, 0, 0})).startstack, c.start);
  }
}

TEST(GraphData, PotsScaleOfACashSession) {
  for (auto [largest, step, max] : {std::tuple{1234, 200, 1400}, std::tuple{1000, 100, 1000}}) {
    FakeGraphSource source("C", 6, "Cash");
    source.player(0, "Hero", {{1, 2, 0}});
    source.hand({500, 500}).totalpot = 300;
    source.hand({500, 500}).totalpot = largest;
    GraphSettings s = settingsFor("C", 2, {1, 0, 0, 0}, 1);
    s.graphtype = kPotsGraph;
    const GraphResult r = dataOf(source, s);
    EXPECT_EQ(r.startstack, step);
    EXPECT_EQ(r.maxchips, max);
  }
}

TEST(GraphData, StacksAfterEachHandAlongSeatStretches) {
  // Villain plays hands 1-5 in seat 1, leaves, returns in seat 3 for hands
  // 13-16 and moves to seat 2 for 18-30. Window 11-20.
  FakeGraphSource source("T", 6);
  source.player(0, "Hero", {{1, 30, 0}});
  source.player(1, "Villain", {{1, 5, 1}, {13, 16, 3}, {18, 30, 2}});
  for (int h = 1; h <= 30; ++h) {
    HandRow& hand = source.hand({1000 + h, 2000, 3000 + h, 4000 + 2 * h});
    hand.change.set(3, h == 16 ? 77 : 0);  // what the replay of hand 16 adds
  }
  GraphSettings s = settingsFor("T", 30, {1, 2, 0, 0});
  s.minhand = 11;
  s.maxhand = 20;
  const GraphResult r = dataOf(source, s);
  // Replayed where a stretch in use ends (16) and at the last hand shown.
  std::vector<int> replayed;
  for (const auto& [h, stacks] : r.stacksAfter) replayed.push_back(h);
  EXPECT_EQ(replayed, (std::vector<int>{16, 20}));
  EXPECT_EQ(source.replays.load(), 2);

  const GraphPlayer& v = r.players[1];
  ASSERT_EQ(v.hands.size(), 7u);  // 13-16, 18-20
  EXPECT_EQ(v.hands.front().hand, 13);
  EXPECT_EQ(v.hands.front().seat, 3);
  EXPECT_TRUE(v.hands.front().firstOfRange);
  // Within a stretch the stack after a hand is the next hand's start.
  EXPECT_EQ(v.at(13)->after, 4000 + 2 * 14);
  EXPECT_EQ(v.at(13)->change, 2);
  // At its end the replayed stack.
  EXPECT_EQ(v.at(16)->after, 4000 + 2 * 16 + 77);
  EXPECT_EQ(v.at(18)->seat, 2);
  EXPECT_EQ(v.at(20)->after, 3000 + 20);
  EXPECT_EQ(v.at(17), nullptr);
  // The vertical maximum: the largest stack of a chosen player, rounded to
  // the starting stack (hand 1's seat 0: 1001).
  EXPECT_EQ(r.startstack, 1001);
  EXPECT_EQ(r.maxchips, 5005);
}

TEST(GraphData, CashStacksAfterAreStartPlusChange) {
  FakeGraphSource source("C", 6, "Cash");
  source.player(0, "Hero", {{1, 3, 0}});
  for (int h = 1; h <= 3; ++h) source.hand({2000, 1500}).change.set(0, -100 * h);
  const GraphResult r = dataOf(source, settingsFor("C", 3, {1, 0, 0, 0}, 1));
  for (int h = 1; h <= 3; ++h) EXPECT_EQ(r.players[0].at(h)->after, 2000 - 100 * h) << h;
  // Largest stack 2000: step 200 (2450 would give 500), ten steps.
  EXPECT_EQ(r.startstack, 200);
  EXPECT_EQ(r.maxchips, 2000);
}

TEST(GraphData, HeadsUpOpponentsInPlayerOrderFromTheHerosSeat) {
  // The list starts at the player key facing the hero's first seat ("p0"
  // for seat 1, "p1" for seat 0), then goes on at "p2".
  for (int heroSeat : {0, 1}) {
    FakeGraphSource source("H", 2, "HU");
    const int heroKey = heroSeat;
    source.player(0, heroKey == 0 ? "Hero" : "A", {{1, 10, 0}});
    source.player(1, heroKey == 1 ? "Hero" : "A", {{1, 10, 1}});
    source.player(2, "B", {{11, 20, 1 - heroSeat}});
    source.player(3, "C", {{21, 30, 1 - heroSeat}});
    for (int h = 0; h < 30; ++h) source.hand({1500, 1500});
    const GraphResult r = dataOf(source, settingsFor("H", 30, {0, 0, 0, 0}));
    EXPECT_EQ(r.villain_names, (std::vector<std::string>{"A", "B", "C"})) << heroSeat;
    EXPECT_EQ(r.headsup_match_hands, (std::vector<int>{1, 11, 21})) << heroSeat;
  }
  // Not heads-up: no opponent lists.
  FakeGraphSource ring("R", 6);
  ring.player(0, "Hero", {{1, 1, 0}});
  ring.hand({1500, 1500});
  EXPECT_TRUE(dataOf(ring, settingsFor("R", 1, {1, 0, 0, 0})).villain_names.empty());
}

TEST(GraphData, AHeroNamedNowhereStillGivesAGraph) {
  FakeGraphSource source("T", 6);
  source.player(0, "Someone", {{1, 2, 0}});
  source.hand({1500, 1500});
  source.hand({1400, 1600});
  GraphSettings s = settingsFor("T", 2, {1, 0, 0, 0});
  s.hero = "Nobody";
  const GraphResult r = dataOf(source, s);
  EXPECT_TRUE(r.hasSession);
  EXPECT_TRUE(r.heroRanges.empty());
  EXPECT_EQ(r.players[0].hands.size(), 2u);
  // No session at all: nothing to draw, and the info line says so.
  EXPECT_FALSE(dataOf(source, settingsFor("", 0, {})).hasSession);
}

TEST(GraphData, AbandonedWhenANewerRequestCame) {
  ThirtyHands source;
  QueuedMainThread main;
  WickGraph pane(source, main);
  int polls = 0;
  EXPECT_FALSE(pane.generateData(settingsFor("S30", 30, {1, 0, 0, 0}),
                                 [&polls] { return ++polls > 3; }));
}

}  // namespace
}  // namespace tarnwick::panes
