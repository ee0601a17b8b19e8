/*
 * Draws the chart, the axes and the text lines from what the pane has published. The chart first
 * fits the result to its current width and remembers that layout, so that drawing and click tests
 * use the same object. The smaller views share one base that runs a drawing function for each
 * paint; what they show is read at that moment, so a change needs only update().
 */
#include "panes/statistics/view/StatisticsViews.h"

#include <QPainter>

#include "panes/statistics/WickStatistics.h"
#include "panes/view/QtCanvas.h"

namespace tarnwick::panes {

WickStatisticsChart::WickStatisticsChart(Shown shown, int width, int height, QWidget* parent)
    : PaneChartWidget(width, height, parent), shown_(std::move(shown)) {
  setCursor(Qt::PointingHandCursor);
}

// Works on a cache keyed by the published pointer and the width, and changes it although const.
// With no result it returns null and leaves the cache alone.
StatisticsPublishedPtr WickStatisticsChart::shown() const {
  StatisticsPublishedPtr published = shown_();
  if (!published) return published;
  if (published == laidOutFrom_ && width() == laidOutWidth_) return laidOut_;
  // Holding the source here also keeps it alive, so its address cannot be reused by a newer result
  // and mistaken for the one already laid out.
  laidOutFrom_ = published;
  laidOutWidth_ = width();
  StatisticsResult r = published->result;
  layoutGroups(r, width(), published->settings.playercount());
  // If the widths come out the same, the published object itself is returned, with its picture.
  // Otherwise a copy takes the three new widths and drops the picture, which would not fit them;
  // the published object is shared and stays unchanged.
  if (r.groupwidth == published->result.groupwidth && r.groupgap == published->result.groupgap &&
      r.barwidth == published->result.barwidth) {
    laidOut_ = published;
  } else {
    auto copy = std::make_shared<StatisticsPublished>(*published);
    copy->result.groupwidth = r.groupwidth;
    copy->result.groupgap = r.groupgap;
    copy->result.barwidth = r.barwidth;
    copy->picture = nullptr;
    laidOut_ = std::move(copy);
  }
  return laidOut_;
}

// Drawing also refreshes heights_, which barHeights() hands to the click test.
void WickStatisticsChart::drawChart(Canvas& canvas) {
  const StatisticsPublishedPtr laid = shown();
  graphStatistics(canvas, laid.get(), theme(), heights_);
}

void WickStatisticsChart::chartPressed(double x, double y) {
  if (onPressed) onPressed(x, y);
}

void WickStatisticsChart::chartResized() {
  if (onResized) onResized(width(), height());
}

CanvasView::CanvasView(int width, int height, Draw draw, QWidget* parent)
    : QWidget(parent), draw_(std::move(draw)) {
  setFixedSize(width, height);
}

// The present size becomes the smallest, so call this before a layout has enlarged the view. A 60
// by 420 view grown vertically stays 60 wide and gets at least 420 high. A direction left out is
// fixed again, even if an earlier call freed it.
void CanvasView::grow(Qt::Orientations directions) {
  const QSize least = size();
  setMinimumSize(least);
  setMaximumSize(directions & Qt::Horizontal ? QWIDGETSIZE_MAX : least.width(),
                 directions & Qt::Vertical ? QWIDGETSIZE_MAX : least.height());
  setSizePolicy(directions & Qt::Horizontal ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                directions & Qt::Vertical ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

void CanvasView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QtCanvas canvas(painter, width(), height());
  if (draw_) draw_(canvas);
}

WickStatisticsXAxis::WickStatisticsXAxis(const WickStatistics& pane, const int& theme, int width,
                                         QWidget* parent)
    : CanvasView(
          width, 36,
          [&pane, &theme](Canvas& c) {
            // Held until the drawing is done, so a run publishing meanwhile cannot free the
            // object.
            const auto shown = pane.published();
            drawStatisticsXAxis(c, shown.get(), 0, theme);
          },
          parent) {}

WickStatisticsYAxis::WickStatisticsYAxis(const int& theme, int chartHeight, QWidget* parent)
    : CanvasView(
          60, chartHeight,
          [&theme](Canvas& c) {
            // Uses the canvas height at paint time, not chartHeight, so the scale follows the view
            // once it has grown.
            drawStatisticsYAxis(c, static_cast<int>(c.height()), theme);
          },
          parent) {}

// The lambda captures this before text_ is constructed; that works because it is run only when
// painting.
WickStatisticsInfoText::WickStatisticsInfoText(const int& theme, int width, QWidget* parent)
    : CanvasView(
          width, 24, [this, &theme](Canvas& c) { drawStatisticsInfoText(c, text_, theme); },
          parent) {}

void WickStatisticsInfoText::setStatisticsInfoText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  update();
}

WickStatisticsTitleText::WickStatisticsTitleText(const int& theme, int width, QWidget* parent)
    : CanvasView(
          width, 24, [this, &theme](Canvas& c) { drawStatisticsInfoText(c, text_, theme); },
          parent) {
  // Hidden until it gets a non-empty text, and hidden again by an empty one.
  setVisible(false);
}

void WickStatisticsTitleText::setStatisticsTitleText(const std::string& text) {
  text_ = text;
  setVisible(!text.empty());
  update();
}

}  // namespace tarnwick::panes
