#pragma once

// The made hand of one seat as the replayer table names and lights it: the
// category and the ranks of the five cards that make it, in the order they
// are shown (three of a kind's rank three times, then its kickers; an ace
// that plays low in a five-high straight as 1), and the flush suit for the
// flushes.

#include <array>
#include <cstdint>

#include "model/Cards.h"

namespace tarnwick::odds {

using namespace cards;

struct MadeHandLayout {
  int16_t category = -1;  // 0 high card .. 9 royal flush; -1 fewer than five cards known
  std::array<int16_t, 5> ranks{-1, -1, -1, -1, -1};
  int16_t suit = -1;      // categories 5, 8, 9: the flush suit
  bool operator==(const MadeHandLayout&) const = default;
};

// The seat's hole cards with the board cards dealt by `street` (1 the flop,
// 2 the turn, any other value all five). Cards that are not deck cards are
// left out.
MadeHandLayout evaluateSeatMadeHand(int street, const std::array<Card, 2>& hole,
                                    const std::array<Card, 5>& board);

}  // namespace tarnwick::odds
