/*
 * Tests the table-driven HandEvaluator and the counting evaluateHand against hand-written cases, a
 * brute-force reference and the known hand counts. A hand takes one of two forms: Card values for
 * evaluateHand and the reference, or card indices for the tables, which return a strength that
 * handRank turns back into category and ranks. The larger tests cover every five-card hand, random
 * larger hands, each table entry, and every seven-card hand by its category totals. Sanitizer
 * builds sample or skip the longest loops.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "odds/HandEvaluator.h"
#include "odds/support/ReferenceHands.h"

namespace tarnwick::odds {
namespace {

using reference::referenceBest;
using reference::referenceFive;
using reference::show;

#if defined(TARNWICK_SANITIZED)
// Under the sanitizers the five-card test takes every 97th hand, the random test drops from
// 2,000,000 hands to 20,000, and the full seven-card count is skipped.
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

// The first value is the category and the rest are ranks in order of weight: {6, 13, 7} is a full
// house, kings over sevens. The list must not be empty, since the first value is read unchecked.
// Ranks not given keep what HandRank starts with.
HandRank handOf(std::initializer_list<int> ranksAndCategory) {
  HandRank h;
  auto it = ranksAndCategory.begin();
  h.category = static_cast<int16_t>(*it++);
  for (int i = 0; it != ranksAndCategory.end(); ++it, ++i) h.ranks[i] = static_cast<int16_t>(*it);
  return h;
}

// Categories rise from 0 (high card) to 9 (royal flush), which is kept apart from the other
// straight flushes in 8. An ace used low does not count as the top card: A 5 4 3 2 is a straight
// with rank 5. Each row goes through both evaluators.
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
    // Indexed by rank itself, 2 to 14, so the lowest entries stay 0.
    int16_t counts[20] = {};
    for (int r : c.ranks) ++counts[r];
    // Starts at 0 so that an expected -1 for "no second pair" must have been written by the call.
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
  // With stride 97 the test still checks 26,794 hands spread over the whole range.
  const int stride = kSanitized ? 97 : 1;  // the sanitizer build samples them
  int perCategory[10] = {};
  long n = 0;
  uint8_t idx[5];
  Card cards[5];
  // Each index starts above the one before it, so every set of five cards comes up once and in
  // rising order.
  for (idx[0] = 0; idx[0] < 52; ++idx[0])
    for (idx[1] = idx[0] + 1; idx[1] < 52; ++idx[1])
      for (idx[2] = idx[1] + 1; idx[2] < 52; ++idx[2])
        for (idx[3] = idx[2] + 1; idx[3] < 52; ++idx[3])
          for (idx[4] = idx[3] + 1; idx[4] < 52; ++idx[4]) {
            // Counts the hand before deciding to skip it, so the total of 2,598,960 at the end
            // holds in sampling builds too.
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
            // Runs evaluateHand on about one in seven of the hands checked here, while the tables
            // are checked on each of them.
            if (n % 7 == 0) {
              const HandRank counted = evaluateHand(cards, 5);
              ASSERT_EQ(show(counted), show(expected));
            }
          }
  EXPECT_EQ(n, 2598960);
  // The category totals are known for the complete set only, so a sampled run cannot be held to
  // them. They add up to the 2,598,960 hands.
  if (!kSanitized) {
    const int expected[10] = {1302540, 1098240, 123552, 54912, 10200,
                              5108,    3744,    624,    36,     4};
    for (int c = 0; c < 10; ++c) EXPECT_EQ(perCategory[c], expected[c]) << "category " << c;
  }
}

// Random six- and seven-card hands: the best of every five-card subset.
TEST(HandEvaluator, RandomLargerHandsMatchTheReference) {
  const HandEvaluator& fast = HandEvaluator::instance();
  // The seed is fixed and the generator's output is set by the standard, so a failing hand comes
  // up again on the next run.
  std::mt19937_64 rng(20261213);
  uint8_t deck[52];
  for (int i = 0; i < 52; ++i) deck[i] = static_cast<uint8_t>(i);
  const long hands = kSanitized ? 20000 : 2000000;
  int perCategory[10] = {};
  for (long h = 0; h < hands; ++h) {
    const int n = (h % 8 == 0) ? 6 : 7;
    // Shuffles only the first n places: place i swaps with a random place from i to 51, so the n
    // cards are distinct. The deck stays a permutation of all 52 cards and needs no reset between
    // hands.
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
  // Leaves out category 9. A royal flush turns up about once in 31,000 seven-card hands, so the
  // 20,000 hands of a sanitizer build may well have none.
  for (int c = 0; c < 9; ++c) EXPECT_GT(perCategory[c], 0) << "category " << c;
}

// Showdowns decided by kickers, the board, or not at all.
TEST(HandEvaluator, ShowdownsCompareStrengths) {
  // The board may decide alone: with four nines and a king on it, hands without an ace all play
  // the king and share the pot. A higher straight wins over a lower one, as with ten high over
  // nine high on 8 7 6.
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
    // Strengths are compared directly, without going through handRank: the larger one wins and
    // equal ones share.
    const HandStrength best = *std::max_element(strengths.begin(), strengths.end());
    std::vector<int> winners;
    for (size_t i = 0; i < strengths.size(); ++i)
      if (strengths[i] == best) winners.push_back(static_cast<int>(i));
    EXPECT_EQ(winners, c.winners) << c.board;
  }
}

// Every entry of the lookup tables against the brute-force reference: each
// multiset of seven ranks, with suits dealt in turn so that no suit has five
// cards, and each flush of five to seven ranks with low cards of other suits
// beside it.
TEST(HandEvaluator, EveryTableEntryMatchesTheReference) {
  const HandEvaluator& fast = HandEvaluator::instance();
  EXPECT_LT(fast.tableBytes(), 1u << 20);
  // Reports a mismatch and returns false so that the caller can stop at the first one. ADD_FAILURE
  // is used because FAIL returns without a value, which a lambda returning bool cannot do.
  auto check = [&](const Card* cards) {
    uint8_t idx[7];
    for (int i = 0; i < 7; ++i) idx[i] = static_cast<uint8_t>(cardIndex(cards[i]));
    const HandRank expected = referenceBest(cards, 7);
    const HandRank got = fast.handRank(fast.strength7(idx));
    if (got == expected) return true;
    std::string text;
    for (int i = 0; i < 7; ++i) text += cardString(cards[i]) + " ";
    ADD_FAILURE() << text << ": " << show(got) << " expected " << show(expected);
    return false;
  };

  long multisets = 0;
  int counts[13] = {};
  // Chooses how many cards of each rank to take, 0 to 4, until all 13 ranks are decided. An ending
  // with cards still to place is no hand of seven and is passed over with true; false ends the
  // whole search.
  auto next = [&](auto&& self, int rank, int left) -> bool {
    if (rank == 13) {
      if (left) return true;
      ++multisets;
      Card cards[7];
      // Runs on across the ranks, so the suits go round in turn. Seven cards put at most two in
      // one suit, and up to four cards of one rank follow each other and get different suits.
      int n = 0;
      for (int r = 0; r < 13; ++r)
        for (int k = 0; k < counts[r]; ++k, ++n)
          cards[n] = Card{static_cast<int16_t>(r + 2), static_cast<int16_t>(kSpades + n % 4)};
      return check(cards);
    }
    for (int k = 0; k <= 4 && k <= left; ++k) {
      counts[rank] = k;
      if (!self(self, rank + 1, left - k)) return false;
    }
    counts[rank] = 0;
    return true;
  };
  ASSERT_TRUE(next(next, 0, 7));
  EXPECT_EQ(multisets, 49205);

  int flushes = 0;
  // Fills a flush of five or six hearts up to seven cards. Neither card is a heart, so no card
  // appears twice, and beside five different heart ranks they can add pairs at most, which never
  // beat the flush.
  const Card padding[2] = {readCard("2S"), readCard("3D")};
  // Each value is one set of the 13 ranks. Five, six or seven of them can be chosen in 1,287,
  // 1,716 and 1,716 ways.
  for (unsigned bits = 0; bits < 8192; ++bits) {
    const int n = __builtin_popcount(bits);
    if (n < 5 || n > 7) continue;
    ++flushes;
    Card cards[7];
    int k = 0;
    for (int r = 0; r < 13; ++r)
      if (bits & (1u << r)) cards[k++] = Card{static_cast<int16_t>(r + 2), kHearts};
    for (int i = 0; k < 7; ++i) cards[k++] = padding[i];
    ASSERT_TRUE(check(cards));
  }
  EXPECT_EQ(flushes, 1287 + 1716 + 1716);
}

// All 133,784,560 hands of seven cards, keys added card by card: the known
// number of hands of each category, and 4,824 different strengths among them.
TEST(HandEvaluator, EverySevenCardHandGivesTheKnownCategoryCounts) {
  if (kSanitized) GTEST_SKIP() << "all seven-card hands take minutes under the sanitizers";
  const HandEvaluator& fast = HandEvaluator::instance();
  // Indexed by strength. The 7,462 classes fit with room to spare.
  std::vector<int64_t> byStrength(8192, 0);
  auto key = HandEvaluator::cardKey;
  auto bits = HandEvaluator::cardBits;
  for (int a = 0; a < 52; ++a) {
    // Each loop level carries the key and the suit bits of the cards chosen so far, so the
    // innermost loop adds a single card instead of summing seven. The base goes in once, at the
    // first card.
    const uint64_t ka = HandEvaluator::kKeyBase + key(a), ba = bits(a);
    for (int b = a + 1; b < 52; ++b) {
      const uint64_t kb = ka + key(b), bb = ba + bits(b);
      for (int c = b + 1; c < 52; ++c) {
        const uint64_t kc = kb + key(c), bc = bb + bits(c);
        for (int d = c + 1; d < 52; ++d) {
          const uint64_t kd = kc + key(d), bd = bc + bits(d);
          for (int e = d + 1; e < 52; ++e) {
            const uint64_t ke = kd + key(e), be = bd + bits(e);
            for (int f = e + 1; f < 52; ++f) {
              const uint64_t kf = ke + key(f), bf = be + bits(f);
              for (int g = f + 1; g < 52; ++g)
                ++byStrength[fast.strength(kf + key(g), bf + bits(g))];
            }
          }
        }
      }
    }
  }
  int64_t perCategory[10] = {};
  int classes = 0;
  // Strengths start at 1. Entry 0 belongs to no class and is checked to be empty below.
  for (int s = 1; s <= fast.classCount(); ++s) {
    perCategory[fast.handRank(static_cast<HandStrength>(s)).category] += byStrength[s];
    // Counts the classes that occur at all. Many five-card classes cannot be the best of seven
    // cards: a seven-high hand without a pair would need seven different ranks from the six
    // between 2 and 7.
    classes += byStrength[s] != 0;
  }
  EXPECT_EQ(byStrength[0], 0);
  // The counts add up to 133,784,560. The last is 4 royal flushes times the 1,081 pairs of other
  // cards beside each.
  const int64_t expected[10] = {23294460, 58627800, 31433400, 6461620, 6180020,
                                4047644,  3473184,  224848,   37260,   4324};
  for (int c = 0; c < 10; ++c) EXPECT_EQ(perCategory[c], expected[c]) << "category " << c;
  EXPECT_EQ(classes, 4824);
}

}  // namespace
}  // namespace tarnwick::odds
