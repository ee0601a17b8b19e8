// End-to-end import benchmark: writes (or reuses) a folder of synthetic
// PokerStars and Full Tilt hand histories, imports it into a fresh data
// folder with the real stores, the way the command-line import does, and
// then imports the unchanged folder a second time.
//
//   bench_import [--hands N] [--sessions S] [--seed K] [--history DIR] [--keep]
//                [--no-statistics] [--threads N]
//
// --history DIR: use DIR as it is when it holds files, else generate into it.
// Defaults: 200,000 hands in 2,000 sessions, generated into a temporary
// folder that is removed afterwards (kept with --keep). --no-statistics
// leaves the statistics writer out. --threads N: threads reading sessions
// ahead of the one storing them (default one per core; 1: none ahead, one
// session at a time). Times are wall clock and the process's
// CPU time (on a busy machine the second is the steadier figure), and the
// CPU time of the thread that stores the sessions in order, which bounds the
// import's speed however many cores read ahead. The first import also shows
// the CPU time of each tenth of its sessions, from the first stored to the
// last: a cost that grows with what is already stored shows as a rise.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <unistd.h>

#include "import/HeadlessImport.h"
#include "model/SessionFile.h"
#include "support/BenchTiming.h"
#include "support/HistoryGenerator.h"

using namespace tarnwick;
namespace fs = std::filesystem;

namespace {

// The storing thread's and the process's CPU time at each tenth of the
// sessions stored, from the import's progress reports (on the storing thread).
class TenthsUi : public ImportUi {
 public:
  void addingProgress(int counted, int total, double /*seconds*/) override {
    if (total <= 0) return;
    const int tenth = std::min(10, counted * 10 / total);
    while (static_cast<int>(marks_.size()) <= tenth && counted > 0)
      marks_.push_back({bench::threadCpuMs() / 1000.0, processCpuNow()});
  }
  // {storing thread, process} CPU seconds at the first stored session and
  // at each tenth after it.
  const std::vector<std::pair<double, double>>& marks() const { return marks_; }

 private:
  static double processCpuNow() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  }
  std::vector<std::pair<double, double>> marks_;
};

struct RunResult {
  ImportCounts counts;
  int sessions = 0;
  int64_t hands = 0;
  double seconds = 0;
  double cpuSeconds = 0;  // user + system time of the process over the import
  // CPU time of the thread that stores the sessions in order (this one: the
  // headless import runs its driver on the calling thread).
  double writerCpuSeconds = 0;
  std::vector<std::pair<double, double>> tenths;  // TenthsUi::marks
};

double cpuSecondsNow() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One import of `history` into `data`, timed from opening the stores to
// closing them.
RunResult importOnce(const std::string& data, const std::string& history, bool statistics,
                     int threads) {
  RunResult r;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = cpuSecondsNow();
  const double writerCpuStart = bench::threadCpuMs();
  {
    TenthsUi ui;
    HeadlessImport import(data, {history});
    import.setUi(ui);
    for (const auto& p : import.storeProblems())
      std::fprintf(stderr, "store problem: %s\n", p.path.c_str());
    // Without the statistics writer, to tell the two costs apart.
    if (!statistics) import.withoutStatistics();
    import.setImportThreads(threads);
    import.run(ImportDriver::Sender::Menu);
    r.counts = import.lastCounts();
    r.tenths = ui.marks();
    import.finish();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.cpuSeconds = cpuSecondsNow() - cpuStart;
    r.writerCpuSeconds = (bench::threadCpuMs() - writerCpuStart) / 1000.0;
    // Hands stored: counted from the session files, outside the timing.
    for (const auto& [id, entry] : import.supportDict().entries()) {
      if (entry.hasError()) continue;
      ++r.sessions;
      auto session = SessionFile::read(sessionFilePath(data, entry.get("dt"), id));
      if (session) r.hands += static_cast<int64_t>(session->hands.size());
    }
  }
  return r;
}

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  bench::HistoryOptions options;
  options.totalHands = 200000;
  options.sessions = -1;
  options.cutShare = 0.0;
  std::string history;
  bool keep = false;
  bool statistics = true;
  int threads = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (bench::readHistoryOption(argc, argv, i, options)) continue;
    if (a == "--history" && i + 1 < argc)
      history = argv[++i];
    else if (a == "--keep")
      keep = true;
    else if (a == "--no-statistics")
      statistics = false;
    else if (a == "--threads" && i + 1 < argc)
      threads = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr,
                   "usage: bench_import [--hands N] [--sessions S] [--seed K] "
                   "[--history DIR] [--keep] [--no-statistics] [--threads N]\n");
      return 2;
    }
  }
  bench::settleHistoryOptions(options);

  const fs::path scratch = fs::temp_directory_path() /
                           ("tarnwick_bench_import_" + std::to_string(::getpid()));
  const bool ownHistory = history.empty();
  if (ownHistory) history = (scratch / "history").string();
  const std::string data = (scratch / "data").string();
  fs::remove_all(data);
  fs::create_directories(data);

  const bool reuse = fs::is_directory(history) && !fs::is_empty(history);
  if (reuse) {
    std::printf("history: reusing %s\n", history.c_str());
  } else {
    const auto start = std::chrono::steady_clock::now();
    const auto generated = bench::generateHistory(history, options);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("history: %zu files, %lld hands generated in %.2f s into %s\n",
                generated.files.size(), static_cast<long long>(generated.hands), secs,
                history.c_str());
  }
  std::printf("threads reading ahead: %s, %u cores\n",
              threads > 0 ? std::to_string(threads).c_str() : "one per core",
              std::thread::hardware_concurrency());
  std::fflush(stdout);

  const RunResult first = importOnce(data, history, statistics, threads);
  std::printf("first import:  sessions new %d, updated %d, skipped %d; %d sessions, "
              "%lld hands stored\n",
              first.counts.newSessions, first.counts.updatedSessions,
              first.counts.skippedSessions, first.sessions,
              static_cast<long long>(first.hands));
  std::printf("               %.2f s, %.0f hands/s, peak memory %.1f MB\n", first.seconds,
              first.seconds > 0 ? static_cast<double>(first.hands) / first.seconds : 0.0,
              static_cast<double>(peakKilobytes()) / 1024.0);
  std::printf("               cpu %.2f s, %.0f hands per cpu second\n", first.cpuSeconds,
              first.cpuSeconds > 0 ? static_cast<double>(first.hands) / first.cpuSeconds : 0.0);
  // The writer's CPU time per hand does not depend on the machine's load;
  // it bounds the import however many cores read ahead.
  if (first.hands > 0 && first.writerCpuSeconds > 0)
    std::printf("               writer thread cpu %.2f s, %.1f us per hand, caps at %.0f hands/s\n",
                first.writerCpuSeconds,
                first.writerCpuSeconds * 1e6 / static_cast<double>(first.hands),
                static_cast<double>(first.hands) / first.writerCpuSeconds);
  if (first.tenths.size() > 2) {
    std::printf("               cpu of each tenth of the sessions stored (storing thread / all):\n"
                "              ");
    for (std::size_t t = 1; t < first.tenths.size(); ++t)
      std::printf(" %.2f/%.2f", first.tenths[t].first - first.tenths[t - 1].first,
                  first.tenths[t].second - first.tenths[t - 1].second);
    std::printf(" s\n");
  }
  std::fflush(stdout);

  const RunResult second = importOnce(data, history, statistics, threads);
  std::printf("second import (unchanged folder): sessions new %d, updated %d, skipped %d; "
              "%.2f s (cpu %.2f s)\n",
              second.counts.newSessions, second.counts.updatedSessions,
              second.counts.skippedSessions, second.seconds, second.cpuSeconds);
  std::printf("peak memory %.1f MB\n", static_cast<double>(peakKilobytes()) / 1024.0);

  if (!keep) {
    fs::remove_all(data);
    std::error_code ec;
    if (ownHistory)
      fs::remove_all(scratch, ec);
    else
      fs::remove(scratch, ec);  // the scratch folder, now empty
  } else {
    std::printf("kept: %s\n", scratch.string().c_str());
  }
  return 0;
}
