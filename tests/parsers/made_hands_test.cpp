#include <gtest/gtest.h>

#include <sstream>

#include "parsers/HandBuilder.h"
#include "parsers/MadeHands.h"

namespace tarnwick {
namespace {

// Cards as "Ah Kh|Th Jh Qh 7s 2c" (hole | board, missing board cards "??").
SeatCards cardsOf(const std::string& text) {
  SeatCards cards;
  cards.fill("??");
  std::istringstream in(text);
  std::string word;
  size_t i = 0;
  while (in >> word && i < 7) {
    if (word == "|") {
      i = 2;
      continue;
    }
    std::string c = word;
    if (c.size() == 2 && c[1] >= 'a') c[1] = static_cast<char>(c[1] - 'a' + 'A');
    cards[i++] = c;
  }
  return cards;
}

TEST(MadeHands, CodeOfEachStreet) {
  struct Case {
    const char* cards;
    int street;
    char code;
  } cases[] = {
      {"Kd Kc | 2h 7s 9d", 1, '1'},
      {"Ah Kd | Ac Ks 5h", 1, '2'},
      {"Ah Qd | Kc Ks 5h", 1, '1'},  // the board pair
      {"Ah 2d | 3c 4s 5h", 1, 's'},  // wheel
      {"Ah 2h | 3h 4h 5h", 1, 'x'},  // wheel in one suit
      {"Th Jh | Qh Kh Ah", 1, 'r'},
      {"2h 9h | Jh Kh 4h", 1, 'f'},
      {"Ah Ad | Kc Ks Kh", 1, 'b'},
      {"Ah Ad | Ac As Kh", 1, '4'},
      {"Qh Qd | Qc 2s 7h", 1, '3'},
      {"Ah 9d | 2c 5s 7h", 1, 'h'},
      {"9h Td | Jc Qs 2h Kd", 2, 's'},
      {"9h 9d | 2c 2s 7h 7d", 2, '2'},  // pocket pair and a paired board
      {"Ah Kd | 2c 5s 7h 2d 5d", 3, '2'},  // two pairs on the board
      {"Ah Kd | 2c 5s 7h 9d Jc", 3, 'h'},
      {"Ah Ad", 0, '1'},
      {"Ah Kd", 0, 'h'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(madeHandCode(c.street, cardsOf(c.cards)), c.code) << c.cards << " " << c.street;
}

// The made-hand strings of a hand: seat 0 Ah Kh, seat 1 7c 7d, board
// Th Jh Qh 7s 2c, nine seats.
struct SeatSetup {
  int seat;
  const char* cards;  // "Ah Kh" or "??"
  int foldStreet;
  int status;
};

std::array<std::string, 4> madeHandsOf(std::initializer_list<SeatSetup> seats,
                                       const char* board, int tableSeats = 9) {
  HandBuilder hand;
  hand.table_seat_count = tableSeats;
  for (const SeatSetup& s : seats) {
    hand.seat_status[s.seat] = s.status;
    hand.fold_streets[s.seat] = s.foldStreet;
    if (std::string(s.cards) != "??") hand.getHoleCards(s.cards, s.seat, 2);
  }
  hand.getPSBoardCards(board, 0);
  hand.getMadeHands();
  std::array<std::string, 4> out;
  for (int k = 0; k < 4; ++k) out[k] = hand.made_hand_counts[k] > 0 ? hand.made_hands[k] : "-";
  return out;
}

TEST(MadeHands, StringsPerSeatAndStreet) {
  using MH = std::array<std::string, 4>;
  const char* board = "Th Jh Qh 7s 2c";
  EXPECT_EQ(madeHandsOf({{0, "Ah Kh", 99, 1}, {1, "7c 7d", 99, 1}}, board),
            (MH{"h100000000", "r100000000", "r300000000", "r300000000"}));
  // Cards not shown give "0" on every street; no seat evaluated: no key.
  EXPECT_EQ(madeHandsOf({{0, "??", 99, 1}, {1, "??", 99, 1}}, board), (MH{"-", "-", "-", "-"}));
  // A seat that showed one card is not evaluated: what the king makes
  // depends on the card nobody saw.
  EXPECT_EQ(madeHandsOf({{0, "Kh]", 99, 1}, {1, "7c 7d", 99, 1}}, board),
            (MH{"0100000000", "0100000000", "0300000000", "0300000000"}));
  // A preflop fold gets the preflop code only; folds on later streets stop
  // the evaluation there.
  EXPECT_EQ(madeHandsOf({{0, "Ah Kh", 0, 1}, {1, "7c 7d", 2, 1}}, board),
            (MH{"h100000000", "0100000000", "0300000000", "-"}));
  // Sitting-out seats and seats beyond the table are not evaluated.
  EXPECT_EQ(madeHandsOf({{0, "Ah Kh", 99, 4}, {5, "7c 7d", 99, 1}}, board, 4),
            (MH{"-", "-", "-", "-"}));
  // Board not dealt beyond the flop.
  EXPECT_EQ(madeHandsOf({{2, "Ah Kh", 99, 1}}, "Th Jh Qh"),
            (MH{"00h0000000", "00r0000000", "-", "-"}));
  // Empty-seat cards.
  HandBuilder hand;
  hand.seat_status[0] = kSeatDealtIn;
  hand.hole_cards[0] = {"es", "es"};
  hand.getMadeHands();
  EXPECT_EQ(hand.made_hand_counts[0], 0);
}

TEST(MadeHands, RecomputedWhenTheHandIsStored) {
  HandBuilder hand;
  SessionFile session;
  hand.table_seat_count = 9;
  hand.seat_status[0] = kSeatDealtIn;
  hand.getHoleCards("Ah Kh]", 0, 2);
  hand.getPSBoardCards("Th Jh Qh 7s 2c", 0);
  hand.made_hands[0] = "xxxxxxxxxx";  // stale values are overwritten
  hand.addText("title");
  hand.addAction(-1, 9);
  hand.storeHand(session);
  EXPECT_EQ(session.hands[0].header.mh[0], "h000000000");
  EXPECT_EQ(session.hands[0].header.mh[3], "r000000000");
}

TEST(BustOut, OrderAndPlaces) {
  auto bustHand = [](HandBuilder& hand, std::initializer_list<std::pair<int, int64_t>> busted,
                     int dealt) {
    hand.busted_count = 0;
    hand.players_dealt = dealt;
    for (auto [seat, stack] : busted) {
      hand.seat_names[seat] = "P" + std::to_string(seat);
      hand.start_stacks[seat] = stack;
      hand.seat_status[seat] = kSeatDealtIn;
      hand.busted_seats[hand.busted_count++] = seat;
    }
    hand.updateBustoutStack();
  };
  auto entries = [](const HandBuilder& hand, int n) {
    std::vector<std::pair<std::string, int>> out;
    for (int k = 0; k < n; ++k) out.emplace_back(hand.bustout_names[k], hand.bustout_places[k]);
    return out;
  };
  using V = std::vector<std::pair<std::string, int>>;

  HandBuilder a;  // the larger stack finishes higher: pushed last, the newest entry
  bustHand(a, {{1, 100}, {2, 300}}, 5);
  EXPECT_EQ(entries(a, 2), (V{{"P2", 4}, {"P1", 5}}));
  EXPECT_EQ(a.seat_status[1], kSeatBusted);
  EXPECT_EQ(a.seat_status[2], kSeatBusted);

  HandBuilder b;  // equal stacks share the place
  bustHand(b, {{1, 200}, {2, 200}}, 5);
  EXPECT_EQ(entries(b, 2), (V{{"P2", 4}, {"P1", 4}}));

  HandBuilder c;  // three, two of them equal: 100 and 100 -> 5, 500 -> 4
  bustHand(c, {{3, 100}, {1, 500}, {2, 100}}, 6);
  EXPECT_EQ(entries(c, 3), (V{{"P1", 4}, {"P2", 5}, {"P3", 5}}));

  HandBuilder s;  // a place the text states is kept, even for one seat out
  s.stated_places[2] = 3;
  s.stated_places[1] = 4;
  bustHand(s, {{1, 300}, {2, 100}}, 5);
  EXPECT_EQ(entries(s, 2), (V{{"P1", 4}, {"P2", 3}}));
  s.stated_places.fill(0);
  s.stated_places[4] = 9;
  bustHand(s, {{4, 100}}, 3);
  EXPECT_EQ(entries(s, 1), (V{{"P4", 9}}));

  HandBuilder d;  // single bust-outs keep -1; the place follows from the position
  bustHand(d, {{4, 100}}, 6);
  EXPECT_EQ(entries(d, 1), (V{{"P4", -1}}));
  bustHand(d, {{5, 100}}, 5);
  EXPECT_EQ(entries(d, 2), (V{{"P5", -1}, {"P4", -1}}));
  EXPECT_EQ(d.finishingPlace(0, 4), 4);
  EXPECT_EQ(d.finishingPlace(1, 4), 5);
  EXPECT_EQ(d.finishingPlace(2, 4), 0);  // empty entry

  // Out-of-range seats in the list are ignored, and the oldest entry drops
  // off a full order.
  HandBuilder e;
  e.busted_count = 2;
  e.busted_seats = {12, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  e.updateBustoutStack();
  EXPECT_EQ(e.bustout_names[0], "");
  for (int k = 0; k < 11; ++k) bustHand(e, {{k % 10, 100}}, 10);
  EXPECT_EQ(e.bustout_names[0], "P0");
  EXPECT_EQ(e.bustout_names[9], "P1");
  e.initBustoutStack();
  EXPECT_EQ(e.bustout_names[0], "");
  EXPECT_EQ(e.bustout_places[0], -1);
}

TEST(Streets, NextStreetAndPlayersStillIn) {
  HandBuilder hand;
  const int expected[] = {1, 2, 3, 99, 99};
  for (int e : expected) {
    hand.nextStreet();
    EXPECT_EQ(hand.current_street, e);
  }
  hand.still_in_hand[0] = hand.still_in_hand[9] = true;
  EXPECT_EQ(hand.playersStillIn(), 2);
}

}  // namespace
}  // namespace tarnwick
