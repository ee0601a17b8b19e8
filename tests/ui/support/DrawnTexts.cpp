/*
 * Paints a widget into a device whose engine discards shapes and pictures and keeps the string of
 * each text item handed to it. Cached scene items are switched to direct drawing for the one
 * render and get their modes back afterwards. The device owns the engine, so the list is copied
 * out before both go at the end of the call.
 */
#include "ui/support/DrawnTexts.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QWidget>
#include <climits>
#include <utility>
#include <vector>

namespace tarnwick::testing {
namespace {

// Takes every feature, so that the painter hands texts over as texts.
class TextKeeper : public QPaintEngine {
 public:
  TextKeeper() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  // Everything else is drawn nowhere.
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawPath(const QPainterPath&) override {}
  void drawRects(const QRect*, int) override {}
  void drawRects(const QRectF*, int) override {}
  void drawLines(const QLine*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawEllipse(const QRect&) override {}
  void drawPoints(const QPointF*, int) override {}
  void drawPoints(const QPoint*, int) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  // Text laid out in several runs or lines comes as several items, so one label can give more than
  // one entry.
  void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
  Type type() const override { return QPaintEngine::User; }

  QStringList texts;
};

class TextDevice : public QPaintDevice {
 public:
  explicit TextDevice(QSize size) : size_(size) {}
  QPaintEngine* paintEngine() const override { return &keeper; }
  // Mutable because paintEngine() is const yet has to hand out an engine that can be painted with.
  mutable TextKeeper keeper;

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      // Millimetres at 96 dots per inch: 960 pixels are 10 inches, or 254 mm. The division drops
      // the fraction, so 800 pixels give 211.
      case PdmWidthMM: return size_.width() * 254 / 960;
      case PdmHeightMM: return size_.height() * 254 / 960;
      case PdmNumColors: return INT_MAX;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      // Qt reads this metric as the ratio times a fixed scale, so returning the scale itself means
      // 1, in step with the plain ratio above.
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  QSize size_;
};

}  // namespace

QStringList drawnTexts(QWidget& widget) {
  // Items that keep their drawing as a picture draw their texts anew.
  std::vector<std::pair<QGraphicsItem*, QGraphicsItem::CacheMode>> cached;
  for (QGraphicsView* view : widget.findChildren<QGraphicsView*>())
    if (view->scene())
      for (QGraphicsItem* item : view->scene()->items())
        if (item->cacheMode() != QGraphicsItem::NoCache) {
          // The mode is noted before it is changed. A scene shown in two views is walked twice,
          // but the second time its items already have NoCache and are passed over, so each item
          // is noted once, with its real mode.
          cached.emplace_back(item, item->cacheMode());
          item->setCacheMode(QGraphicsItem::NoCache);
        }
  TextDevice device(widget.size());
  widget.render(&device);
  for (const auto& [item, mode] : cached) item->setCacheMode(mode);
  return device.keeper.texts;
}

}  // namespace tarnwick::testing
