// Speed of the replayer table on screen (offscreen platform):
//   bench_replayer_table [benchmark flags]
// Redisplay10Seats is one redisplay of a ten-seat table: the table logic
// (what every layer shows, the chips, the made hands, the highlights) and
// the scene's update (items changed, animations started), alternating
// between two positions of a hand so every run changes the table (the bar:
// under 1 ms). TableArtAllThemes draws every picture of the four themes as
// the program does at start-up, at the program's scale (1.5 device pixels
// per point on an ordinary screen) and at the renderer's 2 (the bar: under
// 150 ms); the first drawing of a run, which also loads the fonts' glyphs,
// is reported alone. BlinkRepaint is the table at rest in a window, the
// seat to act blinking: one blink and the repaint it brings, in the
// process's CPU time (Qt's painting may use its worker threads), with the
// device pixels each blink repaints beside the view's (run it with
// QT_QPA_PLATFORM=xcb on an X server to count the copy to the screen too).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPaintEvent>
#include <cstdlib>

#include "model/SessionFile.h"
#include "odds/Equity.h"
#include "replayer/ReplayerSession.h"
#include "replayer/ReplayerState.h"
#include "replayer/Scheduler.h"
#include "replayer/view/ReplayerPane.h"
#include "replayer/view/TableArt.h"
#include "replayer/view/TableScene.h"

using namespace tarnwick;
using namespace tarnwick::replayer;

namespace {

SessionAction act(int ac, int pl = -1, int64_t am = 0, int id = 0) {
  SessionAction a;
  a.ac = ac;
  a.pl = pl;
  a.am = am;
  a.id = id;
  return a;
}

// Ten seats, every hole card known: blinds, calls and raises on every
// street, a showdown.
std::shared_ptr<const SessionFile> tenSeats() {
  SessionFile f;
  f.header.sc = 10;
  f.header.st = "Cash";
  f.header.rm = true;
  f.header.sd = true;
  f.header.pn = "Hero";
  f.header.si = "bench";
  f.header.ti = "Bench table";
  f.header.dt = "2024/01/01 12:00";
  SessionHand hand;
  SessionHandHeader& h = hand.header;
  h.bt = 7;
  h.si = 8;
  h.bi = 9;
  h.sa = 5;
  h.ba = 10;
  h.hn = "1";
  h.bc = "AS7H2DKC9C";
  h.pc = 10;
  const char* cards[10][2] = {{"QS", "QH"}, {"JD", "TD"}, {"8S", "8D"}, {"AH", "KH"}, {"6C", "5C"},
                              {"3S", "3D"}, {"JC", "JH"}, {"TS", "9S"}, {"AD", "QD"}, {"KS", "KD"}};
  for (int i = 0; i < 10; ++i) {
    SessionSeatHeader& s = h.seats[static_cast<size_t>(i)];
    s.present = true;
    s.s = 100000 + i * 1000;
    s.h0 = cards[i][0];
    s.h1 = cards[i][1];
  }
  std::vector<SessionAction> pre = {act(1, 8, 5), act(2, 9, 10), act(0)};
  int id = 1;
  for (int i = 0; i < 8; ++i) pre.push_back(act(5, i, 10, id++));
  pre.push_back(act(5, 8, 5, id++));
  pre.push_back(act(4, 9, 0, id++));
  pre.push_back(act(99));
  std::vector<SessionAction> flop = {act(0, -1, 0, 1)};
  id = 2;
  flop.push_back(act(7, 8, 50, id++));
  for (int i : {9, 0, 1, 2, 3, 4, 5, 6, 7}) flop.push_back(act(5, i, 50, id++));
  flop.push_back(act(99));
  std::vector<SessionAction> turn = {act(0, -1, 0, 1)};
  id = 2;
  turn.push_back(act(7, 8, 100, id++));
  for (int i : {9, 0, 1, 2, 3, 4, 5, 6, 7}) turn.push_back(act(5, i, 100, id++));
  turn.push_back(act(99));
  std::vector<SessionAction> river = {act(0, -1, 0, 1), act(82, -1, 0, 2), act(10, 9, 1600, 3),
                                      act(11, 9, 1600, 3), act(13, -1, 1600, 3), act(9, -1, 0, 3),
                                      act(99)};
  hand.streets = {pre, flop, turn, river};
  f.hands.push_back(hand);
  for (int i = 0; i < 10; ++i) {
    const std::string name = i == 9 ? std::string("Hero") : "Player " + std::to_string(i + 1);
    f.setSeatPlayer(1, i, f.addPlayer(name));
  }
  f.finish();
  return std::make_shared<const SessionFile>(std::move(f));
}

void Redisplay10Seats(benchmark::State& state) {
  FakeScheduler clock;
  ReplayerPaneHost host;
  host.sessionTotalCount = [] { return 1; };
  ReplayerPane pane(host, nullptr, &clock);
  pane.setEquitySynchronous(true);
  if (!pane.showSession(tenSeats())) {
    state.SkipWithError("the session cannot be shown");
    return;
  }
  const ReplayerSession& session = *pane.replayer().session();
  // Two positions of the flop: bets out, and one more call.
  const ReplayerState a = replayPosition(session, Position{1, 1, 4});
  const ReplayerState b = replayPosition(session, Position{1, 1, 5});
  odds::EquityResults equity;
  odds::EquityMessage message;
  odds::calculateEquity(equityInput(session, a, 10000), equity, message);
  PlaybackTable& table = pane.table();
  table.prepareMove(a, false, PlaybackTable::Deal::Street, false);
  table.displayall(a, equity, false);
  pane.flush();
  bool flip = false;
  for (auto _ : state) {
    const ReplayerState& s = flip ? a : b;
    flip = !flip;
    table.prepareMove(s, false, PlaybackTable::Deal::None, false);
    table.displayall(s, equity, false);
    pane.flush();
  }
  state.counters["layers"] = TableLayers::size();
}

// A paint-event counter on a widget: how many paints came, and the area
// they covered, in device pixels.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  long long pixels = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      ++paints;
      for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) pixels += 1LL * r.width() * r.height();
    }
    return false;
  }
};

// The table at rest in a window of `state.range(0)` x `state.range(1)`, the
// seat to act blinking: each run is one blink (the timer's tick, the table
// logic's change, the scene's update) and the repaint it brings.
void BlinkRepaint(benchmark::State& state) {
  FakeScheduler clock;
  ReplayerPaneHost host;
  host.sessionTotalCount = [] { return 1; };
  ReplayerPane pane(host, nullptr, &clock);
  pane.setEquitySynchronous(true);
  pane.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  pane.show();
  if (!pane.showSession(tenSeats())) {
    state.SkipWithError("the session cannot be shown");
    return;
  }
  // The flop's first bet made: the next seat to act blinks.
  pane.goToStep(1, 13);
  clock.advance(8);
  pane.flush();
  pane.scene().finishAnimations();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  if (pane.table().nextToActSeat() < 0) {
    state.SkipWithError("no seat to act");
    return;
  }
  PaintCounter counter;
  pane.view().viewport()->installEventFilter(&counter);
  for (auto _ : state) {
    clock.advance(0.5);
    const int before = counter.paints;
    while (counter.paints == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  state.counters["px_per_blink"] = static_cast<double>(counter.pixels) / std::max(1, counter.paints);
  state.counters["viewport_px"] = pane.view().viewport()->width() * pane.view().viewport()->height();
}

void TableArtFirstDrawing(benchmark::State& state) {
  for (auto _ : state) {
    TableArt art(TableArt::screenScale());
    benchmark::DoNotOptimize(art.size());
  }
}

void TableArtAllThemes(benchmark::State& state) {
  const double scale = static_cast<double>(state.range(0)) / 10.0;
  size_t pictures = 0;
  for (auto _ : state) {
    TableArt art(scale);
    pictures = art.size();
  }
  state.counters["pictures"] = static_cast<double>(pictures);
  state.counters["scale"] = scale;
}

}  // namespace

BENCHMARK(TableArtFirstDrawing)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Redisplay10Seats)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlinkRepaint)->Args({1200, 800})->Args({1520, 900})->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TableArtAllThemes)->Arg(15)->Arg(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
