// The cost of preparing a live table's store rows on an import worker: a
// generated PokerStars session (cash, then tournament) of L hands, prepared
// whole as the first import does, and then one more hand at a time, each
// preparation going on from the last one, as the timer imports of the
// growing table can. Prints the thread CPU time of each (the median; for the
// hand-at-a-time ticks also the slowest), the whole preparation also split
// into its parts: the hands' rows, the players' rows and the statistics
// counting.
//
//   bench_stores_preparation [--lengths 100,600,1300] [--repeats 15]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "database/SessionWriter.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/ImportDatabase.h"
#include "model/SupportDict.h"
#include "parsers/ParsePokerStars.h"
#include "platform/text/Decode.h"
#include "statistics/StatisticsWriter.h"
#include "support/BenchTiming.h"
#include "support/HistoryGenerator.h"

using namespace tarnwick;
namespace fs = std::filesystem;

namespace {

// The lines of a generated file and where each of its hands starts.
struct Table {
  std::vector<std::string> lines;
  std::vector<std::size_t> handStarts;
};

Table readTable(const std::string& path) {
  Table t;
  t.lines = readHandHistoryLines(path).value_or(std::vector<std::string>{});
  for (std::size_t i = 0; i < t.lines.size(); ++i)
    if (t.lines[i].rfind("PokerStars Game #", 0) == 0) t.handStarts.push_back(i);
  return t;
}

// The table's first `hands` hands, parsed.
ParseResult parseFirst(const Table& t, std::size_t hands) {
  const std::size_t end = hands < t.handStarts.size() ? t.handStarts[hands] : t.lines.size();
  ParsePokerStars parser;
  return parser.parse({std::span<const std::string>(t.lines.data(), end), "bench"});
}

void run(const char* kind, const Table& table, const std::vector<int>& lengths, int repeats,
         ImportDatabase& stores) {
  for (int length : lengths) {
    if (static_cast<std::size_t>(length + repeats) > table.handStarts.size()) {
      std::fprintf(stderr, "%s: the generated table has %zu hands\n", kind,
                   table.handStarts.size());
      continue;
    }
    const ParseResult before = parseFirst(table, static_cast<std::size_t>(length));
    const ParseResult after = parseFirst(table, static_cast<std::size_t>(length) + 1);
    if (!before.ok() || !after.ok()) {
      std::fprintf(stderr, "%s: the table did not parse\n", kind);
      continue;
    }
    const SessionFile& file = after.session;
    const bool cash = after.entry.isCash();

    const bench::Timing whole = bench::timeMedian(repeats, [] {}, [&] {
      stores.prepare("bench", after.entry, file);
    });
    PreparedHands hands;
    const bench::Timing handRows = bench::timeMedian(repeats, [] {}, [&] {
      hands = SessionWriter::prepareHands(file, cash);
    });
    std::vector<PlayerRow> players;
    const bench::Timing playerRows = bench::timeMedian(repeats, [] {}, [&] {
      players = SessionWriter::preparePlayers(file);
    });
    const bench::Timing counting = bench::timeMedian(repeats, [] {}, [&] {
      statistics::countSessionHands("bench", hands.hands, players);
    });

    // One more hand, tick after tick from the preparation of the first L
    // hands: the last preparation's rows taken over (nobody holds them any
    // more), or copied (the import still holds them). The median tick; the
    // slowest is the one that gives the rows a larger place.
    auto ticks = [&](bool hold) {
      StoresPreparation reuse;
      std::shared_ptr<const PreparedStores> held = stores.prepare("bench", before.entry,
                                                                  before.session, reuse, 0);
      if (!hold) held.reset();
      std::vector<double> cpu;
      for (int r = 0; r < repeats; ++r) {
        const std::size_t unchanged = static_cast<std::size_t>(length + r);
        const ParseResult next = parseFirst(table, unchanged + 1);
        const double start = bench::threadCpuMs();
        auto prepared = stores.prepare("bench", next.entry, next.session, reuse, unchanged);
        cpu.push_back(bench::threadCpuMs() - start);
        if (hold) held = std::move(prepared);
      }
      std::sort(cpu.begin(), cpu.end());
      return std::make_pair(cpu[cpu.size() / 2], cpu.back());
    };
    const auto grown = ticks(false);
    const auto grownHeld = ticks(true);
    std::printf("%-10s %6d %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f %10.3f\n", kind,
                length + 1, whole.cpu, handRows.cpu, playerRows.cpu, counting.cpu, grown.first,
                grown.second, grownHeld.first, grownHeld.second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> lengths = {100, 600, 1300};
  int repeats = 15;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--lengths" && i + 1 < argc) {
      lengths = bench::readNumberList(argv[++i]);
    } else if (a == "--repeats" && i + 1 < argc) {
      repeats = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--lengths L,...] [--repeats N]\n", argv[0]);
      return 2;
    }
  }
  int longest = 0;
  for (int l : lengths) longest = std::max(longest, l);

  const fs::path scratch = fs::temp_directory_path() /
                           ("tarnwick_bench_stores_preparation_" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  Tarnwick_AppDelegate delegate(scratch / "data");
  SupportDict support((scratch / "data").string());
  ImportDatabase stores(delegate, support);

  std::printf("thread CPU ms, median of %d\n", repeats);
  std::printf("%-10s %6s %10s %10s %10s %10s %10s %10s %10s %10s\n", "session", "hands",
              "whole", "hands", "players", "counting", "+1 hand", "slowest", "+1 held", "slowest");
  for (const bool tournament : {false, true}) {
    const bench::HistoryOptions options = bench::oneTableOptions(longest + repeats, tournament);
    const std::string folder = (scratch / (tournament ? "tour" : "cash")).string();
    const auto generated = bench::generateHistory(folder, options);
    if (generated.files.empty()) return 1;
    run(tournament ? "tournament" : "cash", readTable(generated.files.front().path), lengths,
        repeats, stores);
  }
  fs::remove_all(scratch);
  return 0;
}
