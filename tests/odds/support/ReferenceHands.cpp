/*
 * Ranks five cards by a category and by their ranks in tie-breaking order, and reduces a larger
 * hand to that case by trying each five-card subset. referenceFive sorts the ranks into groups and
 * tests the categories from strongest to weakest; referenceBest keeps the result with the highest
 * key(). Ranks index a 15-entry array, so they must lie in 0-14, with the ace as 14.
 */
#include "odds/support/ReferenceHands.h"

#include <utility>

namespace tarnwick::odds::reference {

HandRank referenceFive(const Card* c) {
  int count[15] = {};
  bool flush = true;
  for (int i = 0; i < 5; ++i) {
    ++count[c[i].rank];
    if (c[i].suit != c[0].suit) flush = false;
  }
  // Ranks ordered by group size, then rank; one entry per group.
  int order[5];
  // Insertion sort that leaves equal ranks adjacent, as the grouping below needs: K 7 2 7 K
  // becomes 13 13 7 7 2.
  for (int i = 0; i < 5; ++i) {
    int j = i;
    const int r = c[i].rank;
    for (; j > 0; --j) {
      const int q = order[j - 1];
      if (count[q] > count[r] || (count[q] == count[r] && q >= r)) break;
      order[j] = q;
    }
    order[j] = r;
  }
  std::pair<int, int> groups[5];  // (size, rank), e.g. full house = {three, pair}
  int ng = 0;
  for (int i = 0; i < 5; ++i)
    if (i == 0 || order[i] != order[i - 1]) groups[ng++] = {count[order[i]], order[i]};
  int top = -1;
  if (ng == 5) {
    // Five distinct descending ranks span exactly 4 only when consecutive: 9 8 7 6 5 gives 9 - 5.
    if (groups[0].second - groups[4].second == 4) top = groups[0].second;
    // A-5-4-3-2 sorts as 14 5 4 3 2; its top is 5, so it ranks below a six-high straight.
    if (groups[0].second == 14 && groups[1].second == 5) top = 5;
  }
  HandRank h;
  // n counts groups, not cards: two pair passes 3, for both pairs and the kicker.
  auto setRanks = [&](int n) {
    for (int i = 0; i < n; ++i) h.ranks[i] = static_cast<int16_t>(groups[i].second);
  };
  if (top != -1 && flush) {
    h.category = top == 14 ? kRoyalFlush : kStraightFlush;
    h.ranks[0] = static_cast<int16_t>(top);
  } else if (groups[0].first == 4) {
    h.category = kFourOfAKind;
    setRanks(2);
  } else if (groups[0].first == 3 && groups[1].first == 2) {
    h.category = kFullHouse;
    setRanks(2);
  } else if (flush) {
    h.category = kFlush;
    setRanks(5);
  } else if (top != -1) {
    h.category = kStraight;
    h.ranks[0] = static_cast<int16_t>(top);
  } else if (groups[0].first == 3) {
    h.category = kThreeOfAKind;
    setRanks(3);
  } else if (groups[0].first == 2 && groups[1].first == 2) {
    h.category = kTwoPair;
    setRanks(3);
  } else if (groups[0].first == 2) {
    h.category = kOnePair;
    setRanks(4);
  } else {
    h.category = kHighCard;
    setRanks(5);
  }
  return h;
}

HandRank referenceBest(const Card* cards, int n) {
  HandRank best;
  uint32_t bestKey = 0;
  // Each set bit picks a card; seven cards give 21 masks with five bits. Below five cards none
  // passes, and the default HandRank is returned.
  for (unsigned mask = 0; mask < (1u << n); ++mask) {
    if (__builtin_popcount(mask) != 5) continue;
    Card five[5];
    int k = 0;
    for (int i = 0; i < n; ++i)
      if (mask & (1u << i)) five[k++] = cards[i];
    const HandRank h = referenceFive(five);
    // The category test accepts the first subset whatever its key; on equal keys the earlier
    // subset stays.
    if (best.category == -1 || h.key() > bestKey) {
      best = h;
      bestKey = h.key();
    }
  }
  return best;
}

std::string show(const HandRank& h) {
  std::string s = std::to_string(h.category) + ":";
  for (int r : h.ranks) s += " " + std::to_string(r);
  return s;
}

}  // namespace tarnwick::odds::reference
