// Speed of the statistics pane's interval run on a large career: a
// generated history (by default 5,000 sessions, the hero in every one)
// imported with the real import into a data folder, then the pane's worker
// run for four players (the hero and the three opponents met most often)
// and five statistics over the whole career, timed from the request to
// the published chart.
//
//   bench_statistics_pane [--sessions S] [--hands H] [--seed K] [--data DIR]
//                         [--repeats N]
//
// --data DIR: reuse the stores in DIR when it holds them, else generate and
// import into it (kept afterwards, so a second run starts at once); without
// it a scratch folder on disk is used and removed. Two sets of statistics:
// the pane's defaults (VPP, PRP, AF, C-bets, SDP) and the heaviest set
// (AF and the four fold-to statistics, 10 queries each: 220 queries in all).
// Three states, each the median of the repeats:
//   - first run: a worker on a freshly opened store (as the first run after
//     a launch): SQLite reads the schema and the player's pages;
//   - sums not kept: the same work on an open store whose pages SQLite
//     has read before (an interval of the whole career but its first
//     session, whose sums the reader has not kept): the run after the
//     import changed the player's older sessions, or after another
//     interval;
//   - warm: the worker's next run on an unchanged store, with its sums kept
//     (a control changed the chart's look but not its rows).

#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "database/SessionsContext.h"
#include "database/Tarnwick_AppDelegate.h"
#include "import/HeadlessImport.h"
#include "panes/statistics/StatisticsSource.h"
#include "panes/statistics/WickStatistics.h"
#include "platform/threads/MainThread.h"
#include "statistics/StatisticQueries.h"
#include "support/HistoryGenerator.h"

using namespace tarnwick;
using namespace tarnwick::panes;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Career {
  std::vector<std::string> players;  // hero first
  std::string latestSession;
  std::int64_t first = 0, last = 0;
  int sessions = 0;
};

// The stores of `data`: generated and imported unless they are there.
void prepare(const fs::path& data, bench::HistoryOptions options) {
  if (fs::exists(data / "sessions.plist") && fs::exists(data / "s3" / "s3.qvdb")) {
    std::printf("stores: reusing %s\n", data.c_str());
    return;
  }
  const fs::path history = data.parent_path() / (data.filename().string() + "-history");
  fs::create_directories(data);
  auto start = Clock::now();
  const auto generated = bench::generateHistory(history.string(), options);
  std::printf("history: %zu files, %lld hands generated in %.1f s\n", generated.files.size(),
              static_cast<long long>(generated.hands), msSince(start) / 1000);
  std::fflush(stdout);
  start = Clock::now();
  {
    HeadlessImport import(data.string(), {history.string() + "/"});
    import.run(ImportDriver::Sender::Menu, -1);
    const ImportCounts c = import.lastCounts();
    std::printf("import: %d new sessions, %d skipped, in %.1f s\n", c.newSessions,
                c.skippedSessions, msSince(start) / 1000);
  }
  fs::remove_all(history);
}

Career findCareer(const fs::path& data, const std::string& hero) {
  Career c;
  SupportDict dict(data.string());
  dict.readSupportDict();
  Tarnwick_AppDelegate delegate(data);
  delegate.initializeAllManagedObjectContexts();
  SessionsContext sessions(delegate.stores().shardRegistry(), "bench", false);
  std::map<std::string, int> met;
  std::int64_t latest = 0;
  for (const auto& [id, entry] : dict.entries()) {
    if (entry.hasError()) continue;
    ++c.sessions;
    // The opponents met most often, from a sample of the sessions.
    auto rows = sessions.fetchSessions(id, "bench");
    if (rows.empty()) continue;
    const SessionRow& s = rows.front();
    if (c.first == 0 || s.sessiondate < c.first) c.first = s.sessiondate;
    if (s.sessiondate >= latest) latest = s.sessiondate, c.latestSession = id;
    if (c.sessions <= 2000)
      for (const PlayerRow& p : s.players)
        if (p.name != hero) ++met[p.name];
  }
  c.last = latest;
  std::vector<std::pair<int, std::string>> order;
  for (const auto& [name, n] : met) order.emplace_back(-n, name);
  std::sort(order.begin(), order.end());
  c.players.push_back(hero);
  for (std::size_t i = 0; i < 3 && i < order.size(); ++i) c.players.push_back(order[i].second);
  return c;
}

// A pane on the stores of `data`, set up for the career run.
struct Pane {
  Tarnwick_AppDelegate delegate;
  statistics::StatisticQueries queries;
  std::unique_ptr<StatisticsSource> source;
  QueuedMainThread main;
  WickStatistics pane;

  Pane(const fs::path& data, const Career& c, const std::array<int, 5>& ids)
      : delegate(data), queries((delegate.initializeAllManagedObjectContexts(), delegate.stores())),
        source(makeStoreStatisticsSource(delegate.stores(), queries)),
        pane(*source, main, 860, 420) {
    pane.start();
    pane.setInFront(true);
    pane.setSessionTotalCount(c.sessions);
    pane.setCurrentSession(c.latestSession);
    pane.setIntervalDates(c.first, c.last);
    std::array<int, 4> idx{};
    std::array<std::optional<std::string>, 4> names;
    for (std::size_t i = 0; i < c.players.size(); ++i) idx[i] = static_cast<int>(i) + 1, names[i] = c.players[i];
    pane.setPlayerIndices(idx, names);
    pane.setStatisticsIndex(ids);
    pane.setPosition(40);
  }
  ~Pane() { pane.terminate(); }

  // One run after `ask` made its request: from the request to the
  // published chart, in ms.
  template <class Ask>
  double run(Ask ask) {
    const auto previous = pane.published();
    const auto start = Clock::now();
    ask();
    for (;;) {
      main.drainFor(std::chrono::milliseconds(0));
      auto p = pane.published();
      if (p && p != previous && p->result.complete && p->settings == pane.requested() &&
          !pane.isCalculating())
        return msSince(start);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  bench::HistoryOptions options;
  options.sessions = 5000;
  options.totalHands = 50000;
  options.tournamentShare = 0.3;
  std::string dataArg;
  int repeats = 9;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (bench::readHistoryOption(argc, argv, i, options)) continue;
    if (a == "--data" && i + 1 < argc)
      dataArg = argv[++i];
    else if (a == "--repeats" && i + 1 < argc)
      repeats = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr,
                   "usage: bench_statistics_pane [--sessions S] [--hands H] [--seed K] "
                   "[--data DIR] [--repeats N]\n");
      return 2;
    }
  }
  bench::settleHistoryOptions(options);
  const bool scratch = dataArg.empty();
  const fs::path data = scratch ? fs::temp_directory_path() /
                                      ("tarnwick_bench_statistics_pane_" + std::to_string(::getpid())) /
                                      "data"
                                : fs::path(dataArg);
  prepare(data, options);
  const Career career = findCareer(data, options.heroName);
  std::printf("career: %d sessions; players", career.sessions);
  for (const auto& p : career.players) std::printf(" %s", p.c_str());
  std::printf("\n");

  struct Set {
    const char* name;
    std::array<int, 5> ids;
  } sets[] = {{"VPP PRP AF C-bets SDP", {1, 2, 3, 5, 10}}, {"AF F1P F2P F3P F4P", {3, 15, 16, 17, 18}}};
  for (const Set& set : sets) {
    std::vector<double> first, notKept, warm;
    for (int r = 0; r < repeats; ++r) {
      Pane pane(data, career, set.ids);
      first.push_back(pane.run([&] { pane.pane.setInterval(5); }));
      // All but the first second of the career: another set of rows to the
      // reader, the same work.
      notKept.push_back(pane.run([&] {
        pane.pane.setIntervalDates(career.first + 1, career.last);
        pane.pane.setInterval(4);
      }));
      warm.push_back(pane.run([&] { pane.pane.setPrevOrNextInterval(); }));
    }
    std::printf("interval run, career of %d sessions, 4 players x 5 statistics (%s):\n"
                "  first run on a freshly opened store %.1f ms; sums not kept %.1f ms; "
                "warm %.1f ms (median of %d; bar 100 ms)\n",
                career.sessions, set.name, median(first), median(notKept), median(warm), repeats);
  }
  if (scratch) fs::remove_all(data.parent_path());
  return 0;
}
