// What one stored hand adds to a seat's HUD counts, read from its flag
// strings, folds, pots and seats, and the stack figures and hole cards.

#include <gtest/gtest.h>

#include <cmath>

#include "hud/HudHand.h"
#include "support/HudFixture.h"

namespace tarnwick::hud {
namespace {

using testing::plainHand;

// Takes one stored row through the HUD's own path: convert it, add the seat's part to empty
// counts, then finish the all-streets figures. Finishing comes last because it works on the
// per-street counts; afPreflop decides whether preflop bets, raises and calls enter slot 0.
SeatCounts countsOf(const HandRow& row, int seat, bool afPreflop = true,
                    std::int64_t* cash = nullptr) {
  SeatCounts c;
  std::int64_t money = 0;
  addSeatHand(makeHudHand(row), seat, c, money);
  finishAllStreets(c, afPreflop);
  if (cash) *cash = money;
  return c;
}

TEST(HudHand, FlagStringsCountEachActionOnce) {
  struct Case {
    const char* name;
    const char* pre;
    const char* flop;
    // The suffix gives the slot checked: vpp1 and prp1 are slot 1, preflop, and the rest are slot
    // 0, all streets. In "27" the 2 is a raise and the 7 a call, so vpp is still 1 for the hand,
    // while "7" on both streets makes calls0 2.
    int vpp1, prp1, br0, calls0, b1, b2, bc, ai;
  };
  // Every case: the seat went all-in in the hand.
  const Case cases[] = {
      {"raise and call", "27", "", 1, 1, 1, 1, 0, 1, 0, 0},
      {"all-in raise marker counts only as all-in", "23", "", 1, 1, 1, 0, 0, 1, 0, 1},
      {"continuation bet marker counts only as c-bet", "", "06", 0, 0, 1, 0, 1, 0, 1, 0},
      {"preflop c-bet marker is no c-bet", "6", "", 1, 1, 0, 0, 0, 0, 0, 0},
      {"call only", "7", "7", 1, 0, 0, 2, 0, 0, 0, 0},
      {"all-in call", "8", "", 1, 0, 0, 1, 0, 0, 0, 1},
      {"faced and folded letters are no action", "EL", "", 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandRow h = plainHand(1, 3);
    // Seat 2 is listed as all-in in every case, yet ai is 1 only where its flags hold a 3 or an 8,
    // so the list alone must not raise the count.
    h.allins = "2";
    if (*c.pre) h.flagp.set(2, c.pre);
    if (*c.flop) h.flagf.set(2, c.flop);
    const SeatCounts s = countsOf(h, 2);
    EXPECT_EQ(s.thp, 1);
    EXPECT_EQ(s.at(Count::vpp, 1), c.vpp1);
    EXPECT_EQ(s.at(Count::prp, 1), c.prp1);
    EXPECT_EQ(s.at(Count::betraise, 0), c.br0);
    EXPECT_EQ(s.at(Count::calls, 0), c.calls0);
    EXPECT_EQ(s.at(Count::b1, 0), c.b1);
    EXPECT_EQ(s.at(Count::b2, 0), c.b2);
    EXPECT_EQ(s.at(Count::bc, 0), c.bc);
    EXPECT_EQ(s.at(Count::ai, 0), c.ai);
  }
}

// Facing a bet and folding to it are separate letters. Preflop "EFO" counts b1 and b2 as both
// faced but only f2 as a fold, so f1 stays 0. Flop counts land in slot 2 and preflop counts in
// slot 1.
TEST(HudHand, FacedAndFoldLettersFeedTheFoldStatistics) {
  HandRow h = plainHand(1, 2);
  h.flagf.set(0, "DI");  // faced a continuation bet, folded
  h.flagp.set(0, "EFO");
  const SeatCounts s = countsOf(h, 0);
  EXPECT_EQ(s.at(Count::bcfaced, 2), 1);
  EXPECT_EQ(s.at(Count::fc, 2), 1);
  EXPECT_EQ(s.at(Count::fc, 0), 1);
  EXPECT_EQ(s.at(Count::b1faced, 1), 1);
  EXPECT_EQ(s.at(Count::b2faced, 0), 1);
  EXPECT_EQ(s.at(Count::f2, 1), 1);
  EXPECT_EQ(s.at(Count::f1, 0), 0);
}

// One raise and one call preflop, then one flop bet. Slot 0 holds 2 and 1 with preflop included, 1
// and 0 without it; the preflop slot itself keeps its 1 and 1 either way.
TEST(HudHand, AggressionWithoutPreflopLeavesPreflopOutOfAllStreets) {
  HandRow h = plainHand(1, 2);
  h.flagp.set(0, "27");
  h.flagf.set(0, "0");
  const SeatCounts with = countsOf(h, 0, true);
  const SeatCounts without = countsOf(h, 0, false);
  EXPECT_EQ(with.at(Count::betraise, 0), 2);
  EXPECT_EQ(with.at(Count::calls, 0), 1);
  EXPECT_EQ(without.at(Count::betraise, 0), 1);
  EXPECT_EQ(without.at(Count::calls, 0), 0);
  EXPECT_EQ(without.at(Count::betraise, 1), 1);
  EXPECT_EQ(without.at(Count::calls, 1), 1);
}

TEST(HudHand, SittingOutAddsNothing) {
  HandRow h = plainHand(1, 3);
  h.sittingout.set(1, 1);
  // The money and the call flag are there to show up in cash or counts if the sitting-out mark
  // were ignored.
  h.change.set(1, -50);
  h.flagp.set(1, "7");
  std::int64_t cash = 0;
  const SeatCounts s = countsOf(h, 1, true, &cash);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(cash, 0);
}

TEST(HudHand, ShowdownsAndUncalledBets) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> winstreet;
    std::optional<std::int64_t> uncalled;
    int fold;
    bool winpot, tiepotZero;
    // An uncalled bet is credited one slot above winstreet: a hand won on street 2, the turn,
    // counts in slot 3. The value 99 stands for a showdown in winstreet and for no fold in fold.
    int sd, swp, ubpStreet;  // ubpStreet -1: none
  };
  const Case cases[] = {
      {"showdown won", 99, std::nullopt, 99, true, false, 1, 1, -1},
      {"split pot of 0 is a showdown won", 99, std::nullopt, 99, false, true, 1, 1, -1},
      {"showdown lost", 99, std::nullopt, 99, false, false, 1, 0, -1},
      {"folded before the showdown", 99, std::nullopt, 2, false, false, 0, 0, -1},
      {"uncalled turn bet", 2, 0, 99, true, false, 0, 0, 3},
      {"uncalled bet at a showdown counts nothing", 99, 0, 99, true, false, 1, 1, -1},
      {"no uncalled seat credits nobody", 1, std::nullopt, 99, true, false, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandRow h = plainHand(1, 3);
    h.winstreet = c.winstreet;
    h.uncalled = c.uncalled;
    h.fold.set(0, c.fold);
    if (c.winpot) h.winpot.set(0, 100);
    // A stored 0 differs from no entry: the seat shared the pot even though the amount is 0, so
    // swp must count it.
    if (c.tiepotZero) h.tiepot.set(0, 0);
    const SeatCounts s = countsOf(h, 0);
    EXPECT_EQ(s.sd, c.sd);
    EXPECT_EQ(s.swp, c.swp);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(s.at(Count::ubp, k), k == c.ubpStreet ? 1 : 0) << k;
    EXPECT_EQ(s.at(Count::ubp, 0), c.ubpStreet > 0 ? 1 : 0);
    // Seat 1 holds no bet of its own.
    EXPECT_EQ(countsOf(h, 1).at(Count::ubp, 0), 0);
  }
}

// Slots are counted up to the earlier of fold and winstreet, plus one: fold 1 with win 3 fills
// slots 1 and 2. With 99 in both, all five are filled. A missing fold, or 7, which is neither a
// street nor 99, counts nothing.
TEST(HudHand, StreetsSeenFromTheFoldOrWinStreet) {
  struct Case {
    std::optional<int> fold;
    std::int64_t winstreet;
    int lastSeen;  // highest street index counted, 0 none
  };
  const Case cases[] = {
      {0, 3, 1}, {1, 3, 2}, {3, 99, 4}, {99, 99, 5}, {99, 2, 3}, {std::nullopt, 99, 0}, {7, 99, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "fold " << c.fold.value_or(-1) << " win " << c.winstreet);
    HandRow h = plainHand(1, 2);
    if (c.fold)
      h.fold.set(0, *c.fold);
    else
      h.fold.clear(0);
    h.winstreet = c.winstreet;
    const SeatCounts s = countsOf(h, 0);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(s.at(Count::ss, k), k <= c.lastSeen ? 1 : 0) << k;
    // Unlike bets and calls, streets seen get no total in slot 0.
    EXPECT_EQ(s.at(Count::ss, 0), 0);
  }
}

TEST(HudHand, StackFiguresAndHoleCards) {
  HandRow h = plainHand(1, 3);
  h.stack.set(0, 1460);
  h.change.set(0, -60);
  h.anamount = 10;
  h.sbamount = 25;
  h.bbamount = 50;
  h.cards.set(0, "ASKH");
  h.cards.set(1, "??");
  const HudHand hand = makeHudHand(h);
  // M: (1460 - 60) / (25 + 50 + 10 x 5 seated) = 11.2; 28 big blinds.
  const StackFigures after = stackFigures(hand, 0, 5, true);
  EXPECT_FLOAT_EQ(after.m, 1400.0f / 125.0f);
  EXPECT_FLOAT_EQ(after.bigBlinds, 28.0f);
  // The last argument chooses whether the hand's change is applied: with false the stack stays
  // 1460, which is 29.2 big blinds.
  EXPECT_FLOAT_EQ(stackFigures(hand, 0, 5, false).bigBlinds, 1460.0f / 50.0f);

  HandRow free = plainHand(2, 3);
  free.sbamount.reset();
  free.bbamount.reset();
  const StackFigures noBlinds = stackFigures(makeHudHand(free), 1, 3, true);
  // Without blinds M stays finite, but the big-blind figure is infinite, so code showing it must
  // cope with that.
  EXPECT_FLOAT_EQ(noBlinds.m, 1000.0f);
  EXPECT_TRUE(std::isinf(noBlinds.bigBlinds));

  EXPECT_EQ(holeCardsOf(hand, 0), (std::array<std::string, 2>{"AS", "KH"}));
  EXPECT_EQ(holeCardsOf(hand, 1), (std::array<std::string, 2>{}));  // too short
  // Seat 2 was given no cards and seat 12 lies beyond this hand's seats; both give two empty
  // strings.
  EXPECT_EQ(holeCardsOf(hand, 2), (std::array<std::string, 2>{}));
  EXPECT_EQ(holeCardsOf(hand, 12), (std::array<std::string, 2>{}));
}

}  // namespace
}  // namespace tarnwick::hud
