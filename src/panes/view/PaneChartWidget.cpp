#include "panes/view/PaneChartWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include "panes/view/QtCanvas.h"

namespace tarnwick::panes {

namespace {
constexpr int kEraseMilliseconds = 6000;
}

PaneChartWidget::PaneChartWidget(int width, int height, QWidget* parent) : QWidget(parent) {
  setFixedSize(width, height);
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  eraseTimer_.setSingleShot(true);
  eraseTimer_.setInterval(kEraseMilliseconds);
  connect(&eraseTimer_, &QTimer::timeout, this, [this] { eraseViewMessage(); });
}

void PaneChartWidget::setTheme(int theme) {
  if (theme == theme_) return;
  theme_ = theme;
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

void PaneChartWidget::drawAll(Canvas& canvas) {
  drawChart(canvas);
  if (drawViewMessage(canvas, message_, theme_)) eraseTimer_.start();  // restarts a pending one
}

void PaneChartWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QtCanvas canvas(painter, width(), height());
  drawAll(canvas);
}

void PaneChartWidget::mousePressEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  chartPressed(p.x(), height() - p.y());
}

}  // namespace tarnwick::panes
