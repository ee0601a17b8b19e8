// The copies of pictures that later copies hide: laying only the copies
// left shown gives the same pixels as laying every copy, on dense clouds of
// copies of a dot (an opaque disc with a see-through rim) and of a bar
// wider than a mask word, some reaching off the canvas; the shown copies
// laid into a canvas's pixels, four at a time or one by one, never past its
// edges; and the bands of a long step line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "panes/PictureCopies.h"

namespace tarnwick::panes {
namespace {

// A w x h picture: opaque inside, a see-through rim, clear corners.
Picture roundish(int w, int h, std::uint32_t rgb) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool cornerX = x == 0 || x == w - 1, cornerY = y == 0 || y == h - 1;
      if (cornerX && cornerY) continue;
      const std::uint32_t a = cornerX || cornerY ? 0x80 : 0xff;
      // Premultiplied: each channel scaled by the alpha.
      auto ch = [&](int shift) { return (((rgb >> shift) & 0xff) * a / 255) << shift; };
      px[static_cast<std::size_t>(y * w + x)] = a << 24 | ch(16) | ch(8) | ch(0);
    }
  return makePicture(w, h, std::move(px));
}

// Every copy (or only those shown) laid over a grey canvas, source over.
std::vector<std::uint32_t> lay(const std::vector<PictureCopy>& copies, int w, int h, bool all) {
  std::vector<std::uint32_t> canvas(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                    0xff404040);
  for (const PictureCopy& c : copies) {
    if (!all && !c.shown) continue;
    const Picture& p = *c.picture;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const int cx = c.x + x, cy = c.y + y;
        if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;
        const std::uint32_t s = p.pixels[static_cast<std::size_t>(y * p.width + x)];
        std::uint32_t& d = canvas[static_cast<std::size_t>(cy * w + cx)];
        const std::uint32_t keep = 255 - (s >> 24);
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
          out |= (((s >> shift) & 0xff) + ((d >> shift) & 0xff) * keep / 255) << shift;
        d = out;
      }
  }
  return canvas;
}

TEST(PictureCopies, CopiesLeftOutChangeNoPixel) {
  constexpr int W = 150, H = 90;
  const Picture dot = roundish(12, 12, 0x2080e0), other = roundish(12, 12, 0xe04020),
                bar = roundish(80, 3, 0x20c040);
  std::vector<PictureCopy> copies;
  unsigned seed = 5;
  auto next = [&seed](int n) {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
  };
  for (int k = 0; k < 4000; ++k) {
    const Picture* p = k % 50 == 0 ? &bar : k % 2 ? &dot : &other;
    copies.push_back({p, next(W + 20) - 10, next(H + 20) - 10});
  }
  std::vector<std::uint64_t> bits;
  hideCoveredCopies(copies, W, H, bits);
  std::size_t hidden = 0;
  for (const PictureCopy& c : copies) hidden += !c.shown;
  // Much of a cloud this dense is hidden; the last copy never is.
  EXPECT_GT(hidden, copies.size() / 3);
  EXPECT_TRUE(copies.back().shown);
  EXPECT_EQ(lay(copies, W, H, false), lay(copies, W, H, true));
}

TEST(PictureCopies, CopiesReachingOffTheCanvasShow) {
  const Picture dot = roundish(12, 12, 0x2080e0);
  // A copy over the edge, under copies that cover all of its part on the
  // canvas: it paints off the canvas, where nothing covers it.
  std::vector<PictureCopy> copies = {{&dot, -3, 10}};
  for (int y = 6; y <= 14; y += 4)
    for (int x = -6; x <= 6; x += 4) copies.push_back({&dot, x, y});
  std::vector<std::uint64_t> bits;
  hideCoveredCopies(copies, 60, 40, bits);
  EXPECT_TRUE(copies.front().shown);
  // Inside the canvas the same copy is hidden.
  copies.front().x = 3;
  hideCoveredCopies(copies, 60, 40, bits);
  EXPECT_FALSE(copies.front().shown);
}

// The shown copies laid into a canvas whose rows start on 16 bytes (laid
// four pixels at a time) and into one whose rows do not (pixel by pixel):
// the same pixels, and nothing written outside the canvas (rows above and
// below it, the room at the end of each row).
TEST(PictureCopies, LaidCopiesStayOnTheCanvasEitherWay) {
  constexpr int W = 64, H = 40;
  constexpr std::size_t kStride = W + 8;
  const Picture dot = roundish(12, 12, 0x2080e0), other = roundish(11, 9, 0xe04020);
  std::vector<PictureCopy> copies;
  for (int y = -12; y <= H + 1; y += 5)
    for (int x = -13; x <= W + 1; x += 3) copies.push_back({(x + y) % 2 ? &dot : &other, x, y});
  std::vector<std::uint64_t> bits;
  hideCoveredCopies(copies, W, H, bits);
  constexpr std::uint32_t kGuard = 0x12345678, kGrey = 0xff404040;
  // Room for a guard row above and below, and a pixel's shift.
  alignas(16) static std::uint32_t buffers[2][(H + 2) * kStride + 4];
  for (int k = 0; k < 2; ++k) {
    std::uint32_t* b = buffers[k];
    std::fill(b, b + (H + 2) * kStride + 4, kGuard);
    std::uint32_t* canvas = b + kStride + k;  // aligned, then one pixel off
    for (int y = 0; y < H; ++y) std::fill(canvas + y * kStride, canvas + y * kStride + W, kGrey);
    layShownCopies(copies, canvas, W, H, kStride);
    for (std::size_t i = 0; i < (H + 2) * kStride + 4; ++i) {
      const std::uint32_t* at = b + i;
      const auto offset = at - canvas;
      const bool inside = offset >= 0 && offset < static_cast<std::ptrdiff_t>(H * kStride) &&
                          offset % static_cast<std::ptrdiff_t>(kStride) < W;
      if (!inside) {
        ASSERT_EQ(*at, kGuard) << "buffer " << k << " at " << i;
      }
    }
  }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      ASSERT_EQ(buffers[0][kStride + y * kStride + x], buffers[1][kStride + 1 + y * kStride + x])
          << x << ", " << y;
  // Something was laid.
  EXPECT_NE(buffers[0][kStride + 20 * kStride + 20], kGrey);
}

TEST(PictureCopies, StepLineBands) {
  const Pen pen{{}, 2, {}};
  std::vector<PointF> line{{0, 0}};
  for (int k = 1; k <= 40; ++k) {
    line.push_back({static_cast<double>(k), line.back().y});  // across
    line.push_back({static_cast<double>(k), static_cast<double>(k % 3)});  // up or down
  }
  EXPECT_TRUE(isLongStepLine(line, pen, false));
  EXPECT_FALSE(isLongStepLine(line, pen, true));
  EXPECT_FALSE(isLongStepLine(line, Pen{{}, 2, {3, 3}}, false));
  auto slanted = line;
  slanted.back().x += 0.5;
  EXPECT_FALSE(isLongStepLine(slanted, pen, false));
  // One band a piece across, one a column's run up or down; each reaching
  // half the pen past the piece's ends.
  const auto bands = stepLineBands({{0, 0}, {5, 0}, {5, 4}, {5, 1}, {9, 1}}, 2);
  ASSERT_EQ(bands.size(), 3u);
  EXPECT_EQ(bands[0], (RectF{-1, -1, 7, 2}));
  EXPECT_EQ(bands[1], (RectF{4, -1, 2, 6}));  // 0 up to 4 and back to 1: one run
  EXPECT_EQ(bands[2], (RectF{4, 0, 6, 2}));
}

}  // namespace
}  // namespace tarnwick::panes
