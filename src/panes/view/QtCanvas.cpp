#include "panes/view/QtCanvas.h"

#include "panes/PictureCopies.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStaticText>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tarnwick::panes {

namespace {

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

// The toolkit's raster painter fills with 256-bit vector code and returns
// without clearing the vectors' upper halves. Until they are cleared, every
// 128-bit vector instruction of ours (the charts' floating-point sums, the
// dots' masks and blends) waits on them: the chart code around the
// toolkit's calls ran several times slower. So each drawing call clears
// them when it returns (one instruction, on processors that have them).
#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx")]] void zeroUpperHalves() { _mm256_zeroupper(); }
#endif

void clearUpperHalves() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
  if (has) zeroUpperHalves();
#endif
}

struct ClearVectorsAfter {
  ClearVectorsAfter() = default;
  ClearVectorsAfter(const ClearVectorsAfter&) = delete;
  ClearVectorsAfter& operator=(const ClearVectorsAfter&) = delete;
  ~ClearVectorsAfter() { clearUpperHalves(); }
};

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
  const ClearVectorsAfter clean;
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
  const ClearVectorsAfter clean;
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
  const ClearVectorsAfter clean;
  if (points.size() < 2) return;
  if (isLongStepLine(points, pen, closed)) {
    // A long step line (as the results pane's bankroll lines) is the union
    // of its bands, filled as rectangles, which costs far less than
    // stroking thousands of segments.
    std::vector<QRectF> bands;
    for (const RectF& band : stepLineBands(points, pen.width)) bands.push_back(toQt(band));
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
  const ClearVectorsAfter clean;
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
  const ClearVectorsAfter clean;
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
  const ClearVectorsAfter clean;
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
// levels, counts): their widths and layouts are kept, up to a bound, by
// text and size, per thread (a worker draws charts too, and the toolkit's
// fonts belong to the thread that uses them).
struct TextKey {
  std::string text;
  double size;
  bool operator<(const TextKey& o) const { return std::tie(size, text) < std::tie(o.size, o.text); }
};
constexpr std::size_t kTextCacheLimit = 4096;

}  // namespace

double QtCanvas::textWidth(std::string_view text, double size) const {
  thread_local std::map<TextKey, double> widths;  // fonts are per thread
  TextKey key{std::string(text), size};
  if (auto it = widths.find(key); it != widths.end()) return it->second;
  if (widths.size() >= kTextCacheLimit) widths.clear();
  const double w = QFontMetricsF(font(size)).horizontalAdvance(qs(text));
  widths.emplace(std::move(key), w);
  return w;
}

void QtCanvas::drawText(std::string_view text, double x, double y, double size, Rgba colour) {
  const ClearVectorsAfter clean;
  const QFont& f = font(size);
  const QFontMetricsF fm(f);
  painter_.setFont(f);
  painter_.setPen(toQColor(colour));
  thread_local std::map<TextKey, QStaticText> laidOut;  // fonts are per thread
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
  thread_local std::map<TurnedKey, QImage> cache;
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
  const ClearVectorsAfter clean;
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

namespace {

// A named picture and its pixels.
struct NamedPicture {
  QImage image;
  Picture pixels;
};

NamedPicture named(QImage image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < argb.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
    pixels.insert(pixels.end(), row, row + argb.width());
  }
  Picture p = makePicture(argb.width(), argb.height(), std::move(pixels));
  return {std::move(image), std::move(p)};
}

const NamedPicture* namedPicture(std::string_view name) {
  static const std::map<std::string, NamedPicture, std::less<>> pictures = [] {
    std::map<std::string, NamedPicture, std::less<>> m;
    m["herodot1"] = named(makeDot(ThemeColours(0).getPlayer1Color()));
    m["herodot2"] = named(makeDot(ThemeColours(2).getPlayer1Color()));
    m["player1dot1"] = named(makeDot(ThemeColours(0).getPlayer2Color()));
    m["player2dot1"] = named(makeDot(ThemeColours(0).getPlayer3Color()));
    m["player3dot1"] = named(makeDot(ThemeColours(0).getPlayer4Color()));
    m["nodot1"] = named(makeDot(std::nullopt));
    return m;
  }();
  auto it = pictures.find(name);
  return it == pictures.end() ? nullptr : &it->second;
}

}  // namespace

const QImage& paneImage(std::string_view name) {
  static const QImage none;
  const NamedPicture* p = namedPicture(name);
  return p ? p->image : none;
}

namespace {

// std::lround for the places of picture copies (tens of thousands a
// drawing: a library call apiece shows), the library's beyond the range.
// Places are mostly whole already (the charts round them): those are
// taken as they are, inline.
[[gnu::noinline]] int nearestWholeSlow(double v) {
  if (!(std::fabs(v) < 1e9)) return static_cast<int>(std::lround(std::clamp(v, -1e9, 1e9)));
  const auto t = static_cast<std::int64_t>(v);  // toward zero
  const double f = v - static_cast<double>(t);
  return static_cast<int>(t + (f >= 0.5) - (f <= -0.5));
}

inline int nearestWhole(double v) {
  if (std::fabs(v) < 1e9) {
    const auto t = static_cast<int>(v);
    if (static_cast<double>(t) == v) return t;
  }
  return nearestWholeSlow(v);
}

}  // namespace

void QtCanvas::drawImages(const std::vector<ImageRun>& runs) {
  // Cleared before the work below too: the painter may have been used
  // outside this canvas.
  clearUpperHalves();
  const ClearVectorsAfter clean;
  // Every copy, with where it lands (whole pixels: the picture is copied,
  // not resampled). Kept between drawings (a drawing of a long career has
  // tens of thousands of copies: fresh memory for them each time costs
  // more than the drawing).
  thread_local std::vector<PictureCopy> copies;
  thread_local std::vector<const QImage*> images;
  copies.clear();
  images.clear();
  for (const ImageRun& run : runs) {
    const NamedPicture* p = namedPicture(run.name);
    if (!p) continue;
    const double h = p->pixels.height;
    for (const PointF& at : run.at) {
      copies.push_back({&p->pixels, nearestWhole(at.x), nearestWhole(height_ - at.y - h)});
      images.push_back(&p->image);
    }
  }
  // Copies hidden under later ones are left out, so a dense cloud of dots
  // costs the copies that show. Only plain painting (full opacity, source
  // over) is thinned, so the picture is the same.
  const bool plain = painter_.opacity() == 1.0 &&
                     painter_.compositionMode() == QPainter::CompositionMode_SourceOver;
  if (plain) {
    thread_local std::vector<std::uint64_t> bits;
    hideCoveredCopies(copies, static_cast<int>(width_), static_cast<int>(height_), bits);
  }
  // On an image of premultiplied pixels, one device pixel a unit, nothing
  // turned, moved or cut, the copies are laid straight into its pixels:
  // the toolkit's own sums, without its setting up of each image drawn.
  if (QImage* target = plainImage(); plain && target) {
    // The painter writes where the image's pixels are shared, so do we.
    auto* pixels = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(target->constBits()));
    layShownCopies(copies, pixels, target->width(), target->height(),
                   static_cast<std::size_t>(target->bytesPerLine()) / 4);
    return;
  }
  for (std::size_t i = 0; i < copies.size(); ++i)
    if (copies[i].shown) painter_.drawImage(QPoint(copies[i].x, copies[i].y), *images[i]);
}

QImage* QtCanvas::plainImage() const {
  QPaintEngine* engine = painter_.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || painter_.hasClipping() ||
      painter_.deviceTransform().type() != QTransform::TxNone)
    return nullptr;
  QPaintDevice* device = engine->paintDevice();
  if (!device || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1.0 ||
      image->bytesPerLine() % 4 != 0)
    return nullptr;
  return image;
}

}  // namespace tarnwick::panes
