// The street replay on small hands written record by record: what each
// action does to stacks, bets, pots and the text under the seat, with the
// amounts checked against the hand as a player would count it.

#include <gtest/gtest.h>

#include "replayer/ReplayerState.h"
#include "replayer/ReplayerTexts.h"
#include "replayer/support/SessionBuilder.h"

namespace tarnwick::replayer {
namespace {

using testing::HandPlan;
using testing::Rec;
using testing::SessionBuilder;

std::shared_ptr<const ReplayerSession> sessionOf(const SessionBuilder& b) {
  auto s = ReplayerSession::make(b.build());
  EXPECT_TRUE(s);
  return s;
}

ReplayerState at(const ReplayerSession& s, int hand, int street, int step) {
  return replayPosition(s, Position{hand, street, step});
}

// The state after the hand's last step.
ReplayerState end(const ReplayerSession& s, int hand = 1) {
  const HandSetup setup = setUpHand(s, hand);
  return replay(s, setup, setup.entry.lastStreet, setup.entry.handLastStep);
}

std::string text(const ReplayerSession& s, const ReplayerState& st, int seat) {
  return seatTextString(s.money, st.seats[static_cast<size_t>(seat)].text);
}

struct ActionCase {
  const char* name;
  bool cash;
  int64_t sb, bb, ante;
  std::map<int, int64_t> stacks;  // seats 0..2; 1000 unless given
  std::vector<Rec> preflop;
  int seat;               // the seat checked after the last record
  std::string text;       // its text
  int64_t stackChange;    // its stack less its starting stack
  int64_t streetBet;
  int64_t pot;
  int step = -1;          // the step checked; -1 the end of the hand
};

class Actions : public ::testing::TestWithParam<ActionCase> {};

TEST_P(Actions, MoveChipsAndWriteTheSeatText) {
  const ActionCase& c = GetParam();
  SessionBuilder b(3, c.cash ? "Cash" : "SNG");
  if (c.cash) b.realMoney(true);
  HandPlan h = testing::basicHand(3);
  for (auto [seat, stack] : c.stacks) h.stacks[seat] = stack;
  h.sb = c.sb;
  h.bb = c.bb;
  h.ante = c.ante;
  h.streets = {c.preflop};
  b.hand(h);
  auto s = sessionOf(b);
  const ReplayerState st = c.step < 0 ? end(*s) : at(*s, 1, 0, c.step);
  const SeatState& seat = st.seats[static_cast<size_t>(c.seat)];
  EXPECT_EQ(text(*s, st, c.seat), c.text);
  EXPECT_EQ(seat.stack - seat.startingStack, c.stackChange);
  EXPECT_EQ(seat.streetBet, c.streetBet);
  EXPECT_EQ(st.wholePot(), c.pot);
  // Nothing is made or lost: what left the stacks is in the middle.
  int64_t stacks = 0, start = 0;
  for (const SeatState& x : st.seats) stacks += x.stack, start += x.startingStack;
  EXPECT_EQ(stacks + st.pot + st.sidePotTotal - st.paidOut, start);
}

INSTANTIATE_TEST_SUITE_P(
    Replay, Actions,
    ::testing::Values(
        // Blinds 1/2, the small blind folds; the big blind's uncalled cent
        // comes back (from the two in front of him, leaving the one the
        // small blind matched) and the big blind collects the two cents:
        // one up.
        ActionCase{"UncalledBetAndCollection", true, 1, 2, 0, {},
                   {{1, 0, 1}, {2, 1, 2}, {0}, {3, 2}, {3, 0}, {14, 1, 1}, {10, 1, 2},
                    {11, 1, 2}, {21, 1}, {13, -1, 2}, {9}},
                   1, "wins $0.02", 1, 1, 2},
        // The big blind of 200 raises to 600: 400 more from the stack.
        ActionCase{"BigBlindRaises", true, 100, 200, 0, {},
                   {{1, 0, 100}, {2, 1, 200}, {0}, {5, 2, 200}, {8, 1, 600}},
                   1, "raises to $6", -600, 600, 900},
        // The big blind (100 in) calls a raise to 400; the record holds the
        // 300 added. A tournament writes the record's amount, a cash game
        // the bet called.
        ActionCase{"TournamentCallWritesTheAmountAdded", false, 50, 100, 0, {},
                   {{1, 0, 50}, {2, 1, 100}, {0}, {8, 2, 400}, {3, 0}, {5, 1, 300}},
                   1, "calls 300", -400, 400, 850},
        ActionCase{"CashCallWritesTheBetCalled", true, 50, 100, 0, {},
                   {{1, 0, 50}, {2, 1, 100}, {0}, {8, 2, 400}, {3, 0}, {5, 1, 300}},
                   1, "calls $4", -400, 400, 850},
        // Everybody folds to a raise: the raise less the big blind comes
        // back, leaving the big blind's 500 in front of the seat, and the
        // seat wins the 1250 cents left.
        ActionCase{"UncontestedPot", true, 250, 500, 0, {},
                   {{1, 0, 250}, {2, 1, 500}, {0}, {8, 2, 1500}, {3, 0}, {3, 1},
                    {14, 2, 1000}, {10, 2, 1250}, {11, 2, 1250}},
                   2, "wins $12.50", 750, 500, 1250},
        // An ante that takes the whole stack, then the call all-in that
        // follows it: all-in for the ante, nothing more moves. (Checked
        // before the hand ends, when a tournament seat without chips shows
        // "eliminated".)
        ActionCase{"AnteAllIn", false, 50, 100, 100, {{2, 60}},
                   {{90, 0, 100}, {90, 1, 100}, {90, 2, 100}, {1, 0, 50}, {2, 1, 100}, {0},
                    {19, 2}, {3, 0}},
                   2, "calls all-in 60", -60, 0, 410, 1},
        // A raise all-in: "raises all-in to" below 99999, "all-in" above.
        ActionCase{"SmallRaiseAllIn", false, 50, 100, 0, {{2, 5000}},
                   {{1, 0, 50}, {2, 1, 100}, {0}, {20, 2, 5000}, {3, 0}},
                   2, "raises all-in to 5000", -5000, 5000, 5150, 1},
        ActionCase{"LargeRaiseAllIn", false, 50, 100, 0, {{2, 150000}},
                   {{1, 0, 50}, {2, 1, 100}, {0}, {20, 2, 150000}, {3, 0}},
                   2, "all-in 150000", -150000, 150000, 150150, 1},
        // A dead small blind (posted by a seat that is not the small blind)
        // is no part of the bet: the call that follows adds what its record
        // says.
        ActionCase{"CallAfterADeadBlind", true, 1, 2, 0, {},
                   {{1, 0, 1}, {2, 1, 2}, {1, 2, 1}, {0}, {5, 2, 2}},
                   2, "calls $0.02", -3, 2, 6},
        // Blinds with an ante write "sb + ante: " with both.
        ActionCase{"BlindWithAnte", false, 50, 100, 10, {},
                   {{90, 0, 10}, {90, 1, 10}, {90, 2, 10}, {1, 0, 50}, {2, 1, 100}},
                   1, "bb + ante: 110", -110, 100, 180}),
    [](const auto& info) { return std::string(info.param.name); });

// A hand with a flop fold, an all-in on the turn and a showdown on the
// river, stepped through.
class ThreeStreets : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionBuilder b(3, "SNG");
    HandPlan h = testing::basicHand(3);
    h.stacks[2] = 400;
    h.board = "AS7H2DKC9C";
    h.cards = {{0, {"QS", "QH"}}, {1, {"JD", "TD"}}, {2, {"AH", "AD"}}};
    h.folds = {{1, 1}};
    h.streets = {
        // steps 0 (blinds, deal), 1-3
        {{1, 0, 50}, {2, 1, 100}, {0}, {5, 2, 100}, {5, 0, 50}, {4, 1}},
        // steps 1 (deal), 2-7: Ann raises, Bob folds
        {{0}, {4, 0}, {7, 1, 100}, {5, 2, 100}, {8, 0, 300}, {3, 1}, {5, 2, 100}},
        // Hero all-in on the turn
        {{0}, {4, 0}, {18, 2, 100}, {5, 0, 100}},
        {{0}, {82}, {10, 2, 1100}, {11, 2, 1100}, {13, -1, 1100}, {9}},
    };
    b.hand(h);
    s = sessionOf(b);
  }
  std::shared_ptr<const ReplayerSession> s;
};

TEST_F(ThreeStreets, FoldsShowTheirLossAndCardsByStreet) {
  // Step 0: blinds only, the board still to come.
  ReplayerState st = at(*s, 1, 0, 0);
  EXPECT_EQ(text(*s, st, 0), "small blind 50");
  EXPECT_EQ(text(*s, st, 1), "big blind 100");
  EXPECT_TRUE(st.seats[2].text.empty());
  EXPECT_EQ(st.pot, 150);
  EXPECT_EQ(st.board[0].kind, CardFace::Kind::FutureStreet);

  // Flop, after the fold: folded now.
  st = at(*s, 1, 1, 6);
  EXPECT_EQ(text(*s, st, 1), "folds (-200)");
  EXPECT_EQ(st.seats[1].hole[0].kind, CardFace::Kind::FoldedNow);
  EXPECT_FALSE(st.seats[1].inHand);
  EXPECT_EQ(st.board[0], cardFaceOf("AS"));
  // Turn: folded before, with the loss.
  st = at(*s, 1, 2, 1);
  EXPECT_EQ(text(*s, st, 1), "folded (-200)");
  EXPECT_EQ(st.seats[1].hole[0].kind, CardFace::Kind::FoldedBefore);
  EXPECT_EQ(st.board[3], cardFaceOf("KC"));
  EXPECT_EQ(st.board[4].kind, CardFace::Kind::FutureStreet);
}

TEST_F(ThreeStreets, AllInShowsUntilTheHandEnds) {
  ReplayerState st = at(*s, 1, 2, 3);
  EXPECT_EQ(text(*s, st, 2), "bets all-in 100");
  EXPECT_EQ(st.seats[2].stack, 0);
  st = at(*s, 1, 3, 1);
  EXPECT_EQ(text(*s, st, 2), "all-in");
  EXPECT_EQ(st.allInCount, 1);
  // Two live seats, one all-in: nobody is next to act.
  EXPECT_EQ(nextToAct(*s, st), kNoSeat);
  st = end(*s);
  EXPECT_EQ(text(*s, st, 2), "wins 1100");
  EXPECT_EQ(st.seats[2].stack, 1100);
  EXPECT_EQ(st.mainPotWinnerSlot, st.seatSlots[2]);
  EXPECT_TRUE(st.handFinished());
}

TEST_F(ThreeStreets, NextToActFollowsTheLastActor) {
  // After the deal the seat after the big blind acts.
  EXPECT_EQ(nextToAct(*s, at(*s, 1, 0, 0)), 2);
  EXPECT_EQ(nextToAct(*s, at(*s, 1, 0, 1)), 0);
  EXPECT_EQ(nextToAct(*s, at(*s, 1, 0, 2)), 1);
  // Flop, after the small blind checks: the big blind.
  EXPECT_EQ(nextToAct(*s, at(*s, 1, 1, 2)), 1);
  // At the end of a street nobody.
  EXPECT_EQ(nextToAct(*s, at(*s, 1, 0, 10)), kNoSeat);
}

TEST(ReplayNextToAct, AnAllInSeatIsPassedOver) {
  SessionBuilder b(4);
  HandPlan h = testing::basicHand(4);
  h.stacks[2] = 100;
  h.streets = {{{1, 0, 10}, {2, 1, 20}, {0}, {20, 2, 100}, {5, 3, 100}, {8, 0, 300},
                {5, 1, 280}, {5, 3, 200}}};
  b.hand(h);
  auto s = sessionOf(b);
  // Steps: 1 Cid all-in, 2 Hero calls, 3 Ann raises, 4 Bob calls; then
  // Hero, past Cid, faces Ann's raise.
  const ReplayerState st = at(*s, 1, 0, 4);
  EXPECT_EQ(st.lastActor, 1);
  EXPECT_EQ(st.lastAggressor, 0);
  EXPECT_EQ(nextToAct(*s, st), 3);
  // The equity calculator deals the live seats their cards, and the seats
  // without cards as out.
  const odds::EquityInput in = equityInput(*s, st, 10000);
  EXPECT_EQ(in.seatCount, 4);
  EXPECT_EQ(in.holeCards[1][0], "??");
  EXPECT_EQ(in.board[0], "nostreet");
  EXPECT_EQ(in.seatStatus[2], 1);
}

TEST(ReplayTexts, StreetHistoryHoldsTheLinesReplayed) {
  SessionBuilder b(2, "Cash");
  HandPlan h = testing::basicHand(2);
  h.streets = {{{1, 0, 1, "", "A: posts small blind\n"},
                {2, 1, 2, "", "B: posts big blind\n"},
                {0, -1, 0, "", "*** HOLE CARDS ***\n"},
                {-1, 0, 0, "A said, \"hi\"", ""},
                {-1, 1, 0, "B said, \"lol\"", ""},
                {3, 0, 0, "", "A: folds\n"}}};
  b.hand(h);
  auto two = sessionOf(b);
  EXPECT_EQ(streetHistoryText(*two, at(*two, 1, 0, 0)),
            "A: posts small blind\nB: posts big blind\n*** HOLE CARDS ***\n");
  EXPECT_EQ(streetChatText(*two, at(*two, 1, 0, 0)), "");
  // The parsers store chat lines without their line ends: each shows on a
  // line of its own.
  EXPECT_EQ(streetChatText(*two, at(*two, 1, 0, 1)), "A said, \"hi\"\nB said, \"lol\"\n");
  EXPECT_EQ(streetHistoryText(*two, at(*two, 1, 0, 1)),
            "A: posts small blind\nB: posts big blind\n*** HOLE CARDS ***\nA: folds\n");
}

// With names hidden the lines name the players as the table does: the hero
// "Hero", the others "Seat <n>" (n their seat + 1; out of the hand, their
// seat at the table), names inside longer words or names left alone.
TEST(ReplayTexts, HiddenNamesInTheLinesAreTheTablesNames) {
  SessionBuilder b(3, "Cash");
  b.hero("Wick");
  b.player("Zed", {{2, 3, 4}});
  HandPlan h = testing::basicHand(3);
  h.players = {{0, "Bob"}, {1, "Bobby"}, {2, "Wick"}};
  h.streets = {{{0, -1, 0, "", "Seat 1: Bob (1000 in chips)\nSeat 3: Wick (1000 in chips)\n"},
                {1, 0, 1, "", "Bob: posts small blind\n"},
                {2, 1, 2, "", "Bobby: posts big blind\n"},
                {0, -1, 0, "", "Dealt to Wick [Ah Kd]\nZed joins the table at seat #5\n"},
                {-1, 1, 0, "Bobby said, \"Bob, go Bobsled\"\n", ""},
                {-1, -2, 0, "Kibitz said, \"hi Wick\"\n", ""},
                {-1, -2, 0, "Kib Itz (Observer): hi Bobby\n", ""},
                {3, 2, 0, "", "Wick: folds\n"}}};
  b.hand(h);
  HandPlan next = testing::basicHand(3);
  next.players = h.players;
  b.hand(next);
  auto s = sessionOf(b);
  const ReplayerState st = end(*s);
  auto lines = [&](int hide) {
    const auto names = hiddenNames(*s, st, hide);
    return withNamesHidden(streetHistoryText(*s, st), names) + "|" +
           withNamesHidden(streetChatText(*s, st, hide), names);
  };
  EXPECT_EQ(lines(0),
            "Seat 1: Bob (1000 in chips)\nSeat 3: Wick (1000 in chips)\nBob: posts small blind\n"
            "Bobby: posts big blind\nDealt to Wick [Ah Kd]\nZed joins the table at seat #5\n"
            "Wick: folds\n|Bobby said, \"Bob, go Bobsled\"\nKibitz said, \"hi Wick\"\n"
            "Kib Itz (Observer): hi Bobby\n");
  EXPECT_EQ(lines(1),
            "Seat 1: Bob (1000 in chips)\nSeat 3: Hero (1000 in chips)\nBob: posts small blind\n"
            "Bobby: posts big blind\nDealt to Hero [Ah Kd]\nZed joins the table at seat #5\n"
            "Hero: folds\n|Bobby said, \"Bob, go Bobsled\"\nKibitz said, \"hi Hero\"\n"
            "Kib Itz (Observer): hi Bobby\n");
  EXPECT_EQ(lines(2),
            "Seat 1: Seat 1 (1000 in chips)\nSeat 3: Hero (1000 in chips)\n"
            "Seat 1: posts small blind\nSeat 2: posts big blind\nDealt to Hero [Ah Kd]\n"
            "Seat 5 joins the table at seat #5\nHero: folds\n|Seat 2 said, \"Seat 1, go "
            "Bobsled\"\nObserver said, \"hi Hero\"\nObserver: hi Seat 2\n");
}

// Names as words: a name made of signs is found anywhere, a name of
// letters only where no letter, digit or character of another script
// touches it.
TEST(ReplayTexts, HiddenNamesAreFoundAsWholeWords) {
  const std::vector<HiddenName> names = {{"Al", "Seat 1"}, {"-=X=-", "Seat 2"}, {"Zoë", "Seat 3"}};
  const std::pair<const char*, const char*> cases[] = {
      {"Al: raises", "Seat 1: raises"},
      {"Alan and Al.", "Alan and Seat 1."},
      {"Al2 _Al Al", "Al2 _Al Seat 1"},
      {"a-=X=-b", "aSeat 2b"},
      {"Zoë, Zoëy, éAl", "Seat 3, Zoëy, éAl"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(withNamesHidden(text, names), shown) << text;
}

TEST(ReplayTournamentEnd, BustedSeatsShowTheirPlaceAndTheWinnerChampion) {
  SessionBuilder b(2, "SNG");
  b.player("Ann", {{1, 1, 0}}, 1, 2).player("Hero", {{1, 1, 1}});
  HandPlan h = testing::basicHand(2);
  h.streets = {{{1, 0, 1}, {2, 1, 2}, {0}, {20, 0, 1000}, {5, 1, 998}},
               {{0}}, {{0}},
               {{0}, {82}, {10, 1, 2000}, {11, 1, 2000}, {16, 0}, {100, 1}, {9}}};
  h.board = "2C3D4H5S7C";
  b.hand(h);
  auto s = sessionOf(b);
  const ReplayerState st = end(*s);
  EXPECT_EQ(text(*s, st, 0), "2nd place");
  EXPECT_EQ(text(*s, st, 1), "CHAMPION");
  EXPECT_EQ(st.seats[1].status, SeatStatus::Champion);
  // Heads-up, nobody waits for the button.
  for (const SeatState& seat : st.seats) EXPECT_NE(seat.status, SeatStatus::WaitsForButton);
}

TEST(ReplaySteps, AStepBackIsTheReplayToTheSmallerStep) {
  SessionBuilder b(3);
  HandPlan h = testing::basicHand(3);
  h.streets = {{{1, 0, 1}, {2, 1, 2}, {0}, {8, 2, 6}, {3, 0}, {5, 1, 4}},
               {{0}, {7, 1, 6}, {3, 2}, {14, 1, 6}, {10, 1, 13}, {11, 1, 13}, {9}}};
  h.board = "AS7H2D";
  b.hand(h);
  auto s = sessionOf(b);
  const HandSetup setup = setUpHand(*s, 1);
  for (int street = 0; street <= 1; ++street)
    for (int step = 0; step <= setup.entry.streetLastStep[static_cast<size_t>(street)]; ++step) {
      // Computed twice, from scratch and after other positions, the same
      // position gives the same value.
      const ReplayerState a = replay(*s, setup, street, step);
      (void)replay(*s, setup, 1, 99);
      EXPECT_EQ(a, replayPosition(*s, Position{1, street, step})) << street << " " << step;
    }
}

}  // namespace
}  // namespace tarnwick::replayer
