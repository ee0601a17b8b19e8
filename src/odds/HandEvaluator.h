#pragma once

// Poker hand evaluation. Two evaluators give the same answers:
//  - evaluateHand: counts ranks and suits over 5-7 cards, the readable
//    definition of every category and its tie-break ranks;
//  - HandEvaluator: table lookups built once from the same definition, for
//    the equity calculator's inner loops (hundreds of millions of hands).
//
// The lookup evaluator works on hand keys that add up card by card:
//   key  = kKeyBase + the cards' cardKey: a rank sum that tells every 7-card
//          rank multiset apart, and four suit counters;
//   bits = the cards' cardBits: one bit per card, 16 bits per suit,
// so a shared board is summed once and each seat adds its two hole cards.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/Cards.h"

namespace tarnwick::odds {

// The odds work on the model's card codes throughout.
using namespace cards;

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
  static HandRank fromKey(uint32_t key);
  bool operator==(const HandRank&) const = default;
};

// Best five-card hand of 5 to 7 distinct deck cards (more than seven: the
// first seven).
HandRank evaluateHand(const Card* cards, int count);

// Over a rank-count table indexed by rank code (2-14 used): the highest rank
// held exactly twice (-1 when none); `secondPair` the next lower such rank
// (-1), `kicker` the highest rank held that is neither (-1).
int16_t findPairRanks(const int16_t* rankCounts, int16_t& secondPair, int16_t& kicker);

// Hand strength from the lookup evaluator: equal strengths split, a larger
// one wins; 1 is the worst five-card hand, 0 is never returned for a hand.
using HandStrength = uint16_t;

namespace handkeys {

// Per-rank weights, deuce first: the smallest increasing values for which
// every multiset of seven ranks (at most four of each) has its own sum, found
// by trying each next value in turn. All sums stay below 2^23.
inline constexpr uint32_t kRankWeights[13] = {0,     1,      5,      22,     98,
                                              453,   2031,   8698,   22854,  83661,
                                              262349, 636345, 1479181};
// Multiplying by an odd number modulo 2^23 keeps the sums apart and spreads
// them evenly over the 23 bits, which the perfect hash of the rank table
// needs to pack densely.
inline constexpr uint64_t kRankSpread = 0x9e3779b9;
inline constexpr int kRankShift = 41;  // the rank sum fills bits 41-63

constexpr std::array<uint64_t, 52> makeCardKeys() {
  std::array<uint64_t, 52> keys{};
  for (int card = 0; card < 52; ++card) {
    const uint64_t rank = (kRankWeights[card >> 2] * kRankSpread) & ((1u << 23) - 1);
    keys[card] = (rank << kRankShift) | (1ull << (4 * (card & 3)));
  }
  return keys;
}
inline constexpr std::array<uint64_t, 52> kCardKeys = makeCardKeys();

constexpr std::array<uint64_t, 52> makeCardBits() {
  std::array<uint64_t, 52> bits{};
  for (int card = 0; card < 52; ++card) bits[card] = 1ull << (16 * (card & 3) + (card >> 2));
  return bits;
}
inline constexpr std::array<uint64_t, 52> kCardBits = makeCardBits();

// Keys of two cards read as one 16-bit number (a + 256 b, or b + 256 a on a
// big-endian machine: the sum is the same), so seven cards take four loads.
constexpr std::array<uint64_t, 52 * 256> makePairKeys() {
  std::array<uint64_t, 52 * 256> keys{};
  for (int a = 0; a < 52; ++a)
    for (int b = 0; b < 52; ++b) keys[a + 256 * b] = kCardKeys[a] + kCardKeys[b];
  return keys;
}
inline constexpr std::array<uint64_t, 52 * 256> kPairKeys = makePairKeys();

}  // namespace handkeys

class HandEvaluator {
 public:
  // The tables are built on first use (thread-safe) and never change.
  static const HandEvaluator& instance();
  // Builds a private copy of the tables (instance() is the one to use).
  HandEvaluator();

  // Key of a card given as an index 0-51 (cardIndex): the low 16 bits count
  // the suits, one nibble each, starting from 3 in kKeyBase so that bit 3 of
  // a nibble is set once a suit has five cards; the rank sum sits in the top
  // 23 bits and wraps around harmlessly.
  static constexpr uint64_t kKeyBase = 0x3333;
  static constexpr uint64_t kFlushFlags = 0x8888;
  static constexpr uint64_t cardKey(int card) { return handkeys::kCardKeys[card]; }
  // Bit of a card in its suit's 16 bits: bit rank - 2 of 16 x (suit - 2).
  static constexpr uint64_t cardBits(int card) { return handkeys::kCardBits[card]; }

  // The best hand of seven cards ignoring suits, from key = kKeyBase (or 0)
  // plus the seven cards' keys; only the rank sum is read.
  HandStrength rankStrength(uint64_t key) const { return strengths_[rankPlace(key)]; }
  // A flush of the ranks in `rankBits` (bit r - 2 for rank r); 0 when fewer
  // than five ranks, so max(rankStrength, flushStrength(...)) is the hand
  // whenever the mask holds every card of the only suit that can flush.
  HandStrength flushStrength(uint32_t rankBits) const { return strengths_[flushPlace(rankBits)]; }
  // Seven cards: key = kKeyBase + their keys, bits = their bits.
  HandStrength strength(uint64_t key, uint64_t bits) const {
    if (key & kFlushFlags) [[unlikely]]
      return flushStrength(static_cast<uint32_t>(bits >> flushShift(key)));
    return rankStrength(key);
  }
  // Seven cards as indices 0-51, read in pairs. The flush, in 3% of random
  // hands, is worked out inline: calling a function for it made the common
  // path keep its values in memory across the call.
  HandStrength strength7(const uint8_t* c) const {
    using handkeys::kCardBits;
    using handkeys::kPairKeys;
    uint16_t ab, cd, ef;
    std::memcpy(&ab, c, 2);
    std::memcpy(&cd, c + 2, 2);
    std::memcpy(&ef, c + 4, 2);
    const uint64_t key = (kKeyBase + kPairKeys[ab]) + (kPairKeys[cd] + kPairKeys[ef]) +
                         handkeys::kCardKeys[c[6]];
    if (key & kFlushFlags) [[unlikely]] {
      const uint64_t bits = (kCardBits[c[0]] + kCardBits[c[1]] + kCardBits[c[2]]) +
                            (kCardBits[c[3]] + kCardBits[c[4]]) +
                            (kCardBits[c[5]] + kCardBits[c[6]]);
      return flushStrength(static_cast<uint32_t>(bits >> flushShift(key)));
    }
    return rankStrength(key);
  }
  // 5-7 distinct cards as indices 0-51 (seven take the fast path).
  HandStrength strength(const uint8_t* cards, int count) const;

  // The made hand of a strength (category and tie-break ranks); no category
  // for 0 or a number above classCount().
  HandRank handRank(HandStrength s) const {
    return s >= 1 && s <= classKeys_.size() ? HandRank::fromKey(classKeys_[s - 1]) : HandRank{};
  }
  // The strength of a made hand (0 when no five cards make it).
  HandStrength strengthOf(const HandRank& hand) const;
  int classCount() const { return static_cast<int>(classKeys_.size()); }
  // Bytes of the lookup tables, those built at start-up and those compiled in.
  size_t tableBytes() const;

 private:
  // The suit with five or more cards of a flagged key, as a shift of `bits`.
  static unsigned flushShift(uint64_t key) {
    return (static_cast<unsigned>(__builtin_ctzll(key & kFlushFlags)) - 3) * 4;
  }
  void placeRankSums(std::vector<uint32_t>& sums);
  uint32_t rankPlace(uint64_t key) const {
    const uint32_t sum = static_cast<uint32_t>(key >> handkeys::kRankShift);
    return sum + rowOffsets_[sum >> kColumnBits];
  }
  static uint32_t flushPlace(uint32_t rankBits) { return kRankTableSize + (rankBits & 0x1fff); }

  // Perfect hash of the 49,205 seven-card rank sums: a sum's top bits pick a
  // row, and the row's offset moves its entries to free places of the rank
  // part of one table; the flushes follow it. The tables live inside the
  // object, so their addresses need no loads.
  static constexpr int kColumnBits = 9;
  static constexpr int kRows = 1 << (23 - kColumnBits);
  static constexpr uint32_t kRankTableSize = 52224;

  std::array<int32_t, kRows> rowOffsets_{};
  // Hands without a flush by rank sum, then flushes by the flush suit's bits.
  std::array<HandStrength, kRankTableSize + 8192> strengths_{};
  std::vector<uint32_t> classKeys_;              // strength - 1 -> HandRank key, ascending
  std::array<uint16_t, 4097> prefixStart_{};     // first class key by the key's top 12 bits
};

}  // namespace tarnwick::odds
