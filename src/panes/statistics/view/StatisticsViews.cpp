#include "panes/statistics/view/StatisticsViews.h"

#include <QPainter>

#include "panes/statistics/WickStatistics.h"
#include "panes/view/QtCanvas.h"

namespace tarnwick::panes {

WickStatisticsChart::WickStatisticsChart(Shown shown, int width, int height, QWidget* parent)
    : PaneChartWidget(width, height, parent), shown_(std::move(shown)) {
  setCursor(Qt::PointingHandCursor);
}

void WickStatisticsChart::drawChart(Canvas& canvas) {
  const StatisticsPublishedPtr shown = shown_();
  graphStatistics(canvas, shown.get(), theme(), heights_);
}

void WickStatisticsChart::chartPressed(double x, double y) {
  if (onPressed) onPressed(x, y);
}

CanvasView::CanvasView(int width, int height, Draw draw, QWidget* parent)
    : QWidget(parent), draw_(std::move(draw)) {
  setFixedSize(width, height);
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
            const auto shown = pane.published();
            drawStatisticsXAxis(c, shown.get(), 0, theme);
          },
          parent) {}

WickStatisticsYAxis::WickStatisticsYAxis(const int& theme, int chartHeight, QWidget* parent)
    : CanvasView(
          60, chartHeight,
          [&theme, chartHeight](Canvas& c) { drawStatisticsYAxis(c, 10, chartHeight, theme); },
          parent) {}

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
  setVisible(false);
}

void WickStatisticsTitleText::setStatisticsTitleText(const std::string& text) {
  text_ = text;
  setVisible(!text.empty());
  update();
}

}  // namespace tarnwick::panes
