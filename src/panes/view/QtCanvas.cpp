#include "panes/view/QtCanvas.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>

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
  painter_.fillRect(toQt(r), toQColor(colour));
}

void QtCanvas::frameRect(const RectF& r, Rgba colour) {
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

void QtCanvas::fillGradient(const RectF& r, Rgba top, Rgba bottom) {
  const QRectF q = toQt(r);
  QLinearGradient g(q.topLeft(), q.bottomLeft());
  g.setColorAt(0, toQColor(top));
  g.setColorAt(1, toQColor(bottom));
  painter_.fillRect(q, g);
}

void QtCanvas::strokePath(const std::vector<PointF>& points, const Pen& pen, bool closed) {
  if (points.size() < 2) return;
  QPainterPath path(QPointF(points[0].x, height_ - points[0].y));
  for (std::size_t i = 1; i < points.size(); ++i)
    path.lineTo(points[i].x, height_ - points[i].y);
  if (closed) path.closeSubpath();
  QPen p(toQColor(pen.colour), pen.width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
  if (!pen.dashes.empty() && pen.width > 0) {
    // Qt's dash lengths are in pen widths.
    QList<qreal> pattern;
    for (double d : pen.dashes) pattern << d / pen.width;
    p.setDashPattern(pattern);
  }
  painter_.save();
  painter_.setPen(p);
  painter_.setBrush(Qt::NoBrush);
  painter_.drawPath(path);
  painter_.restore();
}

double QtCanvas::textWidth(std::string_view text, double size) const {
  return QFontMetricsF(font(size)).horizontalAdvance(qs(text));
}

void QtCanvas::drawText(std::string_view text, double x, double y, double size, Rgba colour) {
  const QFont& f = font(size);
  const double descent = QFontMetricsF(f).descent();
  painter_.setFont(f);
  painter_.setPen(toQColor(colour));
  painter_.drawText(QPointF(x, height_ - y - descent), qs(text));
}

void QtCanvas::drawTextTurned(std::string_view text, PointF pivot, double along, double across,
                              double size, Rgba colour) {
  const QFont& f = font(size);
  const double descent = QFontMetricsF(f).descent();
  painter_.save();
  painter_.translate(pivot.x, height_ - pivot.y);
  // A quarter turn counter-clockwise (Qt's angles turn clockwise): the
  // text reads upward; its line box stands `across` left of the pivot.
  painter_.rotate(-90);
  painter_.setFont(f);
  painter_.setPen(toQColor(colour));
  painter_.drawText(QPointF(along, -across - descent), qs(text));
  painter_.restore();
}

}  // namespace tarnwick::panes
