// The session file of a growing live table written again after one more
// hand: SessionFileEncoder::encode() of the table's next state, the encoder
// having encoded the one before (what the timer import does per tick), next
// to SessionFile::toBinary() of the same state (the whole file anew). The
// states are what a live import parses of a generated PokerStars cash table
// cut after its first N and N+1 hands.
//   ToBinary/N        toBinary() of the N+1-hand session
//   EncodeOneMore/N   encode() of it after the N-hand session
//   EncodeNoNew/N     encode() of the N-hand session again (no new hand)

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "model/SessionFile.h"
#include "parsers/ParsePokerStars.h"
#include "platform/text/Decode.h"
#include "support/BenchPaths.h"
#include "support/HistoryGenerator.h"

namespace tarnwick {
namespace {

constexpr int kTableHands = 3001;

// The sessions of the table's first n hands, parsed once.
const SessionFile& liveSession(size_t n) {
  static std::vector<std::string> lines;
  static std::vector<size_t> starts;  // each hand's title line, then the end
  static std::map<size_t, SessionFile> sessions;
  if (lines.empty()) {
    const std::filesystem::path dir = bench::scratchDir("session_encode");
    bench::HistoryOptions options = bench::oneTableOptions(kTableHands);
    bench::settleHistoryOptions(options);
    const bench::GeneratedHistory history = bench::generateHistory(dir.string(), options);
    lines = readHandHistoryLines(history.files.at(0).path).value_or(std::vector<std::string>{});
    std::filesystem::remove_all(dir);
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].starts_with("PokerStars ")) starts.push_back(i);
    starts.push_back(lines.size());
  }
  auto it = sessions.find(n);
  if (it == sessions.end()) {
    ParsePokerStars parser;
    ParseResult r = parser.parse({std::span<const std::string>(lines.data(), starts.at(n)), "live", true});
    it = sessions.emplace(n, std::move(r.session)).first;
  }
  return it->second;
}

void count(benchmark::State& state, const SessionFile& s, size_t bytes) {
  state.counters["hands"] = static_cast<double>(s.hands.size());
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ToBinary(benchmark::State& state) {
  const SessionFile& next = liveSession(static_cast<size_t>(state.range(0)) + 1);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string b = next.toBinary();
    bytes = b.size();
    benchmark::DoNotOptimize(b);
  }
  count(state, next, bytes);
}
BENCHMARK(BM_ToBinary)->Arg(600)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_EncodeOneMore(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const SessionFile& before = liveSession(n);
  const SessionFile& next = liveSession(n + 1);
  SessionFileEncoder encoder;
  encoder.encode(before, 0);
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    encoder.encode(before, n);  // back to the state before
    state.ResumeTiming();
    std::string b = encoder.encode(next, n);
    bytes = b.size();
    benchmark::DoNotOptimize(b);
  }
  count(state, next, bytes);
}
BENCHMARK(BM_EncodeOneMore)->Arg(600)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_EncodeNoNew(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const SessionFile& s = liveSession(n);
  SessionFileEncoder encoder;
  encoder.encode(s, 0);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string b = encoder.encode(s, n);
    bytes = b.size();
    benchmark::DoNotOptimize(b);
  }
  count(state, s, bytes);
}
BENCHMARK(BM_EncodeNoNew)->Arg(600)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnwick

BENCHMARK_MAIN();
