// Speed of the HUD window's repaints, offscreen, over 20 tables of 9 seats
// with five statistics each (as texts, and as bar graphs):
//   - a new snapshot: the panels laid out again (texts measured through
//     the cache) and painted, as after every HUD pass;
//   - a repaint of the panels laid out (an expose).
// Each figure is the median and the slowest wall time of the repeats and
// the process's CPU time per repaint. The bar: under 8 ms per repaint.
//
//   bench_hud_paint [--repeats N]


#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/BenchTiming.h"
#include "hud/HudScene.h"
#include "hud/view/HudPainter.h"

using namespace tarnwick::hud;

namespace {

HudSnapshot twentyTables(bool graphs, int variant) {
  HudSnapshot s;
  s.settings.statSlots = StatSlots::fromPreferences({17, 0, 1, 2, 3, 20});
  if (graphs) s.settings.statSlots = StatSlots::fromPreferences({1, 2, 3, 7, 22, 20});
  s.settings.showGraphs = graphs;
  s.window = Visibility::Show;
  for (int t = 0; t < 20; ++t) {
    HudTable table;
    table.key = table.sessionId = "Table " + std::to_string(t) + " Hold'em No Limit ($1/$2 USD)";
    table.site = "ps";
    // Five columns of four rows of shrunken tables over a 1920 x 1200 screen.
    table.window = {"Table " + std::to_string(t), "PokerStars", 384.0 * (t % 5), 300.0 * (t / 5),
                    380, 274, t == 0};
    table.seatCount = 9;
    table.computed = true;
    table.heroSeat = 0;
    table.heroName = "Hero";
    table.handCount = 100 + t + variant;
    for (int i = 0; i < 9; ++i) {
      SeatStats& seat = table.seats[i];
      seat.name = i == 0 ? "Hero" : "Player" + std::to_string(t * 9 + i);
      SeatCounts& c = seat.counts;
      c.thp = 40 + i + variant;
      c.at(Count::vpp, 1) = 7 + i;
      c.at(Count::prp, 1) = 3 + i;
      for (int k = 0; k <= 4; ++k) {
        c.at(Count::betraise, k) = 2 + (i + k) % 5;
        c.at(Count::calls, k) = 1 + (i + k) % 3;
        c.at(Count::ss, k) = 20 - k;
        c.at(Count::b1, k) = (i + k) % 4;
        c.at(Count::bcfaced, k) = 3;
        c.at(Count::fc, k) = (i + k) % 3;
      }
      seat.afquotient = aggressionQuotients(c);
      seat.holeCards = {"AS", "KH"};
    }
    s.tables.push_back(std::move(table));
  }
  return s;
}

using Timing = tarnwick::bench::Spread;
using tarnwick::bench::timeSpread;

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  int repeats = 200;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--repeats") repeats = std::max(1, std::atoi(argv[i + 1]));

  QImage screen(1920, 1200, QImage::Format_ARGB32_Premultiplied);
  screen.fill(Qt::transparent);
  for (bool graphs : {false, true}) {
    HudPainter painter;
    std::vector<HudSnapshot> snaps = {twentyTables(graphs, 0), twentyTables(graphs, 1)};
    HudScene scene;
    // Each repaint clears the panels' rectangles, as the window's paint event does.
    auto paint = [&] {
      QPainter p(&screen);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      for (const RectF& r : scene.panelRects()) p.fillRect(QRectF(r.x, r.y, r.w + 1, r.h + 1), Qt::transparent);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      painter.paint(p, scene);
    };
    const Timing fresh = timeSpread(repeats, [&](int r) {
      scene = buildScene(snaps[static_cast<std::size_t>(r % 2)], painter.measurer());
      paint();
    });
    const Timing repaint = timeSpread(repeats, [&](int) { paint(); });
    int panels = static_cast<int>(scene.panelRects().size());
    std::printf("%-7s new snapshot: median %.2f ms, slowest %.2f ms, cpu %.2f ms  (%d panels)\n",
                graphs ? "graphs" : "texts", fresh.median, fresh.slowest, fresh.cpu, panels);
    std::printf("%-7s repaint:      median %.2f ms, slowest %.2f ms, cpu %.2f ms  (bar: under 8 ms)\n",
                graphs ? "graphs" : "texts", repaint.median, repaint.slowest, repaint.cpu);
  }
  return 0;
}
