#pragma once

// The chart view that every chart pane builds on: a widget that takes the
// room its pane gives it (the size it is made with is its smallest), paints
// its whole chart on each paint event (Qt clips to the exposed part), draws
// the pane's two-line view message over it, and erases that message 6.0
// seconds after it was last drawn. Clicks arrive in the chart's y-up
// coordinates, at the size drawn.
//
// The chart is drawn once per published result (theme and size) into an
// image that later paint events copy: an expose, a message or its erasure
// repaints without drawing the chart again. A pane whose worker draws that
// image itself (a ChartPicture carried by the published result, drawn at
// the theme and pixel ratio last shown) hands it over instead: the paint
// then only copies it.

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "panes/Canvas.h"
#include "panes/PaneWorker.h"
#include "panes/ViewMessage.h"

namespace tarnwick::panes {

// A chart drawn off the main thread for one published result.
class ChartPicture : public PanePicture {
 public:
  QImage image;  // the chart at the widget's size and pixel ratio
  int theme = 0;
};

class PaneChartWidget : public QWidget {
  Q_OBJECT
 public:
  // `width` x `height` is the smallest size.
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

  // Draws `picture` with `draw` at the widget's size, in the theme and at
  // the pixel ratio last shown: from any thread (a worker's drawer). A
  // picture of another size than the one shown is not used.
  void drawPicture(ChartPicture& picture, const std::function<void(Canvas&)>& draw) const;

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
  // The picture the worker drew of what the chart shows, if any: copied in
  // place of drawChart when it is of the theme and pixel ratio shown, and
  // then handed to chartTaken.
  virtual std::shared_ptr<const ChartPicture> chartPicture() const { return nullptr; }
  virtual void chartTaken(const ChartPicture& picture) {}
  // The size changed: what the chart is laid out with follows (once per
  // resize, before the chart is drawn again at the new size).
  virtual void chartResized() {}

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void eraseViewMessage();

  int theme_ = 0;
  // What a drawer off the main thread draws at (the size, theme and pixel
  // ratio as last shown).
  std::atomic<int> shownWidth_, shownHeight_;
  std::atomic<int> shownTheme_{0};
  std::atomic<double> shownRatio_{1.0};
  ViewMessage message_;
  QTimer eraseTimer_;
  QImage chart_;                              // the chart as last drawn
  std::shared_ptr<const void> chartShows_;    // what it was drawn from
  int chartTheme_ = -1;
};

}  // namespace tarnwick::panes
