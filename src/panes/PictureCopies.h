#pragma once

// Ways the canvases draw a dense chart with less work and the same
// picture, shared by the toolkit's canvas and the in-memory layer:
// - which copies of named pictures (the results pane's dots) change
//   nothing, because the opaque pixels of later copies cover every pixel
//   they paint;
// - the copies left laid straight into a canvas's pixels, rounded as the
//   toolkit's raster painter lays an image, without a toolkit call each;
// - the bands of a long step line (every piece across or up and down):
//   one rectangle a piece, reaching half the pen's width past its ends
//   (the square corners of its joins), the pieces of one column's run
//   merged into one band.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "panes/Canvas.h"

namespace tarnwick::panes {

// A named picture's pixels at one device pixel a unit, with the columns each
// row paints (from its first to its last painted pixel) and one run of
// columns it paints opaque; an empty span has last < first.
struct Picture {
  struct Span {
    int first = 0, last = -1;
  };
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB, rows from the top
  std::vector<Span> painted, opaque;  // per row
};

// A picture of w x h premultiplied pixels with its spans worked out.
Picture makePicture(int w, int h, std::vector<std::uint32_t> pixels);

// One copy of a picture, its top-left corner at device pixel (x, y), rows
// from the top.
struct PictureCopy {
  const Picture* picture = nullptr;
  int x = 0, y = 0;
  bool shown = true;
};

// Marks the copies (drawn in order, later ones on top) that later copies
// hide on a canvas of w x h device pixels as not shown: found from the top
// down, each copy that shows adding its opaque pixels to a mask. Pixels
// off the canvas are never covered. `bits` is the mask's room, kept by the
// caller between drawings.
void hideCoveredCopies(std::vector<PictureCopy>& copies, int w, int h,
                       std::vector<std::uint64_t>& bits);

// Lays the shown copies, in order, over w x h premultiplied 0xAARRGGBB
// pixels (rows from the top, `stride` pixels apart), source over, cut to
// the canvas: the pixels the toolkit's raster painter gives drawing each
// copy's image at its place on an image of that format.
void layShownCopies(const std::vector<PictureCopy>& copies, std::uint32_t* pixels, int w, int h,
                    std::size_t stride);

// Points from which a solid open line whose pieces all run across or up and
// down is drawn as bands.
inline constexpr std::size_t kLongStepLine = 64;
bool isLongStepLine(const std::vector<PointF>& points, const Pen& pen, bool closed);
// The bands of such a line (y up, as the points), in drawing order.
std::vector<RectF> stepLineBands(const std::vector<PointF>& points, double penWidth);

}  // namespace tarnwick::panes
