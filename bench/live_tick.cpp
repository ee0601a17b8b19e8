// The cost of one timer import while a live table grows: a PokerStars cash
// table of L hands is imported, then one hand at a time is appended to its
// file and a timer import run after each, as the program does every few
// seconds beside a table being played. Prints, for each length L, the wall
// time of a tick (median and slowest), its process CPU time (mean), and how much the
// sessions store's and statistics store's logs grew over the ticks: a tick
// whose cost follows the session's length rather than its new hand shows
// as a rise from one L to the next. Last, how much resident memory and
// the heap in use (the allocator's count of bytes handed out, which the
// allocator's own keeping does not blur) grew a hand over the second half
// of the ticks: the state kept of a table between imports.
//
//   bench_live_tick [--lengths 10,100,600,1300] [--ticks 20] [--keep]

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "import/HeadlessImport.h"
#include "support/BenchTiming.h"
#include "support/HistoryGenerator.h"

using namespace tarnwick;
namespace fs = std::filesystem;

namespace {

// The hands of a generated file, each with the lines up to the next title.
std::vector<std::string> splitHands(const std::string& text) {
  std::vector<std::string> hands;
  const std::string title = "PokerStars Game #";
  std::size_t at = text.find(title);
  while (at != std::string::npos) {
    std::size_t next = text.find("\n" + title, at);
    const std::size_t end = next == std::string::npos ? text.size() : next + 1;
    hands.push_back(text.substr(at, end - at));
    at = next == std::string::npos ? next : next + 1;
  }
  return hands;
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> lengths = {10, 100, 600, 1300};
  int ticks = 20;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--lengths" && i + 1 < argc) {
      lengths = bench::readNumberList(argv[++i]);
    } else if (a == "--ticks" && i + 1 < argc) {
      ticks = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--keep") {
      keep = true;
    } else {
      std::fprintf(stderr, "usage: bench_live_tick [--lengths 10,100,600,1300] [--ticks N] [--keep]\n");
      return 2;
    }
  }
  const int longest = *std::max_element(lengths.begin(), lengths.end());

  const fs::path scratch =
      fs::temp_directory_path() / ("tarnwick_bench_live_tick_" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  // One cash table long enough for the longest session and its ticks.
  const bench::HistoryOptions options = bench::oneTableOptions(longest + ticks);
  const auto generated = bench::generateHistory((scratch / "generated").string(), options);
  if (generated.files.empty()) return 1;
  std::ifstream in(generated.files.front().path, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::vector<std::string> hands = splitHands(whole.str());
  if (static_cast<int>(hands.size()) < longest + ticks) {
    std::fprintf(stderr, "the generated table has %zu hands\n", hands.size());
    return 1;
  }
  const std::string fileName = fs::path(generated.files.front().path).filename().string();

  std::printf("%6s %12s %12s %12s %12s %12s %12s\n", "hands", "wall median", "wall slowest",
              "cpu mean", "log kB/tick", "RSS kB/hand", "heap kB/hand");
  for (int length : lengths) {
    const fs::path run = scratch / ("run" + std::to_string(length));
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
      append(live, hands[static_cast<std::size_t>(next++)]);
      import.run(ImportDriver::Sender::Timer);
    });
    const double secondHalf = static_cast<double>(std::max(1, ticks - ticks / 2));
    const double rssGrowth = static_cast<double>(residentKb() - halfwayKb) / secondHalf;
    const double heapGrowth = (heapInUseKb() - halfwayHeapKb) / secondHalf;
    const ImportCounts counts = import.lastCounts();
    if (counts.updatedSessions != 1)
      std::fprintf(stderr, "the last tick updated %d sessions\n", counts.updatedSessions);
    const double logGrowth =
        static_cast<double>(logBytes(data) - logBefore) / 1024.0 / static_cast<double>(ticks);
    std::printf("%6d %9.2f ms %9.2f ms %9.2f ms %12.1f %12.1f %12.2f\n", length, spread.median,
                spread.slowest, spread.cpu, logGrowth, rssGrowth, heapGrowth);
    std::fflush(stdout);
  }
  if (!keep) fs::remove_all(scratch);
  return 0;
}
