#pragma once

// The board analysis the session writer judges plays with: the board's ranks
// sorted and counted by street, pairs, trips, quads, a straight or flush on
// the board, the board's texture, the kicker beside quads, and whether a
// seat's bet or raise counts as a bluff.

#include <array>

namespace tarnwick {

struct BoardAnalysis {
  std::array<char, 5> boardranks{'?', '?', '?', '?', '?'};
  std::array<char, 5> boardsuits{'?', '?', '?', '?', '?'};
  std::array<std::array<char, 2>, 10> handranks{};
  std::array<std::array<char, 2>, 10> handsuits{};

  std::array<int, 5> boardsortedranks_acehi{};
  std::array<int, 5> boardsortedranks_acelo{};
  std::array<int, 15> boardrankcounts{};
  bool ace_on_board = false;
  int board_pair_count = 0;
  int board_pair_rank_int_1 = 0;
  int board_pair_rank_int_2 = 0;
  int board_high_card = 2;
  char board_trips = '?';
  char board_quads = '?';
  int board_straight_high_rank = 0;
  char board_flush_suit = '?';
  int board_flush_rank_to_beat = 0;

  // Analysis of the board cards dealt by street 1..3.
  void sortBoardRanks(int street);
  // 0, 1 (coordinated) or 2 (rag) for street 1..3.
  int getBoardTexture(int street) const;
  int getQuadKicker() const;
  bool bluffBySeat(int seat, int street) const;
};

}  // namespace tarnwick
