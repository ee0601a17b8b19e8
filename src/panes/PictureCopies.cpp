// Hidden picture copies and step-line bands (see the header).

#include "panes/PictureCopies.h"

#include <algorithm>

namespace tarnwick::panes {

Picture makePicture(int w, int h, std::vector<std::uint32_t> pixels) {
  Picture p;
  p.width = std::max(0, w);
  p.height = std::max(0, h);
  p.pixels = std::move(pixels);
  p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), 0);
  for (int y = 0; y < p.height; ++y) {
    Picture::Span painted, opaque, run;
    for (int x = 0; x < p.width; ++x) {
      const std::uint32_t alpha =
          p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                   static_cast<std::size_t>(x)] >>
          24;
      if (alpha > 0) {
        if (painted.last < painted.first) painted.first = x;
        painted.last = x;
      }
      if (alpha == 255) {
        if (run.last != x - 1 || run.last < run.first) run.first = x;
        run.last = x;
        if (run.last - run.first > opaque.last - opaque.first) opaque = run;
      }
    }
    p.painted.push_back(painted);
    p.opaque.push_back(opaque);
  }
  return p;
}

namespace {

// Whether the bits of a mask row from bit x on, n of them, are all set. A
// row is followed by a spare word, so a run of up to 64 bits is read from
// any place as two words.
bool allSet(const std::uint64_t* row, int x, int n) {
  for (; n > 0; x += 64, n -= 64) {
    const std::uint64_t* w = row + (x >> 6);
    const int bit = x & 63;
    const std::uint64_t v = bit == 0 ? w[0] : (w[0] >> bit) | (w[1] << (64 - bit));
    const std::uint64_t want = n >= 64 ? ~0ull : (1ull << n) - 1;
    if ((v & want) != want) return false;
  }
  return true;
}

void setBits(std::uint64_t* row, int x0, int x1) {
  for (int x = x0; x <= x1;) {
    const int bit = x & 63, n = std::min(64 - bit, x1 - x + 1);
    row[x >> 6] |= (n == 64 ? ~0ull : ((1ull << n) - 1)) << bit;
    x += n;
  }
}

}  // namespace

void hideCoveredCopies(std::vector<PictureCopy>& copies, int w, int h,
                       std::vector<std::uint64_t>& bits) {
  if (w <= 0 || h <= 0 || copies.size() < 2) return;
  // The canvas pixels that an opaque pixel of a copy already covers, a bit
  // each, row by row.
  const std::size_t stride = static_cast<std::size_t>((w + 63) / 64 + 1);
  bits.assign(stride * static_cast<std::size_t>(h), 0);
  // The painted rows of the picture of the copies at hand, each as its
  // first column and the bits of its run (a run of at most 64 pixels: a
  // longer one is read in pieces), and its painted box.
  struct Row {
    int r, first, count;
    std::uint64_t want;
  };
  std::vector<Row> rows, opaqueRows;
  bool narrow = true;
  const Picture* last = nullptr;
  int left = 0, right = -1, top = 0, bottom = -1;
  for (auto c = copies.rbegin(); c != copies.rend(); ++c) {
    const Picture& p = *c->picture;
    if (&p != last) {
      last = &p;
      rows.clear();
      opaqueRows.clear();
      narrow = true;
      left = p.width, right = -1, top = p.height, bottom = -1;
      for (int r = 0; r < p.height; ++r) {
        const auto& span = p.painted[static_cast<std::size_t>(r)];
        if (span.last < span.first) continue;
        const int count = span.last - span.first + 1;
        narrow = narrow && count <= 64;
        rows.push_back({r, span.first, count, count >= 64 ? ~0ull : (1ull << count) - 1});
        left = std::min(left, span.first), right = std::max(right, span.last);
        top = std::min(top, r), bottom = r;
        const auto& run = p.opaque[static_cast<std::size_t>(r)];
        if (run.last >= run.first) {
          const int n = run.last - run.first + 1;
          narrow = narrow && n <= 64;
          opaqueRows.push_back({r, run.first, n, n >= 64 ? ~0ull : (1ull << n) - 1});
        }
      }
    }
    if (rows.empty()) {
      c->shown = false;  // paints nothing
      continue;
    }
    // A copy that paints off the canvas shows there: nothing covers it.
    c->shown = c->x + left < 0 || c->x + right >= w || c->y + top < 0 || c->y + bottom >= h;
    if (!c->shown) {
      const std::uint64_t* at = &bits[static_cast<std::size_t>(c->y) * stride];
      for (const Row& row : rows) {
        const int x = c->x + row.first;
        const std::uint64_t* line = at + static_cast<std::size_t>(row.r) * stride;
        bool covered;
        if (narrow) {
          // The 64 bits from x on, as two words (the second shifted in two
          // steps, so that a whole first word shifts it out).
          const std::uint64_t* word = line + (x >> 6);
          const int bit = x & 63;
          const std::uint64_t v = (word[0] >> bit) | ((word[1] << 1) << (63 - bit));
          covered = (v & row.want) == row.want;
        } else {
          covered = allSet(line, x, row.count);
        }
        if (!covered) {
          c->shown = true;
          break;
        }
      }
    }
    if (!c->shown) continue;
    if (narrow && c->x + left >= 0 && c->x + right < w && c->y + top >= 0 && c->y + bottom < h) {
      // All on the canvas: each opaque run set as two words, as read above.
      std::uint64_t* at = &bits[static_cast<std::size_t>(c->y) * stride];
      for (const Row& row : opaqueRows) {
        const int x = c->x + row.first;
        std::uint64_t* word = at + static_cast<std::size_t>(row.r) * stride + (x >> 6);
        const int bit = x & 63;
        word[0] |= row.want << bit;
        word[1] |= (row.want >> 1) >> (63 - bit);
      }
      continue;
    }
    for (int r = 0; r < p.height; ++r) {
      const auto& span = p.opaque[static_cast<std::size_t>(r)];
      const int y = c->y + r;
      if (span.last < span.first || y < 0 || y >= h) continue;
      const int x0 = std::max(0, c->x + span.first), x1 = std::min(w - 1, c->x + span.last);
      if (x0 <= x1) setBits(&bits[static_cast<std::size_t>(y) * stride], x0, x1);
    }
  }
}

bool isLongStepLine(const std::vector<PointF>& points, const Pen& pen, bool closed) {
  if (closed || !pen.dashes.empty() || points.size() <= kLongStepLine) return false;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (points[i].x != points[i - 1].x && points[i].y != points[i - 1].y) return false;
  return true;
}

std::vector<RectF> stepLineBands(const std::vector<PointF>& points, double penWidth) {
  std::vector<RectF> bands;
  if (points.empty()) return bands;
  bands.reserve(points.size());
  const double half = penWidth / 2;
  auto band = [&](const PointF& a, const PointF& b) {
    const double x0 = std::min(a.x, b.x) - half, x1 = std::max(a.x, b.x) + half;
    const double y0 = std::min(a.y, b.y) - half, y1 = std::max(a.y, b.y) + half;
    bands.push_back({x0, y0, x1 - x0, y1 - y0});
  };
  PointF runFrom = points[0], runTo = points[0];
  double lo = points[0].y, hi = points[0].y;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const PointF& q = points[i];
    if (q.x == runTo.x) {
      // Up or down in the same column: the column's band grows.
      lo = std::min(lo, q.y), hi = std::max(hi, q.y);
      runTo = q;
      continue;
    }
    if (lo != hi) band({runFrom.x, lo}, {runFrom.x, hi});
    band(runTo, q);
    runFrom = runTo = q;
    lo = hi = q.y;
  }
  if (lo != hi) band({runFrom.x, lo}, {runFrom.x, hi});
  return bands;
}

}  // namespace tarnwick::panes
