#pragma once

// The recording twin of the drawing canvas: it keeps every call as a shape
// (filled or framed rectangle, gradient, path, text), in order, so that the
// tests of the chart code check the rectangles, colours and texts drawn.
// Text widths follow a fixed model (0.6 of the size per character) unless
// the test gives its own measure.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "panes/Canvas.h"

namespace tarnwick::panes {

struct Shape {
  enum class Kind { Clear, Fill, Frame, Gradient, Path, Text, TurnedText, Polygon, Image, Pixels };
  Kind kind = Kind::Fill;
  RectF rect;           // Fill, Frame, Gradient, Pixels (w and h in pixels)
  Rgba colour;          // Fill, Frame, Path (the pen's), Text, TurnedText; Gradient: top
  Rgba colour2;         // Gradient: bottom
  std::vector<PointF> points;  // Path, Polygon
  Pen pen;              // Path
  bool closed = false;  // Path
  std::string text;     // Text, TurnedText; Image: the picture's name
  PointF at;            // Text, Image: (x, y); TurnedText: the pivot
  double along = 0, across = 0;  // TurnedText
  double size = 0;      // Text, TurnedText
};

class RecordingCanvas : public Canvas {
 public:
  using Measure = std::function<double(std::string_view, double)>;

  RecordingCanvas(double width, double height, Measure measure = {})
      : width_(width), height_(height), measure_(std::move(measure)) {}

  double width() const override { return width_; }
  double height() const override { return height_; }
  void clear() override;
  void fillRect(const RectF& r, Rgba colour) override;
  void frameRect(const RectF& r, Rgba colour) override;
  void fillGradient(const RectF& r, Rgba top, Rgba bottom) override;
  void strokePath(const std::vector<PointF>& points, const Pen& pen, bool closed) override;
  void fillPolygon(const std::vector<PointF>& points, Rgba colour) override;
  // One Image shape per point.
  void drawImages(const std::vector<ImageRun>& runs) override;
  void drawPixels(double x, double y, int w, int h,
                  const std::vector<std::uint32_t>& pixels) override;
  double textWidth(std::string_view text, double size) const override;
  void drawText(std::string_view text, double x, double y, double size, Rgba colour) override;
  void drawTextTurned(std::string_view text, PointF pivot, double along, double across,
                      double size, Rgba colour) override;

  const std::vector<Shape>& shapes() const { return shapes_; }
  void reset() { shapes_.clear(); }

  // Look-ups for tests.
  std::vector<const Shape*> ofKind(Shape::Kind kind) const;
  // The texts drawn (level and turned), in order.
  std::vector<std::string> texts() const;
  // The first text shape with this text; nullptr when none.
  const Shape* findText(std::string_view text) const;
  // The fills and the frames of a colour, in order.
  std::vector<RectF> fillsOf(Rgba colour) const;
  std::vector<RectF> framesOf(Rgba colour) const;

  // The fixed width model: 0.6 of the size per character (UTF-8 code point).
  static double modelWidth(std::string_view text, double size);

 private:
  double width_, height_;
  Measure measure_;
  std::vector<Shape> shapes_;
};

}  // namespace tarnwick::panes
