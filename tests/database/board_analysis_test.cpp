/*
 * Builds boards from short card texts and checks what BoardAnalysis derives from them: pairs,
 * trips, straights, flushes, texture and bluffs. Each test passes its cards through boardOf, which
 * fills the rank and suit arrays and then sorts the ranks street by street. The results are read
 * only after that, because they depend on the sorted state. The bluff test also writes hole cards
 * for one seat into the same object before it asks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/BoardAnalysis.h"

namespace tarnwick {
namespace {

// A board from a card text such as "AHAD KS" (spaces ignored, "?" for none).
BoardAnalysis boardOf(const std::string& cards, int street) {
  BoardAnalysis b;
  std::string c;
  for (char ch : cards)
    if (ch != ' ') c += ch;
  // Takes two characters a card and stops at five cards or when a full pair is no longer left, so
  // an empty text leaves the board as constructed.
  for (int i = 0; i < 5 && 2 * i + 1 < static_cast<int>(c.size()); ++i) {
    b.boardranks[i] = c[2 * i];
    b.boardsuits[i] = c[2 * i + 1];
  }
  // Sorts each street in turn up to the one asked for; street 0 sorts nothing. Cards of later
  // streets are already on the board by then.
  for (int s = 1; s <= street; ++s) b.sortBoardRanks(s);
  return b;
}

TEST(BoardAnalysis, PairsAndSortedRanks) {
  const BoardAnalysis b = boardOf("AHADKS7C2D", 1);
  EXPECT_TRUE(b.ace_on_board);
  EXPECT_EQ(b.board_pair_count, 1);
  EXPECT_EQ(b.board_pair_rank_int_1, 14);
  EXPECT_EQ(b.board_high_card, 14);
  // Street 1 sees only A, A, K of the five cards. The two aces merge into one entry, 1 in the
  // ace-low list and 14 in the ace-high list, and the slot left over holds 99.
  EXPECT_EQ(b.boardsortedranks_acelo[0], 1);
  EXPECT_EQ(b.boardsortedranks_acelo[1], 13);
  EXPECT_EQ(b.boardsortedranks_acelo[2], 99);
  EXPECT_EQ(b.boardsortedranks_acehi[0], 13);
  EXPECT_EQ(b.boardsortedranks_acehi[1], 14);
  const BoardAnalysis t = boardOf("KHKDKS7C2D", 3);
  EXPECT_EQ(t.board_trips, 'K');
  // Three kings count as trips and not as a pair as well.
  EXPECT_EQ(t.board_pair_count, 0);
}

TEST(BoardAnalysis, StraightAndFlushOnTheBoard) {
  struct Case {
    std::string board;
    int straightHigh;
    char flushSuit;
    int rankToBeat;
  };
  // The last two rows differ in the rank to beat: the plain flush expects its lowest card, 2,
  // while the straight flush from 6 to 10 expects its top card, 10.
  for (const Case& c : std::vector<Case>{{"5C4D3H2SAC", 5, '?', 0},
                                         {"THJDQHKSAC", 14, '?', 0},
                                         {"ACKDQHTSTC", 0, '?', 0},
                                         {"2H7H9HJHKH", 0, 'H', 2},
                                         {"6S7S8S9STS", 10, 'S', 10}}) {
    const BoardAnalysis b = boardOf(c.board, 3);
    EXPECT_EQ(b.board_straight_high_rank, c.straightHigh) << c.board;
    EXPECT_EQ(b.board_flush_suit, c.flushSuit) << c.board;
    EXPECT_EQ(b.board_flush_rank_to_beat, c.rankToBeat) << c.board;
  }
}

TEST(BoardAnalysis, Texture) {
  struct Case {
    std::string board;
    int street;
    int texture;
  };
  // Four kings with an ace are the best hand for everyone, so no hole card matters; with a 7
  // beside them, a higher hole card still improves the hand.
  for (const Case& c : std::vector<Case>{{"2C7D9H", 1, 2},
                                         {"JC4D2H", 1, 0},
                                         {"2H7H9H", 1, 1},  // monotone
                                         {"8C9DTH", 1, 1},  // connected
                                         {"KCKDKHKSAC", 3, 0},
                                         {"KCKDKHKS7C", 3, 1},
                                         {"2C2D7H7S", 2, 1}})  // two pairs
    EXPECT_EQ(boardOf(c.board, c.street).getBoardTexture(c.street), c.texture) << c.board;
}

TEST(BoardAnalysis, Bluffs) {
  struct Case {
    std::string hole;
    std::string board;
    int street;
    bool bluff;
  };
  // The two 2C3D rows are asked on street 1 and differ only in the turn card, so a pair made on
  // the turn must already count there.
  for (const Case& c : std::vector<Case>{
           {"????", "", 0, false},
           {"7C7D", "", 0, false},  // a pocket pair preflop
           {"7C2D", "", 0, true},
           {"7C8D", "9HTSJC2D3H", 1, false},  // a straight
           {"2C3D", "KH9S4C2H7D", 1, false},  // pairs the turn card
           {"2C3D", "KH9S4CQH7D", 1, true},
           {"AH5H", "KH9H4H2S7D", 1, false},  // five hearts among board and hole cards
       }) {
    BoardAnalysis b = boardOf(c.board, c.street);
    b.handranks[4] = {c.hole[0], c.hole[2]};
    b.handsuits[4] = {c.hole[1], c.hole[3]};
    EXPECT_EQ(b.bluffBySeat(4, c.street), c.bluff) << c.hole << " on " << c.board;
  }
}

}  // namespace
}  // namespace tarnwick
