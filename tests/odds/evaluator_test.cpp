#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "odds/HandEvaluator.h"

namespace tarnwick::odds {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::vector<Card> cardsOf(const std::string& text) {
  std::vector<Card> cards;
  std::istringstream in(text);
  std::string word;
  while (in >> word) cards.push_back(readCard(word));
  return cards;
}

HandRank handOf(std::initializer_list<int> ranksAndCategory) {
  HandRank h;
  auto it = ranksAndCategory.begin();
  h.category = static_cast<int16_t>(*it++);
  for (int i = 0; it != ranksAndCategory.end(); ++it, ++i) h.ranks[i] = static_cast<int16_t>(*it);
  return h;
}

// Brute-force reference: classifies exactly five cards by grouping equal
// ranks, and takes the best of every five-card subset of a larger hand.
HandRank referenceFive(const Card* c) {
  int count[15] = {};
  bool flush = true;
  for (int i = 0; i < 5; ++i) {
    ++count[c[i].rank];
    if (c[i].suit != c[0].suit) flush = false;
  }
  // Groups ordered by size, then rank: e.g. full house = {three, pair}.
  // Ranks ordered by group size, then rank; one entry per group.
  int order[5];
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
  std::pair<int, int> groups[5];
  int ng = 0;
  for (int i = 0; i < 5; ++i)
    if (i == 0 || order[i] != order[i - 1]) groups[ng++] = {count[order[i]], order[i]};
  int top = -1;
  if (ng == 5) {
    if (groups[0].second - groups[4].second == 4) top = groups[0].second;
    if (groups[0].second == 14 && groups[1].second == 5) top = 5;
  }
  HandRank h;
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
  static const std::vector<unsigned> masks = [] {
    std::vector<unsigned> m;
    for (unsigned mask = 0; mask < 128; ++mask)
      if (__builtin_popcount(mask) == 5) m.push_back(mask);
    return m;
  }();
  for (unsigned mask : masks) {
    if (mask >> n) continue;
    Card five[5];
    int k = 0;
    for (int i = 0; i < n; ++i)
      if (mask & (1u << i)) five[k++] = cards[i];
    const HandRank h = referenceFive(five);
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

TEST(HandEvaluator, SevenCardHandsGiveCategoryAndRanks) {
  struct Case {
    const char* cards;
    HandRank expected;
  } cases[] = {
      {"AS 5D 4C 3H 2S KD 9C", handOf({4, 5})},
      {"AH 5H 4H 3H 2H KS KD", handOf({8, 5})},
      {"AS KS QS JS TS 2D 3C", handOf({9, 14})},
      {"KH KD KC 7S 7D 7C 2H", handOf({6, 13, 7})},
      {"QH QD 9S 9C 5H 5D 3S", handOf({2, 12, 9, 5})},
      {"QH QD 9S 9C 5H 5D AS", handOf({2, 12, 9, 14})},
      {"9H 8H 7C 6D 5H 2H KH", handOf({5, 13, 9, 8, 5, 2})},
      // A flush beats an unrelated straight; a straight flush only counts
      // within the flush suit.
      {"9H 8S 7H 6H 5D 2H KH", handOf({5, 13, 9, 7, 6, 2})},
      {"8C 7C 6C 5C 4D 3C KC", handOf({5, 13, 8, 7, 6, 5})},
      {"7C 6C 5C 4C 3C 8D 9D", handOf({8, 7})},
      {"AD AC AH AS KD KC 2H", handOf({7, 14, 13})},
      {"2D 2C 2H 2S 3D 3C 3H", handOf({7, 2, 3})},
      {"AD AC AH 7S 2D KH QC", handOf({3, 14, 13, 12})},
      {"AD KC 9H 7S 2D 3H QC", handOf({0, 14, 13, 12, 9, 7})},
      {"AD AC 9H 7S 2D 3H QC", handOf({1, 14, 12, 9, 7})},
      {"TD JC QH KS AD 3H 3C", handOf({4, 14})},
  };
  const HandEvaluator& fast = HandEvaluator::instance();
  for (const Case& c : cases) {
    const auto cards = cardsOf(c.cards);
    ASSERT_EQ(cards.size(), 7u);
    EXPECT_EQ(show(evaluateHand(cards.data(), 7)), show(c.expected)) << c.cards;
    uint8_t idx[7];
    for (int i = 0; i < 7; ++i) idx[i] = static_cast<uint8_t>(cardIndex(cards[i]));
    EXPECT_EQ(show(fast.handRank(fast.strength7(idx))), show(c.expected)) << c.cards;
  }
}

TEST(HandEvaluator, FindPairRanksTakesTheTopTwoPairsAndTheBestOtherRank) {
  struct Case {
    std::vector<int> ranks;
    int pair, second, kicker;
  } cases[] = {
      {{13, 13, 9, 9, 4, 4, 2}, 13, 9, 4},  // three pairs: the lowest pair is the kicker
      {{13, 13, 9, 9, 4, 4, 14}, 13, 9, 14},
      {{8, 8, 14, 3}, 8, -1, 14},
      {{8, 7, 6}, -1, -1, 8},
      {{5, 5, 5, 3, 3}, 3, -1, 5},  // a three is not a pair
  };
  for (const Case& c : cases) {
    int16_t counts[20] = {};
    for (int r : c.ranks) ++counts[r];
    int16_t second = 0, kicker = 0;
    EXPECT_EQ(findPairRanks(counts, second, kicker), c.pair);
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(kicker, c.kicker);
  }
}

// The made hands of every five-card hand, against the brute-force reference.
TEST(HandEvaluator, EveryFiveCardHandMatchesTheReference) {
  const HandEvaluator& fast = HandEvaluator::instance();
  EXPECT_EQ(fast.classCount(), 7462);
  const int stride = kSanitized ? 97 : 1;  // the sanitizer build samples them
  int perCategory[10] = {};
  long n = 0;
  uint8_t idx[5];
  Card cards[5];
  for (idx[0] = 0; idx[0] < 52; ++idx[0])
    for (idx[1] = idx[0] + 1; idx[1] < 52; ++idx[1])
      for (idx[2] = idx[1] + 1; idx[2] < 52; ++idx[2])
        for (idx[3] = idx[2] + 1; idx[3] < 52; ++idx[3])
          for (idx[4] = idx[3] + 1; idx[4] < 52; ++idx[4]) {
            if (n++ % stride) continue;
            for (int i = 0; i < 5; ++i) cards[i] = cardFromIndex(idx[i]);
            const HandRank expected = referenceFive(cards);
            ++perCategory[expected.category];
            const HandRank& got = fast.handRank(fast.strength(idx, 5));
            if (got != expected) {
              FAIL() << "hand " << cardString(cards[0]) << cardString(cards[1])
                     << cardString(cards[2]) << cardString(cards[3]) << cardString(cards[4])
                     << ": " << show(got) << " expected " << show(expected);
            }
            if (n % 7 == 0) {
              const HandRank counted = evaluateHand(cards, 5);
              ASSERT_EQ(show(counted), show(expected));
            }
          }
  EXPECT_EQ(n, 2598960);
  if (!kSanitized) {
    const int expected[10] = {1302540, 1098240, 123552, 54912, 10200,
                              5108,    3744,    624,    36,     4};
    for (int c = 0; c < 10; ++c) EXPECT_EQ(perCategory[c], expected[c]) << "category " << c;
  }
}

// Random six- and seven-card hands: the best of every five-card subset.
TEST(HandEvaluator, RandomLargerHandsMatchTheReference) {
  const HandEvaluator& fast = HandEvaluator::instance();
  std::mt19937_64 rng(20261213);
  uint8_t deck[52];
  for (int i = 0; i < 52; ++i) deck[i] = static_cast<uint8_t>(i);
  const long hands = kSanitized ? 20000 : 2000000;
  int perCategory[10] = {};
  for (long h = 0; h < hands; ++h) {
    const int n = (h % 8 == 0) ? 6 : 7;
    for (int i = 0; i < n; ++i) std::swap(deck[i], deck[i + rng() % (52 - i)]);
    Card cards[7];
    for (int i = 0; i < n; ++i) cards[i] = cardFromIndex(deck[i]);
    const HandRank expected = referenceBest(cards, n);
    ++perCategory[expected.category];
    const HandRank& got = fast.handRank(fast.strength(deck, n));
    if (got != expected) {
      std::string text;
      for (int i = 0; i < n; ++i) text += cardString(cards[i]) + " ";
      FAIL() << text << ": " << show(got) << " expected " << show(expected);
    }
    if (h % 16 == 0) {
      ASSERT_EQ(show(evaluateHand(cards, n)), show(expected));
    }
  }
  for (int c = 0; c < 9; ++c) EXPECT_GT(perCategory[c], 0) << "category " << c;
}

// Showdowns decided by kickers, the board, or not at all.
TEST(HandEvaluator, ShowdownsCompareStrengths) {
  struct Case {
    const char* board;
    std::vector<const char*> hands;
    std::vector<int> winners;  // every seat sharing the best hand
  } cases[] = {
      {"AD AC AH 7S 2D", {"KS QS", "KH JH"}, {0}},
      {"AS KS QS JS TS", {"2D 3C", "AH KH", "9S 8S"}, {0, 1, 2}},
      {"9S 9H 9D 9C KD", {"AH 2C", "QD JD"}, {0}},
      {"9S 9H 9D 9C KD", {"QH 2C", "QD JD", "3C 4C"}, {0, 1, 2}},
      {"8S 7H 6D 2C 2H", {"9C 5C", "9D 5D"}, {0, 1}},
      {"8S 7H 6D 2C 3H", {"9C 5C", "TD 9H"}, {1}},
      {"AS 5H 4D 3C 9H", {"2C KC", "2D 6D"}, {1}},
  };
  const HandEvaluator& fast = HandEvaluator::instance();
  for (const Case& c : cases) {
    const auto board = cardsOf(c.board);
    std::vector<HandStrength> strengths;
    for (const char* hand : c.hands) {
      auto cards = cardsOf(hand);
      cards.insert(cards.end(), board.begin(), board.end());
      uint8_t idx[7];
      for (int i = 0; i < 7; ++i) idx[i] = static_cast<uint8_t>(cardIndex(cards[i]));
      strengths.push_back(fast.strength7(idx));
    }
    const HandStrength best = *std::max_element(strengths.begin(), strengths.end());
    std::vector<int> winners;
    for (size_t i = 0; i < strengths.size(); ++i)
      if (strengths[i] == best) winners.push_back(static_cast<int>(i));
    EXPECT_EQ(winners, c.winners) << c.board;
  }
}

}  // namespace
}  // namespace tarnwick::odds
