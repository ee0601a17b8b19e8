// A graph with more hands than pixel columns is drawn with its fills and
// lines composed in memory; the picture must be the one the toolkit's
// hand-by-hand drawing gives. A dense tournament and a dense
// cash session, stacks and pots views, are drawn both ways on the toolkit
// canvas and compared pixel by pixel: the pots graphs' pixels all within a
// few levels; the stacks graphs' too, but for a line's antialiased edge.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "common/QtTestApp.h"
#include "panes/ChartBackground.h"
#include "panes/graph/GraphChart.h"
#include "panes/graph/WickGraph.h"
#include "panes/support/GraphFixtures.h"
#include "panes/view/QtCanvas.h"

namespace tarnwick::panes {
namespace {

using testing::FakeGraphSource;

constexpr int kW = 860, kH = 420;

// 2,600 hands at 9 seats (three hands to a pixel column): stacks walk by
// a few hundred chips a hand with an all-in now and then, blinds rise,
// player 2 sits out a stretch, player 3 changes seat. Cash: the same walk
// with rake and a rebuy.
struct Dense : FakeGraphSource {
  explicit Dense(bool cash) : FakeGraphSource("D", 9, cash ? "Cash" : "MTT") {
    player(0, "Hero", {{1, 2600, 0}});
    player(1, "B", {{1, 2600, 1}});
    player(2, "C", {{1, 1300, 2}, {1301, 2600, 6}});
    player(3, "D", {{1, 2600, 3}});
    std::array<std::int64_t, 9> stack;
    stack.fill(20000);
    std::uint32_t state = 5;
    auto next = [&state](int lo, int hi) {
      state = state * 1103515245u + 12345u;
      return lo + static_cast<int>((state >> 8) % static_cast<std::uint32_t>(hi - lo + 1));
    };
    for (int h = 1; h <= 2600; ++h) {
      const std::int64_t bb = 20 << std::min(6, h / 400);
      std::vector<std::int64_t> stacks(stack.begin(), stack.end());
      if (h > 1300) std::swap(stacks[2], stacks[6]);
      HandRow& r = hand(stacks, bb / 2, bb, h > 1200 ? bb / 10 : 0);
      const int winner = next(0, 3);
      std::int64_t pot = 0;
      for (int s = 0; s < 4; ++s) {
        if (s == winner) continue;
        auto& st = stack[static_cast<std::size_t>(s)];
        std::int64_t lost = std::min<std::int64_t>(st / 2, next(0, 8) == 0 ? next(1000, 6000) : next(0, 300));
        st -= lost;
        pot += lost;
        r.change.set(s == 2 && h > 1300 ? 6 : s, -lost);
        r.fold.set(s == 2 && h > 1300 ? 6 : s, next(0, 3));
      }
      const std::int64_t rake = cash ? pot / 20 : 0;
      stack[static_cast<std::size_t>(winner)] += pot - rake;
      const int ws = winner == 2 && h > 1300 ? 6 : winner;
      r.change.set(ws, pot - rake);
      r.winpot.set(ws, pot - rake);
      r.totalpot = pot;
      r.totalrake = rake;
      r.winstreet = next(0, 3);
      if (h >= 700 && h < 760) r.sittingout.set(1, 1);
      if (cash && h == 1800) stack[0] += 15000;  // a rebuy
    }
  }
};

QImage render(const GraphPublished& shown, int theme, bool everyHand) {
  QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  QtCanvas c(p, kW, kH);
  drawChartBackground(c, BackgroundKind::Full, theme);
  GraphView view;
  view.curhand = 1500;
  view.theme = theme;
  view.everyHand = everyHand;
  drawGraph(c, shown, view);
  p.end();
  return image;
}

int channelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

struct Difference {
  int worst = 0;      // the largest distance of a pixel to its twin
  int changed = 0;    // pixels more than the slack from their twin
  int unmatched = 0;  // of those, pixels neither drawing explains as an edge
};

// Whether pixel p lies within the range (per channel, give or take the
// slack) of the pixels of `image` at and around (x, y).
bool withinAround(QRgb p, const QImage& image, int x, int y, int slack) {
  int lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height()) continue;
      const QRgb q = image.pixel(nx, ny);
      const int v[4] = {qRed(q), qGreen(q), qBlue(q), qAlpha(q)};
      for (int c = 0; c < 4; ++c) lo[c] = std::min(lo[c], v[c]), hi[c] = std::max(hi[c], v[c]);
    }
  const int v[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
  for (int c = 0; c < 4; ++c)
    if (v[c] < lo[c] - slack || v[c] > hi[c] + slack) return false;
  return true;
}

// Pixel by pixel. Where the two differ, one of them must be a blend of what
// the other has at and around the place, as a pixel on a line's antialiased
// edge is a blend of the line and what lies beside it; a line missing, moved
// or of another colour is not.
Difference compare(const QImage& a, const QImage& b, int slack) {
  Difference d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb pa = a.pixel(x, y), pb = b.pixel(x, y);
      const int here = channelDistance(pa, pb);
      d.worst = std::max(d.worst, here);
      if (here <= slack) continue;
      ++d.changed;
      d.unmatched += !withinAround(pa, b, x, y, slack) && !withinAround(pb, a, x, y, slack);
    }
  return d;
}

TEST(GraphColumns, DenseGraphsLookTheSameDrawnByPixelColumns) {
  tarnwick::testing::qtTestApp();
  for (const bool cash : {false, true}) {
    Dense source(cash);
    for (const int type : {kStacksGraph, kPotsGraph}) {
      for (const int theme : {0, 2}) {
        SCOPED_TRACE(std::string(cash ? "cash " : "tournament ") +
                     (type == kStacksGraph ? "stacks" : "pots") + " theme " + std::to_string(theme));
        GraphSettings s = testing::graphSettings("D", 2600, {1, 2, 3, 4}, cash ? 1 : 2);
        s.graphtype = type;
        s.realmoney = cash;
        s.showplayercount = true;
        QueuedMainThread main;
        WickGraph pane(source, main);
        const auto result = pane.generateData(s, [] { return false; });
        ASSERT_TRUE(result);
        const GraphPublished shown{s, *result};
        const QImage full = render(shown, theme, true);
        const QImage columns = render(shown, theme, false);
        if (const char* dir = std::getenv("TARNWICK_RENDERS")) {
          const std::string name = std::string(dir) + "/graph-dense-" + (cash ? "cash-" : "mtt-") +
                                   (type == kStacksGraph ? "stacks" : "pots") + "-theme" +
                                   std::to_string(theme);
          full.save(QString::fromStdString(name + "-full.png"));
          columns.save(QString::fromStdString(name + "-columns.png"));
        }
        // Composed fills differ from the toolkit's by rounding only. A
        // line's antialiased edge is covered a little differently (by the
        // distance to the outline, not the area inside it): the slack there
        // is wider, still far below a line's contrast with what lies beside
        // it.
        constexpr int kRounding = 6, kEdges = 24;
        const Difference d = compare(columns, full, type == kPotsGraph ? kRounding : kEdges);
        EXPECT_EQ(d.unmatched, 0) << "worst " << d.worst << ", changed " << d.changed;
        // Edges only: a small share of the picture.
        EXPECT_LT(d.changed, kW * kH / 50);
        if (type == kPotsGraph) {
          EXPECT_LE(d.worst, kRounding);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarnwick::panes
