#include "odds/HandEvaluator.h"

#include <algorithm>
#include <stdexcept>

namespace tarnwick::odds {

namespace {

// Top card of a straight among the ranks of `mask` (bit r - 2 for rank r):
// 5 for the five-high straight, -1 when there is none.
int16_t straightTop(uint32_t mask) {
  const uint32_t ext = (mask << 1) | ((mask >> 12) & 1);  // bit r - 1, the ace also at bit 0
  const uint32_t runs = ext & (ext >> 1) & (ext >> 2) & (ext >> 3) & (ext >> 4);
  return runs ? static_cast<int16_t>(31 - __builtin_clz(runs) + 5) : -1;
}

// Writes the `n` highest ranks of `mask` to `out` (fewer when it runs out).
void highestRanks(uint32_t mask, int16_t* out, int n) {
  for (int i = 0; i < n && mask; ++i) {
    const int top = 31 - __builtin_clz(mask);
    out[i] = static_cast<int16_t>(top + 2);
    mask &= ~(1u << top);
  }
}

int16_t topRank(uint32_t mask) { return static_cast<int16_t>(31 - __builtin_clz(mask) + 2); }
uint32_t rankBit(int16_t rank) { return 1u << (rank - 2); }

// Rank bits by the number of cards held: atLeast[k] has bit r - 2 for every
// rank r held k or more times (k = 1-4).
struct RankSets {
  uint32_t atLeast[5] = {};
  void add(int rank, int count) {
    for (int k = 1; k <= count && k <= 4; ++k) atLeast[k] |= 1u << (rank - 2);
  }
  uint32_t exactly(int k) const { return atLeast[k] & ~(k < 4 ? atLeast[k + 1] : 0); }
};

// The made hand of 5-7 cards from the sets of their ranks and the rank bits
// of the flush suit (0 without a flush). The tests run in the order of the
// hand categories' definition: straight flush, four of a kind, full house,
// flush, straight, three of a kind, two pair, pair.
HandRank classify(const RankSets& ranks, uint32_t flushBits) {
  HandRank hand;
  if (flushBits) {
    const int16_t top = straightTop(flushBits);
    if (top != -1) {
      hand.category = top == 14 ? kRoyalFlush : kStraightFlush;
      hand.ranks[0] = top;
      return hand;
    }
  }
  const uint32_t present = ranks.atLeast[1];
  const uint32_t held[5] = {0, 0, ranks.exactly(2), ranks.exactly(3), ranks.exactly(4)};

  if (held[4]) {
    hand.category = kFourOfAKind;
    hand.ranks[0] = topRank(held[4]);
    highestRanks(present & ~rankBit(hand.ranks[0]), &hand.ranks[1], 1);
    return hand;
  }
  if (held[3] & (held[3] - 1)) {  // two threes: the higher over the lower
    hand.category = kFullHouse;
    highestRanks(held[3], hand.ranks.data(), 2);
    return hand;
  }
  const int16_t three = held[3] ? topRank(held[3]) : -1;
  int16_t pairs[2] = {-1, -1};
  highestRanks(held[2], pairs, 2);
  if (three != -1 && pairs[0] != -1) {
    hand.category = kFullHouse;
    hand.ranks[0] = three;
    hand.ranks[1] = pairs[0];
    return hand;
  }
  if (flushBits) {
    hand.category = kFlush;
    highestRanks(flushBits, hand.ranks.data(), 5);
    return hand;
  }
  const int16_t top = straightTop(present);
  if (top != -1) {
    hand.category = kStraight;
    hand.ranks[0] = top;
  } else if (three != -1) {
    hand.category = kThreeOfAKind;
    hand.ranks[0] = three;
    highestRanks(present & ~rankBit(three), &hand.ranks[1], 2);
  } else if (pairs[1] != -1) {  // the highest other rank may be a third pair's
    hand.category = kTwoPair;
    hand.ranks[0] = pairs[0];
    hand.ranks[1] = pairs[1];
    highestRanks(present & ~rankBit(pairs[0]) & ~rankBit(pairs[1]), &hand.ranks[2], 1);
  } else if (pairs[0] != -1) {
    hand.category = kOnePair;
    hand.ranks[0] = pairs[0];
    highestRanks(present & ~rankBit(pairs[0]), &hand.ranks[1], 3);
  } else {
    hand.category = kHighCard;
    highestRanks(present, hand.ranks.data(), 5);
  }
  return hand;
}

// The made hand of 5-7 distinct cards given as indices 0-51.
HandRank classifyIndices(const uint8_t* cards, int count) {
  int counts[13] = {};
  uint32_t suitBits[4] = {};
  int suitCounts[4] = {};
  for (int i = 0; i < count; ++i) {
    ++counts[cards[i] / 4];
    suitBits[cards[i] % 4] |= 1u << (cards[i] / 4);
    ++suitCounts[cards[i] % 4];
  }
  RankSets ranks;
  for (int r = 0; r < 13; ++r) ranks.add(r + 2, counts[r]);
  uint32_t flushBits = 0;
  for (int s = 0; s < 4 && !flushBits; ++s)
    if (suitCounts[s] >= 5) flushBits = suitBits[s];
  return classify(ranks, flushBits);
}

// Calls f(ranks, sum) for every multiset of `size` ranks with at most four
// of each, taken as lists of ranks in rising order: its RankSets and the
// rank sum of its cards' keys.
template <typename F>
void forEachRankMultiset(int size, F&& f) {
  auto next = [&](auto&& self, int left, int rank, int run, const RankSets& ranks,
                  uint64_t sum) -> void {
    if (left == 0) {
      f(ranks, static_cast<uint32_t>(sum >> handkeys::kRankShift));
      return;
    }
    for (int r = rank; r <= 14; ++r) {
      const int held = r == rank ? run + 1 : 1;
      if (held > 4) continue;
      RankSets more = ranks;
      more.atLeast[held] |= 1u << (r - 2);
      const uint64_t weight = HandEvaluator::cardKey(4 * (r - 2)) & ~0xffffull;
      self(self, left - 1, r, held, more, sum + weight);
    }
  };
  next(next, size, 2, 0, RankSets{}, 0);
}

RankSets ranksOfBits(uint32_t bits) {
  RankSets ranks;
  ranks.atLeast[1] = bits;
  return ranks;
}

}  // namespace

HandRank HandRank::fromKey(uint32_t key) {
  HandRank hand;
  hand.category = static_cast<int16_t>(key >> 20);
  for (int i = 0; i < 5; ++i) {
    const int16_t r = static_cast<int16_t>((key >> (16 - 4 * i)) & 15);
    hand.ranks[i] = r ? r : -1;
  }
  return hand;
}

int16_t findPairRanks(const int16_t* rankCounts, int16_t& secondPair, int16_t& kicker) {
  int16_t pair = -1;
  secondPair = -1;
  for (int16_t r = 2; r <= 14; ++r) {
    if (rankCounts[r] == 2) {
      secondPair = pair;
      pair = r;
    }
  }
  kicker = -1;
  for (int16_t r = 14; r >= 2; --r) {
    if (rankCounts[r] >= 1 && r != pair && r != secondPair) {
      kicker = r;
      break;
    }
  }
  return pair;
}

HandRank evaluateHand(const Card* cards, int count) {
  const int n = std::clamp(count, 0, 7);
  int16_t counts[20] = {};
  uint32_t suitBits[6] = {};
  int suitCounts[6] = {};
  for (int i = 0; i < n; ++i) {
    const Card c = cards[i];
    if (c.rank >= 2 && c.rank <= 14) ++counts[c.rank];
    if (c.suit >= kSpades && c.suit <= kClubs) {
      ++suitCounts[c.suit];
      if (c.rank >= 2 && c.rank <= 14) suitBits[c.suit] |= 1u << (c.rank - 2);
    }
  }
  // Flush suit: the first of spades, hearts, diamonds, clubs with five cards.
  uint32_t flushBits = 0;
  for (int s = kSpades; s <= kClubs && !flushBits; ++s)
    if (suitCounts[s] >= 5) flushBits = suitBits[s];
  RankSets ranks;
  for (int r = 2; r <= 14; ++r) ranks.add(r, counts[r]);
  return classify(ranks, flushBits);
}

// ---------------------------------------------------------------------------
// Lookup evaluator.
//
// A hand without a flush is decided by its rank multiset, which the rank sum
// of its key names exactly. The 49,205 sums of seven cards are spread over
// 2^23 values; a perfect hash maps them one to one into a table of about the
// same size: the top bits of a sum pick one of 16,384 rows, the low 9 bits a
// column, and each row has an offset that moves its columns to free places.
// The offsets are found at start-up, placing the fullest rows first, each at
// the first of a fixed sequence of pseudo-random places where all its
// entries fit; 94% of the table's places get an entry.
//
// Flushes are decided by the rank bits of the flush suit, 8192 entries.

const HandEvaluator& HandEvaluator::instance() {
  static const HandEvaluator evaluator;
  return evaluator;
}

HandEvaluator::HandEvaluator() {
  // Strengths: every five-card made hand, numbered upward from 1.
  std::vector<uint32_t> keys;
  keys.reserve(8000);
  forEachRankMultiset(5, [&](const RankSets& ranks, uint32_t) {
    keys.push_back(classify(ranks, 0).key());
  });
  for (uint32_t bits = 0; bits < 8192; ++bits)
    if (__builtin_popcount(bits) == 5) keys.push_back(classify(ranksOfBits(bits), bits).key());
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  classKeys_ = std::move(keys);
  // The keys sharing their top 12 bits (category and first two ranks) are a
  // short stretch of the sorted list.
  for (uint32_t prefix = 0, i = 0; prefix < prefixStart_.size(); ++prefix) {
    while (i < classKeys_.size() && (classKeys_[i] >> 12) < prefix) ++i;
    prefixStart_[prefix] = static_cast<uint16_t>(i);
  }

  // The rank table: where each sum goes, then the strength of each multiset
  // of seven ranks written where its sum goes.
  std::vector<uint32_t> sums;
  sums.reserve(49205);
  forEachRankMultiset(7, [&](const RankSets&, uint32_t sum) { sums.push_back(sum); });
  placeRankSums(sums);
  forEachRankMultiset(7, [&](const RankSets& ranks, uint32_t sum) {
    HandStrength& slot = strengths_[sum + rowOffsets_[sum >> kColumnBits]];
    if (slot) throw std::logic_error("hand evaluator: rank sums collide");
    slot = strengthOf(classify(ranks, 0));
  });

  for (uint32_t bits = 0; bits < 8192; ++bits)
    if (__builtin_popcount(bits) >= 5)
      strengths_[flushPlace(bits)] = strengthOf(classify(ranksOfBits(bits), bits));
}

void HandEvaluator::placeRankSums(std::vector<uint32_t>& sums) {
  constexpr uint32_t kColumns = 1u << kColumnBits;
  static_assert(kRankTableSize <= 65536, "entries are counted in 16 bits");
  // Sorted, the sums of one row are a run; runs are placed fullest first.
  std::sort(sums.begin(), sums.end());
  struct Run {
    uint16_t first;
    uint16_t size;
  };
  std::vector<Run> runs;
  runs.reserve(kRows);
  for (size_t i = 0; i < sums.size();) {
    size_t j = i + 1;
    while (j < sums.size() && (sums[j] >> kColumnBits) == (sums[i] >> kColumnBits)) ++j;
    runs.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(j - i)});
    i = j;
  }
  std::stable_sort(runs.begin(), runs.end(), [](Run a, Run b) { return a.size > b.size; });

  // Every row, placed or empty, keeps its columns inside the table, so any
  // sum reads an entry of it. A row goes to the first of a fixed sequence of
  // pseudo-random places where all its columns are free, so the table is the
  // same on every run and the tests see all of it.
  for (int row = 0; row < kRows; ++row) rowOffsets_[row] = -(row << kColumnBits);
  std::vector<uint8_t> used(kRankTableSize, 0);
  const uint32_t places = kRankTableSize - kColumns + 1;
  uint64_t random = 0x2545f4914f6cdd1dull;
  for (const Run& run : runs) {
    const uint32_t* first = &sums[run.first];
    const uint32_t* last = first + run.size;
    for (int attempt = 0;; ++attempt) {
      if (attempt == 1 << 20) throw std::logic_error("hand evaluator: the rank table is too small");
      random = random * 6364136223846793005ull + 1442695040888963407ull;
      const uint32_t at = static_cast<uint32_t>(((random >> 32) * places) >> 32);
      const uint32_t* s = first;
      while (s != last && !used[at + (*s & (kColumns - 1))]) ++s;
      if (s != last) continue;
      for (s = first; s != last; ++s) used[at + (*s & (kColumns - 1))] = 1;
      const int row = static_cast<int>(*first >> kColumnBits);
      rowOffsets_[row] = static_cast<int32_t>(at) - (row << kColumnBits);
      break;
    }
  }
}

HandStrength HandEvaluator::strength(const uint8_t* cards, int count) const {
  if (count >= 7) return strength7(cards);
  return strengthOf(classifyIndices(cards, count));
}

HandStrength HandEvaluator::strengthOf(const HandRank& hand) const {
  const uint32_t key = hand.key();
  if (key >> 24) return 0;
  const auto begin = classKeys_.begin() + prefixStart_[key >> 12];
  const auto end = classKeys_.begin() + prefixStart_[(key >> 12) + 1];
  const auto it = std::lower_bound(begin, end, key);
  if (it == end || *it != key) return 0;
  return static_cast<HandStrength>(it - classKeys_.begin() + 1);
}

size_t HandEvaluator::tableBytes() const {
  return sizeof rowOffsets_ + sizeof strengths_ +
         classKeys_.size() * sizeof(uint32_t) + sizeof prefixStart_ + sizeof handkeys::kCardKeys +
         sizeof handkeys::kCardBits + sizeof handkeys::kPairKeys;
}

}  // namespace tarnwick::odds
