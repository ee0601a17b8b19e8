// Statistics writer benchmark: imports a generated hand history end to end
// with the real stores and times the statistics updates inside it (rows
// created and filled per second, milliseconds per session and per 10-player
// session), then regenerates every session's statistics as a grown session
// would, and splits one session's cost into its hand read, its counting and
// its row writes.
//
//   bench_statistics_writer [--hands N] [--sessions S] [--seed K] [--keep]
//
// Defaults: 20,000 hands in 200 sessions.

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "import/HeadlessImport.h"
#include "statistics/StatisticsAccumulator.h"
#include "statistics/StatisticsWriter.h"
#include "support/HistoryGenerator.h"

using namespace tarnwick;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of the calling thread: the import runs on it, and the machine may
// be busy with other work that stretches the wall-clock time.
double threadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

struct Timing {
  double seconds = 0;
  double cpuSeconds = 0;
  std::int64_t rows = 0;
  int sessions = 0;
  // Per player count of the session: sessions and seconds.
  std::map<std::size_t, std::pair<int, double>> byPlayers;
};

void report(const char* what, const Timing& t) {
  std::printf("%s: %d sessions, %lld rows in %.3f s (CPU %.3f s): %.0f rows/s (CPU %.0f), "
              "%.2f ms per session\n",
              what, t.sessions, static_cast<long long>(t.rows), t.seconds, t.cpuSeconds,
              t.seconds > 0 ? static_cast<double>(t.rows) / t.seconds : 0.0,
              t.cpuSeconds > 0 ? static_cast<double>(t.rows) / t.cpuSeconds : 0.0,
              t.sessions ? 1000.0 * t.seconds / t.sessions : 0.0);
  for (const auto& [players, v] : t.byPlayers)
    if (players == 10 || players == 6 || players == 2)
      std::printf("    %2zu-player sessions: %d, %.2f ms each\n", players, v.first,
                  1000.0 * v.second / v.first);
}

}  // namespace

int main(int argc, char** argv) {
  bench::HistoryOptions options;
  options.totalHands = 20000;
  options.sessions = -1;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (bench::readHistoryOption(argc, argv, i, options)) continue;
    if (a == "--keep")
      keep = true;
    else {
      std::fprintf(stderr,
                   "usage: bench_statistics_writer [--hands N] [--sessions S] [--seed K] "
                   "[--keep]\n");
      return 2;
    }
  }
  bench::settleHistoryOptions(options);

  // On disk, as the import's own stores are.
  const fs::path scratch =
      fs::temp_directory_path() / ("tarnwick_bench_statistics_writer_" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  const std::string history = (scratch / "history").string();
  const std::string data = (scratch / "data").string();
  fs::create_directories(data);
  const auto generated = bench::generateHistory(history, options);
  std::printf("history: %zu files, %lld hands\n", generated.files.size(),
              static_cast<long long>(generated.hands));

  Timing import, regenerate;
  double fetchSeconds = 0, countSeconds = 0;
  std::int64_t handsRead = 0;
  double importSeconds = 0, importCpuSeconds = 0;
  {
    HeadlessImport run(data, {history});
    for (const auto& p : run.storeProblems())
      std::fprintf(stderr, "store problem: %s\n", p.path.c_str());
    ImportDatabase& database = run.database();
    Tarnwick_AppDelegate& delegate = run.delegate();
    statistics::StatisticsWriter& writer = database.statisticsWriter();

    // The statistics update of every new session, timed inside the import.
    struct Timed : ForwardingImportStores {
      Timed(ImportDatabase& database, Timing& timing)
          : ForwardingImportStores(database), database(database), timing(timing) {}
      void updateStatisticsDatabase(const std::string& id) override {
        const SessionRow* s = database.sessionWriter().currentSessionsObject();
        const auto start = Clock::now();
        const double cpu = threadCpuSeconds();
        inner_.updateStatisticsDatabase(id);
        const double secs = since(start);
        timing.cpuSeconds += threadCpuSeconds() - cpu;
        timing.seconds += secs;
        timing.rows += database.statisticsWriter().lastCounts().rowsWritten;
        ++timing.sessions;
        if (s) {
          auto& slot = timing.byPlayers[s->players.size()];
          ++slot.first;
          slot.second += secs;
        }
      }
      ImportDatabase& database;
      Timing& timing;
    } timed(database, import);
    run.setStores(timed);
    const auto start = Clock::now();
    const double cpu = threadCpuSeconds();
    run.run(ImportDriver::Sender::Menu, -1);
    importSeconds = since(start);
    importCpuSeconds = threadCpuSeconds() - cpu;

    // Every session again, as the regeneration of a grown session, and the
    // parts of the work: the hand read and the counting alone.
    statistics::StatisticsAccumulator acc;
    for (const auto& [id, entry] : run.supportDict().entries()) {
      if (entry.hasError()) continue;
      std::vector<SessionRow> sessions =
          delegate.readHelpers().getSessionsObjectArrayForSession(id, ThreadCode::Import);
      if (sessions.empty()) continue;
      const SessionRow& s = sessions.front();
      auto t0 = Clock::now();
      const double cpu = threadCpuSeconds();
      writer.regenerateStatisticsDataForCurrentSession(s);
      const double secs = since(t0);
      regenerate.cpuSeconds += threadCpuSeconds() - cpu;
      regenerate.seconds += secs;
      regenerate.rows += writer.lastCounts().rowsWritten;
      ++regenerate.sessions;
      auto& slot = regenerate.byPlayers[s.players.size()];
      ++slot.first;
      slot.second += secs;

      const HandQuery query = statistics::StatisticsWriter::countingQuery();
      t0 = Clock::now();
      std::vector<HandRow> hands =
          delegate.readHelpers().getAllHandsForSession(id, ThreadCode::Import, query);
      fetchSeconds += since(t0);
      handsRead += static_cast<std::int64_t>(hands.size());
      t0 = Clock::now();
      statistics::HandIndex index(hands);
      for (const PlayerRow& p : s.players) {
        acc.clearStatisticsData();
        acc.countPlayer(index, p);
      }
      countSeconds += since(t0);
    }
    run.finish();
  }

  std::printf("import: %.2f s in all (CPU %.2f s), %.0f hands/s; statistics %.2f s of it "
              "(%.0f%%)\n",
              importSeconds, importCpuSeconds,
              importSeconds > 0 ? static_cast<double>(generated.hands) / importSeconds : 0.0,
              import.seconds, importSeconds > 0 ? 100.0 * import.seconds / importSeconds : 0.0);
  report("statistics of new sessions (rows created and filled)", import);
  report("statistics regenerated (rows rewritten)", regenerate);
  std::printf("parts: hand read %.3f s (%lld hands, %.1f us each), counting %.3f s\n",
              fetchSeconds, static_cast<long long>(handsRead),
              handsRead ? 1e6 * fetchSeconds / static_cast<double>(handsRead) : 0.0,
              countSeconds);
  std::error_code ec;
  const auto size = fs::file_size(fs::path(data) / "s3" / "s3.qvdb", ec);
  std::printf("statistics store: %.1f MB\n", ec ? 0.0 : static_cast<double>(size) / 1048576.0);
  if (keep)
    std::printf("kept %s\n", scratch.c_str());
  else
    fs::remove_all(scratch, ec);
  return 0;
}
