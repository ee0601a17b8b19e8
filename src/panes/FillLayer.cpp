// Rectangle fills composed in memory, handed down as images (see the
// header). A rectangle on whole pixels passes straight down.

#include "panes/FillLayer.h"

#include <algorithm>
#include <cmath>

namespace tarnwick::panes {

namespace {

// The buffer of one thread's layer, kept (zeroed) between drawings so that
// a drawing neither allocates nor clears the whole chart.
struct Buffer {
  std::vector<float> pixels;
  bool inUse = false;
};
thread_local Buffer tBuffer;

std::uint32_t toArgb(const float* p) {
  auto level = [](float v) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  const std::uint32_t a = level(p[3]);
  const std::uint32_t r = std::min(a, level(p[0])), g = std::min(a, level(p[1])),
                      b = std::min(a, level(p[2]));
  return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace

FillLayer::FillLayer(Canvas& target)
    : target_(target), scale_(target.pixelRatio() > 0 ? target.pixelRatio() : 1.0),
      w_(std::max(0, static_cast<int>(std::ceil(target.width() * scale_)))),
      h_(std::max(0, static_cast<int>(std::ceil(target.height() * scale_)))),
      x0_(w_), x1_(0), y0_(h_), y1_(0) {
  const std::size_t size = static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4;
  if (!tBuffer.inUse) {
    tBuffer.inUse = ownsBuffer_ = true;
    pixels_ = std::move(tBuffer.pixels);
  }
  if (pixels_.size() != size) pixels_.assign(size, 0.0f);
}

FillLayer::~FillLayer() {
  flush();
  if (ownsBuffer_) {
    tBuffer.pixels = std::move(pixels_);
    tBuffer.inUse = false;
  }
}

void FillLayer::fillRect(const RectF& r, Rgba colour) {
  if (r.w <= 0 || r.h <= 0) return;
  // A rectangle on whole pixels (a grid line, a highlight) is as quick to
  // draw beneath: it goes down after the fills before it.
  auto whole = [this](double v) { return std::floor(v * scale_) == v * scale_; };
  if (whole(r.x) && whole(r.w) && whole(r.y) && whole(r.h) && whole(height())) {
    flush();
    target_.fillRect(r, colour);
    return;
  }
  // Device pixels, rows from the top.
  const double left = std::max(0.0, r.x * scale_);
  const double right = std::min<double>(w_, (r.x + r.w) * scale_);
  const double top = std::max(0.0, (height() - r.y - r.h) * scale_);
  const double bottom = std::min<double>(h_, (height() - r.y) * scale_);
  if (left >= right || top >= bottom) return;
  const int i0 = static_cast<int>(std::floor(left)), i1 = static_cast<int>(std::ceil(right));
  const int j0 = static_cast<int>(std::floor(top)), j1 = static_cast<int>(std::ceil(bottom));
  const float a = colour.a;
  const float src[4] = {colour.r * a, colour.g * a, colour.b * a, a};
  // The cover of the first and last row; the rows between are covered whole.
  const float topCover = static_cast<float>(std::min<double>(bottom, j0 + 1) - top);
  const float bottomCover = static_cast<float>(bottom - std::max<double>(top, j1 - 1));
  for (int i = i0; i < i1; ++i) {
    const float cx = static_cast<float>(std::min<double>(right, i + 1) - std::max<double>(left, i));
    float* column = &pixels_[(static_cast<std::size_t>(i) * static_cast<std::size_t>(h_)) * 4];
    for (int j = j0; j < j1; ++j) {
      const float cy = j == j0 ? topCover : j == j1 - 1 ? bottomCover : 1.0f;
      const float cover = cx * cy;
      const float keep = 1.0f - a * cover;
      float* p = column + static_cast<std::size_t>(j) * 4;
      p[0] = src[0] * cover + p[0] * keep;
      p[1] = src[1] * cover + p[1] * keep;
      p[2] = src[2] * cover + p[2] * keep;
      p[3] = src[3] * cover + p[3] * keep;
    }
  }
  x0_ = std::min(x0_, i0);
  x1_ = std::max(x1_, i1);
  y0_ = std::min(y0_, j0);
  y1_ = std::max(y1_, j1);
}

void FillLayer::frameRect(const RectF& r, Rgba colour) {
  // The edges as the toolkit canvas draws them.
  if (r.w <= 0 || r.h <= 0) return;
  if (r.w <= 1 || r.h <= 1) {
    fillRect(r, colour);
    return;
  }
  fillRect({r.x, r.y, 1, r.h}, colour);
  fillRect({r.x + r.w - 1, r.y, 1, r.h}, colour);
  fillRect({r.x + 1, r.y, r.w - 2, 1}, colour);
  fillRect({r.x + 1, r.y + r.h - 1, r.w - 2, 1}, colour);
}

void FillLayer::flush() {
  if (x0_ >= x1_ || y0_ >= y1_) return;
  const int w = x1_ - x0_, h = y1_ - y0_;
  out_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int i = x0_; i < x1_; ++i) {
    float* column = &pixels_[(static_cast<std::size_t>(i) * static_cast<std::size_t>(h_)) * 4];
    for (int j = y0_; j < y1_; ++j) {
      float* p = column + static_cast<std::size_t>(j) * 4;
      out_[static_cast<std::size_t>(j - y0_) * static_cast<std::size_t>(w) +
           static_cast<std::size_t>(i - x0_)] = toArgb(p);
      p[0] = p[1] = p[2] = p[3] = 0.0f;
    }
  }
  target_.drawPixels(x0_ / scale_, height() - y1_ / scale_, w, h, out_);
  x0_ = w_;
  x1_ = 0;
  y0_ = h_;
  y1_ = 0;
}

void FillLayer::clear() {
  flush();
  target_.clear();
}

void FillLayer::fillGradient(const RectF& r, Rgba top, Rgba bottom) {
  flush();
  target_.fillGradient(r, top, bottom);
}

void FillLayer::strokePath(const std::vector<PointF>& points, const Pen& pen, bool closed) {
  flush();
  target_.strokePath(points, pen, closed);
}

void FillLayer::strokeLines(const std::vector<std::vector<PointF>>& lines, const Pen& pen) {
  flush();
  target_.strokeLines(lines, pen);
}

void FillLayer::fillPolygon(const std::vector<PointF>& points, Rgba colour) {
  flush();
  target_.fillPolygon(points, colour);
}

void FillLayer::drawImages(const std::vector<ImageRun>& runs) {
  flush();
  target_.drawImages(runs);
}

double FillLayer::textWidth(std::string_view text, double size) const {
  return target_.textWidth(text, size);
}

void FillLayer::drawText(std::string_view text, double x, double y, double size, Rgba colour) {
  flush();
  target_.drawText(text, x, y, size, colour);
}

void FillLayer::drawTextTurned(std::string_view text, PointF pivot, double along, double across,
                               double size, Rgba colour) {
  flush();
  target_.drawTextTurned(text, pivot, along, across, size, colour);
}

void FillLayer::drawPixels(double x, double y, int w, int h,
                           const std::vector<std::uint32_t>& pixels) {
  flush();
  target_.drawPixels(x, y, w, h, pixels);
}

}  // namespace tarnwick::panes
