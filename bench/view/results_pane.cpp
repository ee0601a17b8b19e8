// Speed of the results pane on a long career: a results store of 20,000
// cash sessions (by default) in which the hero and three other players all
// sat, written through the results store into a scratch data folder, then
//   - one results run: the worker's computation for the hero and the three
//     compared players over the whole career, with their four bankroll
//     lines recomputed (as after a currency change or a bankroll edit):
//     four reads of 20,000 rows (each player's history, whose slice over
//     the interval gives the dots), the dots, the filters' lists and lines;
//     and the same run with four sessions left out of the reads (as the
//     demonstration sessions are once the user has a history of his own);
//   - one paint: a newly published chart laid out and drawn offscreen at
//     the pane's size: 80,000 dots and four lines of 20,000 points.
// Each figure is the median and the slowest of the repeats, and the median
// of the processor time the repeats took (this thread's, and all threads').
//
//   bench_results_pane [--sessions S] [--repeats N] [--data DIR]
//
// --data DIR: reuse the store in DIR when it is there, else write it there
// and keep it (without it a scratch folder is used and removed). With
// TARNWICK_RENDERS set to a folder, the painted charts are written there.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "database/ResultsStore.h"
#include "database/Tarnwick_AppDelegate.h"
#include "panes/results/ResultsChart.h"
#include "panes/results/ResultsInterval.h"
#include "panes/results/WickResults.h"
#include "panes/results/view/ResultsPaneWidget.h"
#include "panes/view/QtCanvas.h"
#include "platform/threads/MainThread.h"

using namespace tarnwick;
using namespace tarnwick::panes;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// This thread's processor time in milliseconds: the work itself, apart from
// waiting for a processor on a busy machine.
// With the process's: the toolkit may hand parts of a paint to its threads.
double cpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Timing {
  double median, slowest, cpuMedian, processMedian;
};

Timing timeIt(int repeats, const std::function<void()>& f) {
  std::vector<double> t, cpu, process;
  for (int r = 0; r < repeats; ++r) {
    const auto start = Clock::now();
    const double cpuStart = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const double processStart = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    f();
    t.push_back(msSince(start));
    cpu.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart);
    process.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processStart);
  }
  std::sort(t.begin(), t.end());
  std::sort(cpu.begin(), cpu.end());
  std::sort(process.begin(), process.end());
  return {t[t.size() / 2], t.back(), cpu[cpu.size() / 2], process[process.size() / 2]};
}

const char* const kPlayers[] = {"Hero", "Vélo_Rouge", "shark.88", "PotLimitPete"};

// One cash session every three hours or so from 2005 on, the four players
// seated, results of a few dollars either way.
void fillStore(StoreContexts& stores, int sessions) {
  ResultsStore store(stores);
  std::mt19937 rng(7);
  std::normal_distribution<double> cents(150, 2500);
  std::time_t when = localTime(2005, 1, 1, 9);
  for (int s = 0; s < sessions; ++s) {
    when += 3600 + static_cast<std::time_t>(rng() % 14400);
    const std::string id = "Table " + std::to_string(s) + " Hold'em No Limit ($0.25/$0.50 USD)";
    PlistValue d = PlistValue::dict();
    d.set("id", id);
    d.set("sn", id);
    d.set("ss", "PS");
    d.set("hn", "Hero");
    d.set("ds", PlistValue::date(static_cast<double>(when)));
    d.set("de", PlistValue::date(static_cast<double>(when + 5400)));
    d.set("td", PlistValue::integer(9));
    d.set("gt", PlistValue::integer(1));
    d.set("st", PlistValue::integer(4));
    d.set("sc", PlistValue::integer(s % 3 == 0 ? 9 : 6));
    d.set("m1", PlistValue::integer(1));
    d.set("m2", PlistValue::integer(1));
    d.set("ci", PlistValue::integer(s % 5 == 0 ? 2 : 1));
    PlistValue pd = PlistValue::dict();
    for (int p = 0; p < 4; ++p) {
      PlistValue player = PlistValue::dict();
      player.set("pn", kPlayers[p]);
      player.set("rs", std::to_string(static_cast<long long>(cents(rng))));
      player.set("hc", PlistValue::integer(80));
      pd.set("p" + std::to_string(p), std::move(player));
    }
    d.set("pd", std::move(pd));
    store.updateResultsDatabase(&d);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  int sessions = 20000, repeats = 15;
  std::string keep;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sessions") sessions = std::max(1, std::atoi(argv[++i]));
    else if (a == "--repeats") repeats = std::max(1, std::atoi(argv[++i]));
    else if (a == "--data") keep = argv[++i];
  }

  // A scratch folder removed at the end, or the one named, kept.
  const std::filesystem::path folder =
      keep.empty() ? std::filesystem::temp_directory_path() /
                         ("tarnwick_bench_results_" + std::to_string(::getpid()))
                   : std::filesystem::path(keep);
  const bool reuse = !keep.empty() && std::filesystem::exists(folder / "data");
  if (!reuse) std::filesystem::remove_all(folder);
  struct Remove {
    std::filesystem::path p;
    ~Remove() {
      if (!p.empty()) std::filesystem::remove_all(p);
    }
  } remove{keep.empty() ? folder : std::filesystem::path()};
  const auto data = folder / "data";
  Tarnwick_AppDelegate delegate(data);
  if (!delegate.initializeAllManagedObjectContexts().empty()) {
    std::fprintf(stderr, "the stores could not be opened in %s\n", data.c_str());
    return 1;
  }
  if (reuse) {
    std::printf("results store: reusing %s\n", data.c_str());
  } else {
    const auto start = Clock::now();
    fillStore(delegate.stores(), sessions);
    std::printf("results store: %d sessions of 4 players written in %.1f s\n", sessions,
                msSince(start) / 1000);
  }

  const auto source = makeStoreResultsSource(delegate.stores(), data.string());
  QueuedMainThread main;
  WickResults pane(*source, main, ResultsPaneWidget::kChartWidth, ResultsPaneWidget::kChartHeight);
  ResultsPublished shown;
  ResultsSettings& s = shown.settings;
  s.sessionTotalCount = sessions;
  s.interval = kAll;
  s.startDate = localTime(2010, 1, 1);
  s.heroName = "Hero";
  s.heroSite = "PS";
  for (int p = 1; p < 4; ++p) s.playerNames[static_cast<std::size_t>(p - 1)] = kPlayers[p];
  std::uint32_t marks = kBankrollUpdated | kCurrencyChanged;
  for (int p = 0; p < kResultsPlayers; ++p) marks |= resultsMark(p) | bankrollMark(p);

  const Timing run = timeIt(repeats, [&] { shown.result = pane.computeResult(s, marks, nullptr); });
  std::size_t dots = 0, points = 0;
  for (const PlayerResults& p : shown.result.players) dots += p.dots.size(), points += p.line.values.size();
  std::printf(
      "results run (%zu dots, %zu line points): median %.1f ms, slowest %.1f ms, processor time "
      "median %.1f ms (all threads %.1f ms) (bar 50 ms)\n",
      dots, points, run.median, run.slowest, run.cpuMedian, run.processMedian);

  // The same run with sessions left out, as the demonstration sessions are
  // once the user has a history of his own: the reads stay on their index.
  ResultsPublished fewer = shown;
  for (int k = 0; k < 4; ++k)
    fewer.settings.sessionsLeftOut.push_back(
        {"Table " + std::to_string(k * 97) + " Hold'em No Limit ($0.25/$0.50 USD)", "PS"});
  const Timing leftOut = timeIt(
      repeats, [&] { fewer.result = pane.computeResult(fewer.settings, marks, nullptr); });
  std::printf(
      "results run, 4 sessions left out (%zu dots of the hero): median %.1f ms, slowest %.1f ms, "
      "processor time median %.1f ms (bar 50 ms)\n",
      fewer.result.players[0].dots.size(), leftOut.median, leftOut.slowest, leftOut.cpuMedian);

  QImage image(ResultsPaneWidget::kChartWidth, ResultsPaneWidget::kChartHeight,
               QImage::Format_ARGB32_Premultiplied);
  for (const int theme : {0, 3}) {
    const ResultsLook look{theme, "$", "US"};
    const Timing paint = timeIt(repeats, [&] {
      const ResultsLayout layout = layoutResults(shown, image.width(), image.height(), look);
      QPainter painter(&image);
      QtCanvas canvas(painter, image.width(), image.height());
      paintResultsChart(canvas, shown, layout, look);
    });
    if (const char* renders = std::getenv("TARNWICK_RENDERS"))
      image.save(QString::fromStdString(std::string(renders) + "/results_bench_theme" +
                                        std::to_string(theme) + ".png"));
    std::printf(
        "paint, newly published chart (theme %d): median %.2f ms, slowest %.2f ms, processor time "
        "median %.2f ms (all threads %.2f ms) (bar 10 ms)\n",
        theme, paint.median, paint.slowest, paint.cpuMedian, paint.processMedian);
  }
  return 0;
}
