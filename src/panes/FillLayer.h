#pragma once

// A canvas over another that composes its rectangle fills in memory and
// hands them to the canvas beneath as one image, in order with everything
// else drawn: before any other shape (a line, a text, a polygon) passes
// through, the fills so far go down first. For charts with many thin bars
// to a pixel column (thousands of hands across a few hundred pixels), where
// a toolkit call per bar costs far more than the bar's few pixels.
//
// A large rectangle on whole pixels goes straight down (after the fills
// before it). The fills are composed as the toolkit's antialiased fills
// compose them: each pixel covered by the part of its area inside the
// rectangle, the colour laid over what is there (premultiplied source
// over). Solid lines of many pieces (strokeLines) are composed too, piece
// by piece as the toolkit lays them, each piece covering a pixel by the
// part of its area inside the piece's outline (a band with round ends;
// worked out from the pixel centre's distances across and along the piece,
// stepped down each column, with the ends' cover tabled, so that no pixel
// takes a square root). A long line is composed in bands of pixel columns
// on a few threads at once, and the layer handed down in bands too: a
// pixel's cover does not depend on the order of the pieces, so the picture
// is the one a single thread makes. The image is at the canvas beneath's
// pixel ratio.

#include <array>
#include <cstdint>
#include <vector>

#include "panes/Canvas.h"

namespace tarnwick::panes {

class FillLayer final : public Canvas {
 public:
  // `threads`: how many threads compose a long line and hand the layer down
  // (0: as many as are free, up to a few).
  explicit FillLayer(Canvas& target, int threads = 0);
  ~FillLayer() override;
  FillLayer(const FillLayer&) = delete;
  FillLayer& operator=(const FillLayer&) = delete;

  double width() const override { return target_.width(); }
  double height() const override { return target_.height(); }
  double pixelRatio() const override { return target_.pixelRatio(); }

  void clear() override;
  void fillRect(const RectF& r, Rgba colour) override;
  void frameRect(const RectF& r, Rgba colour) override;
  void fillGradient(const RectF& r, Rgba top, Rgba bottom) override;
  void strokePath(const std::vector<PointF>& points, const Pen& pen, bool closed) override;
  void strokeLines(const std::vector<std::vector<PointF>>& lines, const Pen& pen) override;
  void fillPolygon(const std::vector<PointF>& points, Rgba colour) override;
  void drawImages(const std::vector<ImageRun>& runs) override;
  double textWidth(std::string_view text, double size) const override;
  void drawText(std::string_view text, double x, double y, double size, Rgba colour) override;
  void drawTextTurned(std::string_view text, PointF pivot, double along, double across,
                      double size, Rgba colour) override;
  void drawPixels(double x, double y, int w, int h, const std::vector<std::uint32_t>& pixels) override;

  // The fills so far to the canvas beneath.
  void flush();

 private:
  int threadsNow() const;
  // The steps of strokeLines: a solid line's pen (FillLayer.cpp), the
  // pieces sorted into bands of columns, each band's cover and colour, and
  // the dirty box grown over what the line covered; the cover of a line's
  // ends, tabled per width.
  struct LinePen;
  class EndCover;
  void sortPiecesIntoBands(const std::vector<std::vector<PointF>>& lines, double reach, int parts);
  void coverBand(int band, int c0, int c1, const LinePen& pen);
  void colourBand(int c0, int c1, const std::array<float, 4>& colour);
  void growDirtyBoxToCover();
  Canvas& target_;
  double scale_;           // device pixels per unit
  int w_, h_;              // in device pixels
  // Premultiplied red, green, blue, alpha per device pixel, column by
  // column, rows from the top; zero outside the dirty box.
  std::vector<float> pixels_;
  int x0_, x1_, y0_, y1_;  // the dirty box (device pixels, rows from the top)
  std::vector<std::uint32_t> out_;
  // A line's cover per device pixel (same order as `pixels_`, zero but
  // while a line is composed) and the rows each column's cover touches.
  std::vector<float> cover_;
  std::vector<int> coverTop_, coverBottom_;
  // The pieces of a line (device pixels, rows from the top) that reach into
  // each band of columns composed at once.
  struct Piece {
    double ax, ay, bx, by;
  };
  std::vector<std::vector<Piece>> bands_;
  bool ownsBuffer_ = false;  // the thread's kept buffers are this layer's
  int threads_;
};

}  // namespace tarnwick::panes
