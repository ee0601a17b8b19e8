#pragma once

// The statistics pane's views: the chart (bars of the published result,
// clicks), its x axis (the statistics' captions), its y axis (the
// percentages), the info line and the title line. Each draws the pane's
// published object through the core drawing code; none reads the worker's
// state.

#include <QWidget>
#include <functional>
#include <string>

#include "panes/statistics/StatisticsChart.h"
#include "panes/statistics/StatisticsClick.h"
#include "panes/view/PaneChartWidget.h"

namespace tarnwick::panes {

class WickStatistics;

class WickStatisticsChart : public PaneChartWidget {
  Q_OBJECT
 public:
  using Shown = std::function<StatisticsPublishedPtr()>;
  // `shown` answers the published object to draw (the pane's).
  WickStatisticsChart(Shown shown, int width, int height, QWidget* parent = nullptr);

  // The published object with its groups laid out for the chart's width:
  // what is drawn and what a click tests. Laid out again only when a new
  // object is published or the width changes.
  StatisticsPublishedPtr shown() const;
  // The bar heights of the last drawing (what a click tests).
  const BarHeights& barHeights() const { return heights_; }
  // A click at (x, y), y-up; the pane widget acts on the outcome.
  std::function<void(double x, double y)> onPressed;
  // The size changed (the pane's runs follow it).
  std::function<void(int width, int height)> onResized;

 protected:
  void drawChart(Canvas& canvas) override;
  std::shared_ptr<const void> chartIdentity() const override { return shown(); }
  void chartPressed(double x, double y) override;
  void chartResized() override;

 private:
  Shown shown_;
  BarHeights heights_;
  // The last object laid out, what it was laid out from and for.
  mutable StatisticsPublishedPtr laidOut_, laidOutFrom_;
  mutable int laidOutWidth_ = -1;
};

// A small view that draws itself with a core routine on the QPainter
// canvas. It keeps the size it is made with, unless told to grow.
class CanvasView : public QWidget {
  Q_OBJECT
 public:
  using Draw = std::function<void(Canvas&)>;
  CanvasView(int width, int height, Draw draw, QWidget* parent = nullptr);
  // Takes the room the layout gives it along `directions` (an axis along
  // its chart), its size so far the smallest.
  void grow(Qt::Orientations directions);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Draw draw_;
};

// The x axis, the y axis, the info line and the title line.
class WickStatisticsXAxis : public CanvasView {
  Q_OBJECT
 public:
  WickStatisticsXAxis(const WickStatistics& pane, const int& theme, int width,
                      QWidget* parent = nullptr);
};

class WickStatisticsYAxis : public CanvasView {
  Q_OBJECT
 public:
  WickStatisticsYAxis(const int& theme, int chartHeight, QWidget* parent = nullptr);
};

class WickStatisticsInfoText : public CanvasView {
  Q_OBJECT
 public:
  WickStatisticsInfoText(const int& theme, int width, QWidget* parent = nullptr);
  void setStatisticsInfoText(const std::string& text);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Nothing sends it a title (the pane's title goes to the window's); it
// shows one when given.
class WickStatisticsTitleText : public CanvasView {
  Q_OBJECT
 public:
  WickStatisticsTitleText(const int& theme, int width, QWidget* parent = nullptr);
  void setStatisticsTitleText(const std::string& text);

 private:
  std::string text_;
};

}  // namespace tarnwick::panes
