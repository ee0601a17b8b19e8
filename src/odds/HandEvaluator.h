#pragma once

// Poker hand evaluation. Two evaluators give the same answers:
//  - evaluateHand: counts ranks and suits over 5-7 cards, the readable
//    definition of every category and its tie-break ranks;
//  - HandEvaluator: table lookups built once from evaluateHand, for the
//    equity calculator's inner loop (hundreds of millions of hands).

#include <array>
#include <cstdint>

#include "model/Cards.h"

namespace tarnwick::odds {

// Made-hand categories, the one ranking of made hands used everywhere.
enum HandCategory : int16_t {
  kHighCard = 0,
  kOnePair = 1,
  kTwoPair = 2,
  kThreeOfAKind = 3,
  kStraight = 4,
  kFlush = 5,
  kFullHouse = 6,
  kFourOfAKind = 7,
  kStraightFlush = 8,
  kRoyalFlush = 9,
};

// A made hand: its category and up to five ranks compared in order to break
// ties; fields a category does not use are -1.
//   9 royal flush: 14              8, 4 straight (flush): top card, 5 for five-high
//   7 four of a kind: four, kicker 6 full house: three, pair
//   5 flush, 0 high card: the five highest (of the flush suit)
//   3 three of a kind: three, two highest others
//   2 two pair: higher pair, lower pair, highest other rank (may be a third pair's)
//   1 one pair: pair, three highest others
struct HandRank {
  int16_t category = -1;
  std::array<int16_t, 5> ranks{-1, -1, -1, -1, -1};

  // Category and ranks packed so that a larger key is a better hand and equal
  // keys split the pot: category in bits 20-23, rank i in bits 16-4i .. 19-4i.
  uint32_t key() const {
    uint32_t k = static_cast<uint32_t>(category) << 20;
    for (int i = 0; i < 5; ++i)
      if (ranks[i] > 0) k |= static_cast<uint32_t>(ranks[i]) << (16 - 4 * i);
    return k;
  }
  bool operator==(const HandRank&) const = default;
};

// Best five-card hand of 5 to 7 deck cards (more than seven: the first seven).
HandRank evaluateHand(const Card* cards, int count);

// Over a rank-count table indexed by rank code (2-14 used): the highest rank
// held exactly twice (-1 when none); `secondPair` the next lower such rank
// (-1), `kicker` the highest rank held that is neither (-1).
int16_t findPairRanks(const int16_t* rankCounts, int16_t& secondPair, int16_t& kicker);

// Hand strength from the lookup evaluator: equal strengths split, a larger
// one wins; 1 is the worst five-card hand, 0 is never returned.
using HandStrength = uint16_t;

class HandEvaluator {
 public:
  // Tables are built on first use (thread-safe) and never change afterwards.
  static const HandEvaluator& instance();

  // 5-7 deck cards given as indices 0-51 (cardIndex).
  HandStrength strength(const uint8_t* cards, int count) const {
    uint64_t key = kKeyBase;
    for (int i = 0; i < count; ++i) key += cardKey_[cards[i]];
    return strengthOfKey(key, cards, count, nullptr, 0);
  }
  HandStrength strength7(const uint8_t* c) const {
    uint64_t key = kKeyBase + cardKey_[c[0]] + cardKey_[c[1]] + cardKey_[c[2]] +
                   cardKey_[c[3]] + cardKey_[c[4]] + cardKey_[c[5]] + cardKey_[c[6]];
    return strengthOfKey(key, c, 7, nullptr, 0);
  }

  // Incremental form: keys add up, so a shared board's key is summed once and
  // each seat adds its two hole cards. `key` = kKeyBase + the cards' keys; the
  // same cards are passed as two lists (board, hole) for the flush case.
  static constexpr uint64_t kKeyBase = 0x3333ull << 32;
  uint64_t cardKey(int index) const { return cardKey_[index]; }
  HandStrength strengthOfKey(uint64_t key, const uint8_t* a, int na, const uint8_t* b,
                             int nb) const {
    // Suit counts start at 3 in each nibble: a nibble reaches 8 with five cards.
    const uint32_t flushBits = static_cast<uint32_t>(key >> 32) & 0x8888u;
    if (flushBits) [[unlikely]]
      return flushStrength(static_cast<unsigned>(__builtin_ctz(flushBits)) >> 2, a, na, b, nb);
    const uint64_t h = (key & 0xffffffffu) * multiplier_;
    const uint32_t bucket = static_cast<uint32_t>(h >> (64 - kBucketBits));
    const uint32_t slot = (static_cast<uint32_t>(h >> 24) & (kSlots - 1)) ^ displacement_[bucket];
    return rankSlots_[slot];
  }

  // The made hand of a strength (category and tie-break ranks).
  const HandRank& handRank(HandStrength s) const { return classes_[s]; }
  int classCount() const { return classCount_; }

 private:
  HandEvaluator();
  HandStrength flushStrength(unsigned suit, const uint8_t* a, int na, const uint8_t* b,
                             int nb) const;

  static constexpr int kBucketBits = 14;
  static constexpr uint32_t kSlots = 1u << 17;

  // Per card: 5^(rank-2) in the low 32 bits (the rank multiset, exact), and
  // one in the card's suit nibble of the high 32 bits.
  std::array<uint64_t, 52> cardKey_{};
  std::array<uint32_t, 1u << kBucketBits> displacement_{};
  std::array<HandStrength, kSlots> rankSlots_{};   // hands without a flush
  std::array<HandStrength, 8192> flushRanks_{};    // by rank bits of the flush suit
  std::array<HandRank, 8192> classes_{};           // strength -> made hand
  int classCount_ = 0;
  uint64_t multiplier_ = 0;  // of the perfect hash over rank multisets
};

}  // namespace tarnwick::odds
