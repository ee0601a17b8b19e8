// Speed of the replayer on a 10,000-hand session (a synthetic PokerStars
// cash session of 6 and 9 seats, parsed into its session file first):
//   bench_replayer [--hands N] [benchmark flags]
// LoadSession reads the session file and checks it for the replayer;
// WalkEveryStep replays every step of every hand through the replayer's
// next-action control, as playback would; LoadAndWalk is both, the file
// read and every step played (the bar: under one second);
// OneStep is one step's state (the bar: under 20 microseconds), each hand
// set up once for its steps; OneStepNewHand sets the hand up for every step;
// LongestHandLastStep is the costliest single step of the session.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "replayer/Replayer.h"
#include "support/BenchPaths.h"
#include "support/GeneratedSession.h"

namespace fs = std::filesystem;
using namespace tarnwick;
using namespace tarnwick::replayer;

namespace {

int64_t gHands = 10000;
fs::path gDir;

// The session file of one generated PokerStars cash session.
const std::string& sessionPath() {
  static const std::string path =
      bench::generatedSessionFile(gDir = bench::scratchDir("replayer"), gHands);
  return path;
}

std::shared_ptr<const ReplayerSession> loaded() {
  static const std::shared_ptr<const ReplayerSession> s =
      ReplayerSession::make(readSessionFileForReplay(sessionPath()));
  return s;
}

void LoadSession(benchmark::State& state) {
  const std::string& path = sessionPath();
  int hands = 0;
  for (auto _ : state) {
    auto session = ReplayerSession::make(readSessionFileForReplay(path));
    hands = session ? session->handCount : 0;
    benchmark::DoNotOptimize(session);
  }
  state.counters["hands"] = hands;
}

void WalkEveryStep(benchmark::State& state) {
  auto file = loaded()->file;
  int64_t steps = 0;
  for (auto _ : state) {
    Replayer r;
    r.load(file);
    steps = 1;
    while (r.nextprevaction(1).moved) ++steps;
    benchmark::DoNotOptimize(r.state());
  }
  state.counters["hands"] = loaded()->handCount;
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["per_step"] = benchmark::Counter(
      static_cast<double>(steps), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
}

// The whole of choosing a session and playing it through: the file read
// and checked, then every step of every hand.
void LoadAndWalk(benchmark::State& state) {
  const std::string& path = sessionPath();
  int64_t steps = 0;
  for (auto _ : state) {
    Replayer r;
    if (r.loadFile(path) != LoadError::None) return state.SkipWithError("the session does not load");
    steps = 1;
    while (r.nextprevaction(1).moved) ++steps;
    benchmark::DoNotOptimize(r.state());
  }
  state.counters["steps"] = static_cast<double>(steps);
}

// The positions of the session's steps, for the single-step benchmarks.
const std::vector<Position>& positions() {
  static const std::vector<Position> all = [] {
    std::vector<Position> out;
    Replayer r;
    r.load(loaded()->file);
    do out.push_back(r.position());
    while (r.nextprevaction(1).moved);
    return out;
  }();
  return all;
}

// Every step of the session in turn, each hand set up once for its steps
// (as a walk through the session does).
void OneStep(benchmark::State& state) {
  const ReplayerSession& s = *loaded();
  const std::vector<Position>& all = positions();
  size_t k = 0;
  HandSetup setup = setUpHand(s, all[0].hand);
  for (auto _ : state) {
    const Position& p = all[k];
    if (setup.entry.position.hand != p.hand) setup = setUpHand(s, p.hand);
    ReplayerState st = replay(s, setup, p.street, p.step);
    benchmark::DoNotOptimize(st);
    k = (k + 1) % all.size();
  }
}

// Every step of the session in turn, each with its hand set up anew (as a
// move to another hand does).
void OneStepNewHand(benchmark::State& state) {
  const ReplayerSession& s = *loaded();
  const std::vector<Position>& all = positions();
  size_t k = 0;
  for (auto _ : state) {
    ReplayerState st = replayPosition(s, all[k]);
    benchmark::DoNotOptimize(st);
    k = (k + 1) % all.size();
  }
}

// The last step of the hand with the most records, set up anew.
void LongestHandLastStep(benchmark::State& state) {
  const ReplayerSession& s = *loaded();
  int longest = 1;
  size_t most = 0;
  for (int h = 1; h <= s.handCount; ++h) {
    size_t records = 0;
    for (const auto& street : s.hand(h)->streets) records += street.size();
    if (records > most) most = records, longest = h;
  }
  const HandSetup setup = setUpHand(s, longest);
  const Position last{longest, setup.entry.lastStreet, setup.entry.handLastStep};
  for (auto _ : state) {
    ReplayerState st = replayPosition(s, last);
    benchmark::DoNotOptimize(st);
  }
  state.counters["records"] = static_cast<double>(most);
}

BENCHMARK(LoadSession)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkEveryStep)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(OneStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(OneStepNewHand)->Unit(benchmark::kMicrosecond);
BENCHMARK(LongestHandLastStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--hands") == 0 && i + 1 < argc) {
      gHands = std::atoll(argv[i + 1]);
      for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      --i;
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  if (!gDir.empty()) fs::remove_all(gDir, ec);
  return 0;
}
