#pragma once

// The chart view that every chart pane builds on: a widget of fixed size
// that paints its whole chart on each paint event (Qt clips to the exposed
// part), draws the pane's two-line view message over it, and erases that
// message 6.0 seconds after it was last drawn. Clicks arrive in the
// chart's y-up coordinates.
//
// The chart is drawn once per published result (and theme) into an image
// that later paint events copy: an expose, a message or its erasure
// repaints without drawing the chart again.

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "panes/Canvas.h"
#include "panes/ViewMessage.h"

namespace tarnwick::panes {

class PaneChartWidget : public QWidget {
  Q_OBJECT
 public:
  PaneChartWidget(int width, int height, QWidget* parent = nullptr);

  int theme() const { return theme_; }
  void setTheme(int theme);
  // What the chart is drawn from changed beside the published object (a
  // layout the host worked out from it): the next paint draws it again.
  void redrawChart();

  // setViewMessageLine1:line2: — from any thread; the message is set on
  // the GUI thread. Two none lines clear it without a redraw.
  void setViewMessageLine1(std::optional<std::string> line1, std::optional<std::string> line2);
  const ViewMessage& viewMessage() const { return message_; }
  bool eraseTimerActive() const { return eraseTimer_.isActive(); }

 protected:
  // The pane's chart, the message excepted.
  virtual void drawChart(Canvas& canvas) = 0;
  // What the chart shows (the published object): a chart drawn for the
  // same object and theme is not drawn again. Null: draw every time.
  virtual std::shared_ptr<const void> chartIdentity() const { return nullptr; }
  virtual void chartPressed(double x, double y) {}
  // Drawn on every paint under the chart (which must then leave those
  // parts transparent): what changes more often than the chart itself.
  virtual void drawUnderChart(Canvas& canvas) {}

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void eraseViewMessage();

  int theme_ = 0;
  ViewMessage message_;
  QTimer eraseTimer_;
  QImage chart_;                              // the chart as last drawn
  std::shared_ptr<const void> chartShows_;    // what it was drawn from
  int chartTheme_ = -1;
};

}  // namespace tarnwick::panes
