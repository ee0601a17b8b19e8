/*
 * Records instead of painting: each drawing method builds a Shape from its arguments and appends
 * it to shapes_, so the order of that vector is the order of the calls. The look-ups then scan the
 * vector from the front and filter by kind, colour or text. Those that answer with pointers point
 * into the vector itself, so their results must be used before the next drawing call or reset().
 */
#include "panes/RecordingCanvas.h"

namespace tarnwick::panes {

namespace {

Shape rectShape(Shape::Kind kind, const RectF& r, Rgba colour) {
  Shape s;
  s.kind = kind;
  s.rect = r;
  s.colour = colour;
  return s;
}

}  // namespace

// Appends a Clear shape and keeps what was recorded before it; only reset() empties the record.
void RecordingCanvas::clear() { shapes_.push_back(rectShape(Shape::Kind::Clear, {0, 0, width_, height_}, {})); }

void RecordingCanvas::fillRect(const RectF& r, Rgba colour) {
  shapes_.push_back(rectShape(Shape::Kind::Fill, r, colour));
}

void RecordingCanvas::frameRect(const RectF& r, Rgba colour) {
  shapes_.push_back(rectShape(Shape::Kind::Frame, r, colour));
}

// The pixel values are dropped: a test can check where the block lies and its size, not its
// content.
void RecordingCanvas::drawPixels(double x, double y, int w, int h,
                                 const std::vector<std::uint32_t>&) {
  shapes_.push_back(rectShape(Shape::Kind::Pixels, {x, y, static_cast<double>(w), static_cast<double>(h)}, {}));
}

void RecordingCanvas::fillGradient(const RectF& r, Rgba top, Rgba bottom) {
  Shape s = rectShape(Shape::Kind::Gradient, r, top);
  s.colour2 = bottom;
  shapes_.push_back(std::move(s));
}

// Runs are flattened, so a run with no points leaves no trace and the grouping into runs cannot be
// read back.
void RecordingCanvas::drawImages(const std::vector<ImageRun>& runs) {
  for (const ImageRun& run : runs)
    for (const PointF& p : run.at) {
      Shape s;
      s.kind = Shape::Kind::Image;
      s.text = run.name;
      s.at = p;
      shapes_.push_back(std::move(s));
    }
}

void RecordingCanvas::strokePath(const std::vector<PointF>& points, const Pen& pen, bool closed) {
  Shape s;
  s.kind = Shape::Kind::Path;
  s.points = points;
  s.pen = pen;
  s.colour = pen.colour;
  s.closed = closed;
  shapes_.push_back(std::move(s));
}

void RecordingCanvas::fillPolygon(const std::vector<PointF>& points, Rgba colour) {
  Shape s;
  s.kind = Shape::Kind::Polygon;
  s.points = points;
  s.colour = colour;
  shapes_.push_back(std::move(s));
}

double RecordingCanvas::modelWidth(std::string_view text, double size) {
  int chars = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter such as
  // é counts once: 6 units at size 10.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  return 0.6 * size * chars;
}

double RecordingCanvas::textWidth(std::string_view text, double size) const {
  // An empty std::function tests false, which selects the fixed model.
  return measure_ ? measure_(text, size) : modelWidth(text, size);
}

void RecordingCanvas::drawText(std::string_view text, double x, double y, double size,
                               Rgba colour) {
  Shape s;
  s.kind = Shape::Kind::Text;
  s.text = std::string(text);
  s.at = {x, y};
  s.size = size;
  s.colour = colour;
  shapes_.push_back(std::move(s));
}

// Nothing is turned here: the pivot and both offsets are kept as the caller gave them.
void RecordingCanvas::drawTextTurned(std::string_view text, PointF pivot, double along,
                                     double across, double size, Rgba colour) {
  Shape s;
  s.kind = Shape::Kind::TurnedText;
  s.text = std::string(text);
  s.at = pivot;
  s.along = along;
  s.across = across;
  s.size = size;
  s.colour = colour;
  shapes_.push_back(std::move(s));
}

// The pointers go stale as soon as shapes_ grows or is cleared.
std::vector<const Shape*> RecordingCanvas::ofKind(Shape::Kind kind) const {
  std::vector<const Shape*> out;
  for (const Shape& s : shapes_)
    if (s.kind == kind) out.push_back(&s);
  return out;
}

std::vector<std::string> RecordingCanvas::texts() const {
  std::vector<std::string> out;
  for (const Shape& s : shapes_)
    if (s.kind == Shape::Kind::Text || s.kind == Shape::Kind::TurnedText) out.push_back(s.text);
  return out;
}

// The whole text must match, not a part of it.
const Shape* RecordingCanvas::findText(std::string_view text) const {
  for (const Shape& s : shapes_)
    if ((s.kind == Shape::Kind::Text || s.kind == Shape::Kind::TurnedText) && s.text == text)
      return &s;
  return nullptr;
}

namespace {

std::vector<RectF> rectsOf(const std::vector<Shape>& shapes, Shape::Kind kind, Rgba colour) {
  std::vector<RectF> out;
  for (const Shape& s : shapes)
    if (s.kind == kind && s.colour == colour) out.push_back(s.rect);
  return out;
}

}  // namespace

std::vector<RectF> RecordingCanvas::fillsOf(Rgba colour) const {
  return rectsOf(shapes_, Shape::Kind::Fill, colour);
}

std::vector<RectF> RecordingCanvas::framesOf(Rgba colour) const {
  return rectsOf(shapes_, Shape::Kind::Frame, colour);
}

}  // namespace tarnwick::panes
