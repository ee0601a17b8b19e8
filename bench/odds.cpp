// Speed of the hand evaluator and of the equity calculator.
//   bench_odds                                   all figures
//   bench_odds --benchmark_repetitions=5         best of five, for a shared
//                                                machine: the *_min rows hold
//                                                the shortest times, the *_max
//                                                rows the highest rates
// EvaluateRandomSevenCardHands reports evaluations per second on one core;
// EnumerateEverySevenCardHand the time to evaluate all 133,784,560 hands of
// seven cards; ExactEquity one exact run over every board; EquityPreflop one
// run of the deal count; BuildTables the start-up cost and size of the tables.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "odds/Equity.h"
#include "odds/HandEvaluator.h"

using namespace tarnwick::odds;

namespace {

// Adds the best of the repetitions to their mean, median and spread.
void bestOfRuns(benchmark::internal::Benchmark* b) {
  b->ComputeStatistics("min", [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  });
  b->ComputeStatistics("max", [](const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
  });
}

std::vector<uint8_t> randomSevenCardHands(size_t count) {
  std::mt19937_64 rng(7);
  std::vector<uint8_t> hands(count * 7);
  uint8_t deck[52];
  for (int i = 0; i < 52; ++i) deck[i] = static_cast<uint8_t>(i);
  for (size_t h = 0; h < count; ++h) {
    for (int i = 0; i < 7; ++i) std::swap(deck[i], deck[i + rng() % (52 - i)]);
    std::copy(deck, deck + 7, &hands[h * 7]);
  }
  return hands;
}

void EvaluateRandomSevenCardHands(benchmark::State& state) {
  const HandEvaluator& evaluator = HandEvaluator::instance();
  const size_t count = 1 << 20;
  const std::vector<uint8_t> hands = randomSevenCardHands(count);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t h = 0; h < count; ++h) sum += evaluator.strength7(&hands[h * 7]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
BENCHMARK(EvaluateRandomSevenCardHands)->Apply(bestOfRuns)->Unit(benchmark::kMillisecond);

// Every hand of seven cards once, keys adding up card by card: five cards in
// nested loops, then every pair of higher cards from a list of pairs ordered
// by their lower card, highest first, so that the pairs above the fifth card
// are the front of the list. A flush needs three of the first five cards in
// one suit; the pair loop checks that suit's flush only when there is one.
void EnumerateEverySevenCardHand(benchmark::State& state) {
  const HandEvaluator& evaluator = HandEvaluator::instance();
  std::vector<uint64_t> pairKeys;
  std::vector<uint16_t> pairRanks[4];  // the pair's rank bits in each suit
  int pairsFrom[53] = {};              // pairs whose lower card is at least c
  for (int a = 51; a >= 0; --a) {
    for (int b = a + 1; b < 52; ++b) {
      pairKeys.push_back(HandEvaluator::cardKey(a) + HandEvaluator::cardKey(b));
      const uint64_t bits = HandEvaluator::cardBits(a) + HandEvaluator::cardBits(b);
      for (int s = 0; s < 4; ++s) pairRanks[s].push_back((bits >> (16 * s)) & 0x1fff);
    }
    pairsFrom[a] = static_cast<int>(pairKeys.size());
  }
  int64_t hands = 0;
  for (auto _ : state) {
    uint64_t sum = 0;
    hands = 0;
    for (int c0 = 0; c0 < 46; ++c0) {
      const uint64_t k0 = HandEvaluator::kKeyBase + HandEvaluator::cardKey(c0);
      const uint64_t b0 = HandEvaluator::cardBits(c0);
      for (int c1 = c0 + 1; c1 < 47; ++c1) {
        const uint64_t k1 = k0 + HandEvaluator::cardKey(c1);
        const uint64_t b1 = b0 + HandEvaluator::cardBits(c1);
        for (int c2 = c1 + 1; c2 < 48; ++c2) {
          const uint64_t k2 = k1 + HandEvaluator::cardKey(c2);
          const uint64_t b2 = b1 + HandEvaluator::cardBits(c2);
          for (int c3 = c2 + 1; c3 < 49; ++c3) {
            const uint64_t k3 = k2 + HandEvaluator::cardKey(c3);
            const uint64_t b3 = b2 + HandEvaluator::cardBits(c3);
            for (int c4 = c3 + 1; c4 < 50; ++c4) {
              const uint64_t key = k3 + HandEvaluator::cardKey(c4);
              const int pairs = pairsFrom[c4 + 1];
              const uint64_t* keys = pairKeys.data();
              // Suits with three of the five cards (key nibbles hold 3 + cards).
              const uint64_t threes = (key + 0x2222) & HandEvaluator::kFlushFlags;
              if (!threes) {
#pragma GCC unroll 4
                for (int i = 0; i < pairs; ++i) sum += evaluator.rankStrength(key + keys[i]);
              } else {
                const int suit = (__builtin_ctzll(threes) - 3) / 4;
                const uint32_t held =
                    ((b3 + HandEvaluator::cardBits(c4)) >> (16 * suit)) & 0x1fff;
                const uint16_t* ranks = pairRanks[suit].data();
#pragma GCC unroll 4
                for (int i = 0; i < pairs; ++i)
                  sum += std::max(evaluator.rankStrength(key + keys[i]),
                                  evaluator.flushStrength(held | ranks[i]));
              }
              hands += pairs;
            }
          }
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  if (hands != 133784560) state.SkipWithError("not every hand was evaluated");
  state.SetItemsProcessed(state.iterations() * hands);
}
BENCHMARK(EnumerateEverySevenCardHand)->Apply(bestOfRuns)->Unit(benchmark::kMillisecond);

EquityInput knownHands(int seats, int dealCount) {
  static const char* const kHands[kMaxSeats][2] = {
      {"AS", "AH"}, {"KD", "KC"}, {"QH", "JH"}, {"TS", "9S"}, {"8D", "8C"},
      {"7H", "6H"}, {"AD", "KH"}, {"5S", "5C"}, {"QS", "TD"}, {"4H", "3H"}};
  EquityInput input;
  input.seatCount = seats;
  for (int seat = 0; seat < seats; ++seat) {
    input.holeCards[seat] = {kHands[seat][0], kHands[seat][1]};
    input.seatStatus[seat] = 1;
  }
  input.board = {"futurestreet", "futurestreet", "futurestreet", "futurestreet", "futurestreet"};
  input.sessionType = 1;
  input.dealCount = dealCount;
  return input;
}

// One exact run before the flop: AS AH against KD KC (1,712,304 boards), and
// with QH JH as a third hand (1,370,754 boards); the deal count is raised so
// that every board fits in it.
void ExactEquity(benchmark::State& state) {
  const EquityInput input = knownHands(static_cast<int>(state.range(0)), 10000000);
  EquityResults results;
  EquityMessage message;
  for (auto _ : state) {
    if (calculateEquity(input, results, message)) state.SkipWithError(message.text.c_str());
    benchmark::DoNotOptimize(results.win[0]);
  }
  if (!results.exact) state.SkipWithError("the run was not exact");
  state.counters["boards"] = static_cast<double>(results.deals);
}
BENCHMARK(ExactEquity)
    ->ArgName("seats")
    ->Arg(2)
    ->Arg(3)
    ->Apply(bestOfRuns)
    ->Unit(benchmark::kMillisecond);

// One equity run of `deals` deals before the flop: every seat's two cards
// known (seats from the list above), or the first seat known and the others
// entirely unknown ("??", 23 cards dealt per deal with ten seats).
void EquityPreflop(benchmark::State& state) {
  const int seats = static_cast<int>(state.range(0));
  EquityInput input = knownHands(seats, static_cast<int>(state.range(1)));
  if (state.range(2) != 0)
    for (int seat = 1; seat < seats; ++seat) input.holeCards[seat] = {"??", "??"};
  EquityResults results;
  EquityMessage message;
  for (auto _ : state) {
    if (calculateEquity(input, results, message)) state.SkipWithError(message.text.c_str());
    benchmark::DoNotOptimize(results.win[0]);
  }
}
BENCHMARK(EquityPreflop)
    ->ArgNames({"seats", "deals", "unknown"})
    ->Args({2, 10000, 0})
    ->Args({2, 100000, 0})
    ->Args({6, 100000, 0})
    ->Args({10, 10000, 0})
    ->Args({10, 100000, 0})
    ->Args({10, 100000, 1})
    ->Apply(bestOfRuns)
    ->Unit(benchmark::kMillisecond);

// The evaluator's tables as built at start-up: time and bytes.
void BuildTables(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    auto evaluator = std::make_unique<HandEvaluator>();
    bytes = evaluator->tableBytes();
    benchmark::DoNotOptimize(evaluator.get());
  }
  state.counters["table_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BuildTables)->Apply(bestOfRuns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
