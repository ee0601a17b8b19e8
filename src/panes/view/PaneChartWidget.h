#pragma once

// The chart view that every chart pane builds on: a widget of fixed size
// that paints its whole chart on each paint event through the QPainter
// canvas (Qt clips to the exposed part), draws the pane's two-line view
// message over it, and erases that message 6.0 seconds after it was last
// drawn. Clicks arrive in the chart's y-up coordinates.

#include <QTimer>
#include <QWidget>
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

  // setViewMessageLine1:line2: — from any thread; the message is set on
  // the GUI thread. Two none lines clear it without a redraw.
  void setViewMessageLine1(std::optional<std::string> line1, std::optional<std::string> line2);
  const ViewMessage& viewMessage() const { return message_; }
  bool eraseTimerActive() const { return eraseTimer_.isActive(); }

  // Draws the chart and the message on any canvas (the paint event's, or
  // an image's for a rendering).
  void drawAll(Canvas& canvas);

 protected:
  // The pane's chart, the message excepted.
  virtual void drawChart(Canvas& canvas) = 0;
  virtual void chartPressed(double x, double y) {}

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void eraseViewMessage();

  int theme_ = 0;
  ViewMessage message_;
  QTimer eraseTimer_;
};

}  // namespace tarnwick::panes
