#include "odds/HandEvaluator.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace tarnwick::odds {

namespace {

// Top card of a straight in a list of distinct ranks, highest first, padded
// with -1; 5 for the five-high straight; -1 when there is none.
int16_t straightTop(const int16_t* list) {
  for (int i = 4; i < 7 && list[i] != -1; ++i)
    if (list[i - 4] == list[i] + 4) return list[i - 4];
  if (list[0] == 14 && ((list[1] == 5 && list[4] == 2) || (list[2] == 5 && list[5] == 2) ||
                        (list[3] == 5 && list[6] == 2)))
    return 5;
  return -1;
}

// Fills `out` with the first `n` distinct ranks of the sorted cards that are
// not `skip1` or `skip2`.
void highestOthers(const Card* sorted, int count, int16_t skip1, int16_t skip2, int16_t* out,
                   int n) {
  int filled = 0;
  int16_t last = -1;
  for (int i = 0; i < count && filled < n; ++i) {
    const int16_t r = sorted[i].rank;
    if (r == last || r == skip1 || r == skip2) continue;
    out[filled++] = r;
    last = r;
  }
}

}  // namespace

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
  Card c[7];
  const int n = std::clamp(count, 0, 7);
  std::copy(cards, cards + n, c);
  std::stable_sort(c, c + n, [](Card a, Card b) { return a.rank > b.rank; });

  HandRank hand;
  // Flush suit: the first of spades, hearts, diamonds, clubs with five cards.
  int suitCounts[6] = {};
  for (int i = 0; i < n; ++i)
    if (c[i].suit >= kSpades && c[i].suit <= kClubs) ++suitCounts[c[i].suit];
  int flushSuit = -1;
  for (int s = kSpades; s <= kClubs; ++s)
    if (suitCounts[s] >= 5) {
      flushSuit = s;
      break;
    }

  int16_t flushList[7] = {-1, -1, -1, -1, -1, -1, -1};
  if (flushSuit != -1) {
    int k = 0;
    for (int i = 0; i < n; ++i)
      if (c[i].suit == flushSuit) flushList[k++] = c[i].rank;
    const int16_t top = straightTop(flushList);
    if (top != -1) {
      hand.category = top == 14 ? kRoyalFlush : kStraightFlush;
      hand.ranks[0] = top;
      return hand;
    }
  }

  int16_t counts[20] = {};
  for (int i = 0; i < n; ++i)
    if (c[i].rank >= 2 && c[i].rank <= 14) ++counts[c[i].rank];

  for (int16_t r = 14; r >= 2; --r) {
    if (counts[r] == 4) {
      hand.category = kFourOfAKind;
      hand.ranks[0] = r;
      highestOthers(c, n, r, -1, &hand.ranks[1], 1);
      return hand;
    }
  }

  // Threes of a kind, scanned upward; a second one makes a full house.
  int16_t three = -1;
  for (int16_t r = 2; r <= 14; ++r) {
    if (counts[r] != 3) continue;
    if (three == -1) {
      three = r;
    } else {
      hand.category = kFullHouse;
      hand.ranks[0] = r;
      hand.ranks[1] = three;
      return hand;
    }
  }
  int16_t secondPair, kicker;
  const int16_t pair = findPairRanks(counts, secondPair, kicker);
  if (three != -1 && pair != -1) {
    hand.category = kFullHouse;
    hand.ranks[0] = three;
    hand.ranks[1] = pair;
    return hand;
  }

  if (flushSuit != -1) {
    hand.category = kFlush;
    std::copy(flushList, flushList + 5, hand.ranks.begin());
    return hand;
  }

  int16_t distinct[7] = {-1, -1, -1, -1, -1, -1, -1};
  highestOthers(c, n, -1, -1, distinct, 7);
  const int16_t top = straightTop(distinct);
  if (top != -1) {
    hand.category = kStraight;
    hand.ranks[0] = top;
    return hand;
  }

  if (three != -1) {
    hand.category = kThreeOfAKind;
    hand.ranks[0] = three;
    highestOthers(c, n, three, -1, &hand.ranks[1], 2);
  } else if (pair != -1 && secondPair != -1) {
    hand.category = kTwoPair;
    hand.ranks[0] = pair;
    hand.ranks[1] = secondPair;
    hand.ranks[2] = kicker;
  } else if (pair != -1) {
    hand.category = kOnePair;
    hand.ranks[0] = pair;
    highestOthers(c, n, pair, -1, &hand.ranks[1], 3);
  } else {
    hand.category = kHighCard;
    std::copy(distinct, distinct + 5, hand.ranks.begin());
  }
  return hand;
}

// ---------------------------------------------------------------------------
// Lookup evaluator.
//
// Hands without a flush are decided by their rank multiset alone. Each card's
// key holds 5^(rank-2) in its low 32 bits, so the sum over a hand is the
// multiset written in base 5: exact, but far too sparse to index directly.
// A hash-and-displace perfect hash maps the 73,775 multisets of 5-7 cards
// (no rank more than four times) one to one into 2^17 slots: the key times a
// multiplier gives a bucket (top bits) and a slot (middle bits), and a
// per-bucket displacement, found at start-up, is XORed into the slot.
//
// Flushes are rare: the high 32 bits count the suits, and only then are the
// rank bits of the flush suit gathered for an 8192-entry table.

const HandEvaluator& HandEvaluator::instance() {
  static const HandEvaluator evaluator;
  return evaluator;
}

HandStrength HandEvaluator::flushStrength(unsigned suit, const uint8_t* a, int na,
                                          const uint8_t* b, int nb) const {
  unsigned bits = 0;
  for (int i = 0; i < na; ++i)
    if ((a[i] & 3u) == suit) bits |= 1u << (a[i] >> 2);
  for (int i = 0; i < nb; ++i)
    if ((b[i] & 3u) == suit) bits |= 1u << (b[i] >> 2);
  return flushRanks_[bits];
}

HandEvaluator::HandEvaluator() {
  uint32_t power[13];
  power[0] = 1;
  for (int r = 1; r < 13; ++r) power[r] = power[r - 1] * 5;
  for (int i = 0; i < 52; ++i)
    cardKey_[i] = power[i >> 2] | (1ull << (32 + 4 * (i & 3)));

  // Every rank multiset of 5-7 cards with its made hand. Suits are handed out
  // in turn over the sorted cards, so equal ranks get different suits and no
  // suit reaches five cards.
  struct Entry {
    uint32_t key;
    uint32_t handKey;
  };
  std::vector<Entry> multisets;
  std::vector<uint32_t> handKeys;
  std::vector<HandRank> hands;
  int counts[13] = {};
  auto addMultiset = [&](int total) {
    Card cards[7];
    int n = 0;
    uint32_t key = 0;
    for (int r = 12; r >= 0; --r)
      for (int k = 0; k < counts[r]; ++k) {
        cards[n] = Card{static_cast<int16_t>(r + 2), static_cast<int16_t>(kSpades + n % 4)};
        ++n;
        key += power[r];
      }
    const HandRank hand = evaluateHand(cards, total);
    multisets.push_back({key, hand.key()});
    handKeys.push_back(hand.key());
    hands.push_back(hand);
  };
  auto enumerate = [&](auto&& self, int rank, int total) -> void {
    if (rank == 13) {
      if (total >= 5) addMultiset(total);
      return;
    }
    for (int k = 0; k <= 4 && total + k <= 7; ++k) {
      counts[rank] = k;
      self(self, rank + 1, total + k);
    }
    counts[rank] = 0;
  };
  enumerate(enumerate, 0, 0);

  // Flushes by the rank bits of the flush suit (5-7 cards of one suit).
  std::vector<uint32_t> flushHandKeys(8192, 0);
  for (unsigned bits = 0; bits < 8192; ++bits) {
    const int n = __builtin_popcount(bits);
    if (n < 5 || n > 7) continue;
    Card cards[7];
    int k = 0;
    for (int r = 12; r >= 0; --r)
      if (bits & (1u << r)) cards[k++] = Card{static_cast<int16_t>(r + 2), kHearts};
    const HandRank hand = evaluateHand(cards, n);
    flushHandKeys[bits] = hand.key();
    handKeys.push_back(hand.key());
    hands.push_back(hand);
  }

  // Strengths: the distinct made hands in ascending order, numbered from 1.
  std::sort(handKeys.begin(), handKeys.end());
  handKeys.erase(std::unique(handKeys.begin(), handKeys.end()), handKeys.end());
  classCount_ = static_cast<int>(handKeys.size());
  if (classCount_ + 1 > static_cast<int>(classes_.size()))
    throw std::logic_error("hand evaluator: too many hand classes");
  auto strengthOf = [&](uint32_t handKey) {
    return static_cast<HandStrength>(
        std::lower_bound(handKeys.begin(), handKeys.end(), handKey) - handKeys.begin() + 1);
  };
  for (const HandRank& hand : hands) classes_[strengthOf(hand.key())] = hand;
  for (unsigned bits = 0; bits < 8192; ++bits)
    if (flushHandKeys[bits]) flushRanks_[bits] = strengthOf(flushHandKeys[bits]);

  // Perfect hash: place the largest buckets first, each at the first
  // displacement that puts all its keys into free slots.
  constexpr uint32_t kBuckets = 1u << kBucketBits;
  const size_t count = multisets.size();
  std::vector<HandStrength> strengths(count);
  for (size_t i = 0; i < count; ++i) strengths[i] = strengthOf(multisets[i].handKey);
  std::vector<uint32_t> bucketOf(count), baseOf(count), start(kBuckets + 1), members(count);
  std::vector<uint32_t> order(kBuckets);
  std::vector<uint8_t> used(kSlots);
  uint64_t multiplier = 0x9e3779b97f4a7c15ull;
  for (int attempt = 0; attempt < 64; ++attempt, multiplier += 0x632be59bd9b4e019ull * 2) {
    multiplier |= 1;
    // Bucket members grouped by a counting sort.
    std::fill(start.begin(), start.end(), 0);
    for (size_t i = 0; i < count; ++i) {
      const uint64_t h = multisets[i].key * multiplier;
      bucketOf[i] = static_cast<uint32_t>(h >> (64 - kBucketBits));
      baseOf[i] = static_cast<uint32_t>(h >> 24) & (kSlots - 1);
      ++start[bucketOf[i] + 1];
    }
    for (uint32_t b = 0; b < kBuckets; ++b) start[b + 1] += start[b];
    std::vector<uint32_t> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < count; ++i) members[fill[bucketOf[i]]++] = static_cast<uint32_t>(i);
    for (uint32_t b = 0; b < kBuckets; ++b) order[b] = b;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
      return start[x + 1] - start[x] > start[y + 1] - start[y];
    });
    std::fill(used.begin(), used.end(), 0);
    bool placedAll = true;
    for (uint32_t b : order) {
      const uint32_t first = start[b], last = start[b + 1];
      if (first == last) break;
      // Two keys of one bucket on the same base slot can never be separated.
      for (uint32_t i = first; i < last && placedAll; ++i)
        for (uint32_t j = first; j < i; ++j)
          if (baseOf[members[i]] == baseOf[members[j]]) placedAll = false;
      if (!placedAll) break;
      uint32_t d = 0;
      for (; d < kSlots; ++d) {
        uint32_t i = first;
        while (i < last && !used[baseOf[members[i]] ^ d]) ++i;
        if (i == last) break;
      }
      if (d == kSlots) {
        placedAll = false;
        break;
      }
      displacement_[b] = d;
      for (uint32_t i = first; i < last; ++i) {
        const uint32_t slot = baseOf[members[i]] ^ d;
        used[slot] = 1;
        rankSlots_[slot] = strengths[members[i]];
      }
    }
    if (placedAll) {
      multiplier_ = multiplier;
      return;
    }
    displacement_.fill(0);
    rankSlots_.fill(0);
  }
  throw std::logic_error("hand evaluator: no perfect hash found");
}

}  // namespace tarnwick::odds
