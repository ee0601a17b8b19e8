#include "panes/view/QtCanvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

namespace tarnwick::panes {

namespace {

// Points from which a line is long (see strokePath).
constexpr std::size_t kLongLine = 64;

// Whether every segment of a line runs across or up and down.
bool axisAligned(const std::vector<PointF>& points) {
  for (std::size_t i = 1; i < points.size(); ++i)
    if (points[i].x != points[i - 1].x && points[i].y != points[i - 1].y) return false;
  return true;
}

QString family() {
  static QString name = [] {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/dejavu/DejaVuSans.ttf"}) {
      const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
      if (id >= 0) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) return families.front();
      }
    }
    return QStringLiteral("DejaVu Sans");
  }();
  return name;
}

QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QFont paneFont(double pixelSize) {
  QFont f(family());
  f.setPixelSize(std::max(1, static_cast<int>(pixelSize + 0.5)));
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QColor toQColor(Rgba c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }

QtCanvas::QtCanvas(QPainter& painter, double width, double height)
    : painter_(painter), width_(width), height_(height) {
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

const QFont& QtCanvas::font(double size) const {
  auto it = fonts_.find(size);
  if (it == fonts_.end()) it = fonts_.emplace(size, paneFont(size)).first;
  return it->second;
}

void QtCanvas::clear() {
  // A paint event starts from the parent's background, which a view that
  // clears must show through; an image to render into starts transparent.
  // So there is nothing to clear: writing transparent pixels here would
  // punch holes into the window.
}

void QtCanvas::fillRect(const RectF& r, Rgba colour) {
  if (r.w <= 0 || r.h <= 0) return;
  const QRectF q = toQt(r);
  const QColor c = toQColor(colour);
  // Qt's raster engine hands a fill of many rows to its thread pool, and
  // the hand-over costs more than a bar's fill itself: tall rectangles are
  // filled in bands of whole pixel rows, each too short to be handed over.
  constexpr double kBand = 64;
  if (q.height() <= kBand) {
    painter_.fillRect(q, c);
    return;
  }
  double top = q.top();
  double cut = std::floor(top / kBand) * kBand + kBand;
  while (top < q.bottom()) {
    const double bottom = std::min(cut, q.bottom());
    painter_.fillRect(QRectF(q.left(), top, q.width(), bottom - top), c);
    top = bottom;
    cut += kBand;
  }
}

void QtCanvas::frameRect(const RectF& r, Rgba colour) {
  for (const RectF& edge : frameEdges(r)) fillRect(edge, colour);
}

void QtCanvas::fillGradient(const RectF& r, Rgba top, Rgba bottom) {
  const QRectF q = toQt(r);
  QLinearGradient g(q.topLeft(), q.bottomLeft());
  g.setColorAt(0, toQColor(top));
  g.setColorAt(1, toQColor(bottom));
  painter_.fillRect(q, g);
}

namespace {

QPen penOf(const Pen& pen) {
  QPen p(toQColor(pen.colour), pen.width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
  if (!pen.dashes.empty() && pen.width > 0) {
    // Qt's dash lengths are in pen widths.
    QList<qreal> pattern;
    for (double d : pen.dashes) pattern << d / pen.width;
    p.setDashPattern(pattern);
  }
  return p;
}

}  // namespace

void QtCanvas::strokePath(const std::vector<PointF>& points, const Pen& pen, bool closed) {
  if (points.size() < 2) return;
  if (!closed && pen.dashes.empty() && points.size() > kLongLine && axisAligned(points)) {
    // A long step line (every segment across or up and down, as the
    // results pane's bankroll lines) is the union of one band a segment,
    // each reaching half the width past its ends (the square corners of
    // its joins): the bands of a column's run merged into one, filled as
    // rectangles, which costs far less than stroking thousands of segments.
    const double half = pen.width / 2;
    std::vector<QRectF> bands;
    bands.reserve(points.size());
    auto band = [&](const PointF& a, const PointF& b) {
      const double x0 = std::min(a.x, b.x) - half, x1 = std::max(a.x, b.x) + half;
      const double y0 = std::min(a.y, b.y) - half, y1 = std::max(a.y, b.y) + half;
      bands.emplace_back(QPointF(x0, height_ - y1), QPointF(x1, height_ - y0));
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
    painter_.save();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(toQColor(pen.colour));
    painter_.drawRects(bands.data(), static_cast<int>(bands.size()));
    painter_.restore();
    return;
  }
  QPainterPath path(QPointF(points[0].x, height_ - points[0].y));
  for (std::size_t i = 1; i < points.size(); ++i)
    path.lineTo(points[i].x, height_ - points[i].y);
  if (closed) path.closeSubpath();
  painter_.save();
  painter_.setPen(penOf(pen));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawPath(path);
  painter_.restore();
}

void QtCanvas::strokeLines(const std::vector<std::vector<PointF>>& lines, const Pen& pen) {
  painter_.save();
  painter_.setPen(penOf(pen));
  painter_.setBrush(Qt::NoBrush);
  if (pen.dashes.empty()) {
    // A solid line as separate segments with round caps: the same picture
    // as the joined path, without stroking one outline of thousands of
    // tiny overlapping pieces (which takes the raster engine a long time).
    std::vector<QLineF> segments;
    for (const auto& line : lines)
      for (std::size_t i = 1; i < line.size(); ++i)
        segments.emplace_back(line[i - 1].x, height_ - line[i - 1].y, line[i].x,
                              height_ - line[i].y);
    if (!segments.empty()) painter_.drawLines(segments.data(), static_cast<int>(segments.size()));
  } else {
    QPainterPath path;
    for (const auto& line : lines) {
      if (line.size() < 2) continue;
      path.moveTo(line[0].x, height_ - line[0].y);
      for (std::size_t i = 1; i < line.size(); ++i) path.lineTo(line[i].x, height_ - line[i].y);
    }
    painter_.drawPath(path);
  }
  painter_.restore();
}

double QtCanvas::pixelRatio() const {
  return painter_.device() ? painter_.device()->devicePixelRatioF() : 1.0;
}

void QtCanvas::drawPixels(double x, double y, int w, int h,
                          const std::vector<std::uint32_t>& pixels) {
  if (w <= 0 || h <= 0 || pixels.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
    return;
  // The image wraps the pixels (no copy) for the one draw.
  QImage image(reinterpret_cast<const uchar*>(pixels.data()), w, h,
               static_cast<qsizetype>(w) * 4, QImage::Format_ARGB32_Premultiplied);
  const double ratio = pixelRatio();
  image.setDevicePixelRatio(ratio);
  painter_.drawImage(QPointF(x, height_ - y - h / ratio), image);
}

void QtCanvas::fillPolygon(const std::vector<PointF>& points, Rgba colour) {
  if (points.size() < 3) return;
  QPolygonF polygon;
  for (const PointF& p : points) polygon << QPointF(p.x, height_ - p.y);
  painter_.save();
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(toQColor(colour));
  painter_.drawPolygon(polygon);
  painter_.restore();
}

namespace {

// Charts measure and write the same few texts over and over (labels, blind
// levels, counts): their widths and layouts are kept (GUI thread only), up
// to a bound, by text and size.
struct TextKey {
  std::string text;
  double size;
  bool operator<(const TextKey& o) const { return std::tie(size, text) < std::tie(o.size, o.text); }
};
constexpr std::size_t kTextCacheLimit = 4096;

}  // namespace

double QtCanvas::textWidth(std::string_view text, double size) const {
  static std::map<TextKey, double> widths;
  TextKey key{std::string(text), size};
  if (auto it = widths.find(key); it != widths.end()) return it->second;
  if (widths.size() >= kTextCacheLimit) widths.clear();
  const double w = QFontMetricsF(font(size)).horizontalAdvance(qs(text));
  widths.emplace(std::move(key), w);
  return w;
}

void QtCanvas::drawText(std::string_view text, double x, double y, double size, Rgba colour) {
  const QFont& f = font(size);
  const QFontMetricsF fm(f);
  painter_.setFont(f);
  painter_.setPen(toQColor(colour));
  static std::map<TextKey, QStaticText> laidOut;
  TextKey key{std::string(text), size};
  auto it = laidOut.find(key);
  if (it == laidOut.end()) {
    if (laidOut.size() >= kTextCacheLimit) laidOut.clear();
    QStaticText t(qs(text));
    t.setTextFormat(Qt::PlainText);
    t.setPerformanceHint(QStaticText::AggressiveCaching);
    t.prepare(QTransform(), f);
    it = laidOut.emplace(std::move(key), std::move(t)).first;
  }
  painter_.drawStaticText(QPointF(x, height_ - y - fm.descent() - fm.ascent()), it->second);
}

namespace {

// Turned captions are many (a block of street bars has one per bar) and
// the same from one repaint to the next. Drawing turned text makes Qt
// rasterise every glyph anew, so a caption is drawn upright once into an
// image, turned a quarter turn exactly, and kept.
struct TurnedKey {
  std::string text;
  double size;
  QRgb colour;
  qreal dpr;
  bool operator<(const TurnedKey& o) const {
    return std::tie(text, size, colour, dpr) < std::tie(o.text, o.size, o.colour, o.dpr);
  }
};
constexpr int kTurnedMargin = 2;
constexpr std::size_t kTurnedCacheLimit = 1024;

const QImage& turnedImage(const TurnedKey& key, const QFont& font) {
  static std::map<TurnedKey, QImage> cache;  // GUI thread only
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  if (cache.size() >= kTurnedCacheLimit) cache.clear();
  const QFontMetricsF fm(font);
  const QString text = qs(key.text);
  const double w = fm.horizontalAdvance(text) + 2 * kTurnedMargin;
  const double h = fm.ascent() + fm.descent() + 2 * kTurnedMargin;
  QImage upright(static_cast<int>(std::ceil(w * key.dpr)), static_cast<int>(std::ceil(h * key.dpr)),
                 QImage::Format_ARGB32_Premultiplied);
  upright.setDevicePixelRatio(key.dpr);
  upright.fill(Qt::transparent);
  {
    QPainter p(&upright);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(font);
    p.setPen(QColor::fromRgba(key.colour));
    p.drawText(QPointF(kTurnedMargin, kTurnedMargin + fm.ascent()), text);
  }
  QImage turned = upright.transformed(QTransform().rotate(-90));
  turned.setDevicePixelRatio(key.dpr);
  return cache.emplace(key, std::move(turned)).first->second;
}

}  // namespace

void QtCanvas::drawTextTurned(std::string_view text, PointF pivot, double along, double across,
                              double size, Rgba colour) {
  // A quarter turn counter-clockwise: the text reads upward, starting
  // `along` above the pivot, its line box ending `across` left of it.
  const QFont& f = font(size);
  const QFontMetricsF fm(f);
  const double lineHeight = fm.ascent() + fm.descent();
  const double textWidth = fm.horizontalAdvance(qs(text));
  const qreal dpr = painter_.device() ? painter_.device()->devicePixelRatioF() : 1.0;
  const QImage& image =
      turnedImage({std::string(text), size, toQColor(colour).rgba(), dpr}, f);
  const double x = pivot.x - across - lineHeight - kTurnedMargin;
  const double y = (height_ - pivot.y) - along - textWidth - kTurnedMargin;
  painter_.drawImage(QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))), image);
}

}  // namespace tarnwick::panes

namespace tarnwick::panes {

namespace {

// A 12 x 12 dot: a disc in the colour with a light rim, slightly shaded.
QImage makeDot(std::optional<Rgba> colour) {
  QImage img(12, 12, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  if (!colour) {
    p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return img;
  }
  const QColor c = toQColor(*colour);
  QRadialGradient g(QPointF(4.5, 4.0), 7.0);
  g.setColorAt(0, c.lighter(135));
  g.setColorAt(1, c.darker(115));
  p.setPen(QPen(QColor(255, 255, 255, 210), 1.2));
  p.setBrush(g);
  p.drawEllipse(QRectF(1.1, 1.1, 9.8, 9.8));
  return img;
}

}  // namespace

const QImage& paneImage(std::string_view name) {
  static const std::map<std::string, QImage, std::less<>> images = [] {
    std::map<std::string, QImage, std::less<>> m;
    m["herodot1"] = makeDot(ThemeColours(0).getPlayer1Color());
    m["herodot2"] = makeDot(ThemeColours(2).getPlayer1Color());
    m["player1dot1"] = makeDot(ThemeColours(0).getPlayer2Color());
    m["player2dot1"] = makeDot(ThemeColours(0).getPlayer3Color());
    m["player3dot1"] = makeDot(ThemeColours(0).getPlayer4Color());
    m["nodot1"] = makeDot(std::nullopt);
    return m;
  }();
  static const QImage none;
  auto it = images.find(name);
  return it == images.end() ? none : it->second;
}

namespace {

// A picture's rows as spans: the columns each row paints (from its first
// to its last painted pixel) and a run of columns it paints opaque; empty
// spans have last < first.
struct PictureSpans {
  struct Span {
    int first = 0, last = -1;
  };
  std::vector<Span> painted, opaque;
};

PictureSpans pictureSpans(const QImage& img) {
  PictureSpans spans;
  for (int y = 0; y < img.height(); ++y) {
    PictureSpans::Span painted, opaque, run;
    for (int x = 0; x < img.width(); ++x) {
      const int alpha = qAlpha(img.pixel(x, y));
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
    spans.painted.push_back(painted);
    spans.opaque.push_back(opaque);
  }
  return spans;
}

// The canvas pixels that an opaque pixel of a copy already covers, a bit
// each.
class CoverMask {
 public:
  // All uncovered; the bits' room is kept from the mask before.
  CoverMask(int w, int h, std::vector<std::uint64_t>& bits)
      : w_(w), h_(h), words_((w + 63) / 64), bits_(bits) {
    bits_.assign(static_cast<std::size_t>(words_) * static_cast<std::size_t>(h), 0);
  }

  // Whether every pixel of row y from x0 to x1 is covered; pixels off the
  // canvas never are.
  bool covered(int y, int x0, int x1) const {
    if (y < 0 || y >= h_ || x0 < 0 || x1 >= w_) return false;
    for (int x = x0; x <= x1;) {
      const int bit = x & 63, n = std::min(64 - bit, x1 - x + 1);
      const std::uint64_t want = (n == 64 ? ~0ull : ((1ull << n) - 1)) << bit;
      if ((word(y, x) & want) != want) return false;
      x += n;
    }
    return true;
  }
  void cover(int y, int x0, int x1) {
    if (y < 0 || y >= h_) return;
    x0 = std::max(x0, 0), x1 = std::min(x1, w_ - 1);
    for (int x = x0; x <= x1;) {
      const int bit = x & 63, n = std::min(64 - bit, x1 - x + 1);
      word(y, x) |= (n == 64 ? ~0ull : ((1ull << n) - 1)) << bit;
      x += n;
    }
  }

 private:
  std::uint64_t& word(int y, int x) {
    return bits_[static_cast<std::size_t>(y) * static_cast<std::size_t>(words_) +
                 static_cast<std::size_t>(x / 64)];
  }
  std::uint64_t word(int y, int x) const { return const_cast<CoverMask*>(this)->word(y, x); }

  int w_, h_, words_;
  std::vector<std::uint64_t>& bits_;
};

}  // namespace

void QtCanvas::drawImages(const std::vector<ImageRun>& runs) {
  // Every copy, with where it lands (whole pixels: the picture is copied,
  // not resampled).
  struct Copy {
    const QImage* image;
    const PictureSpans* spans;
    QPoint at;
    bool shown = true;
  };
  std::map<const QImage*, PictureSpans> spans;
  // Kept between drawings (a drawing of a long career has tens of
  // thousands of copies: fresh memory for them each time costs more than
  // the drawing).
  thread_local std::vector<Copy> copies;
  copies.clear();
  for (const ImageRun& run : runs) {
    const QImage& img = paneImage(run.name);
    if (img.isNull()) continue;
    auto found = spans.find(&img);
    if (found == spans.end()) found = spans.emplace(&img, pictureSpans(img)).first;
    for (const PointF& p : run.at)
      copies.push_back({&img, &found->second,
                        QPoint(static_cast<int>(std::lround(p.x)),
                               static_cast<int>(std::lround(height_ - p.y - img.height())))});
  }
  // A copy whose every painted pixel later copies cover with opaque ones
  // changes nothing: found from the top down and left out, so a dense
  // cloud of dots costs the copies that show. Only plain painting (full
  // opacity, source over) is thinned, so the picture is the same.
  const int W = static_cast<int>(width_), H = static_cast<int>(height_);
  if (painter_.opacity() == 1.0 &&
      painter_.compositionMode() == QPainter::CompositionMode_SourceOver && W > 0 && H > 0 &&
      copies.size() > 1) {
    thread_local std::vector<std::uint64_t> bits;
    CoverMask mask(W, H, bits);
    for (auto c = copies.rbegin(); c != copies.rend(); ++c) {
      const PictureSpans& sp = *c->spans;
      const int rows = static_cast<int>(sp.painted.size());
      c->shown = false;
      for (int r = 0; r < rows && !c->shown; ++r) {
        const auto& span = sp.painted[static_cast<std::size_t>(r)];
        if (span.last >= span.first &&
            !mask.covered(c->at.y() + r, c->at.x() + span.first, c->at.x() + span.last))
          c->shown = true;
      }
      if (!c->shown) continue;
      for (int r = 0; r < rows; ++r) {
        const auto& span = sp.opaque[static_cast<std::size_t>(r)];
        if (span.last >= span.first)
          mask.cover(c->at.y() + r, c->at.x() + span.first, c->at.x() + span.last);
      }
    }
  }
  for (const Copy& c : copies)
    if (c.shown) painter_.drawImage(c.at, *c.image);
}

}  // namespace tarnwick::panes
