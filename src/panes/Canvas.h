#pragma once

// What the chart code of the panes draws on. Coordinates run y-up from the
// bottom-left corner of the view, as the charts are laid out; the toolkit's
// canvas turns them around. Two implementations: the QPainter one of the
// view folder, and RecordingCanvas here, which keeps every shape and text
// so that tests check what was drawn without comparing pixels.
//
// Rules every implementation keeps:
// - fillRect(x, y, w, h) covers x .. x + w and y .. y + h;
// - frameRect draws 1-unit edges inside the rectangle, so a rectangle 1
//   wide or 1 high is filled whole (grid lines, ticks and bar edges are
//   frame rectangles);
// - drawText(x, y): y is the bottom of the text's line box (descent
//   included), x its left end;
// - drawTextTurned: the text turned a quarter turn counter-clockwise about
//   the pivot, so that it reads upward; `along` is the distance up from the
//   pivot where the text starts, `across` the distance left of the pivot of
//   the bottom of its line box;
// - text sizes are pixel sizes of the program's one font.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/ThemeColours.h"

namespace tarnwick::panes {

struct RectF {
  double x = 0, y = 0, w = 0, h = 0;
  bool operator==(const RectF&) const = default;
};

struct PointF {
  double x = 0, y = 0;
  bool operator==(const PointF&) const = default;
};

struct Pen {
  Rgba colour;
  double width = 1.0;
  // Dash and gap lengths in units; empty for a solid line.
  std::vector<double> dashes;
  bool operator==(const Pen&) const = default;
};

struct ImageRun {
  std::string name;
  std::vector<PointF> at;
};

// The fills that draw frameRect(r): none for an empty rectangle, the whole
// rectangle when it is 1 wide or 1 high, else its four 1-unit edges.
struct FrameEdges {
  std::array<RectF, 4> edges{};
  int count = 0;
  const RectF* begin() const { return edges.data(); }
  const RectF* end() const { return edges.data() + count; }
};
inline FrameEdges frameEdges(const RectF& r) {
  if (r.w <= 0 || r.h <= 0) return {};
  if (r.w <= 1 || r.h <= 1) return {{r}, 1};
  return {{RectF{r.x, r.y, 1, r.h}, RectF{r.x + r.w - 1, r.y, 1, r.h},
           RectF{r.x + 1, r.y, r.w - 2, 1}, RectF{r.x + 1, r.y + r.h - 1, r.w - 2, 1}},
          4};
}

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual double width() const = 0;
  virtual double height() const = 0;
  // Device pixels per unit (2 on a double-density screen).
  virtual double pixelRatio() const { return 1.0; }

  // Every pixel transparent (the clear colour drawn with the copy
  // operation).
  virtual void clear() = 0;
  virtual void fillRect(const RectF& r, Rgba colour) = 0;
  virtual void frameRect(const RectF& r, Rgba colour) = 0;
  // A vertical gradient from `top` at the top edge to `bottom` at the
  // bottom edge.
  virtual void fillGradient(const RectF& r, Rgba top, Rgba bottom) = 0;
  // A line through the points (closed back to the first when `closed`).
  virtual void strokePath(const std::vector<PointF>& points, const Pen& pen, bool closed) = 0;
  // Several open lines with one pen (a path of many pieces, stroked once).
  virtual void strokeLines(const std::vector<std::vector<PointF>>& lines, const Pen& pen) {
    for (const auto& line : lines) strokePath(line, pen, false);
  }
  // A filled polygon.
  virtual void fillPolygon(const std::vector<PointF>& points, Rgba colour) = 0;
  // An image of w x h device pixels (premultiplied 0xAARRGGBB, rows from
  // the top) laid over what is there, its bottom-left corner at (x, y).
  virtual void drawPixels(double x, double y, int w, int h,
                          const std::vector<std::uint32_t>& pixels) = 0;

  // Named pictures of the panes ("herodot1", "player1dot1", ...) at their
  // own size: each run's picture with its lower-left corner at each of its
  // points, runs and points in order, so the later ones lie on top.
  virtual void drawImages(const std::vector<ImageRun>& runs) = 0;

  // The advance width of a text at a pixel size.
  virtual double textWidth(std::string_view text, double size) const = 0;
  virtual void drawText(std::string_view text, double x, double y, double size, Rgba colour) = 0;
  virtual void drawTextTurned(std::string_view text, PointF pivot, double along, double across,
                              double size, Rgba colour) = 0;

  // A text and its embossed copy one unit below it, the copy drawn first:
  // how the axis, info and title views write.
  void drawEmbossedText(std::string_view text, double x, double y, double size, Rgba colour,
                        Rgba embossed) {
    drawText(text, x, y - 1, size, embossed);
    drawText(text, x, y, size, colour);
  }
};

}  // namespace tarnwick::panes
