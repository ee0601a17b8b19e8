#pragma once

// Paints a prepared HudScene with QPainter: the seat and table panel
// backgrounds (drawn here in code, kept as pixmaps per image and size), the
// statistic texts as plain text cut to their panel, and the bar graphs.
// Text sizes are measured once per (text, size) and kept, up to a bound.

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QRegion>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "hud/HudScene.h"

namespace tarnwick::hud {

class HudPainter {
 public:
  HudPainter();
  // The size of a text in the panels' font (DejaVu Sans) at a pixel size.
  TextSize measure(const std::string& text, float pixelSize);
  MeasureText measurer() {
    return [this](const std::string& t, float px) { return measure(t, px); };
  }
  // Paints the scene with its origin at `origin` of the painter.
  void paint(QPainter& painter, const HudScene& scene, QPointF origin = {});
  // Paints the part of the scene drawn over one table.
  void paint(QPainter& painter, const HudScene& scene, const SceneTable& table, QPointF origin);

 private:
  void paintItems(QPainter& painter, const std::vector<SceneItem>& items, std::size_t first,
                  std::size_t end, QPointF origin);
  const QFont& font(float pixelSize);
  const QPixmap& panelPixmap(const SceneItem& item, qreal dpr);
  const QString& qtext(const std::string& text);
  // Keeps the caches below from growing for as long as the program runs.
  void forgetOldEntries();

  std::map<int, QFont> fonts_;
  std::unordered_map<std::string, std::map<int, TextSize>> sizes_;
  std::unordered_map<std::string, QString> strings_;
  QHash<QString, QPixmap> pixmaps_;
};

// A panel background as a picture of w x h pixels: a dark rounded plate
// with the row and column lines of its layout (the table panel: a plain
// plate).
QImage panelImage(PanelImage image, bool tablePanel, int w, int h, qreal dpr);
// The screen pixels a panel's picture covers where the painter draws it:
// its rectangle without the corners the rounding leaves empty.
QRegion panelRegion(const RectF& rect);

}  // namespace tarnwick::hud
