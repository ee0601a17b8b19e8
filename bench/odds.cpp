// Speed of the hand evaluator and of the equity calculator.
//   bench_odds                       all figures
// EvaluateRandomSevenCardHands reports evaluations per second (items_per_second)
// on one core; the Equity* runs report the time of one run of the deal count.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "odds/HandEvaluator.h"

using namespace tarnwick::odds;

namespace {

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
BENCHMARK(EvaluateRandomSevenCardHands)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
