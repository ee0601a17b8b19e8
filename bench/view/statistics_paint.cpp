// Speed of the statistics chart's paint events, offscreen, with four
// players and five statistics:
//   - a newly published chart: the chart drawn anew (background, shading,
//     grid, bars, captions, marks) and shown, as after a worker's run;
//   - a repaint of the chart shown (an expose, the view message appearing
//     or erased): the chart drawn before is copied, the message drawn;
//   - the axes and the info line drawn, as on every publish.
// Each figure is the median and the slowest wall time of the repeats, and
// the process's CPU time per repaint (Qt's raster engine hands tall fills
// to its thread pool, which costs wall time on a loaded machine).
//
//   bench_statistics_paint [--repeats N]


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
#include "panes/statistics/StatisticsChart.h"
#include "panes/statistics/view/StatisticsViews.h"
#include "panes/view/QtCanvas.h"

using namespace tarnwick;
using namespace tarnwick::panes;

namespace {

StatisticsPublishedPtr chart(const std::array<int, 5>& ids, int variant) {
  auto p = std::make_shared<StatisticsPublished>();
  const char* names[] = {"Hero", "Vélo_Rouge", "shark.88", "PotLimitPete"};
  for (int i = 0; i < 4; ++i) {
    p->settings.playerIndex[static_cast<std::size_t>(i)] = i + 1;
    p->settings.playerNames[static_cast<std::size_t>(i)] = names[i];
  }
  p->settings.statisticIds = ids;
  p->settings.sessionTotalCount = 5000;
  StatisticsResult& r = p->result;
  r.graphcount = groupCodes(ids, r.graphids);
  r.groupwidth = 860 / r.graphcount;
  layoutBars(r.groupwidth, 4, r.groupgap, r.barwidth);
  r.complete = true;
  r.sessioncount = 5000;
  for (int i = 0; i < 4; ++i) {
    PlayerBars& b = r.players[static_cast<std::size_t>(i)];
    b.thp = 100000 + 7000 * i + variant;
    b.sessions = 5000;
    for (auto& counts : b.counts)
      for (int s = 0; s < 6; ++s) counts[static_cast<std::size_t>(s)] = 3000 + 1700 * s + 900 * i;
    b[Counts::SSP] = {b.thp, b.thp, b.thp / 3, b.thp / 5, b.thp / 7, b.thp / 9};
  }
  return p;
}

using Timing = tarnwick::bench::Spread;
using tarnwick::bench::timeSpread;

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  int repeats = 300;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--repeats" && i + 1 < argc) repeats = std::max(2, std::atoi(argv[++i]));

  struct Set {
    const char* name;
    std::array<int, 5> ids;
  } sets[] = {{"VPP PRP AF C-bets SDP", {1, 2, 3, 5, 10}}, {"AF F1P F2P F3P F4P", {3, 15, 16, 17, 18}}};
  for (const Set& set : sets) {
    const StatisticsPublishedPtr shown[2] = {chart(set.ids, 0), chart(set.ids, 1)};
    int which = 0;
    WickStatisticsChart view([&] { return shown[which]; }, 860, 420);
    view.setViewMessageLine1(std::string("Importing sessions..."), std::nullopt);
    view.show();
    QCoreApplication::processEvents();
    view.repaint();

    const Timing fresh = timeSpread(repeats, [&](int r) {
      which = r % 2;  // another published chart each time
      view.repaint();
    });
    which = 0;
    view.repaint();
    const Timing expose = timeSpread(repeats, [&](int) { view.repaint(); });
    QImage xImage(860, 36, QImage::Format_ARGB32_Premultiplied);
    QImage yImage(60, 420, QImage::Format_ARGB32_Premultiplied);
    QImage infoImage(860, 24, QImage::Format_ARGB32_Premultiplied);
    const Timing axes = timeSpread(repeats, [&](int) {
      xImage.fill(Qt::transparent);
      yImage.fill(Qt::transparent);
      infoImage.fill(Qt::transparent);
      {
        QPainter p(&xImage);
        QtCanvas c(p, 860, 36);
        drawStatisticsXAxis(c, shown[0].get(), 0, 0);
      }
      {
        QPainter p(&yImage);
        QtCanvas c(p, 60, 420);
        drawStatisticsYAxis(c, 420, 0);
      }
      {
        QPainter p(&infoImage);
        QtCanvas c(p, 860, 24);
        drawStatisticsInfoText(c, statisticsInfoText(*shown[0], 0), 0);
      }
    });
    auto line = [&](const char* what, const Timing& t) {
      std::printf("%-32s (%s): median %.2f ms, slowest %.2f ms, CPU %.2f ms (bar 5 ms)\n", what,
                  set.name, t.median, t.slowest, t.cpu);
    };
    line("paint, newly published chart", fresh);
    line("paint, repaint of the chart", expose);
    line("axes and info line", axes);
  }
  return 0;
}
