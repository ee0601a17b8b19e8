// Speed of the PokerStars parser: hands parsed per second (items_per_second),
// session file written included.
//   bench_ps_parser
// ParseHoldemCorpus parses every PokerStars hold'em file of the corpus
// ($TARNWICK_CORPUS, else ../shared/corpus beside the checkout), one session
// per file; ParseLargestSession the largest of them alone;
// SerialiseLargestSession only turns that parsed session into the binary
// property list the file holds (the part of the time the writing takes). The session files
// go to a scratch folder in /dev/shm when it exists (the parse, not the disk,
// is measured), else in the temporary folder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "import/SiteParsers.h"
#include "parsers/ParsePokerStars.h"
#include "platform/text/Decode.h"
#include "support/BenchPaths.h"

namespace fs = std::filesystem;
using namespace tarnwick;

namespace {

struct Session {
  std::string id;
  std::vector<std::string> lines;
  int hands = 0;
};

using bench::corpusDir;

fs::path scratchDir() { return bench::scratchDir("ps"); }

// The hold'em sessions of the corpus that parse, with their hand counts.
const std::vector<Session>& sessions() {
  static const std::vector<Session> all = [] {
    std::vector<Session> out;
    fs::path corpus = corpusDir();
    fs::path data = scratchDir();
    for (const char* dir : {"cash/Stars", "tour/Stars"}) {
      if (!fs::is_directory(corpus / dir)) continue;
      for (const auto& e : fs::recursive_directory_iterator(corpus / dir)) {
        if (!e.is_regular_file()) continue;
        auto lines = readHandHistoryLines(e.path().string());
        if (!lines) continue;
        Session s{e.path().stem().string(), std::move(*lines), 0};
        ParsePokerStars parser;
        const ParseResult r = parser.parse({s.lines, s.id});
        if (!r.ok() || writeParsedSession(data.string(), s.id, r).empty()) continue;
        s.hands = static_cast<int>(r.session.hands.size());
        out.push_back(std::move(s));
      }
    }
    fs::remove_all(data);
    return out;
  }();
  return all;
}

int64_t parseAll(const std::vector<const Session*>& list, const std::string& data) {
  int64_t hands = 0;
  ParsePokerStars parser;
  for (const Session* s : list) {
    const ParseResult r = parser.parse({s->lines, s->id});
    if (r.ok() && !writeParsedSession(data, s->id, r).empty()) hands += s->hands;
  }
  return hands;
}

// The session with the most hands, or null when there is none.
const Session* largestSession() {
  const auto& all = sessions();
  auto largest = std::max_element(all.begin(), all.end(),
                                  [](auto& a, auto& b) { return a.hands < b.hands; });
  return largest == all.end() ? nullptr : &*largest;
}

void ParseHoldemCorpus(benchmark::State& state) {
  std::vector<const Session*> list;
  for (const Session& s : sessions()) list.push_back(&s);
  if (list.empty()) {
    state.SkipWithError("no PokerStars hold'em files found (set TARNWICK_CORPUS)");
    return;
  }
  fs::path data = scratchDir();
  int64_t hands = 0;
  for (auto _ : state) hands += parseAll(list, data.string());
  state.SetItemsProcessed(hands);
  state.counters["sessions"] = static_cast<double>(list.size());
  fs::remove_all(data);
}
BENCHMARK(ParseHoldemCorpus)->Unit(benchmark::kMillisecond);

void ParseLargestSession(benchmark::State& state) {
  const Session* largest = largestSession();
  if (!largest) {
    state.SkipWithError("no PokerStars hold'em files found (set TARNWICK_CORPUS)");
    return;
  }
  fs::path data = scratchDir();
  int64_t hands = 0;
  for (auto _ : state) hands += parseAll({largest}, data.string());
  state.SetItemsProcessed(hands);
  state.counters["hands_in_session"] = largest->hands;
  fs::remove_all(data);
}
BENCHMARK(ParseLargestSession)->Unit(benchmark::kMillisecond);

void SerialiseLargestSession(benchmark::State& state) {
  const Session* largest = largestSession();
  if (!largest) {
    state.SkipWithError("no PokerStars hold'em files found (set TARNWICK_CORPUS)");
    return;
  }
  fs::path data = scratchDir();
  ParsePokerStars parser;
  const ParseResult r = parser.parse({largest->lines, largest->id});
  for (auto _ : state) benchmark::DoNotOptimize(r.session.toPlist().toBinary());
  state.SetItemsProcessed(state.iterations() * largest->hands);
  fs::remove_all(data);
}
BENCHMARK(SerialiseLargestSession)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
