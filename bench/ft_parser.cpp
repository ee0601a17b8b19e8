// Speed of the Full Tilt parser: hands parsed per second (items_per_second).
//   bench_ft_parser
// ParseHoldemCorpus parses every Full Tilt hold'em file of the corpus
// ($TARNWICK_CORPUS, else ../shared/corpus beside the checkout), one session
// per file, session files written; ParseLongSession parses one long cash
// session made by repeating the corpus hands at one table (1,000 hands), with
// and without writing its file. The session files go to a scratch folder in
// /dev/shm when it exists (the parse, not the disk, is measured).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "import/SiteParsers.h"
#include "parsers/ParseFullTilt.h"
#include "platform/text/Decode.h"
#include "support/BenchPaths.h"

namespace fs = std::filesystem;
using namespace tarnwick;

namespace {

struct Session {
  std::string id;
  std::vector<std::string> lines;
  int site = 1;
  int hands = 0;
};

using bench::corpusDir;

fs::path scratchDir() { return bench::scratchDir("ft"); }

int parseOne(const Session& s, const std::string& data, bool write) {
  HandBuilder hand;
  ParseFullTilt parser(hand);
  parser.setLocaleFromSite(s.site);
  ParseResult r = parser.parse(s.lines, s.id);
  if (!r.ok() || (write && writeParsedSession(data, s.id, r).empty())) return -1;
  return int(r.session.hands.size());
}

// The hold'em sessions of the corpus that parse, with their hand counts.
const std::vector<Session>& sessions() {
  static const std::vector<Session> all = [] {
    std::vector<Session> out;
    fs::path corpus = corpusDir();
    for (const char* dir : {"cash/FTP", "tour/FTP"}) {
      if (!fs::is_directory(corpus / dir)) continue;
      for (const auto& e : fs::recursive_directory_iterator(corpus / dir)) {
        if (!e.is_regular_file()) continue;
        auto lines = readHandHistoryLines(e.path().string());
        if (!lines) continue;
        Session s{e.path().stem().string(), std::move(*lines), 1, 0};
        s.site = ParseUtils::getSite(s.lines);
        s.hands = parseOne(s, "", false);
        if (s.hands > 0) out.push_back(std::move(s));
      }
    }
    return out;
  }();
  return all;
}

// One cash table of 1,000 hands: the hands of the corpus's cash sessions,
// renumbered and retitled to one table.
const Session& longSession() {
  static const Session session = [] {
    Session out{"Bench Table - $0.50/$1 - No Limit Hold'em", {}, 1, 0};
    std::vector<std::vector<std::string>> hands;
    for (const Session& s : sessions()) {
      std::vector<std::string> hand;
      for (const std::string& l : s.lines) {
        if (l.starts_with("Full Tilt Poker Game #")) {
          if (!hand.empty()) hands.push_back(hand);
          hand.clear();
        }
        hand.push_back(l);
      }
      if (!hand.empty()) hands.push_back(hand);
    }
    long long number = 20000000000;
    while (out.hands < 1000 && !hands.empty()) {
      for (const auto& h : hands) {
        if (out.hands >= 1000) break;
        // Only hands whose title is a cash table's.
        if (h[0].find(": Table ") == std::string::npos) continue;
        out.lines.push_back("Full Tilt Poker Game #" + std::to_string(number++) +
                            ": Table Bench - $0.50/$1 - No Limit Hold'em - 21:42:27 ET - "
                            "2010/05/02");
        out.lines.insert(out.lines.end(), h.begin() + 1, h.end());
        out.lines.push_back("");
        ++out.hands;
      }
    }
    out.hands = parseOne(out, "", false);
    return out;
  }();
  return session;
}

void ParseHoldemCorpus(benchmark::State& state) {
  const auto& all = sessions();
  if (all.empty()) {
    state.SkipWithError("no Full Tilt hold'em files found (set TARNWICK_CORPUS)");
    return;
  }
  fs::path data = scratchDir();
  int64_t hands = 0;
  for (auto _ : state)
    for (const Session& s : all) hands += parseOne(s, data.string(), true);
  state.SetItemsProcessed(hands);
  state.counters["sessions"] = double(all.size());
  fs::remove_all(data);
}
BENCHMARK(ParseHoldemCorpus)->Unit(benchmark::kMillisecond);

void ParseLongSession(benchmark::State& state) {
  const Session& s = longSession();
  if (s.hands <= 0) {
    state.SkipWithError("no Full Tilt cash hands found (set TARNWICK_CORPUS)");
    return;
  }
  const bool write = state.range(0) != 0;
  fs::path data = scratchDir();
  int64_t hands = 0;
  for (auto _ : state) hands += parseOne(s, data.string(), write);
  state.SetItemsProcessed(hands);
  state.counters["hands_in_session"] = s.hands;
  fs::remove_all(data);
}
BENCHMARK(ParseLongSession)->Arg(0)->Arg(1)->ArgName("write")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
