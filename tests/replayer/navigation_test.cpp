// Moving through a session: one action, a street, a hand; the bounds; typed
// hand numbers; the playback timer's pause after a hand; a session that
// grows while it is shown; and what the replayer tells the rest of the
// program.

#include <gtest/gtest.h>

#include "replayer/Replayer.h"
#include "replayer/support/SessionBuilder.h"

namespace tarnwick::replayer {
namespace {

using testing::HandPlan;
using testing::SessionBuilder;

// Hand n of a three-seat cash session: preflop steps 0-3 (the last a
// fold), a flop of steps 1-3 (a check, then a bet nobody calls).
HandPlan hand() {
  HandPlan h = testing::basicHand(3);
  h.board = "AS7H2D";
  h.streets = {{{1, 0, 1}, {2, 1, 2}, {0}, {5, 2, 2}, {5, 0, 1}, {3, 1}},
               {{0}, {4, 0}, {7, 2, 4}, {3, 0}, {14, 2, 4}, {10, 2, 6}, {11, 2, 6}, {9}}};
  h.folds = {{1, 0}, {0, 1}};
  return h;
}

SessionBuilder session(int hands) {
  SessionBuilder b(3);
  for (int n = 0; n < hands; ++n) b.hand(hand());
  return b;
}

TEST(Navigation, StepsCrossStreetsAndHands) {
  Replayer r;
  ASSERT_EQ(r.load(session(5).build()), LoadError::None);
  EXPECT_EQ(r.position(), (Position{1, 0, 0}));

  // Forward through hand 1, then into hand 2.
  std::vector<Position> forward;
  for (int n = 0; n < 12 && r.position().hand == 1; ++n) {
    forward.push_back(r.position());
    r.nextprevaction(1);
  }
  EXPECT_EQ(forward, (std::vector<Position>{{1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {1, 0, 3},
                                             {1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 1, 4},
                                             {1, 1, 5}, {1, 1, 6}}));
  EXPECT_EQ(r.position(), (Position{2, 0, 0}));

  // Back at the start of hand 5: the last step of hand 4.
  r.selecthand(5);
  r.nextprevaction(0);
  EXPECT_EQ(r.position(), (Position{4, 1, 6}));
  EXPECT_TRUE(r.state().handFinished());
  EXPECT_TRUE(r.steppingBackward());
  // Back at the flop's first step: preflop's last step.
  r.nextprevstreet(1);
  EXPECT_EQ(r.position(), (Position{4, 1, 1}));
  r.nextprevaction(0);
  EXPECT_EQ(r.position(), (Position{4, 0, 3}));
  EXPECT_TRUE(r.state().streetComplete());
}

TEST(Navigation, PercentagesAreRecomputedWhenTheLiveSeatsChange) {
  Replayer r;
  r.load(session(2).build());
  r.nextprevaction(1);                      // a call
  EXPECT_FALSE(r.nextprevaction(1).equity); // a call
  EXPECT_TRUE(r.nextprevaction(1).equity);  // the fold
  EXPECT_TRUE(r.nextprevaction(0).equity);  // the fold undone
  r.nextprevstreet(1);
  EXPECT_FALSE(r.nextprevaction(1).equity);  // a check
  EXPECT_FALSE(r.nextprevaction(1).equity);  // a bet
  EXPECT_TRUE(r.nextprevaction(1).equity);   // a fold
  EXPECT_TRUE(r.gotoendofhand().equity);
  EXPECT_TRUE(r.nextprevhand(1).equity);
  EXPECT_TRUE(r.nextprevhand(1).moved == false);  // no third hand
}

TEST(Navigation, BoundsAndTypedHandNumbers) {
  Replayer r;
  r.load(session(3).build());
  ReplayerControls c = r.controls();
  EXPECT_FALSE(c.previousAction);
  EXPECT_TRUE(c.nextAction);
  EXPECT_FALSE(c.previousHand);
  EXPECT_TRUE(c.nextHand);
  EXPECT_EQ(c.streets, (std::array<bool, 4>{true, true, false, false}));
  EXPECT_FALSE(r.nextprevaction(0).moved);
  EXPECT_FALSE(r.nextprevhand(0).moved);

  r.selecthand(0);
  EXPECT_EQ(r.currentHand(), 1);
  r.selecthand(3 + 7);
  EXPECT_EQ(r.position(), (Position{3, 0, 0}));
  EXPECT_FALSE(r.controls().nextHand);
  EXPECT_TRUE(r.controls().previousAction);
  r.gotoendofhand();
  EXPECT_FALSE(r.controls().nextAction);
  // The last step of the last hand: the playback timer's ticks do nothing.
  const auto t = std::chrono::steady_clock::now();
  for (int k = 0; k < 4; ++k)
    EXPECT_FALSE(r.gotonextaction({t + std::chrono::seconds(10 * k), 4.0, false}).moved);
  EXPECT_EQ(r.position(), (Position{3, 1, 6}));
  // A street the hand does not reach cannot be chosen.
  EXPECT_FALSE(r.nextprevstreet(2).moved);
}

TEST(Navigation, WithoutASessionNothingMoves) {
  Replayer r;
  EXPECT_TRUE(r.nextprevaction(1).noSession);
  EXPECT_TRUE(r.nextprevstreet(0).noSession);
  EXPECT_TRUE(r.selecthand(2).noSession);
  EXPECT_TRUE(r.nextprevhand(1).noSession);
  EXPECT_TRUE(r.gotonextaction({}).noSession);
  EXPECT_EQ(r.currentHand(), 0);
  EXPECT_EQ(r.controls(), ReplayerControls{});
}

// The playback ticks after the hand is finished, at `interval` seconds:
// the tick (from the one that found it finished) that starts the next hand.
double pause(double interval, bool animate) {
  Replayer r;
  r.load(session(2).build());
  r.gotoendofhand();
  const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  for (int k = 0; k < 100; ++k) {
    const auto t = t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(k * interval));
    r.gotonextaction({t, interval, animate});
    if (r.currentHand() == 2) return k * interval;
  }
  return -1;
}

TEST(Navigation, PlaybackPausesAfterAFinishedHand) {
  EXPECT_DOUBLE_EQ(pause(0.25, true), 2.25);  // speed 100
  EXPECT_DOUBLE_EQ(pause(0.5, true), 2.5);    // speed 75
  EXPECT_DOUBLE_EQ(pause(2.0, true), 4.0);    // speed 25
  EXPECT_DOUBLE_EQ(pause(4.0, true), 0.0);    // speed 0: no pause
  EXPECT_DOUBLE_EQ(pause(0.25, false), 0.0);  // no animation: no pause
}

TEST(Navigation, AManualMoveForgetsTheFinishTime) {
  Replayer r;
  r.load(session(2).build());
  r.gotoendofhand();
  const auto t = std::chrono::steady_clock::now();
  r.gotonextaction({t, 1.0, true});
  EXPECT_TRUE(r.handFinishStartTime().has_value());
  r.nextprevaction(0);
  EXPECT_FALSE(r.handFinishStartTime().has_value());
}

TEST(Navigation, AGrowingSessionKeepsThePosition) {
  Replayer r;
  r.load(session(3).build());
  r.selecthand(2);
  r.nextprevstreet(1);
  r.nextprevaction(1);
  const Position shown = r.position();
  EXPECT_EQ(shown, (Position{2, 1, 2}));
  const ReplayerState before = r.state();

  EXPECT_EQ(r.updateCurrentSession(session(5).build()), LoadError::None);
  EXPECT_EQ(r.handCount(), 5);
  EXPECT_EQ(r.position(), shown);
  EXPECT_EQ(r.state(), before);
  EXPECT_TRUE(r.controls().nextHand);
  EXPECT_EQ(r.shared().snapshot().session, r.session()->file);

  // In last-hand mode the newest hand, from its start.
  r.updateCurrentSession(session(6).build(), true);
  EXPECT_EQ(r.position(), (Position{6, 0, 0}));
  // A re-read that cannot be shown leaves the session shown.
  SessionFile broken = session(7).file();
  broken.header.sc = 11;
  EXPECT_EQ(r.updateCurrentSession(std::make_shared<const SessionFile>(broken)),
            LoadError::BadSeatCount);
  EXPECT_EQ(r.handCount(), 6);
}

TEST(Navigation, WhatTheReplayerTellsOthers) {
  SessionBuilder b = session(2);
  b.hero("Hero").realMoney(true, true);
  Replayer r;
  r.load(b.build());
  EXPECT_EQ(r.heroName(), "Hero");
  EXPECT_EQ(r.currencyCode(), 2);
  EXPECT_EQ(r.seatCount(), 3);
  EXPECT_EQ(r.sessionType(), 1);
  EXPECT_EQ(r.heroSeat(), 2);
  EXPECT_EQ(r.seatNames()[0], "Ann");
  EXPECT_EQ(r.seatNames()[3], "empty seat");
  EXPECT_EQ(r.playerNames(), (std::vector<std::string>{"Ann", "Bob", "Hero"}));

  SessionEntry entry;
  for (auto [k, v] : {std::pair{"st", "Cash"}, {"sn", "FF"}, {"pn", "Hero"}, {"sc", "3"},
                      {"dt", "2010/01/02 03:04"}, {"cs", "2"}})
    entry.set(k, v);
  r.selecthand(2);
  LiveSession expected;
  expected.tournament = false;
  expected.fullTilt = true;
  expected.sessionName = "test session";
  expected.heroName = "Hero";
  expected.seats = 3;
  expected.date = "2010/01/02 03:04";
  expected.heroIndex = 2;
  expected.updated = true;
  expected.hand = 2;
  expected.currency = 2;
  EXPECT_EQ(r.liveEntry(entry), expected);
  EXPECT_EQ(r.shared().currentHand(), 2);
  EXPECT_EQ(r.shared().snapshot().seatNames[2], "Hero");

  Replayer none;
  EXPECT_EQ(none.liveEntry(entry).hand, 1);
}

}  // namespace
}  // namespace tarnwick::replayer
