// Speed of the graph pane on a 3,000-hand tournament (generated, imported
// into a private store):
//   - the data step: the session's hands fetched from the store and sorted,
//     the four chosen players' seat stretches walked, their stacks hand by
//     hand and the scale made (what the worker does for every option change
//     and every move of the 10-hand window), over all hands and over a
//     10-hand window;
//   - the worker's drawing of the chart of a new result, offscreen (the
//     blind-level line, four stack lines with M-zone labels, marks; the pots
//     graph too), which the result then carries to the view, and the
//     worker's whole run (the data step and that drawing);
//   - one paint of the view, offscreen (the background, the current
//     hand's highlight and the grid drawn, the worker's chart copied over
//     them): every paint, whether a new result came or the current hand
//     moved.
// Each figure is the median and the slowest wall time of the repeats and
// the median processor time of the calling thread (the fairer figure on a
// busy machine). With --render, the two drawings of a newly published
// graph are written to DIR as PNG files (bench-graph-<session>-<graph>-
// theme<k>.png). --cash times a cash session in place of the tournament;
// --theme draws in that theme.
//
//   bench_graph_pane [--repeats N] [--hands H] [--render DIR] [--cash] [--theme K]

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "import/HeadlessImport.h"
#include "panes/ChartBackground.h"
#include "panes/graph/GraphChart.h"
#include "panes/graph/WickGraph.h"
#include "panes/view/QtCanvas.h"
#include "platform/log/Log.h"
#include "replayer/ReplayerSession.h"
#include "support/BenchTiming.h"
#include "support/HistoryGenerator.h"

using namespace tarnwick;
using namespace tarnwick::panes;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

struct Timing {
  double median, slowest, cpu;
};

Timing timeIt(int repeats, const std::function<void()>& f) {
  std::vector<double> t, cpu;
  for (int r = 0; r < repeats; ++r) {
    const auto start = Clock::now();
    const double c0 = bench::threadCpuMs();
    f();
    cpu.push_back(bench::threadCpuMs() - c0);
    t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(t.begin(), t.end());
  std::sort(cpu.begin(), cpu.end());
  return {t[t.size() / 2], t.back(), cpu[cpu.size() / 2]};
}

void print(const char* what, const Timing& t, double bar) {
  std::printf("%s: median %.2f ms, slowest %.2f ms, processor %.2f ms (bar %.0f ms)\n", what,
              t.median, t.slowest, t.cpu, bar);
}

void quietLog(std::string_view, std::string_view) {}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  int repeats = 50;
  std::string renderDir;
  int theme = 0;
  bench::HistoryOptions options;
  options.totalHands = 3000;
  options.sessions = 1;
  options.tournamentShare = 1.0;
  options.fullTiltShare = 0.0;
  options.utf16Share = 0.0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--repeats" && i + 1 < argc) repeats = std::max(2, std::atoi(argv[++i]));
    if (a == "--hands" && i + 1 < argc) options.totalHands = std::max(10, std::atoi(argv[++i]));
    if (a == "--render" && i + 1 < argc) renderDir = argv[++i];
    if (a == "--cash") options.tournamentShare = 0.0;
    if (a == "--theme" && i + 1 < argc) theme = std::clamp(std::atoi(argv[++i]), 0, 3);
  }
  setLogSink(quietLog);
  const fs::path dir = fs::temp_directory_path() / ("tarnwick_bench_graph_" + std::to_string(::getpid()));
  fs::create_directories(dir / "data");
  bench::generateHistory((dir / "history").string(), options);
  std::string id;
  std::string dt;
  {
    HeadlessImport import((dir / "data").string(), {(dir / "history").string() + "/"});
    import.withoutStatistics();
    if (!import.run(ImportDriver::Sender::Menu, -1)) {
      std::fprintf(stderr, "import failed\n");
      return 1;
    }
    for (const auto& [sid, entry] : import.supportDict().entries())
      if (!entry.hasError()) id = sid, dt = entry.get("dt");
  }
  const auto session = replayer::ReplayerSession::make(
      replayer::readSessionFileForReplay(sessionFilePath((dir / "data").string(), dt, id)));
  if (!session) {
    std::fprintf(stderr, "no session\n");
    return 1;
  }
  const int hands = session->handCount;
  Tarnwick_AppDelegate delegate(dir / "data");
  delegate.initializeAllManagedObjectContexts();
  auto source = makeStoreGraphSource(delegate.stores());
  QueuedMainThread main;
  WickGraph pane(*source, main);

  GraphSettings s;
  s.sessionId = id;
  s.hero = session->hero;
  s.minhand = 1;
  s.maxhand = s.xmaxvalue = hands;
  s.sessionType = session->sessionType;
  s.cashgame = session->cash();
  s.realmoney = session->money.realMoney;
  s.showdecimal = session->money.cents;
  s.currency_type = session->currencyCode;
  s.file = session->file;
  s.playerindex = {1, 2, 3, 4};
  s.showplayercount = true;
  std::printf("session: %d hands, %d seats, %zu players, type %d\n", hands, session->seatCount,
              session->file->players.size(), s.sessionType);

  // Cold: the session read from the store (the first run after the
  // session is chosen, or after an import grew it); warm: the runs after an
  // option change or a move of the 10-hand window.
  std::optional<GraphResult> result;
  const Timing cold = timeIt(repeats, [&] {
    pane.setForceRecalculation();
    result = pane.generateData(s, [] { return false; });
  });
  const Timing warm = timeIt(repeats, [&] { result = pane.generateData(s, [] { return false; }); });
  GraphSettings window = s;
  window.allhands = false;
  window.minhand = hands / 2 - 4;
  window.maxhand = hands / 2 + 5;
  const Timing ten = timeIt(repeats, [&] { (void)pane.generateData(window, [] { return false; }); });
  const std::string all = "data step, all " + std::to_string(hands) + " hands";
  print((all + ", session read from the store").c_str(), cold, 20);
  print((all + ", after an option change").c_str(), warm, 20);
  print("data step, 10-hand window moved", ten, 20);

  const GraphPublished stacks{s, *result};
  GraphSettings potsSettings = s;
  potsSettings.graphtype = kPotsGraph;
  const GraphPublished pots{potsSettings, *pane.generateData(potsSettings, [] { return false; })};
  // The worker's drawing (as the view's drawer makes it: a new image of the
  // view's size) and the view's paint.
  QImage image(860, 420, QImage::Format_ARGB32_Premultiplied);
  GraphView view;
  view.curhand = hands / 2;
  view.theme = theme;
  QImage layer;
  auto drawChart = [&](const GraphPublished& shown) {
    layer = QImage(860, 420, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    QtCanvas c(p, 860, 420);
    drawGraph(c, shown, view, GraphLayer::Over);
  };
  const Timing run = timeIt(repeats, [&] {
    pane.setForceRecalculation();
    drawChart(GraphPublished{s, *pane.generateData(s, [] { return false; })});
  });
  const Timing rerun = timeIt(repeats, [&] {
    drawChart(GraphPublished{s, *pane.generateData(s, [] { return false; })});
  });
  print((all + ", session read from the store, with the chart's drawing (worker)").c_str(), run, 20);
  print((all + ", after an option change, with the chart's drawing (worker)").c_str(), rerun, 20);
  for (const auto& [name, shown] : {std::pair{"stacks", &stacks}, std::pair{"pots", &pots}}) {
    const Timing fresh = timeIt(repeats, [&] { drawChart(*shown); });
    const Timing step = timeIt(repeats, [&] {
      ++view.curhand;
      QPainter p(&image);
      QtCanvas c(p, 860, 420);
      drawChartBackground(c, BackgroundKind::Full, theme);
      drawGraph(c, *shown, view, GraphLayer::Under);
      p.drawImage(QPoint(0, 0), layer);
    });
    const std::string which = std::string(name) + " graph of " + std::to_string(hands) + " hands";
    print(("the chart of a new result drawn, " + which + " (worker)").c_str(), fresh, 20);
    print(("one paint of the view, " + which).c_str(), step, 5);
    if (!renderDir.empty()) {
      QImage out(860, 420, QImage::Format_ARGB32_Premultiplied);
      QPainter p(&out);
      QtCanvas c(p, 860, 420);
      drawChartBackground(c, BackgroundKind::Full, theme);
      drawGraph(c, *shown, view);
      p.end();
      out.save(QString::fromStdString(renderDir + "/bench-graph-" + (s.cashgame ? "cash-" : "mtt-") +
                                      name + "-theme" + std::to_string(theme) + ".png"));
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  setLogSink(nullptr);
  return 0;
}
