/*
 * Checks the equity calculator from outside: each test builds an EquityInput, runs calculateEquity
 * or calculateEquityChecked, and compares win and tie percentages, the exact and approximate
 * marks, or the error code and text. Most inputs come from one helper that turns card words into
 * seats and a board. Expected values are fixed tables, an enumeration by the brute-force reference
 * evaluator, or an exact run set against a sampled one. The deal count decides the mode in these
 * tests: a count that holds every board gives an exact result, a smaller one gives samples.
 * Failure tests fill the results beforehand to see what survives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "model/Cards.h"
#include "odds/Equity.h"
#include "odds/support/ReferenceHands.h"

namespace tarnwick::odds {
namespace {

#if defined(TARNWICK_SANITIZED)
// Set in sanitizer builds, where the slowest enumeration against the reference is left out.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Splits at whitespace and keeps the order. Empty text gives an empty list, which is how a spot
// without a board arrives with all five cards still to come.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Seats in the hand with the given hole cards ("AS AH"), board cards as far
// as they are known; the rest of the board is still to come.
EquityInput spot(const std::vector<std::string>& hands, const std::string& board = "",
                 int dealCount = 100000) {
  EquityInput input;
  input.seatCount = static_cast<int>(hands.size());
  for (size_t seat = 0; seat < hands.size(); ++seat) {
    const auto cards = words(hands[seat]);
    // at() throws when a hand has fewer than two words, so a mistyped table entry fails its test
    // instead of reading past the end.
    input.holeCards[seat] = {cards.at(0), cards.at(1)};
    input.seatStatus[seat] = 1;
  }
  const auto cards = words(board);
  for (int i = 0; i < 5; ++i)
    input.board[i] = i < static_cast<int>(cards.size()) ? cards[i] : "futurestreet";
  // The sit-out cases replace this value with 1 and 3, because there the session type decides
  // whether a seat is dealt in.
  input.sessionType = 2;
  input.dealCount = dealCount;
  return input;
}

// The number of deals follows from the cards left. Two known hands and a flop leave 45 cards, so
// 45 * 44 / 2 = 990 boards; with the turn out 44 rivers are left, and a full board is one deal.
// The wins in each row add up to the deals, so no row has a tie.
TEST(Equity, PostflopSpotsAreCountedExactly) {
  struct Case {
    std::vector<std::string> hands;
    const char* board;
    std::vector<long> wins;
    long deals;
  } cases[] = {
      {{"AH KH", "QS QC"}, "JH 7H 2D", {539, 451}, 990},
      {{"9H 8H", "AS KS"}, "7H 6C 2H", {690, 300}, 990},
      {{"AS AH", "KD KC"}, "KS 7H 2D", {85, 905}, 990},
      {{"AH KH", "QS QC"}, "JH 7H 2D 5S", {15, 29}, 44},
      {{"AH KH", "QS QC"}, "JH 7H 2D 5S 9C", {0, 1}, 1},
      // One card shown: the other is each of the 44 left; a queen, king or
      // ten (3 of each) pairs above the nines.
      {{"QC ??", "9S 9H"}, "2C 7D TS KH 3S", {9, 35}, 44},
  };
  for (const Case& c : cases) {
    // Both counts are above the 990 boards of the largest spot, so either one has to give the same
    // exact result.
    for (int dealCount : {10000, 100000}) {
      EquityResults results;
      EquityMessage message;
      // The calculators return true on failure, hence ASSERT_FALSE for a run that should succeed.
      ASSERT_FALSE(calculateEquity(spot(c.hands, c.board, dealCount), results, message))
          << message.text;
      EXPECT_TRUE(results.exact) << c.board;
      EXPECT_EQ(results.deals, c.deals) << c.board;
      for (size_t seat = 0; seat < c.wins.size(); ++seat) {
        EXPECT_FLOAT_EQ(results.win[seat], static_cast<float>(c.wins[seat] * 100.0 / c.deals))
            << c.board << " seat " << seat;
        EXPECT_EQ(results.tie[seat], 0.0f);
      }
      // This holds for the hand with one unknown card too: all 44 choices for it are counted, so
      // nothing is estimated.
      EXPECT_FALSE(results.approximate);
    }
  }
}

// With a deal count that holds every board, the spots before the flop are
// counted exactly: the counts of every board, to the digit.
TEST(Equity, PreflopSpotsAreCountedExactlyWithEnoughDeals) {
  // Two known hands leave 48 cards and 1,712,304 boards of five; three hands leave 46 cards and
  // 1,370,754 boards. Wins and ties add up to the deals, as in 1,388,072 + 317,694 + 6,538 =
  // 1,712,304.
  struct Case {
    std::vector<std::string> hands;
    std::vector<long> wins;
    // One tie count serves the whole row, since each tied board here is shared by all its seats.
    long ties, deals;
    const char* shown;  // first seat's win " %.3f"
  } cases[] = {
      {{"AS AH", "KD KC"}, {1388072, 317694}, 6538, 1712304, "81.065"},
      {{"AS KD", "QH QC"}, {730541, 975909}, 5854, 1712304, "42.664"},
      {{"AH KH", "QS QC", "JD TD"}, {550125, 561712, 255785}, 3132, 1370754, "40.133"},
  };
  for (const Case& c : cases) {
    EquityResults results;
    EquityMessage message;
    ASSERT_FALSE(calculateEquity(spot(c.hands, "", 10000000), results, message)) << message.text;
    EXPECT_TRUE(results.exact);
    EXPECT_EQ(results.deals, c.deals);
    for (size_t seat = 0; seat < c.wins.size(); ++seat) {
      EXPECT_FLOAT_EQ(results.win[seat], static_cast<float>(c.wins[seat] * 100.0 / c.deals))
          << c.hands[seat];
      EXPECT_FLOAT_EQ(results.tie[seat], static_cast<float>(c.ties * 100.0 / c.deals));
    }
    char shown[16];
    // Checks the figure as it reads at three decimals: 1,388,072 of 1,712,304 is 81.0646 percent,
    // which rounds to 81.065.
    std::snprintf(shown, sizeof shown, "%.3f", results.win[0]);
    EXPECT_STREQ(shown, c.shown);
  }
}

// Exact runs against every board counted one by one with the brute-force
// reference: spots where one suit or two can make a flush, a straight flush
// draw, a flush made already, and from none to four cards to come.
TEST(Equity, ExactCountsMatchEveryBoardCountedByTheReference) {
  struct Case {
    std::vector<std::string> hands;
    const char* board;
  } cases[] = {
      {{"AH KH", "QH JH"}, "2H 7C"},
      {{"9C 8C", "7D 7S", "AH KD"}, "6C 5D"},
      {{"AH 2H", "KS QS"}, "TH 9S"},
      {{"AS AD", "KH KC"}, "QS"},
      {{"AH KH", "QS QC"}, "JH 7H 2D"},
      {{"5H 4H", "AS AD", "KS QS"}, "3H 2H 9S 9D"},
      {{"AH KH", "QH QC", "2S 2D"}, "JH 7H 2H 5S QD"},
  };
  for (const Case& c : cases) {
    const auto boardCards = words(c.board);
    if (kSanitized && boardCards.size() < 2) continue;  // 178,365 boards
    std::vector<std::array<Card, 2>> holes;
    // One bit for each card index that is in a hand or on the board. The deck below is the
    // complement, so the reference never deals a card twice.
    uint64_t used = 0;
    for (const std::string& hand : c.hands) {
      const auto cards = words(hand);
      holes.push_back({readCard(cards[0]), readCard(cards[1])});
      used |= 1ull << cardIndex(holes.back()[0]) | 1ull << cardIndex(holes.back()[1]);
    }
    Card board[5];
    for (size_t i = 0; i < boardCards.size(); ++i) {
      board[i] = readCard(boardCards[i]);
      used |= 1ull << cardIndex(board[i]);
    }
    std::vector<Card> deck;
    for (int card = 0; card < 52; ++card)
      if (!((used >> card) & 1)) deck.push_back(cardFromIndex(card));
    const size_t seats = holes.size();
    std::vector<long> wins(seats), ties(seats);
    long boards = 0;
    // Fills the board from position `filled` with deck cards at index `from` or later, and takes
    // itself as a parameter because a lambda cannot name itself. Picking in rising deck order
    // visits each set of cards once: after a flop that is 990 boards, not the 1,980 ordered pairs.
    auto deal = [&](auto&& self, size_t filled, size_t from) -> void {
      // A spot whose board is already full gets here on the first call and counts as exactly one
      // board.
      if (filled == 5) {
        std::vector<uint32_t> keys;
        for (const auto& hole : holes) {
          const Card cards[7] = {hole[0],  hole[1],  board[0], board[1],
                                 board[2], board[3], board[4]};
          keys.push_back(reference::referenceBest(cards, 7).key());
        }
        const uint32_t best = *std::max_element(keys.begin(), keys.end());
        // A best key held by one seat is a win for it; held by several, it is a tie for each of
        // them. When two of three seats share the best hand, both get a tie and the third gets
        // nothing.
        const long sharing = std::count(keys.begin(), keys.end(), best);
        for (size_t i = 0; i < seats; ++i)
          if (keys[i] == best) ++(sharing == 1 ? wins : ties)[i];
        ++boards;
        return;
      }
      for (size_t i = from; i < deck.size(); ++i) {
        // Nothing has to be undone after the recursive call, because the next pass overwrites the
        // same position.
        board[filled] = deck[i];
        self(self, filled + 1, i + 1);
      }
    };
    deal(deal, boardCards.size(), 0);

    EquityResults results;
    EquityMessage message;
    ASSERT_FALSE(calculateEquity(spot(c.hands, c.board, 10000000), results, message))
        << message.text;
    EXPECT_TRUE(results.exact);
    EXPECT_EQ(results.deals, boards) << c.board;
    for (size_t i = 0; i < seats; ++i) {
      // Compared for equality, not within a float tolerance: the calculator has to arrive at the
      // same value as count * 100.0 / boards worked out in double and narrowed to float.
      EXPECT_EQ(results.win[i], static_cast<float>(wins[i] * 100.0 / boards)) << c.board << i;
      EXPECT_EQ(results.tie[i], static_cast<float>(ties[i] * 100.0 / boards)) << c.board << i;
    }
  }
}

// Ten known hands before the flop: 100,000 random boards come within half a
// point of the exact counts of all 201,376 boards.
TEST(Equity, TenKnownHandsSampleCloseToTheExactCounts) {
  // Ten hands use 20 cards, and the 32 left make 201,376 boards. That lies between the two deal
  // counts below, so 10,000,000 gives the exact run and 100,000 the sampled one.
  const std::vector<std::string> hands = {"AS AH", "KD KC", "QH JH", "TS 9S", "8D 8C",
                                          "7H 6H", "AD KH", "5S 5C", "QS TD", "4H 3H"};
  EquityResults exact, sampled;
  EquityMessage message;
  ASSERT_FALSE(calculateEquity(spot(hands, "", 10000000), exact, message)) << message.text;
  ASSERT_FALSE(calculateEquity(spot(hands, "", 100000), sampled, message)) << message.text;
  EXPECT_TRUE(exact.exact);
  EXPECT_EQ(exact.deals, 201376);
  EXPECT_FALSE(sampled.exact);
  for (size_t seat = 0; seat < hands.size(); ++seat) {
    EXPECT_NEAR(sampled.win[seat], exact.win[seat], 0.5) << hands[seat];
    EXPECT_NEAR(sampled.tie[seat], exact.tie[seat], 0.5) << hands[seat];
  }
}

// Both deal counts are far below the 1,370,754 boards of the smallest spot here, so these runs
// must sample and report exactly the number of deals asked for. The random opponent's row lists
// the first seat only, and the loop checks as many seats as the row has wins.
TEST(Equity, PreflopSpotsAreSampledWithinTolerance) {
  struct Case {
    std::vector<std::string> hands;
    std::vector<double> win;
    double tie;
    bool approximate;
  } cases[] = {
      {{"AS AH", "KD KC"}, {81.065, 18.554}, 0.382, false},
      {{"AS KD", "QH QC"}, {42.664, 56.994}, 0.342, false},
      {{"AH KH", "QS QC", "JD TD"}, {40.133, 40.978, 18.660}, 0.228, false},
      {{"AS AH", "?? ??"}, {84.93}, 0.54, true},
  };
  for (const Case& c : cases) {
    for (int dealCount : {10000, 100000}) {
      // For independent deals the standard error of a percentage is at most 0.5 points at 10,000
      // deals and about 0.16 at 100,000, so both tolerances are roughly three standard errors or
      // more.
      const double tolerance = dealCount == 10000 ? 1.5 : 0.5;
      const EquityInput input = spot(c.hands, "", dealCount);
      EquityResults results;
      EquityMessage message;
      ASSERT_FALSE(calculateEquity(input, results, message)) << message.text;
      EXPECT_FALSE(results.exact);
      EXPECT_EQ(results.deals, dealCount);
      EXPECT_EQ(results.approximate, c.approximate);
      for (size_t seat = 0; seat < c.win.size(); ++seat) {
        EXPECT_NEAR(results.win[seat], c.win[seat], tolerance) << c.hands[seat];
        EXPECT_NEAR(results.tie[seat], c.tie, tolerance) << c.hands[seat];
        // One deal is 0.01 (10,000 deals) or 0.001 points.
        const double steps = results.win[seat] * dealCount / 100.0;
        // A sampled percentage must stand for a whole number of deals: 81.07 at 10,000 deals is
        // 8,107 wins. The margin covers float rounding, which near 81 is about 0.004 of a deal at
        // 100,000 deals.
        EXPECT_NEAR(steps, std::round(steps), 1e-2);
      }
      // The same position always shows the same numbers.
      EquityResults again;
      // The second run starts from fresh results and must match in every seat without tolerance,
      // so the samples may not depend on what ran before. This also keeps the tolerance checks
      // above from passing on one run and failing on the next.
      ASSERT_FALSE(calculateEquity(input, again, message));
      EXPECT_EQ(again.win, results.win);
      EXPECT_EQ(again.tie, results.tie);
    }
  }
}

TEST(Equity, SeatsInTheHandAndSharedPots) {
  struct Case {
    const char* what;
    EquityInput input;
    std::vector<float> win, tie;
  };
  // The board is a royal flush, so every seat that is dealt in ties at 100 and a seat left out
  // shows 0. That makes the tie column a direct record of who was dealt in.
  EquityInput cashSitOut = spot({"2D 3C", "4D 5C", "6D 7C"}, "AS KS QS JS TS");
  cashSitOut.seatStatus[1] = 4;
  cashSitOut.sessionType = 1;
  // Copied after the status was set, so the two inputs differ in the session type alone.
  EquityInput tournamentSitOut = cashSitOut;
  tournamentSitOut.sessionType = 3;
  EquityInput folded = spot({"AS AH", "fh ??", "es KD", "2C 2D"}, "");
  folded.seatStatus[2] = 1;
  // One seat is folded by its cards and another is out by its status, which leaves a single hand
  // that wins every deal.
  EquityInput oneLive = spot({"AS AH", "fs fs", "KD KC"});
  oneLive.seatStatus[2] = 2;  // busted
  const Case cases[] = {
      {"board plays", spot({"2D 3C", "4D 5C", "6D 7C"}, "AS KS QS JS TS"), {0, 0, 0},
       {100, 100, 100}},
      {"cash: sitting out is not dealt in", cashSitOut, {0, 0, 0}, {100, 0, 100}},
      {"tournament: sitting out is dealt in", tournamentSitOut, {0, 0, 0}, {100, 100, 100}},
      {"same straight splits", spot({"9C 5C", "9D 5D"}, "8S 7H 6D 2C 2H"), {0, 0}, {100, 100}},
      {"quads on board: the ace kicker wins", spot({"AH 2C", "QD JD"}, "9S 9H 9D 9C KD"),
       {100, 0}, {0, 0}},
      {"trip aces on board: king-queen beats king-jack",
       spot({"KS QS", "KH JH"}, "AD AC AH 7S 2D"), {100, 0}, {0, 0}},
      {"one live seat", oneLive, {100, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    EquityResults results;
    // A value that no case expects: a seat the calculator skips without writing would still show
    // 55 instead of 0.
    results.win.fill(55);
    EquityMessage message;
    ASSERT_FALSE(calculateEquity(c.input, results, message)) << c.what << ": " << message.text;
    for (size_t seat = 0; seat < c.win.size(); ++seat) {
      EXPECT_EQ(results.win[seat], c.win[seat]) << c.what << " seat " << seat;
      EXPECT_EQ(results.tie[seat], c.tie[seat]) << c.what << " seat " << seat;
    }
  }
  // Folded and empty seats are out whatever their second card says.
  EquityResults results;
  EquityMessage message;
  ASSERT_FALSE(calculateEquity(folded, results, message)) << message.text;
  // Percentages are not negative, so a sum of 0 means that all four are 0.
  EXPECT_EQ(results.win[1] + results.tie[1] + results.win[2] + results.tie[2], 0.0f);
  EXPECT_GT(results.win[0], 75.0f);
  // The unknown second card belongs to a folded seat, so it must not mark the result as
  // approximate.
  EXPECT_FALSE(results.approximate);
}

// Inputs refused before any deal: the code, the message, and the previous
// percentages kept.
TEST(Equity, RefusedInputsKeepThePreviousResults) {
  struct Case {
    EquityInput input;
    // Set where only calculateEquityChecked refuses the input up front. The plain call is skipped
    // for these rows, because it finds such a problem only while dealing.
    bool checkedOnly;
    int code;
    const char* text;
  };
  // Changes its own copy of the input and returns it, so a row can adjust one field in place
  // without touching another row.
  auto with = [](EquityInput input, auto change) {
    change(input);
    return input;
  };
  // Messages count seats and flop cards from 1: the pair of identical aces at index 3 is reported
  // as seat 4. The rank and suit rows ask for more than the deck has: five aces or five sixes out
  // of four, or 14 hearts (ten in the hands, four on the board) out of 13. The clubs row also
  // reaches 14, with twelve in the hands, the seven and one more on the board.
  const Case cases[] = {
      {spot({"AS KD", "ZS 2C"}), false, 1, "Error: Unknown card: seat 2"},
      {spot({"KS KD", "2C 3C", "4C 5C", "AS AS"}), false, 2, "Error: Duplicate card: seat 4"},
      {with(spot({"AS AH", "KD KC"}), [](EquityInput& i) { i.seatStatus = {3, 2}; }), false, 3,
       "Error: no players"},
      {spot({"fs fs", "fh fh"}), false, 3, "Error: no players"},
      {spot({"AS KD", "AS 2C"}), false, 4, "Error: Duplicate card: ace of spades at seats 1 and 2"},
      {spot({"AS KH", "QD QC"}, "2C KH 3D"), false, 4,
       "Error: Duplicate card: king of hearts seat 1 and flop card 2"},
      {spot({"AS KH", "QD QC"}, "2C 3H 4D QC"), false, 4,
       "Error: Duplicate card: queen of clubs seat 2 and the turn"},
      {spot({"AS KH", "QD QC"}, "2C 3H 4D 5D 2C"), false, 4,
       "Error: Duplicate card: deuce of clubs on flop and river"},
      {spot({"AS KH", "QD QC"}, "2C 3H 3H"), false, 4,
       "Error: Duplicate card: trey of hearts on flop"},
      {spot({"AS KH", "QD QC"}, "2C 3H 4D 5D 5D"), false, 4,
       "Error: Duplicate card: five of diamonds on turn and river"},
      {with(spot({"AS KH", "QD QC"}), [](EquityInput& i) { i.deadCards = {"7D", "KH"}; }), false,
       4, "Error: Duplicate card: king of hearts seat 1 and a burned or folded card"},
      {with(spot({"AS KH", "QD QC"}, "7D 8D 9D"), [](EquityInput& i) { i.deadCards = {"9D"}; }),
       false, 4, "Error: Duplicate card: nine of diamonds flop card 3 and a burn card"},
      {with(spot({"AS KH", "QD QC"}, "7D 8D 9D TD"),
            [](EquityInput& i) { i.deadCards = {"TD"}; }),
       false, 4, "Error: Duplicate card: ten of diamonds turn card and a burn card"},
      {with(spot({"AS KH", "QD QC"}), [](EquityInput& i) { i.deadCards = {"JC", "2H", "JC"}; }),
       false, 4, "Error: Duplicate burn card: jack of clubs"},
      {spot({"A? A?", "A? A?"}, "A? 2C 3C"), true, 5, "Error: Please choose fewer aces"},
      {spot({"6? 6?", "6? KD"}, "6? 6? 3C"), true, 5, "Error: Please choose fewer sixes"},
      {spot({"?H ?H", "?H ?H", "?H ?H", "?H ?H", "?H ?H"}, "?H ?H ?H ?H"), true, 6,
       "Error: Please choose fewer hearts"},
      // Four cards of a rank take one of every suit: clubs run out first.
      {spot({"?C ?C", "?C ?C", "?C ?C", "?C ?C", "?C ?C", "?C ?C", "7S 7H"}, "7D 7C ?C"), true, 6,
       "Error: Please choose fewer clubs"},
  };
  for (const Case& c : cases) {
    for (bool checked : {false, true}) {
      if (c.checkedOnly && !checked) continue;
      EquityResults results;
      // Stands for the percentages of an earlier run, which a refusal must leave alone.
      results.win = {12, 34};
      results.tie = {5, 6};
      EquityMessage message;
      const bool failed = checked ? calculateEquityChecked(c.input, results, message)
                                  : calculateEquity(c.input, results, message);
      EXPECT_TRUE(failed) << c.text;
      EXPECT_EQ(message.code, c.code) << c.text;
      EXPECT_EQ(message.text, c.text);
      EXPECT_EQ(results.win[0], 12);
      EXPECT_EQ(results.win[1], 34);
      EXPECT_EQ(results.tie[1], 6);
    }
  }
}

// Cards that cannot be dealt stop the run: every percentage 0, the dealer's
// message, and the code left as it was.
TEST(Equity, UndealableCardsStopTheRun) {
  // These inputs get as far as dealing. The five aces that calculateEquityChecked refuses with
  // code 5 are given to calculateEquity here, which fails while dealing the wild cards and reports
  // that step instead.
  struct Case {
    EquityInput input;
    bool checked;
    const char* text;
  };
  auto with = [](EquityInput input, auto change) {
    change(input);
    return input;
  };
  // Every spade is given: no pocket pair of hearts and spades is left.
  const EquityInput noSpades = spot(
      {"=H =S", "AS KS", "QS JS", "TS 9S", "8S 7S", "6S 5S", "4S 3S"}, "2S", 10000);
  // In the suited ace-king row the aces of spades, hearts and diamonds are given, so only the ace
  // of clubs could be dealt, and the king of clubs lies on the board.
  const Case cases[] = {
      {spot({"XS KD", "QH QC"}), false, "Error: dealSpecificHoleCards: 1"},
      {spot({"AS KD", "QH QX"}), false, "Error: dealSpecificHoleCards: 2"},
      {spot({"AS KD", "QH QC"}, "2C XH 4D"), false, "Error: dealSpecificBoardCards"},
      {spot({"A? A?", "A? A?"}, "A? 2C 3C"), false, "Error: dealRankedWildCards(b)"},
      {noSpades, false, "Error: dealAnyPaired 1"},
      // All four aces are given, and the only free one lacks its king.
      {spot({"A= K=", "AS AH"}, "AD KC 2D"), true,
       "Error: Please choose fewer aces or different suits at seat 1"},
      {with(spot({"AS KD", "QH QC"}), [](EquityInput& i) { i.deadCards = {"XD"}; }), true,
       "Error: burnSpecificDeadCards 1"},
      {with(spot({"AS KD", "QH QC"}), [](EquityInput& i) { i.deadCards = {"2D", "=H"}; }), true,
       "Error: burnSpecificDeadCards 2"},
  };
  for (const Case& c : cases) {
    EquityResults results;
    // Unlike a refusal, a stopped run must overwrite old percentages, so the fill has to be gone
    // from the wins afterwards.
    results.win.fill(50);
    EquityMessage message;
    // No code in these tests is -1, so finding it again shows that the run set only the text.
    message.code = -1;
    const bool failed = c.checked ? calculateEquityChecked(c.input, results, message)
                                  : calculateEquity(c.input, results, message);
    EXPECT_TRUE(failed) << c.text;
    EXPECT_EQ(message.text, c.text);
    EXPECT_EQ(message.code, -1) << c.text;
    // Goes through all seats, not just those with cards, because the reset covers the whole table.
    for (int seat = 0; seat < kMaxSeats; ++seat) {
      EXPECT_EQ(results.win[seat], 0.0f) << c.text;
      EXPECT_EQ(results.tie[seat], 0.0f) << c.text;
    }
  }
}

// Partly known cards are completed within their constraint in every deal, so
// each of these spots has one outcome whatever is dealt.
TEST(Equity, WildCardsKeepTheirKnownPart) {
  // Each board is chosen so that a card dealt outside its constraint could change the winner. With
  // three kings given, a suited ace-king can only be hearts, and on 2H 7H 9H that flush beats
  // three kings in every deal.
  struct Case {
    const char* what;
    EquityInput input;
    float win0;
  };
  auto with = [](EquityInput input, auto change) {
    change(input);
    return input;
  };
  const Case cases[] = {
      {"two aces of unknown suits beat kings", spot({"A? A?", "KS KC"}, "2D 7H 9C JS 4D", 10000),
       100},
      {"two unknown hearts make the flush", spot({"?H ?H", "AS AD"}, "2H 7H 9H 3D 4C", 10000),
       100},
      {"an unknown heart and a spade ace: flush", spot({"?H AS", "KS KD"}, "2H 7H 9H 3H 4C", 10000),
       100},
      {"any pair of hearts and spades beats king high",
       spot({"=H =S", "KD QC"}, "2C 7D 9C JD 4C", 10000), 100},
      {"any pair of unknown suits beats king high",
       spot({"=? =?", "KD QC"}, "2C 7D 9C JD 4C", 10000), 100},
      {"any suited ace-king: only hearts is left, a flush",
       spot({"A= K=", "KS KD"}, "2H 7H 9H KC 4C", 10000), 100},
      {"any suited ace-x with the other aces burned: hearts, a flush",
       with(spot({"A= ??", "KS KD"}, "2H 7H 9H KC 4C", 10000),
            [](EquityInput& i) { i.deadCards = {"AS", "AD", "AC"}; }),
       100},
      {"any suited hand of unknown ranks: clubs only, no flush on a heart board",
       with(spot({"?= ??", "KS KD"}, "2H 7H 9H KC 4C", 10000),
            [](EquityInput& i) {
              // The burns use up three suits. Spades and diamonds have 12 cards left beside the
              // two kings, and hearts have 10 beside the three on the board, so 34 burns leave
              // just the 11 free clubs. With two clubs on the board the hand stops at four to a
              // flush and loses to three kings.
              i.deadCards = {"?S", "?S", "?S", "?S", "?S", "?S", "?S", "?S", "?S", "?S", "?S", "?S",
                             "?D", "?D", "?D", "?D", "?D", "?D", "?D", "?D", "?D", "?D", "?D", "?D",
                             "?H", "?H", "?H", "?H", "?H", "?H", "?H", "?H", "?H", "?H"};
            }),
       0},
      {"burned aces: the aces cannot improve",
       with(spot({"AS AH", "KD KC"}, "KS 7H 2D 5S"),
            [](EquityInput& i) { i.deadCards = {"AD", "AC"}; }),
       0},
  };
  for (const Case& c : cases) {
    for (bool checked : {false, true}) {
      EquityResults results;
      EquityMessage message;
      const bool failed = checked ? calculateEquityChecked(c.input, results, message)
                                  : calculateEquity(c.input, results, message);
      ASSERT_FALSE(failed) << c.what << ": " << message.text;
      EXPECT_EQ(results.win[0], c.win0) << c.what;
      // Wins that add up to 100 between the two seats leave no room for a tied deal.
      EXPECT_EQ(results.win[0] + results.win[1], 100.0f) << c.what;
    }
  }
}

// Ranks run from 2 (deuce) to 14 (ace) and suits from 2 (spades) to 5 (clubs). Both loops go one
// step past each end, where the name has to be "--".
TEST(Equity, RankAndSuitNames) {
  std::string text;
  for (int r = 15; r >= 1; --r) {
    appendRankName(text, r);
    text += ",";
  }
  EXPECT_EQ(text, "--,ace,king,queen,jack,ten,nine,eight,seven,six,five,four,trey,deuce,--,");
  // The name functions append to the text, so it has to be emptied before the suits.
  text.clear();
  for (int s = 1; s <= 6; ++s) {
    appendSuitName(text, s);
    text += ",";
  }
  EXPECT_EQ(text, "--,spades,hearts,diamonds,clubs,--,");
}

}  // namespace
}  // namespace tarnwick::odds
