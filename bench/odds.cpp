// Speed of the hand evaluator and of the equity calculator.
//   bench_odds                       all figures
// EvaluateRandomSevenCardHands reports evaluations per second (items_per_second)
// on one core; the Equity* runs report the time of one run of the deal count.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "odds/Equity.h"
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

// One equity run of `deals` deals before the flop: every seat's two cards
// known (seats from the list below), or the first seat known and the others
// entirely unknown ("??", 23 cards dealt per deal with ten seats).
void EquityPreflop(benchmark::State& state) {
  static const char* const kHands[kMaxSeats][2] = {
      {"AS", "AH"}, {"KD", "KC"}, {"QH", "JH"}, {"TS", "9S"}, {"8D", "8C"},
      {"7H", "6H"}, {"AD", "KH"}, {"5S", "5C"}, {"QS", "TD"}, {"4H", "3H"}};
  const int seats = static_cast<int>(state.range(0));
  const bool unknownOpponents = state.range(2) != 0;
  EquityInput input;
  input.seatCount = seats;
  for (int seat = 0; seat < seats; ++seat) {
    const bool unknown = unknownOpponents && seat > 0;
    input.holeCards[seat] = {unknown ? "??" : kHands[seat][0], unknown ? "??" : kHands[seat][1]};
    input.seatStatus[seat] = 1;
  }
  input.board = {"futurestreet", "futurestreet", "futurestreet", "futurestreet", "futurestreet"};
  input.sessionType = 1;
  input.dealCount = static_cast<int>(state.range(1));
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
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
