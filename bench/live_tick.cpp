// The cost of one timer import while a live table grows: a table of L
// hands is imported, then one hand at a time is appended to its file and a
// timer import run after each, as the program does every few seconds beside
// a table being played. Prints, for each length L, the wall time of a tick
// (median and slowest), its process CPU time (mean), and how much the
// sessions store's and statistics store's logs grew over the ticks: a tick
// whose cost follows the session's length rather than its new hand shows
// as a rise from one L to the next. Last, how much resident memory and
// the heap in use (the allocator's count of bytes handed out, which the
// allocator's own keeping does not blur) grew a hand over the second half
// of the ticks: the state kept of a table between imports.
//
//   bench_live_tick [--lengths 10,100,600,1300] [--ticks 20] [--keep]
//                   [--kind KIND | --all]
//
// The kind of file (PokerStars cash without --kind):
//   ps-cash         a PokerStars cash table
//   ps-tournament   a PokerStars tournament table
//   ft-cash         a Full Tilt cash table
//   ft-tournament   a Full Tilt tournament table
//   ps-two-tables   a PokerStars tournament moving tables inside its file:
//                   its L hands are played at table 'T 1', the hands the
//                   ticks append at table 'T 2'
//   ps-omaha        a PokerStars Omaha cash table, a game the import skips
//   ps-mixed        a PokerStars cash table dealing hold'em and Omaha in
//                   turn: the Omaha hands are passed over
//   ft-mixed        the same at Full Tilt
// --all runs every kind, one table of figures each.

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "import/HeadlessImport.h"
#include "support/BenchTiming.h"
#include "support/HistoryGenerator.h"

using namespace tarnwick;
namespace fs = std::filesystem;

namespace {

// What a kind of table is and how its file is written.
struct Kind {
  const char* name;
  const char* what;
  bool fullTilt;
  bool tournament;
  bool movesTable;  // the hands after the first L are played at a second table
  bool skipped;     // a game the import passes over: no session is updated
  bool mixed;       // every other hand of a game the import passes over
};

const Kind kKinds[] = {
    {"ps-cash", "PokerStars cash table", false, false, false, false, false},
    {"ps-tournament", "PokerStars tournament table", false, true, false, false, false},
    {"ft-cash", "Full Tilt cash table", true, false, false, false, false},
    {"ft-tournament", "Full Tilt tournament table", true, true, false, false, false},
    {"ps-two-tables", "PokerStars tournament moving from table 1 to table 2 after L hands", false,
     true, true, false, false},
    {"ps-omaha", "PokerStars Omaha cash table (skipped by the import)", false, false, false, true,
     false},
    {"ps-mixed", "PokerStars cash table dealing hold'em and Omaha in turn", false, false, false,
     false, true},
    {"ft-mixed", "Full Tilt cash table dealing hold'em and Omaha in turn", true, false, false,
     false, true},
};

// The hands of a generated file, each with the lines up to the next title:
// the file's site is the one whose title comes first.
std::vector<std::string> splitHands(const std::string& text) {
  std::string title;
  std::size_t at = std::string::npos;
  for (const char* t : {"PokerStars Game #", "PokerStars Hand #", "Full Tilt Poker Game #"}) {
    const std::size_t first = text.find(t);
    if (first < at) at = first, title = t;
  }
  std::vector<std::string> hands;
  while (at != std::string::npos) {
    std::size_t next = text.find("\n" + title, at);
    const std::size_t end = next == std::string::npos ? text.size() : next + 1;
    hands.push_back(text.substr(at, end - at));
    at = next == std::string::npos ? next : next + 1;
  }
  return hands;
}

// A PokerStars tournament hand moved to the next table of its tournament:
// "Table '123 1'" becomes "Table '123 2'".
std::string atSecondTable(std::string hand) {
  const std::size_t open = hand.find("\nTable '");
  if (open == std::string::npos) return hand;
  const std::size_t close = hand.find('\'', open + 8);
  if (close != std::string::npos && hand[close - 1] == '1') hand[close - 1] = '2';
  return hand;
}

// A hold'em hand written as an Omaha one (only its title: the import
// passes over the game from there).
std::string asOmaha(std::string hand) {
  for (const auto& [holdem, omaha] :
       {std::pair<std::string, std::string>{" Hold'em No Limit (", " Omaha Pot Limit ("},
        {" - No Limit Hold'em - ", " - Pot Limit Omaha Hi - "}}) {
    const std::size_t at = hand.find(holdem);
    if (at < hand.find('\n')) {
      hand.replace(at, holdem.size(), omaha);
      break;
    }
  }
  return hand;
}

// Bytes of every write-ahead log under the data folder.
std::int64_t logBytes(const fs::path& data) {
  std::int64_t total = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(data, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "-wal") == 0)
      total += static_cast<std::int64_t>(fs::file_size(it->path(), ec));
  }
  return total;
}

// Resident memory of this process, in kB.
long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes of the heap in use, in kB.
double heapInUseKb() {
  const struct mallinfo2 m = ::mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / 1024.0;
}

void append(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::app | std::ios::binary);
  out << text << "\n\n";
}

// Runs the ticks at every length for one kind of file; false when the
// generated table is too short.
bool runKind(const Kind& kind, const std::vector<int>& lengths, int ticks, const fs::path& scratch,
             bool titled) {
  const int longest = *std::max_element(lengths.begin(), lengths.end());
  // One table long enough for the longest session and its ticks.
  bench::HistoryOptions options = bench::oneTableOptions(longest + ticks, kind.tournament);
  options.fullTiltShare = kind.fullTilt ? 1 : 0;
  const auto generated =
      bench::generateHistory((scratch / kind.name / "generated").string(), options);
  if (generated.files.empty()) return false;
  std::ifstream in(generated.files.front().path, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  std::vector<std::string> hands = splitHands(whole.str());
  if (static_cast<int>(hands.size()) < longest + ticks) {
    std::fprintf(stderr, "the generated %s has %zu hands\n", kind.name, hands.size());
    return false;
  }
  std::string fileName = fs::path(generated.files.front().path).filename().string();
  if (kind.skipped) {
    for (std::string& h : hands) h = asOmaha(std::move(h));
    const std::string holdem = "No Limit Hold'em";
    if (const auto at = fileName.find(holdem); at != std::string::npos)
      fileName.replace(at, holdem.size(), "Pot Limit Omaha");
  }
  if (kind.mixed)
    for (std::size_t h = 1; h < hands.size(); h += 2) hands[h] = asOmaha(std::move(hands[h]));

  if (titled) std::printf("%s: %s\n", kind.name, kind.what);
  std::printf("%6s %12s %12s %12s %12s %12s %12s\n", "hands", "wall median", "wall slowest",
              "cpu mean", "log kB/tick", "RSS kB/hand", "heap kB/hand");
  for (int length : lengths) {
    const fs::path run = scratch / kind.name / ("run" + std::to_string(length));
    const fs::path history = run / "history";
    const fs::path data = run / "data";
    fs::create_directories(history);
    fs::create_directories(data);
    const std::string live = (history / fileName).string();
    {
      std::ofstream out(live, std::ios::binary);
      for (int h = 0; h < length; ++h) out << hands[static_cast<std::size_t>(h)] << "\n\n";
    }
    HeadlessImport import(data.string(), {history.string()});
    import.run(ImportDriver::Sender::Launch);
    const std::int64_t logBefore = logBytes(data);
    int next = length;
    long halfwayKb = 0;
    double halfwayHeapKb = 0;
    const bench::Spread spread = bench::timeSpread(ticks, [&](int i) {
      if (i == ticks / 2) {
        halfwayKb = residentKb();
        halfwayHeapKb = heapInUseKb();
      }
      const std::string& hand = hands[static_cast<std::size_t>(next++)];
      append(live, kind.movesTable ? atSecondTable(hand) : hand);
      import.run(ImportDriver::Sender::Timer);
    });
    const double secondHalf = static_cast<double>(std::max(1, ticks - ticks / 2));
    const double rssGrowth = static_cast<double>(residentKb() - halfwayKb) / secondHalf;
    const double heapGrowth = (heapInUseKb() - halfwayHeapKb) / secondHalf;
    const ImportCounts counts = import.lastCounts();
    // A mixed table's last hand is hold'em or not as the ticks fall.
    const int expected = kind.skipped ? 0 : 1;
    if (!kind.mixed && counts.updatedSessions != expected)
      std::fprintf(stderr, "%s: the last tick updated %d sessions\n", kind.name,
                   counts.updatedSessions);
    const double logGrowth =
        static_cast<double>(logBytes(data) - logBefore) / 1024.0 / static_cast<double>(ticks);
    std::printf("%6d %9.2f ms %9.2f ms %9.2f ms %12.1f %12.1f %12.2f\n", length, spread.median,
                spread.slowest, spread.cpu, logGrowth, rssGrowth, heapGrowth);
    std::fflush(stdout);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> lengths = {10, 100, 600, 1300};
  int ticks = 20;
  bool keep = false;
  bool all = false;
  const Kind* only = nullptr;
  bool usage = false;
  for (int i = 1; i < argc && !usage; ++i) {
    const std::string a = argv[i];
    if (a == "--lengths" && i + 1 < argc) {
      lengths = bench::readNumberList(argv[++i]);
      usage = lengths.empty();
    } else if (a == "--ticks" && i + 1 < argc) {
      ticks = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--keep") {
      keep = true;
    } else if (a == "--all") {
      all = true;
    } else if (a == "--kind" && i + 1 < argc) {
      const std::string name = argv[++i];
      for (const Kind& k : kKinds)
        if (name == k.name) only = &k;
      usage = only == nullptr;
    } else {
      usage = true;
    }
  }
  if (usage || (all && only)) {
    std::fprintf(stderr,
                 "usage: bench_live_tick [--lengths 10,100,600,1300] [--ticks N] [--keep]\n"
                 "                       [--kind KIND | --all]\n"
                 "kinds:");
    for (const Kind& k : kKinds) std::fprintf(stderr, " %s", k.name);
    std::fprintf(stderr, "\n");
    return 2;
  }

  const fs::path scratch =
      fs::temp_directory_path() / ("tarnwick_bench_live_tick_" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  bool ok = true;
  if (all) {
    for (const Kind& k : kKinds) {
      if (&k != &kKinds[0]) std::printf("\n");
      ok = runKind(k, lengths, ticks, scratch, true) && ok;
    }
  } else {
    ok = runKind(only ? *only : kKinds[0], lengths, ticks, scratch, only != nullptr);
  }
  if (!keep) fs::remove_all(scratch);
  return ok ? 0 : 1;
}
