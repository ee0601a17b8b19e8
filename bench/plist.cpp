// Binary property-list speed: a synthetic session-like tree of 1,000 hands
// and a session file parsed from the corpus, serialised and parsed by our
// writer and reader and, for comparison, by libplist. Figures are hands per
// second ("items_per_second").

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "import/SiteParsers.h"
#include "model/SessionFile.h"
#include "parsers/ParsePokerStars.h"
#include "platform/fs/AtomicFile.h"
#include "platform/plist/LibplistNodes.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {
namespace {

// Shaped like a session file: a header, players, and per hand a dictionary
// of short numeric strings with streets of small action dictionaries.
PlistValue syntheticSession(int hands) {
  PlistValue root = PlistValue::dict();
  root.set("dt", "2009/05/12 14:30");
  root.set("hc", std::to_string(hands));
  // Nine players are listed, but the hands below seat only p0 to p5, so p6 to p8 appear in the
  // header alone.
  for (int p = 0; p < 9; ++p) {
    PlistValue player = PlistValue::dict();
    player.set("pn", "Player " + std::to_string(p));
    player.set("bo", "-1");
    root.set("p" + std::to_string(p), player);
  }
  // Hands are numbered from 1 and sit directly in the root under "1", "2" and so on, beside the
  // header keys and the "p0" to "p8" players.
  for (int h = 1; h <= hands; ++h) {
    PlistValue hand = PlistValue::dict();
    hand.set("hn", std::to_string(27853167512LL + h));
    hand.set("bt", "1");
    hand.set("sa", "1");
    hand.set("ba", "2");
    hand.set("pc", "28");
    hand.set("bc", "Th Jh Qh 7s 2c");
    for (int street = 0; street < 4; ++street) {
      PlistValue s = PlistValue::dict();
      // Eight actions over six seats wrap round: action 7 gets "ac" and "pl" 7 % 6 = 1 and "am"
      // 28.
      for (int a = 0; a < 8; ++a) {
        PlistValue action = PlistValue::dict();
        action.set("ac", std::to_string(a % 6));
        action.set("am", std::to_string(a * 4));
        action.set("pl", std::to_string(a % 6));
        action.set("tx", "Player " + std::to_string(a % 6) + ": bets $0.0" + std::to_string(a));
        s.set(std::to_string(a), action);
      }
      // Seat keys carry an "s" so that they don't collide with the bare action numbers in the same
      // dictionary; their values name player keys of the root.
      for (int seat = 0; seat < 6; ++seat) s.set("s" + std::to_string(seat), "p" + std::to_string(seat));
      hand.set(std::to_string(street), s);
    }
    root.set(std::to_string(h), hand);
  }
  return root;
}

// A tree to serialise and the number of hands in it. A count of 0 marks a sample that could not be
// loaded, which every benchmark checks before its loop.
struct Sample {
  PlistValue value;
  int64_t hands = 0;
};

// Built on the first call and shared afterwards; callers fetch it before their timed loop, so
// building it is not measured.
const Sample& synthetic() {
  static const Sample s{syntheticSession(1000), 1000};
  return s;
}

// The largest PokerStars tournament file of the corpus, parsed once.
const Sample& corpusSession() {
  static const Sample s = [] {
    Sample r;
    std::filesystem::path corpus = TARNWICK_SOURCE_DIR "/../shared/corpus";
    // The environment variable takes precedence over the path compiled in.
    if (const char* env = std::getenv("TARNWICK_CORPUS")) corpus = env;
    // The process id keeps runs going on at the same time out of each other's folder.
    std::filesystem::path data = std::filesystem::temp_directory_path() /
                                 ("tarnwick_bench_plist_" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    auto parsed =
        parsePokerStarsFile((corpus / "tour/Stars/Flop/NLHE-USD-MTT-5r-200710.txt").string(), "bench");
    // A failure at any of these steps leaves the count at 0, and the static keeps that result for
    // the rest of the process.
    if (parsed.ok()) {
      // The session goes through a file on disk so that the tree measured is one read back from a
      // written session file.
      if (auto bytes = readWholeFile(writeParsedSession(data.string(), "bench", parsed))) {
        if (auto v = PlistValue::fromBinary(*bytes)) {
          r.value = *v;
          r.hands = static_cast<int64_t>(SessionFile::fromPlist(*v).hands.size());
        }
      }
    }
    // The bytes have been read into memory by now, so the folder can go whether or not the steps
    // above succeeded.
    std::filesystem::remove_all(data);
    return r;
  }();
  return s;
}

const Sample& sample(int which) { return which == 0 ? synthetic() : corpusSession(); }

// Call after the timed loop, when the iteration count is final: 50 iterations over 1,000 hands
// count as 50,000 items.
void label(benchmark::State& state, const Sample& s) {
  state.SetLabel((state.range(0) == 0 ? "synthetic " : "corpus ") + std::to_string(s.hands) +
                 " hands");
  state.SetItemsProcessed(state.iterations() * s.hands);
}

void BM_WriteNew(benchmark::State& state) {
  const Sample& s = sample(static_cast<int>(state.range(0)));
  if (s.hands == 0) return state.SkipWithError("corpus session unavailable");
  for (auto _ : state) benchmark::DoNotOptimize(s.value.toBinary());
  label(state, s);
}

// Starts from the same PlistValue as BM_WriteNew, so whatever libplistBinary does to turn it into
// libplist's form is part of the time.
void BM_WriteLibplist(benchmark::State& state) {
  const Sample& s = sample(static_cast<int>(state.range(0)));
  if (s.hands == 0) return state.SkipWithError("corpus session unavailable");
  for (auto _ : state) benchmark::DoNotOptimize(libplistBinary(s.value));
  label(state, s);
}

void BM_ReadNew(benchmark::State& state) {
  const Sample& s = sample(static_cast<int>(state.range(0)));
  if (s.hands == 0) return state.SkipWithError("corpus session unavailable");
  const std::string bytes = s.value.toBinary();
  for (auto _ : state) benchmark::DoNotOptimize(PlistValue::fromBinary(bytes));
  label(state, s);
}

// Reads bytes made by our own writer, as BM_ReadNew does, so both readers get identical input.
void BM_ReadLibplist(benchmark::State& state) {
  const Sample& s = sample(static_cast<int>(state.range(0)));
  if (s.hands == 0) return state.SkipWithError("corpus session unavailable");
  const std::string bytes = s.value.toBinary();
  for (auto _ : state) benchmark::DoNotOptimize(fromLibplistBinary(bytes));
  label(state, s);
}

// Argument 0 picks the synthetic tree and 1 the corpus session, which is parsed only once a
// benchmark asks for it.
BENCHMARK(BM_WriteNew)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteLibplist)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNew)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLibplist)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick

BENCHMARK_MAIN();
