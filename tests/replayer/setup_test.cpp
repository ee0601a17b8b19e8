// The hand set-up: the board a hand reaches, the final-table banner, and who
// sits at a seat that holds no chips in the hand (moved, busted, sitting
// out, gone) or that a player takes during the hand.

#include <gtest/gtest.h>

#include "replayer/ReplayerState.h"
#include "replayer/ReplayerTexts.h"
#include "replayer/support/SessionBuilder.h"

namespace tarnwick::replayer {
namespace {

using testing::HandPlan;
using testing::SessionBuilder;

std::shared_ptr<const ReplayerSession> sessionOf(const SessionBuilder& b) {
  auto s = ReplayerSession::make(b.build());
  EXPECT_TRUE(s);
  return s;
}

TEST(HandSetUp, TheBoardShowsTheStreetsTheHandReaches) {
  SessionBuilder b(2);
  HandPlan flopOnly = testing::basicHand(2);
  flopOnly.board = "AS7H2D";
  flopOnly.streets = {{{1, 0, 1}, {2, 1, 2}, {0}, {5, 0, 1}, {4, 1}}, {{0}, {4, 1}, {7, 0, 2}, {3, 1}}};
  b.hand(flopOnly);
  HandPlan noBoard = flopOnly;  // four streets, no "bc"
  noBoard.board = "";
  noBoard.streets = {{{0}}, {{0}}, {{0}}, {{0}}};
  b.hand(noBoard);
  auto s = sessionOf(b);

  ReplayerState st = replayPosition(*s, Position{1, 1, 1});
  EXPECT_EQ(st.lastStreet, 1);
  EXPECT_EQ(st.board[0], cardFaceOf("AS"));
  EXPECT_EQ(st.board[2], cardFaceOf("2D"));
  EXPECT_EQ(st.board[3].kind, CardFace::Kind::NoStreet);
  EXPECT_EQ(st.board[4].kind, CardFace::Kind::NoStreet);
  // Preflop: the flop is still to come, turn and river never come.
  st = replayPosition(*s, Position{1, 0, 0});
  EXPECT_EQ(st.board[0].kind, CardFace::Kind::FutureStreet);
  EXPECT_EQ(st.board[3].kind, CardFace::Kind::NoStreet);

  st = replayPosition(*s, Position{2, 3, 1});
  EXPECT_EQ(st.lastStreet, 3);
  for (const CardFace& c : st.board) EXPECT_EQ(c.kind, CardFace::Kind::NoStreet);
}

TEST(HandSetUp, FinalTableFromItsFirstHand) {
  SessionBuilder b(2, "MTT");
  b.firstFinalTableHand(2);
  for (int n = 0; n < 3; ++n) b.hand(testing::basicHand(2));
  auto s = sessionOf(b);
  EXPECT_EQ(bannerText(setUpHand(*s, 1).entry), "");
  EXPECT_EQ(bannerText(setUpHand(*s, 2).entry), "Final Table");
  EXPECT_EQ(bannerText(setUpHand(*s, 3).entry), "Final Table");
}

// Hand 2 of a session: seats 2 and 3 hold no chips.
struct EmptySeatCase {
  const char* name;
  const char* type;
  // Player at seat 2 (seat stretch hands 1-1 unless `covers`), its bust-out
  // hand and place; whether hand 2 still names it at the seat.
  int bustOut;
  std::optional<int> place;
  bool covers;
  bool keyed;
  SeatStatus status;
  const char* text;
};

class SeatsWithoutChips : public ::testing::TestWithParam<EmptySeatCase> {};

TEST_P(SeatsWithoutChips, ShowWhoSatThere) {
  const EmptySeatCase& c = GetParam();
  SessionBuilder b(4, c.type);
  b.player("Ann", {{1, 2, 0}}).player("Bob", {{1, 2, 1}}).player("Hero", {{1, 2, 3}});
  b.player("Cid", {{1, c.covers ? 2 : 1, 2}}, c.bustOut, c.place);
  HandPlan h1;
  h1.players = {{0, "Ann"}, {1, "Bob"}, {2, "Cid"}, {3, "Hero"}};
  h1.stacks = {{0, 1000}, {1, 1000}, {2, 1000}, {3, 1000}};
  h1.streets = {{{1, 0, 1}, {2, 1, 2}}};
  b.hand(h1);
  HandPlan h2 = h1;
  h2.stacks[2] = 0;
  if (!c.keyed) h2.players.erase(2);
  b.hand(h2);
  auto s = sessionOf(b);
  const ReplayerState st = replayPosition(*s, Position{2, 0, 0});
  const SeatState& seat = st.seats[2];
  EXPECT_EQ(seat.status, c.status);
  EXPECT_EQ(seatTextString(s->money, seat.text), c.text);
  EXPECT_EQ(seatName(*s, st, 2), "Cid");
  EXPECT_FALSE(seat.inHand);
}

INSTANTIATE_TEST_SUITE_P(
    HandSetUp, SeatsWithoutChips,
    ::testing::Values(
        // Tournament: busts later at another table, or busted in hand 1.
        EmptySeatCase{"MovedToAnotherTable", "MTT", 3, {}, false, false, SeatStatus::Moved,
                      "table change"},
        EmptySeatCase{"BustedWithAPlace", "MTT", 1, 2, false, false, SeatStatus::Gone,
                      "2nd place"},
        EmptySeatCase{"BustedWithoutAPlace", "MTT", 1, {}, false, false, SeatStatus::Gone,
                      "eliminated"},
        // Cash game: still seated (its stretch covers the hand), or gone.
        EmptySeatCase{"SittingOut", "Cash", -1, {}, true, true, SeatStatus::SittingOut,
                      "sitting out"},
        EmptySeatCase{"Quit", "Cash", -1, {}, false, false, SeatStatus::Gone, "quit"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandSetUp, ASeatNobodyTookIsEmpty) {
  SessionBuilder b(3);
  HandPlan h;
  h.players = {{0, "Ann"}, {1, "Hero"}};
  h.stacks = {{0, 1000}, {1, 1000}};
  h.streets = {{{1, 0, 1}, {2, 1, 2}}};
  b.hand(h);
  auto s = sessionOf(b);
  const ReplayerState st = replayPosition(*s, Position{1, 0, 0});
  EXPECT_EQ(st.seats[2].status, SeatStatus::NoPlayer);
  EXPECT_EQ(seatName(*s, st, 2), "empty seat");
}

// A player sits down during a cash hand, at `seat`.
struct JoinCase {
  int button, smallBlind, bigBlind, seat;
  SeatStatus status;
};

TEST(HandSetUp, APlayerWhoJoinsWaitsOrSitsDown) {
  const JoinCase cases[] = {
      {3, 4, 5, 3, SeatStatus::WaitsForButton},   // at the button
      {0, 1, 2, 4, SeatStatus::JustSatDown},      // elsewhere, with a small blind
      {3, -1, 5, 4, SeatStatus::WaitsForButton},  // no small blind, between button and big blind
      {3, -1, 5, 0, SeatStatus::JustSatDown},     // no small blind, elsewhere
  };
  for (const JoinCase& c : cases) {
    SessionBuilder b(6);
    b.player("Kim", {{1, 1, c.seat}});
    HandPlan h;
    for (int i = 0; i < 6; ++i)
      if (i != c.seat) {
        h.players[i] = i == 5 ? "Hero" : std::string(1, static_cast<char>('A' + i));
        h.stacks[i] = 1000;
      }
    h.button = c.button;
    h.smallBlindSeat = c.smallBlind;
    h.bigBlindSeat = c.bigBlind;
    h.streets = {{{2, c.bigBlind, 2}, {0}, {89, -1, 0, "Kim"}}};
    if (c.smallBlind >= 0) h.streets[0].insert(h.streets[0].begin(), {1, c.smallBlind, 1});
    b.hand(h);
    auto s = sessionOf(b);
    const ReplayerState st = replayPosition(*s, Position{1, 0, 1});
    SCOPED_TRACE(c.seat);
    EXPECT_EQ(st.seats[static_cast<size_t>(c.seat)].status, c.status);
    EXPECT_EQ(seatName(*s, st, c.seat), "Kim");
  }
}

TEST(HandSetUp, SeatsBetweenTheButtonAndTheBigBlind) {
  ReplayerState st;
  st.buttonSeat = 8;
  st.bigBlindSeat = 1;
  for (int seat = 0; seat < 10; ++seat)
    EXPECT_EQ(newPlayerSeatIsBetweenBBandBT(st, seat), seat == 9 || seat == 0) << seat;
  st.bigBlindSeat = 8;
  for (int seat = 0; seat < 10; ++seat) EXPECT_FALSE(newPlayerSeatIsBetweenBBandBT(st, seat));
}

TEST(HandSetUp, DealtInSeatsThatNeverActWaitForTheButton) {
  // Seat 2 is dealt in but no record of the hand is its: it waits.
  SessionBuilder b(4);
  HandPlan h = testing::basicHand(4);
  h.streets = {{{1, 0, 1}, {2, 1, 2}, {0}, {3, 3}, {3, 0}, {14, 1, 1}, {10, 1, 2}, {11, 1, 2}}};
  b.hand(h);
  auto s = sessionOf(b);
  const ReplayerState st = replayPosition(*s, Position{1, 0, 0});
  EXPECT_EQ(st.seats[2].status, SeatStatus::WaitsForButton);
  EXPECT_EQ(st.seats[3].status, SeatStatus::InHand);
}

}  // namespace
}  // namespace tarnwick::replayer
