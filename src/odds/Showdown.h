#pragma once

// Showdowns of up to ten seats on complete boards: every seat's strength from
// hand keys that add the board once, and the win and tie counts the deals
// add up to (one win for a single best hand, one tie for each seat sharing
// it).

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "odds/Equity.h"
#include "odds/HandEvaluator.h"

namespace tarnwick::odds {

// Deals counted by the set of seats holding the best hand (bit i for the
// i-th seat given), so that adding a deal takes no branch on who won; the
// win and tie counts follow from the sets: one win for a seat alone in its
// set, one tie for each seat of a larger set.
class ShowdownCounts {
 public:
  explicit ShowdownCounts(int seats = 0) : seats_(seats), byBest_(size_t{1} << seats, 0) {}

  // Adds `weight` deals (negative: takes them back) won by the set of seats
  // `winners`, or with these strengths.
  void add(uint32_t winners, int64_t weight) { byBest_[winners] += weight; }
  void add(const HandStrength* strengths, int64_t weight) {
    const HandStrength best = *std::max_element(strengths, strengths + seats_);
    uint32_t winners = 0;
    for (int i = seats_ - 1; i >= 0; --i) winners = 2 * winners + (strengths[i] == best);
    add(winners, weight);
  }
  int64_t wins(int seat) const { return byBest_[size_t{1} << seat]; }
  int64_t ties(int seat) const {
    int64_t n = 0;
    for (size_t set = 0; set < byBest_.size(); ++set)
      if (((set >> seat) & 1) && (set & (set - 1))) n += byBest_[set];
    return n;
  }

 private:
  int seats_;
  std::vector<int64_t> byBest_;
};

// The seats holding the best hand on a complete board of five cards, as a
// set (bit i for seat i): boardKey is HandEvaluator::kKeyBase plus the board
// cards' keys, boardBits their bits; seat i adds seatKeys[i] and
// seatBits[i], the keys and bits of its two hole cards.
inline uint32_t bestSeatsOnBoard(const HandEvaluator& evaluator, uint64_t boardKey,
                                 uint64_t boardBits, const uint64_t* seatKeys,
                                 const uint64_t* seatBits, int seats) {
  HandStrength strengths[kMaxSeats];
  HandStrength best = 0;
  // Two hole cards make a flush only in a suit of three or more board cards,
  // and five cards hold at most one such suit: without one nobody has a
  // flush, with one its rank bits decide every seat's flush. (A suit's
  // nibble of the board key is 3 plus its cards; adding 2 sets bit 3 from
  // three cards on.)
  const uint64_t threes = (boardKey + 0x2222) & HandEvaluator::kFlushFlags;
  if (!threes) {
    for (int i = 0; i < seats; ++i) {
      strengths[i] = evaluator.rankStrength(boardKey + seatKeys[i]);
      best = std::max(best, strengths[i]);
    }
  } else {
    const unsigned shift = (static_cast<unsigned>(__builtin_ctzll(threes)) - 3) * 4;
    for (int i = 0; i < seats; ++i) {
      const HandStrength ranks = evaluator.rankStrength(boardKey + seatKeys[i]);
      const HandStrength flush =
          evaluator.flushStrength(static_cast<uint32_t>((boardBits + seatBits[i]) >> shift));
      strengths[i] = std::max(ranks, flush);
      best = std::max(best, strengths[i]);
    }
  }
  // A second pass without branches: who wins is no pattern a predictor learns.
  uint32_t winners = 0;
  for (int i = seats - 1; i >= 0; --i) winners = 2 * winners + (strengths[i] == best);
  return winners;
}

// Every way to complete the board, counted exactly, for seats whose two hole
// cards are known: `holes` the seats' cards (indices 0-51), `board` the
// `known` board cards (0-5), `dead` a bit for every card out of the deck
// (the hole cards, the board cards and any burned card).
struct BoardCounts {
  ShowdownCounts counts;
  int64_t boards = 0;  // the number of completions
};
BoardCounts countEveryBoard(const std::array<uint8_t, 2>* holes, int seats, const uint8_t* board,
                            int known, uint64_t dead);

}  // namespace tarnwick::odds
