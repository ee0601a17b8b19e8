// Rectangle fills composed in memory, handed down as images (see the
// header). A rectangle on whole pixels passes straight down.

#include "panes/FillLayer.h"

#include "platform/threads/PartsPool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwick::panes {

namespace {

// The buffer of one thread's layer, kept (zeroed) between drawings so that
// a drawing neither allocates nor clears the whole chart.
struct Buffer {
  std::vector<float> pixels, cover;
  std::vector<std::uint32_t> out;
  bool inUse = false;
};
thread_local Buffer tBuffer;

// A line of this many points or more is composed in bands of columns at
// once, on up to this many threads, a few bands to a thread (a graph's
// line is wilder in some stretches than in others). Layers of this many
// pixels or more are handed down in bands too.
constexpr std::size_t kPiecesToSplit = 1000;
constexpr std::size_t kPixelsToSplit = 65536;
constexpr int kMostThreads = 4;
constexpr int kPartsPerThread = 4;
// Rectangles on whole pixels of this many pixels or more are drawn beneath.
constexpr double kWholeDown = 4096;

// A premultiplied pixel in 8 bits a channel (none where its alpha is none).
std::uint32_t toArgb(const float* p) {
#if defined(__SSE2__)
  const __m128 v = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(p), _mm_setzero_ps()), _mm_set1_ps(1.0f));
  __m128i q = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
  // No channel above the alpha; then blue, green, red, alpha in byte order.
  q = _mm_min_epi16(q, _mm_shuffle_epi32(q, _MM_SHUFFLE(3, 3, 3, 3)));
  q = _mm_shuffle_epi32(q, _MM_SHUFFLE(3, 0, 1, 2));
  q = _mm_packs_epi32(q, q);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(q, q)));
#else
  auto level = [](float v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  const std::uint32_t a = level(p[3]);
  const std::uint32_t r = std::min(a, level(p[0])), g = std::min(a, level(p[1])),
                      b = std::min(a, level(p[2]));
  return a << 24 | r << 16 | g << 8 | b;
#endif
}

}  // namespace

// The part of a pixel covered by the end of a line: the band of the line's
// width running from the end point back along the line, and the round cap
// about the end point. By the pixel centre's distance `across` the line
// and `along` it beyond the end point (negative before it), tabled once
// per width and thread at a sixteenth of a pixel, linear between the
// table's points: a pixel takes no square root, and the cover is the area
// the toolkit's antialiasing gives (within a few thousandths) where its
// round caps and a dense graph's many short pieces meet.
class FillLayer::EndCover {
 public:
  static const EndCover& of(double half) {
    thread_local std::vector<std::unique_ptr<EndCover>> kept;
    for (const auto& e : kept)
      if (e->half_ == half) return *e;
    if (kept.size() >= 8) kept.erase(kept.begin());
    kept.push_back(std::unique_ptr<EndCover>(new EndCover(half)));
    return *kept.back();
  }

  // Beyond this far before the end the band alone covers the pixel.
  static constexpr double kBefore = 0.5;

  double operator()(double across, double along) const {
    const double u = across * kSteps, v = (along + kBefore) * kSteps;
    if (u >= columns_ - 1 || v >= rows_ - 1) return 0;
    const int i = static_cast<int>(u), j = static_cast<int>(std::max(0.0, v));
    const double fu = u - i, fv = std::max(0.0, v - j);
    const double* row = &table_[static_cast<std::size_t>(j) * static_cast<std::size_t>(columns_)];
    const double* next = row + columns_;
    const double top = row[i] + (row[i + 1] - row[i]) * fu;
    const double bottom = next[i] + (next[i + 1] - next[i]) * fu;
    return top + (bottom - top) * fv;
  }

 private:
  static constexpr int kSteps = 16;     // table points per pixel
  static constexpr int kStrips = 64;    // strips a pixel is summed in

  explicit EndCover(double half)
      : half_(half), columns_(static_cast<int>(std::ceil((half + 1) * kSteps)) + 2),
        rows_(static_cast<int>(std::ceil((half + 1 + kBefore) * kSteps)) + 2) {
    table_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    for (int j = 0; j < rows_; ++j)
      for (int i = 0; i < columns_; ++i) {
        const double cx = static_cast<double>(i) / kSteps;
        const double cy = static_cast<double>(j) / kSteps - kBefore;
        // The pixel in strips across the line: each strip's length inside
        // the band (before the end) or the cap (beyond it).
        double area = 0;
        for (int k = 0; k < kStrips; ++k) {
          const double y = cy - 0.5 + (k + 0.5) / kStrips;
          const double reach = y <= 0 ? half : y < half ? std::sqrt(half * half - y * y) : 0;
          area += std::max(0.0, std::min(cx + 0.5, reach) - std::max(cx - 0.5, -reach));
        }
        table_[static_cast<std::size_t>(j) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(i)] = area / kStrips;
      }
  }

  double half_;
  int columns_, rows_;
  std::vector<double> table_;
};

namespace {

// The part of a pixel inside a slanted band (a line's body) by the distance
// of the pixel's centre from the band's middle: the square's area on the
// near side of each edge, which for an edge at a slant grows as a square
// where a corner of the pixel crosses it and straight between (the area
// the toolkit's antialiasing covers; 0.5 + the signed distance when the
// edge runs along a pixel's side).
class SlantedCover {
 public:
  // (ux, uy) the band's direction (unit length), `half` its half width.
  SlantedCover(double ux, double uy, double half)
      : a_(std::max(std::fabs(ux), std::fabs(uy))), b_(std::min(std::fabs(ux), std::fabs(uy))),
        half_(half), outer_((a_ + b_) / 2), flat_((a_ - b_) / 2), perA_(1 / a_),
        perCorner_(b_ > 0 ? 1 / (2 * a_ * b_) : 0) {}
  double operator()(double d) const { return inside(half_ - d) + inside(half_ + d) - 1; }
  // The distance within which a pixel is covered whole (negative: none is).
  double whole() const { return half_ - outer_; }
  // The distance beyond which a pixel is not covered.
  double none() const { return half_ + outer_; }

 private:
  // The area of the pixel within `s` of its centre across the edge.
  double inside(double s) const {
    if (s <= -outer_) return 0;
    if (s >= outer_) return 1;
    if (s < -flat_) return (s + outer_) * (s + outer_) * perCorner_;
    if (s > flat_) return 1 - (outer_ - s) * (outer_ - s) * perCorner_;
    return (s + flat_) * perA_ + b_ * perA_ / 2;
  }
  double a_, b_, half_, outer_, flat_, perA_, perCorner_;
};

// The rows [from, to) of [j0, j1) whose value, v0 at row j0 and moving by
// `step` a row, lies strictly between lo and hi; kept a hair inside, so
// that a row on the bound is left out.
std::pair<int, int> rowsWithin(int j0, int j1, double v0, double step, double lo, double hi) {
  if (lo >= hi) return {j0, j0};
  if (step == 0) return v0 > lo && v0 < hi ? std::pair{j0, j1} : std::pair{j0, j0};
  double k0 = (lo - v0) / step, k1 = (hi - v0) / step;
  if (k0 > k1) std::swap(k0, k1);
  constexpr double kHair = 1e-6;
  const double from = std::max<double>(j0, j0 + std::floor(k0 + kHair) + 1);
  const double to = std::min<double>(j1, j0 + std::ceil(k1 - kHair));
  if (from >= to) return {j0, j0};
  return {static_cast<int>(from), static_cast<int>(to)};
}

}  // namespace

// A solid line's pen as its pieces lay it (device pixels): its alpha, how
// far from a piece a pixel centre may lie and still be covered, its half
// width and its ends' cover.
struct FillLayer::LinePen {
  float a;
  double reach, half;
  const EndCover& end;

  // Each piece laid over the pieces before it: the line's alpha at a pixel
  // grows by the piece's cover of what is still open (none where a piece
  // before covered it whole).
  void lay(float* column, int j, double cover) const {
    if (cover <= 0) return;
    const float c = a * static_cast<float>(std::min(1.0, cover));
    column[j] += c - column[j] * c;
  }
  bool layUprightPiece(float* column, int j0, int j1, double cx, double ax, double top,
                       double bottom) const;
  void laySlantedPiece(float* column, int j0, int j1, double cx, double ax, double ay, double dx,
                       double dy) const;
};

// An upright piece at x `ax` from row `top` down to `bottom` (most pieces of
// a dense graph), laid in the rows [j0, j1) of the column whose centre is at
// `cx`: across is the same down the column; the band alone away from the
// ends. False when the column lies beyond the pen's reach.
bool FillLayer::LinePen::layUprightPiece(float* column, int j0, int j1, double cx, double ax,
                                         double top, double bottom) const {
  const double across = std::fabs(cx - ax);
  if (across >= reach) return false;
  // The rows whose centres lie more than kBefore inside both ends
  // take the band's cover, the same down the column.
  const int inner0 =
      std::clamp(static_cast<int>(std::floor(top + EndCover::kBefore - 0.5)) + 1, j0, j1);
  const int inner1 =
      std::clamp(static_cast<int>(std::ceil(bottom - EndCover::kBefore - 0.5)), inner0, j1);
  auto ends = [&](int from, int to) {
    for (int j = from; j < to; ++j) {
      if (column[j] >= 1.0f) continue;  // covered whole already
      const double cy = j + 0.5;
      const double along = cy < top      ? top - cy
                           : cy > bottom ? cy - bottom
                                         : -std::min(cy - top, bottom - cy);
      lay(column, j, along < -EndCover::kBefore ? reach - across : end(across, along));
    }
  };
  ends(j0, inner0);
  const float c = a * static_cast<float>(std::min(1.0, reach - across));
  if (c >= 1.0f)
    std::fill(column + inner0, column + std::max(inner0, inner1), 1.0f);
  else
    for (int j = inner0; j < inner1; ++j) column[j] = column[j] * (1.0f - c) + c;
  ends(inner1, j1);
  return true;
}

// A slanted piece from (ax, ay) by (dx, dy), laid in the rows [j0, j1) of
// the column whose centre is at `cx`. Down the column the centre's foot on
// the piece's line (t, 0 at a, 1 at b) and its signed distance across that
// line both move by a fixed step a row.
void FillLayer::LinePen::laySlantedPiece(float* column, int j0, int j1, double cx, double ax,
                                         double ay, double dx, double dy) const {
  const double length2 = dx * dx + dy * dy;
  const double length = std::sqrt(length2);
  const SlantedCover body(dx / length, dy / length, half);
  const double cy0 = j0 + 0.5;
  const double t0 = ((cx - ax) * dx + (cy0 - ay) * dy) / length2;
  const double cross0 = ((cx - ax) * dy - (cy0 - ay) * dx) / length;
  const double tStep = dy / length2, crossStep = -dx / length;
  auto perPixel = [&](int from, int to) {
    double t = t0 + (from - j0) * tStep, cross = cross0 + (from - j0) * crossStep;
    for (int j = from; j < to; ++j, t += tStep, cross += crossStep) {
      if (column[j] >= 1.0f) continue;  // covered whole already
      const double along = (t < 0 ? -t : t > 1 ? t - 1 : -std::min(t, 1 - t)) * length;
      const double across = std::fabs(cross);
      lay(column, j, along < -EndCover::kBefore ? body(across) : end(across, along));
    }
  };
  // Away from the ends (rows m0 to m1) the rows covered whole (the
  // band about them: a steep piece's middle columns) take the pen's
  // alpha as they are, and the rows beyond the band's reach are
  // left alone; the rest pixel by pixel.
  const double full = body.whole(), none = body.none();
  const double inset = EndCover::kBefore / length;
  const auto [m0, m1] = rowsWithin(j0, j1, t0, tStep, inset, 1 - inset);
  if (m0 >= m1) {
    perPixel(j0, j1);
    return;
  }
  const double crossM = cross0 + (m0 - j0) * crossStep;
  const auto [b0, b1] = rowsWithin(m0, m1, crossM, crossStep, -none, none);
  const auto [c0, c1] = rowsWithin(m0, m1, crossM, crossStep, -full, full);
  perPixel(j0, m0);
  if (b0 < b1) {
    const int f0 = c0 < c1 ? std::clamp(c0, b0, b1) : b1;
    const int f1 = c0 < c1 ? std::clamp(c1, f0, b1) : b1;
    perPixel(b0, f0);
    if (a >= 1.0f)
      std::fill(column + f0, column + f1, 1.0f);
    else
      for (int j = f0; j < f1; ++j) column[j] = column[j] * (1.0f - a) + a;
    perPixel(f1, b1);
  }
  perPixel(m1, j1);
}

FillLayer::FillLayer(Canvas& target, int threads)
    : target_(target), scale_(target.pixelRatio() > 0 ? target.pixelRatio() : 1.0),
      w_(std::max(0, static_cast<int>(std::ceil(target.width() * scale_)))),
      h_(std::max(0, static_cast<int>(std::ceil(target.height() * scale_)))),
      x0_(w_), x1_(0), y0_(h_), y1_(0), threads_(threads) {
  const std::size_t size = static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4;
  if (!tBuffer.inUse) {
    tBuffer.inUse = ownsBuffer_ = true;
    pixels_ = std::move(tBuffer.pixels);
    cover_ = std::move(tBuffer.cover);
    out_ = std::move(tBuffer.out);
  }
  if (pixels_.size() != size) pixels_.assign(size, 0.0f);
}

FillLayer::~FillLayer() {
  flush();
  if (ownsBuffer_) {
    tBuffer.pixels = std::move(pixels_);
    tBuffer.cover = std::move(cover_);
    tBuffer.out = std::move(out_);
    tBuffer.inUse = false;
  }
}

void FillLayer::fillRect(const RectF& r, Rgba colour) {
  if (r.w <= 0 || r.h <= 0) return;
  // A large rectangle on whole pixels (a grid line, a highlight) is as
  // quick to draw beneath: it goes down after the fills before it. A small
  // one (a label's tick, a step of a line) costs the toolkit far more than
  // its few pixels here.
  auto whole = [this](double v) { return std::floor(v * scale_) == v * scale_; };
  if (whole(r.x) && whole(r.w) && whole(r.y) && whole(r.h) && whole(height()) &&
      r.w * r.h * scale_ * scale_ >= kWholeDown) {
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
  auto blend = [&src, a](float* p, float cover) {
    const float keep = 1.0f - a * cover;
    for (int k = 0; k < 4; ++k) p[k] = src[k] * cover + p[k] * keep;
  };
  for (int i = i0; i < i1; ++i) {
    const float cx = static_cast<float>(std::min<double>(right, i + 1) - std::max<double>(left, i));
    float* column = &pixels_[(static_cast<std::size_t>(i) * static_cast<std::size_t>(h_)) * 4];
    blend(column + static_cast<std::size_t>(j0) * 4, cx * topCover);
    if (j1 - j0 < 2) continue;
    // The rows between, covered alike: one run the compiler lays four
    // channels at a time.
    const float keep = 1.0f - a * cx;
    const float run[4] = {src[0] * cx, src[1] * cx, src[2] * cx, src[3] * cx};
    float* p = column + static_cast<std::size_t>(j0 + 1) * 4;
    float* const end = column + static_cast<std::size_t>(j1 - 1) * 4;
    for (; p < end; p += 4)
      for (int k = 0; k < 4; ++k) p[k] = run[k] + p[k] * keep;
    blend(end, cx * bottomCover);
  }
  x0_ = std::min(x0_, i0);
  x1_ = std::max(x1_, i1);
  y0_ = std::min(y0_, j0);
  y1_ = std::max(y1_, j1);
}

int FillLayer::threadsNow() const {
  return threads_ > 0 ? threads_ : usefulThreads(kMostThreads);
}

void FillLayer::frameRect(const RectF& r, Rgba colour) {
  for (const RectF& edge : frameEdges(r)) fillRect(edge, colour);
}

void FillLayer::flush() {
  if (x0_ >= x1_ || y0_ >= y1_) return;
  const int w = x1_ - x0_, h = y1_ - y0_;
  out_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // A few columns at a time, row by row: the columns are read down and the
  // image's rows written along, both in order. Each pixel is left zero.
  auto convert = [&](int c0, int c1) {
    constexpr int kTile = 8;
    for (int t0 = c0; t0 < c1; t0 += kTile) {
      const int t1 = std::min(c1, t0 + kTile);
      for (int j = y0_; j < y1_; ++j) {
        std::uint32_t* o = &out_[static_cast<std::size_t>(j - y0_) * static_cast<std::size_t>(w) +
                                 static_cast<std::size_t>(t0 - x0_)];
        for (int i = t0; i < t1; ++i, ++o) {
          float* p = &pixels_[(static_cast<std::size_t>(i) * static_cast<std::size_t>(h_) +
                               static_cast<std::size_t>(j)) *
                              4];
          *o = toArgb(p);
          p[0] = p[1] = p[2] = p[3] = 0.0f;
        }
      }
    }
  };
  const int threads = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) >= kPixelsToSplit
                          ? threadsNow()
                          : 1;
  runParts(threads, threads,
           [&](int k) { convert(x0_ + w * k / threads, x0_ + w * (k + 1) / threads); });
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
  if (!pen.dashes.empty() || pen.width <= 0 || pen.colour.a <= 0) {
    flush();
    target_.strokeLines(lines, pen);
    return;
  }
  const std::size_t size = static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_);
  if (cover_.size() != size) cover_.assign(size, 0.0f);
  coverTop_.assign(static_cast<std::size_t>(w_), h_);
  coverBottom_.assign(static_cast<std::size_t>(w_), 0);
  const double half = pen.width * scale_ / 2;
  // A centre farther away than `reach` is not covered.
  const LinePen linePen{pen.colour.a, pen.width * scale_ / 2 + 0.5, half, EndCover::of(half)};
  // A long line (a dense graph's) is split into bands of columns; a short
  // one is not worth the hand-over.
  std::size_t points = 0;
  for (const auto& line : lines) points += line.size();
  const int threads = points >= kPiecesToSplit ? threadsNow() : 1;
  const int parts = threads > 1 ? threads * kPartsPerThread : 1;
  sortPiecesIntoBands(lines, linePen.reach, parts);
  // The line's colour laid over by its alpha, in the same columns.
  const std::array<float, 4> colour = {pen.colour.r, pen.colour.g, pen.colour.b, 1.0f};
  runParts(parts, threads, [&](int k) {
    const int c0 = w_ * k / parts, c1 = w_ * (k + 1) / parts;
    coverBand(k, c0, c1, linePen);
    colourBand(c0, c1, colour);
  });
  growDirtyBoxToCover();
}

void FillLayer::sortPiecesIntoBands(const std::vector<std::vector<PointF>>& lines, double reach,
                                    int parts) {
  // Each band has the pieces that reach into it.
  auto bandOf = [&](double x) { return std::clamp(static_cast<int>(x * parts / w_), 0, parts - 1); };
  bands_.resize(static_cast<std::size_t>(parts));
  for (auto& band : bands_) band.clear();
  for (const auto& line : lines)
    for (std::size_t n = 1; n < line.size(); ++n) {
      // The piece in device pixels, rows from the top.
      const Piece piece{line[n - 1].x * scale_, (height() - line[n - 1].y) * scale_,
                        line[n].x * scale_, (height() - line[n].y) * scale_};
      const int first = bandOf(std::floor(std::min(piece.ax, piece.bx) - reach));
      const int last = bandOf(std::ceil(std::max(piece.ax, piece.bx) + reach));
      for (int b = first; b <= last; ++b) bands_[static_cast<std::size_t>(b)].push_back(piece);
    }
}

void FillLayer::coverBand(int band, int c0, int c1, const LinePen& pen) {
  // The columns [c0, c1) of every piece of a band: a band of columns is
  // composed apart from the others (a pixel's cover does not depend on the
  // order in which the pieces are laid), so the bands run at once.
  const double reach = pen.reach;
  for (const Piece& piece : bands_[static_cast<std::size_t>(band)]) {
    const double ax = piece.ax, ay = piece.ay, bx = piece.bx, by = piece.by;
    const double left = std::min(ax, bx) - reach, right = std::max(ax, bx) + reach;
    if (right <= c0 || left >= c1) continue;
    const int i0 = std::max(c0, static_cast<int>(std::floor(left)));
    const int i1 = std::min(c1, static_cast<int>(std::ceil(right)));
    const int j0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - reach)));
    const int j1 = std::min(h_, static_cast<int>(std::ceil(std::max(ay, by) + reach)));
    if (i0 >= i1 || j0 >= j1) continue;
    const double dx = bx - ax, dy = by - ay;
    const double top = std::min(ay, by), bottom = std::max(ay, by);
    for (int i = i0; i < i1; ++i) {
      float* column = &cover_[static_cast<std::size_t>(i) * static_cast<std::size_t>(h_)];
      const double cx = i + 0.5;
      if (dx == 0) {
        if (!pen.layUprightPiece(column, j0, j1, cx, ax, top, bottom)) continue;
      } else {
        pen.laySlantedPiece(column, j0, j1, cx, ax, ay, dx, dy);
      }
      auto& ct = coverTop_[static_cast<std::size_t>(i)];
      auto& cb = coverBottom_[static_cast<std::size_t>(i)];
      ct = std::min(ct, j0);
      cb = std::max(cb, j1);
    }
  }
}

void FillLayer::colourBand(int c0, int c1, const std::array<float, 4>& colour) {
  for (int i = c0; i < c1; ++i) {
    const int top = coverTop_[static_cast<std::size_t>(i)];
    const int bottom = coverBottom_[static_cast<std::size_t>(i)];
    if (top >= bottom) continue;
    float* column = &cover_[static_cast<std::size_t>(i) * static_cast<std::size_t>(h_)];
    float* pixels = &pixels_[static_cast<std::size_t>(i) * static_cast<std::size_t>(h_) * 4];
    // Every row of the span, with no test: a row the line leaves open
    // (alpha 0) keeps its pixel as it is.
    for (int j = top; j < bottom; ++j) {
      const float alpha = column[j];
      column[j] = 0;
      float* p = pixels + static_cast<std::size_t>(j) * 4;
      for (int k = 0; k < 4; ++k) p[k] = colour[k] * alpha + p[k] * (1.0f - alpha);
    }
  }
}

void FillLayer::growDirtyBoxToCover() {
  for (int i = 0; i < w_; ++i) {
    const int top = coverTop_[static_cast<std::size_t>(i)];
    const int bottom = coverBottom_[static_cast<std::size_t>(i)];
    if (top >= bottom) continue;
    x0_ = std::min(x0_, i);
    x1_ = std::max(x1_, i + 1);
    y0_ = std::min(y0_, top);
    y1_ = std::max(y1_, bottom);
  }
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
