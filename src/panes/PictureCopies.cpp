// Hidden picture copies, laying the shown ones, and step-line bands (see
// the header).

#include "panes/PictureCopies.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The mask of covered canvas pixels: a bit a pixel, kept by words of 64
// columns, each word column's rows one after the other, so that the rows of
// a copy are neighbours in memory, read and written two at a time from an
// even row (a pair written is read back whole, which the processor hands
// on at once; a read across two writes waits for both). A spare word column
// at the right lets a run of up to 64 bits be read from any place as two
// words; spare rows at the bottom (an even count of rows in all) let the
// last pair be read whole.
class Mask {
 public:
  Mask(std::vector<std::uint64_t>& bits, int w, int h)
      : bits_(bits), rows_((static_cast<std::size_t>(h) + 3) & ~std::size_t{1}) {
    bits_.assign(static_cast<std::size_t>((w + 63) / 64 + 1) * rows_, 0);
  }

  // The word of columns 64 k .. 64 k + 63 of row y.
  std::uint64_t* word(int k, int y) {
    return &bits_[static_cast<std::size_t>(k) * rows_ + static_cast<std::size_t>(y)];
  }
  std::size_t rows() const { return rows_; }

  // Whether the bits of row y from x on, n of them, are all set.
  bool allSet(int y, int x, int n) {
    for (; n > 0; x += 64, n -= 64) {
      const int bit = x & 63;
      const std::uint64_t lo = *word(x >> 6, y);
      const std::uint64_t v = bit == 0 ? lo : (lo >> bit) | (*word((x >> 6) + 1, y) << (64 - bit));
      const std::uint64_t want = n >= 64 ? ~0ull : (1ull << n) - 1;
      if ((v & want) != want) return false;
    }
    return true;
  }

  void set(int y, int x0, int x1) {
    for (int x = x0; x <= x1;) {
      const int bit = x & 63, n = std::min(64 - bit, x1 - x + 1);
      *word(x >> 6, y) |= (n == 64 ? ~0ull : ((1ull << n) - 1)) << bit;
      x += n;
    }
  }

 private:
  std::vector<std::uint64_t>& bits_;
  std::size_t rows_;
};

// The box of a picture's painted pixels (empty when right < left).
struct Box {
  int left = 0, right = -1, top = 0, bottom = -1;
  explicit Box(const Picture& p) : left(p.width), top(p.height) {
    for (int r = 0; r < p.height; ++r) {
      const auto& span = p.painted[static_cast<std::size_t>(r)];
      if (span.last < span.first) continue;
      left = std::min(left, span.first), right = std::max(right, span.last);
      top = std::min(top, r), bottom = r;
    }
  }
  bool empty() const { return right < left; }
};

// What a drawing works out once for each picture it lays (a few), found
// again by the picture; the last one used is looked at first.
template <class T>
class PerPicture {
 public:
  const T& of(const Picture& p) {
    if (&p == last_) return *found_;
    auto known = std::find_if(kept_.begin(), kept_.end(), [&](const auto& k) { return k.first == &p; });
    if (known == kept_.end()) known = kept_.insert(kept_.end(), {&p, std::make_unique<T>(p)});
    last_ = &p;
    found_ = known->second.get();
    return *found_;
  }

 private:
  std::vector<std::pair<const Picture*, std::unique_ptr<T>>> kept_;
  const Picture* last_ = nullptr;
  const T* found_ = nullptr;
};

// A picture's painted box and, when it is at most 64 wide, each row's
// painted and opaque pixels as bits from the box's left column: rows from
// the box's top for a copy whose top lands on an even row (phase 0), from
// a clear row above it for one on an odd row (phase 1); an even count,
// with a clear row at the end when needed.
struct Shape : Box {
  bool narrow = false;
  std::array<std::vector<std::uint64_t>, 2> painted, opaque;

  explicit Shape(const Picture& p) : Box(p) {
    narrow = !empty() && right - left < 64;
    if (!narrow) return;
    auto bitsOf = [&](const Picture::Span& s) {
      if (s.last < s.first) return std::uint64_t{0};
      const int n = s.last - s.first + 1;
      return std::uint64_t{n == 64 ? ~0ull : (1ull << n) - 1} << (s.first - left);
    };
    for (int phase = 0; phase < 2; ++phase) {
      auto& want = painted[static_cast<std::size_t>(phase)];
      auto& set = opaque[static_cast<std::size_t>(phase)];
      if (phase == 1) want.push_back(0), set.push_back(0);
      for (int r = top; r <= bottom; ++r) {
        want.push_back(bitsOf(p.painted[static_cast<std::size_t>(r)]));
        set.push_back(bitsOf(p.opaque[static_cast<std::size_t>(r)]));
      }
      if (want.size() % 2 != 0) want.push_back(0), set.push_back(0);
    }
  }
};

// Whether every bit of `want` (rows of bits from column x's bit `bit` on in
// word columns `a` and `b`, n rows, an even count) is set.
bool covered(const std::uint64_t* a, const std::uint64_t* b, int bit, const std::uint64_t* want,
             std::size_t n) {
#if defined(__SSE2__)
  // Two rows at a time; the second word shifted in two steps, so that a
  // whole first word shifts it out.
  const __m128i down = _mm_cvtsi32_si128(bit), up = _mm_cvtsi32_si128(63 - bit);
  __m128i missing = _mm_setzero_si128();
  for (std::size_t r = 0; r < n; r += 2) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + r));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + r));
    const __m128i v = _mm_or_si128(_mm_srl_epi64(lo, down), _mm_sll_epi64(_mm_slli_epi64(hi, 1), up));
    missing = _mm_or_si128(
        missing, _mm_andnot_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(want + r))));
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(missing, _mm_setzero_si128())) == 0xffff;
#else
  std::uint64_t missing = 0;
  for (std::size_t r = 0; r < n; ++r)
    missing |= want[r] & ~((a[r] >> bit) | ((b[r] << 1) << (63 - bit)));
  return missing == 0;
#endif
}

void cover(std::uint64_t* a, std::uint64_t* b, int bit, const std::uint64_t* rows, std::size_t n) {
#if defined(__SSE2__)
  // Written as covered() reads: two rows at a time.
  const __m128i up = _mm_cvtsi32_si128(bit), down = _mm_cvtsi32_si128(63 - bit);
  for (std::size_t r = 0; r < n; r += 2) {
    auto* lo = reinterpret_cast<__m128i*>(a + r);
    auto* hi = reinterpret_cast<__m128i*>(b + r);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + r));
    _mm_storeu_si128(lo, _mm_or_si128(_mm_loadu_si128(lo), _mm_sll_epi64(v, up)));
    _mm_storeu_si128(hi, _mm_or_si128(_mm_loadu_si128(hi),
                                      _mm_srl_epi64(_mm_srli_epi64(v, 1), down)));
  }
#else
  for (std::size_t r = 0; r < n; ++r) {
    a[r] |= rows[r] << bit;
    b[r] |= (rows[r] >> 1) >> (63 - bit);
  }
#endif
}

}  // namespace

void hideCoveredCopies(std::vector<PictureCopy>& copies, int w, int h,
                       std::vector<std::uint64_t>& bits) {
  if (w <= 0 || h <= 0 || copies.size() < 2) return;
  Mask mask(bits, w, h);
  PerPicture<Shape> shapes;
  for (auto c = copies.rbegin(); c != copies.rend(); ++c) {
    const Picture& p = *c->picture;
    const Shape& s = shapes.of(p);
    if (s.empty()) {
      c->shown = false;  // paints nothing
      continue;
    }
    // A copy that paints off the canvas shows there: nothing covers it.
    const bool inside =
        c->x + s.left >= 0 && c->x + s.right < w && c->y + s.top >= 0 && c->y + s.bottom < h;
    if (inside && s.narrow) {
      const int x = c->x + s.left, y = c->y + s.top;
      const auto phase = static_cast<std::size_t>(y & 1);
      std::uint64_t* a = mask.word(x >> 6, y & ~1);
      std::uint64_t* b = a + mask.rows();
      const auto& want = s.painted[phase];
      c->shown = !covered(a, b, x & 63, want.data(), want.size());
      if (c->shown) cover(a, b, x & 63, s.opaque[phase].data(), s.opaque[phase].size());
      continue;
    }
    c->shown = !inside;
    for (int r = s.top; inside && r <= s.bottom && !c->shown; ++r) {
      const auto& span = p.painted[static_cast<std::size_t>(r)];
      if (span.last >= span.first)
        c->shown = !mask.allSet(c->y + r, c->x + span.first, span.last - span.first + 1);
    }
    if (!c->shown) continue;
    for (int r = 0; r < p.height; ++r) {
      const auto& span = p.opaque[static_cast<std::size_t>(r)];
      const int y = c->y + r;
      if (span.last < span.first || y < 0 || y >= h) continue;
      const int x0 = std::max(0, c->x + span.first), x1 = std::min(w - 1, c->x + span.last);
      if (x0 <= x1) mask.set(y, x0, x1);
    }
  }
}

namespace {

// One pixel laid over another, premultiplied source over, rounded as the
// toolkit's raster painter rounds: an opaque pixel replaces, a clear one
// leaves, any other adds the destination scaled by what the source lets
// through: each channel x times a, divided by 255 as the painter divides,
// (x * a + (x * a >> 8) + 128) >> 8 (which for those two extremes gives the
// source and the destination themselves).
inline void layPixel(std::uint32_t& d, std::uint32_t s) {
  if (s >= 0xff000000u) {
    d = s;
    return;
  }
  if (s == 0) return;
  const std::uint32_t a = 255 - (s >> 24);
  std::uint64_t t = ((static_cast<std::uint64_t>(d) | (static_cast<std::uint64_t>(d) << 24)) &
                     0x00ff00ff00ff00ffull) *
                    a;
  t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
  t &= 0x00ff00ff00ff00ffull;
  d = s + (static_cast<std::uint32_t>(t) | static_cast<std::uint32_t>(t >> 24));
}

// A picture's painted box in rows of whole groups of four pixels, clear
// where the picture is not, so that a copy wholly on the canvas is laid
// four pixels at a time, every pixel by the one sum (which for an opaque or
// a clear pixel gives what layPixel gives). A group starts where the
// canvas's pixels are 16-byte aligned: the box's left column is at `phase`
// pixels into the first group, in the strip of that phase (a write the
// next copy reads back whole is handed on at once; a read across two
// writes waits for both).
struct Strip : Box {
  int rows = 0;
  std::array<int, 4> groups{};
  std::array<std::vector<std::uint32_t>, 4> pixels;  // rows x groups * 4, by phase

  explicit Strip(const Picture& p) : Box(p) {
    if (empty()) return;
    rows = bottom - top + 1;
    for (int phase = 0; phase < 4; ++phase) {
      const int n = (phase + right - left + 4) / 4;
      auto& px = pixels[static_cast<std::size_t>(phase)];
      groups[static_cast<std::size_t>(phase)] = n;
      px.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(n) * 4, 0);
      for (int r = 0; r < rows; ++r)
        for (int x = left; x <= right; ++x)
          px[static_cast<std::size_t>(r * n * 4 + phase + x - left)] =
              p.pixels[static_cast<std::size_t>((top + r) * p.width + x)];
    }
  }
};

#if defined(__SSE2__)
// Four pixels laid over four, as layPixel lays one: the destination's
// channels two to a 32-bit lane, scaled by 255 - alpha and rounded, the
// source added byte by byte (premultiplied sums never carry).
inline __m128i over4(__m128i s, __m128i d) {
  const __m128i low = _mm_set1_epi32(0x00ff00ff), half = _mm_set1_epi16(0x80);
  __m128i a = _mm_srli_epi32(_mm_xor_si128(s, _mm_set1_epi32(-1)), 24);
  a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  __m128i rb = _mm_mullo_epi16(_mm_and_si128(d, low), a);
  __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(d, 8), a);
  rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
  ag = _mm_andnot_si128(low, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
  return _mm_add_epi8(s, _mm_or_si128(rb, ag));
}
#endif

}  // namespace

void layShownCopies(const std::vector<PictureCopy>& copies, std::uint32_t* pixels, int w, int h,
                    std::size_t stride) {
  if (!pixels || w <= 0 || h <= 0) return;
#if defined(__SSE2__)
  // Groups of four are aligned where rows start on 16 bytes.
  const bool aligned = reinterpret_cast<std::uintptr_t>(pixels) % 16 == 0 && stride % 4 == 0;
  PerPicture<Strip> strips;
#endif
  for (const PictureCopy& c : copies) {
    if (!c.shown || !c.picture) continue;
    const Picture& p = *c.picture;
#if defined(__SSE2__)
    const Strip& s = strips.of(p);
    const int x = c.x + s.left, y = c.y + s.top;
    const auto phase = static_cast<std::size_t>(x & 3);
    const int groups = s.groups[phase];
    if (aligned && s.rows > 0 && x >= 0 && (x & ~3) + groups * 4 <= w && y >= 0 &&
        y + s.rows <= h) {
      const std::uint32_t* from = s.pixels[phase].data();
      for (int r = 0; r < s.rows; ++r) {
        std::uint32_t* to = pixels + static_cast<std::size_t>(y + r) * stride + (x & ~3);
        for (int g = 0; g < groups; ++g, from += 4, to += 4) {
          auto* at = reinterpret_cast<__m128i*>(to);
          _mm_store_si128(at, over4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
                                    _mm_load_si128(at)));
        }
      }
      continue;
    }
#endif
    // Reaching off the canvas (or without vector sums): pixel by pixel,
    // cut to the canvas.
    const int r0 = std::max(0, -c.y), r1 = std::min(p.height, h - c.y);
    for (int r = r0; r < r1; ++r) {
      const auto& painted = p.painted[static_cast<std::size_t>(r)];
      const int x0 = std::max(painted.first, -c.x), x1 = std::min(painted.last, w - 1 - c.x);
      const std::uint32_t* from =
          p.pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(p.width);
      std::uint32_t* row = pixels + static_cast<std::size_t>(c.y + r) * stride;
      for (int xx = x0; xx <= x1; ++xx) layPixel(row[c.x + xx], from[xx]);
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
