/*
 * Keeps the pane's chart as an image and builds each paint from the layer under the chart, that
 * image and the view message. paintEvent renews the image when the published object, theme, size
 * or pixel ratio differs, taking a worker's picture that matches or else calling drawChart. The
 * size, theme and ratio last shown are mirrored in atomics, which drawPicture reads from a
 * worker's thread in place of the widget's own state.
 */
#include "panes/view/PaneChartWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>

#include "panes/view/QtCanvas.h"

namespace tarnwick::panes {

namespace {
constexpr int kEraseMilliseconds = 6000;
}

PaneChartWidget::PaneChartWidget(int width, int height, QWidget* parent)
    : QWidget(parent), shownWidth_(width), shownHeight_(height) {
  setMinimumSize(width, height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  resize(width, height);
  // Qt no longer clears the widget before a paint, so drawUnderChart and the chart image have to
  // cover every pixel between them.
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  eraseTimer_.setSingleShot(true);
  eraseTimer_.setInterval(kEraseMilliseconds);
  connect(&eraseTimer_, &QTimer::timeout, this, [this] { eraseViewMessage(); });
}

void PaneChartWidget::setTheme(int theme) {
  if (theme == theme_) return;
  theme_ = theme;
  shownTheme_.store(theme);
  update();
}

void PaneChartWidget::drawPicture(ChartPicture& picture,
                                  const std::function<void(Canvas&)>& draw) const {
  // The values are loaded one by one, so a resize in between can mix old and new ones; paintEvent
  // compares theme, ratio and size and passes over such a picture.
  const double ratio = shownRatio_.load();
  picture.theme = shownTheme_.load();
  const int w = shownWidth_.load(), h = shownHeight_.load();
  // Sized as the paint sizes the chart it draws itself.
  picture.image = QImage(QSize(w, h) * ratio, QImage::Format_ARGB32_Premultiplied);
  picture.image.setDevicePixelRatio(ratio);
  picture.image.fill(Qt::transparent);
  QPainter p(&picture.image);
  QtCanvas canvas(p, w, h);
  draw(canvas);
}

void PaneChartWidget::redrawChart() {
  chartShows_.reset();
  chart_ = QImage();
  update();
}

void PaneChartWidget::setViewMessageLine1(std::optional<std::string> line1,
                                          std::optional<std::string> line2) {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, line1 = std::move(line1), line2 = std::move(line2)] {
          setViewMessageLine1(line1, line2);
        },
        Qt::QueuedConnection);
    return;
  }
  if (message_.set(std::move(line1), std::move(line2))) update();
}

void PaneChartWidget::eraseViewMessage() {
  message_.erase();
  update();
}

void PaneChartWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const qreal dpr = devicePixelRatioF();
  shownRatio_.store(dpr);
  auto shows = chartIdentity();
  if (chart_.isNull() || !shows || shows != chartShows_ || chartTheme_ != theme_ ||
      chart_.devicePixelRatio() != dpr || chart_.size() != size() * dpr) {
    // The worker's picture when it is of this theme and pixel ratio; else
    // the chart drawn here.
    const auto picture = shows ? chartPicture() : nullptr;
    if (picture && picture->theme == theme_ && picture->image.devicePixelRatio() == dpr &&
        picture->image.size() == size() * dpr) {
      chart_ = picture->image;
      chartTaken(*picture);
    } else {
      chart_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
      chart_.setDevicePixelRatio(dpr);
      chart_.fill(Qt::transparent);
      QPainter p(&chart_);
      QtCanvas canvas(p, width(), height());
      drawChart(canvas);
    }
    // Holding the shared pointer keeps the drawn object alive, so a new result cannot turn up at
    // the same address and pass for it.
    chartShows_ = std::move(shows);
    chartTheme_ = theme_;
  }
  QtCanvas canvas(painter, width(), height());
  drawUnderChart(canvas);
  painter.drawImage(QPoint(0, 0), chart_);
  // Starting a running timer begins its 6000 ms again, so each paint that shows the message puts
  // off its erasure.
  if (drawViewMessage(canvas, message_, theme_)) eraseTimer_.start();
}

void PaneChartWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (event->size() == event->oldSize()) return;
  shownWidth_.store(width());
  shownHeight_.store(height());
  chartResized();
  update();
}

void PaneChartWidget::mousePressEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  // Qt's y runs down: in a widget 300 high, a click at y 40 is passed on as 260.
  chartPressed(p.x(), height() - p.y());
}

}  // namespace tarnwick::panes
