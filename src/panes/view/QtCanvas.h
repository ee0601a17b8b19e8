#pragma once

// The drawing canvas of the panes over a QPainter: turns the charts' y-up
// coordinates into Qt's y-down ones, draws antialiased, and writes in the
// program's one font (DejaVu Sans) at pixel sizes, so text widths are the
// same on every machine.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <map>

#include "panes/Canvas.h"

namespace tarnwick::panes {

// The panes' font at a pixel size (DejaVu Sans, loaded once).
QFont paneFont(double pixelSize);
QColor toQColor(Rgba c);
// The panes' named pictures, drawn once and kept ("herodot1", "herodot2",
// "player1dot1" .. "player3dot1", "nodot1": the 12 x 12 dots of the
// results pane); a null image for an unknown name.
const QImage& paneImage(std::string_view name);

class QtCanvas : public Canvas {
 public:
  // Draws on `painter` over a view `width` x `height`.
  QtCanvas(QPainter& painter, double width, double height);

  double width() const override { return width_; }
  double height() const override { return height_; }
  double pixelRatio() const override;
  // Nothing to do: see the definition.
  void clear() override;
  void fillRect(const RectF& r, Rgba colour) override;
  void frameRect(const RectF& r, Rgba colour) override;
  void fillGradient(const RectF& r, Rgba top, Rgba bottom) override;
  void strokePath(const std::vector<PointF>& points, const Pen& pen, bool closed) override;
  void strokeLines(const std::vector<std::vector<PointF>>& lines, const Pen& pen) override;
  void fillPolygon(const std::vector<PointF>& points, Rgba colour) override;
  void drawImages(const std::vector<ImageRun>& runs) override;
  void drawPixels(double x, double y, int w, int h,
                  const std::vector<std::uint32_t>& pixels) override;
  double textWidth(std::string_view text, double size) const override;
  void drawText(std::string_view text, double x, double y, double size, Rgba colour) override;
  void drawTextTurned(std::string_view text, PointF pivot, double along, double across,
                      double size, Rgba colour) override;

 private:
  QRectF toQt(const RectF& r) const { return {r.x, height_ - r.y - r.h, r.w, r.h}; }
  const QFont& font(double size) const;
  // The image the painter draws on when its pixels can be written
  // straight: premultiplied, one pixel a unit, no transform and no clip.
  QImage* plainImage() const;

  QPainter& painter_;
  double width_, height_;
  mutable std::map<double, QFont> fonts_;
};

}  // namespace tarnwick::panes
