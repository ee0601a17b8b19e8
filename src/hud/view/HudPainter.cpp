// Painting the HUD scene (see HudPainter.h).

#include "hud/view/HudPainter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "panes/view/QtCanvas.h"

namespace tarnwick::hud {

namespace {

// Turns prepared scene items into QPainter calls in list order, so a later item covers an earlier
// one. Both paint overloads end in paintItems, which trims the caches first and then takes panel
// pictures, fonts and converted strings from them, adding what is absent. Measuring and drawing
// round a font size by the same rule, so a width taken for the layout holds for the text drawn.
// The drawn picture and panelRegion share one whole-pixel rectangle, which keeps a window's shape
// in step with its plates.
QColor qcolour(Rgba c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }

// The rounding of a panel plate `h` pixels high.
qreal cornerRadius(int h) { return std::min<qreal>(5, h / 4.0); }

// Where a panel's picture goes: its rectangle's top-left at whole pixels,
// its size rounded to whole pixels.
QRect panelPixels(const RectF& rect) {
  // Place and size are rounded apart: x 10.4 and w 20.4 give 10 and 20, though the right edge at
  // 30.8 would round to 31. A panel moved by a fraction of a pixel so keeps its size and its
  // cached picture.
  return QRect(static_cast<int>(std::round(rect.x)), static_cast<int>(std::round(rect.y)),
               static_cast<int>(std::lround(rect.w)), static_cast<int>(std::lround(rect.h)));
}

// Rows of each layout (counts of statistics per row) for its lines.
std::vector<int> rowsOf(PanelImage image) {
  // The counts of a layout add up to its number of statistics: fourA is 2 + 1 + 1. A row of 2 gets
  // a middle line in panelImage, a row of 1 none.
  switch (image) {
    case PanelImage::one: return {1};
    case PanelImage::twoSide: return {2};
    case PanelImage::twoStacked: return {1, 1};
    case PanelImage::threeA: return {1, 2};
    case PanelImage::threeB: return {2, 1};
    case PanelImage::threeC: return {1, 1, 1};
    case PanelImage::four: return {2, 2};
    case PanelImage::fourA: return {2, 1, 1};
    case PanelImage::fourB: return {1, 2, 1};
    case PanelImage::fourC: return {1, 1, 2};
    case PanelImage::fiveA: return {1, 2, 2};
    case PanelImage::fiveB: return {2, 1, 2};
    case PanelImage::fiveC: return {2, 2, 1};
    case PanelImage::six: return {2, 2, 2};
  }
  return {1};
}

}  // namespace

QImage panelImage(PanelImage image, bool tablePanel, int w, int h, qreal dpr) {
  // Rounded up so that the last partial pixel has room: 101 at a ratio of 1.25 is 126.25, so 127
  // pixels. At least 1, since a painter cannot open an image without pixels.
  QImage img(std::max(1, static_cast<int>(std::ceil(w * dpr))),
             std::max(1, static_cast<int>(std::ceil(h * dpr))), QImage::Format_ARGB32_Premultiplied);
  // From here on the painter works in w x h units, whatever the ratio; this has to be set before
  // the painter opens the image.
  img.setDevicePixelRatio(dpr);
  // A new QImage holds undefined pixels, and those outside the rounded corners are never painted.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Half a unit inside, because a pen of width 1 is centred on its outline: the border then covers
  // 0 to 1 on the left and w - 1 to w on the right.
  const QRectF r(0.5, 0.5, w - 1.0, h - 1.0);
  const qreal radius = cornerRadius(h);
  QLinearGradient fill(0, 0, 0, h);
  fill.setColorAt(0, tablePanel ? QColor(34, 38, 46, 236) : QColor(30, 34, 42, 232));
  fill.setColorAt(1, tablePanel ? QColor(18, 20, 26, 236) : QColor(14, 16, 21, 232));
  p.setBrush(fill);
  p.setPen(QPen(QColor(255, 255, 255, 70), 1));
  p.drawRoundedRect(r, radius, radius);
  if (!tablePanel) {
    const std::vector<int> rows = rowsOf(image);
    // With h 60 and three rows each is 20 high: separators at 20 and 40, none at the top edge.
    const qreal rowH = static_cast<qreal>(h) / static_cast<qreal>(rows.size());
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const qreal top = rowH * static_cast<qreal>(i);
      if (i > 0) p.drawLine(QPointF(3, top), QPointF(w - 3, top));
      if (rows[i] == 2) p.drawLine(QPointF(w / 2.0, top + 3), QPointF(w / 2.0, top + rowH - 3));
    }
  }
  return img;
}

QRegion panelRegion(const RectF& rect) {
  const QRect r = panelPixels(rect);
  if (r.isEmpty()) return {};
  const qreal radius = cornerRadius(r.height());
  QPainterPath plate;
  plate.addRoundedRect(QRectF(r), radius, radius);
  return QRegion(plate.toFillPolygon().toPolygon());
}

HudPainter::HudPainter() = default;

// Sizes round to the nearest whole pixel and to 1 at least: 12.5 gives 13, 0 gives 1. The returned
// reference outlives later insertions, as map nodes do not move.
const QFont& HudPainter::font(float pixelSize) {
  const int px = std::max(1, static_cast<int>(pixelSize + 0.5f));
  auto it = fonts_.find(px);
  if (it == fonts_.end()) it = fonts_.emplace(px, panes::paneFont(px)).first;
  return it->second;
}

const QString& HudPainter::qtext(const std::string& text) {
  auto it = strings_.find(text);
  if (it == strings_.end()) it = strings_.emplace(text, QString::fromStdString(text)).first;
  return it->second;
}

// Sizes that round to the same pixel size share one entry. bySize stays valid through font() and
// qtext(), which touch other maps.
TextSize HudPainter::measure(const std::string& text, float pixelSize) {
  const int px = std::max(1, static_cast<int>(pixelSize + 0.5f));
  auto& bySize = sizes_[text];
  auto it = bySize.find(px);
  if (it != bySize.end()) return it->second;
  const QFontMetricsF m(font(pixelSize));
  const TextSize size{static_cast<float>(m.horizontalAdvance(qtext(text))),
                      static_cast<float>(m.height())};
  bySize.emplace(px, size);
  return size;
}

// The table panel's plate does not depend on its layout, so -1 stands in the key for every image.
// The reference is to be used before the next call, as an insertion may move the hash's entries.
const QPixmap& HudPainter::panelPixmap(const SceneItem& item, qreal dpr) {
  const QRect at = panelPixels(item.rect);
  const int w = at.width(), h = at.height();
  const bool table = item.kind == SceneItem::Kind::tablePanel;
  const QString key = QStringLiteral("%1/%2/%3x%4@%5")
                          .arg(table ? -1 : static_cast<int>(item.image))
                          .arg(table)
                          .arg(w)
                          .arg(h)
                          .arg(dpr);
  auto it = pixmaps_.find(key);
  if (it == pixmaps_.end())
    it = pixmaps_.insert(key, QPixmap::fromImage(panelImage(item.image, table, w, h, dpr)));
  return *it;
}

void HudPainter::paint(QPainter& painter, const HudScene& scene, QPointF origin) {
  paintItems(painter, scene.items, 0, scene.items.size(), origin);
}

void HudPainter::paint(QPainter& painter, const HudScene& scene, const SceneTable& table,
                       QPointF origin) {
  paintItems(painter, scene.items, table.firstItem, table.endItem, origin);
}

void HudPainter::forgetOldEntries() {
  // The texts change with every hand (hand counts, figures, results): the
  // kept sizes start again once they are many, as do the panel pictures
  // when tables have taken many sizes.
  constexpr std::size_t kTextsKept = 4096, kPicturesKept = 256;
  // Runs before the paint loop only: clearing there would void references from qtext() still in
  // use.
  if (strings_.size() > kTextsKept || sizes_.size() > kTextsKept) {
    strings_.clear();
    sizes_.clear();
  }
  if (static_cast<std::size_t>(pixmaps_.size()) > kPicturesKept) pixmaps_.clear();
}

void HudPainter::paintItems(QPainter& painter, const std::vector<SceneItem>& items,
                            std::size_t first, std::size_t end, QPointF origin) {
  forgetOldEntries();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  // The scene point `origin` lands on the painter's (0, 0): with origin (100, 50) an item at (120,
  // 60) is drawn at (20, 10).
  painter.translate(-origin);
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  end = std::min(end, items.size());
  for (std::size_t k = first; k < end; ++k) {
    const SceneItem& item = items[k];
    const QRectF r(item.rect.x, item.rect.y, item.rect.w, item.rect.h);
    switch (item.kind) {
      case SceneItem::Kind::seatPanel:
      case SceneItem::Kind::tablePanel:
        painter.drawPixmap(panelPixels(item.rect).topLeft(), panelPixmap(item, dpr));
        break;
      case SceneItem::Kind::fill: painter.fillRect(r, qcolour(item.colour)); break;
      case SceneItem::Kind::text: {
        const QFont& f = font(item.pixelSize);
        painter.setFont(f);
        painter.setPen(qcolour(item.colour));
        QString text = qtext(item.text);
        // Half a pixel of tolerance: with a maximum of 80 a width of 80.4 is drawn whole, while
        // 80.6 ends in an ellipsis.
        if (measure(item.text, item.pixelSize).w > item.maxWidth + 0.5f)
          text = QFontMetricsF(f).elidedText(text, Qt::ElideRight, item.maxWidth);
        // One pixel more on both sides leaves the centre where it was and gives room to a text
        // that passed by the tolerance.
        painter.drawText(r.adjusted(-1, 0, 1, 0), Qt::AlignCenter | Qt::TextSingleLine, text);
        break;
      }
    }
  }
  painter.restore();
}

}  // namespace tarnwick::hud
