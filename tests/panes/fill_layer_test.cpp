// The in-memory layer of dense charts. A long line is composed in bands of
// pixel columns on several threads: the pixels must be the very ones a
// single thread gives (no piece lost or laid twice where two bands meet),
// and lie on the line: every point of it drawn, nothing drawn far from it.
// Lines as the graph draws them (mostly upright steps on whole columns with
// a slanted step to the next column) and at fractional places, both at one
// and two device pixels a unit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "panes/FillLayer.h"
#include "panes/RecordingCanvas.h"

namespace tarnwick::panes {
namespace {

constexpr double kW = 400, kH = 300;

// Keeps what the layer hands down, pasted into one image of the canvas's
// device pixels (rows from the top).
class Capture : public RecordingCanvas {
 public:
  explicit Capture(double ratio)
      : RecordingCanvas(kW, kH), ratio_(ratio),
        w_(static_cast<int>(kW * ratio)), h_(static_cast<int>(kH * ratio)),
        image(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_), 0) {}
  double pixelRatio() const override { return ratio_; }
  void drawPixels(double x, double y, int w, int h,
                  const std::vector<std::uint32_t>& pixels) override {
    const int left = static_cast<int>(std::lround(x * ratio_));
    const int top = h_ - static_cast<int>(std::lround(y * ratio_)) - h;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        image[static_cast<std::size_t>(top + j) * static_cast<std::size_t>(w_) +
              static_cast<std::size_t>(left + i)] =
            pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(w) +
                   static_cast<std::size_t>(i)];
  }
  std::uint32_t at(int i, int j) const {
    return image[static_cast<std::size_t>(j) * static_cast<std::size_t>(w_) +
                 static_cast<std::size_t>(i)];
  }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  double ratio_;
  int w_, h_;

 public:
  std::vector<std::uint32_t> image;
};

// A wild walk of `points` points across the canvas: x on whole units
// (several points to a column) or anywhere, y anywhere.
std::vector<PointF> walk(int points, bool wholeColumns) {
  std::vector<PointF> line;
  std::uint32_t state = 7;
  double y = kH / 2;
  for (int k = 0; k < points; ++k) {
    state = state * 1103515245u + 12345u;
    const double step = static_cast<double>((state >> 8) % 61) - 30.0;
    y = std::clamp(y + step, 4.0, kH - 4);
    const double x = (kW - 2) * k / (points - 1) + 1;
    line.push_back({wholeColumns ? std::trunc(x) : x, y});
  }
  return line;
}

Capture compose(const std::vector<PointF>& line, double ratio, int threads) {
  Capture target(ratio);
  {
    FillLayer layer(target, threads);
    layer.strokeLines({line}, Pen{Rgba{0.2f, 0.4f, 0.9f, 1.0f}, 3.0, {}});
  }
  return target;
}

TEST(FillLayer, ALineInBandsOnSeveralThreadsIsTheLineOfOneThread) {
  for (const bool wholeColumns : {true, false})
    for (const double ratio : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(wholeColumns ? "whole columns" : "anywhere") + ", ratio " +
                   std::to_string(ratio));
      const std::vector<PointF> line = walk(5000, wholeColumns);
      const Capture one = compose(line, ratio, 1);
      for (const int threads : {2, 3, 7})
        EXPECT_TRUE(compose(line, ratio, threads).image == one.image) << threads << " threads";

      // Every point drawn; per column, nothing beyond the reach of the
      // pieces that cross it.
      auto alpha = [&](int i, int j) { return one.at(i, j) >> 24; };
      std::vector<double> low(static_cast<std::size_t>(one.w()), 1e9), high(low.size(), -1e9);
      for (std::size_t n = 0; n < line.size(); ++n) {
        const int i = static_cast<int>(line[n].x * ratio);
        const int j = static_cast<int>((kH - line[n].y) * ratio);
        ASSERT_GT(alpha(i, j), 200u) << "point " << n;
        if (n == 0) continue;
        const double x0 = std::min(line[n - 1].x, line[n].x) * ratio - 2 * ratio;
        const double x1 = std::max(line[n - 1].x, line[n].x) * ratio + 2 * ratio;
        const double y0 = (kH - std::max(line[n - 1].y, line[n].y)) * ratio - 2 * ratio;
        const double y1 = (kH - std::min(line[n - 1].y, line[n].y)) * ratio + 2 * ratio;
        for (int c = std::max(0, static_cast<int>(x0)); c <= std::min(one.w() - 1, static_cast<int>(x1)); ++c) {
          low[static_cast<std::size_t>(c)] = std::min(low[static_cast<std::size_t>(c)], y0);
          high[static_cast<std::size_t>(c)] = std::max(high[static_cast<std::size_t>(c)], y1);
        }
      }
      int stray = 0;
      for (int i = 0; i < one.w(); ++i)
        for (int j = 0; j < one.h(); ++j)
          if (alpha(i, j) > 0 && (j < low[static_cast<std::size_t>(i)] - 1 ||
                                  j > high[static_cast<std::size_t>(i)] + 1))
            ++stray;
      EXPECT_EQ(stray, 0);
    }
}

}  // namespace
}  // namespace tarnwick::panes
