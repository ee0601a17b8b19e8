/*
 * Runs on two timers: delay_ waits out the first second, then shows the widget and starts turn_,
 * which moves the arc on every 80 ms.
 */
#include "panes/view/ProgressSpinner.h"

#include <QPainter>

namespace tarnwick::panes {

ProgressSpinner::ProgressSpinner(QWidget* parent) : QWidget(parent) {
  setFixedSize(18, 18);
  delay_.setSingleShot(true);
  delay_.setInterval(1000);
  turn_.setInterval(80);
  connect(&delay_, &QTimer::timeout, this, [this] {
    show();
    turn_.start();
  });
  connect(&turn_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + 30) % 360;
    update();
  });
  QSizePolicy keep = sizePolicy();
  // The hidden spinner keeps its place in a layout, so neighbours don't shift when it appears.
  keep.setRetainSizeWhenHidden(true);
  setSizePolicy(keep);
  hide();
}

void ProgressSpinner::start() {
  // A new run cancels the pending appearance of the last.
  delay_.start();
}

void ProgressSpinner::stop() {
  delay_.stop();
  turn_.stop();
  hide();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
  QPen pen(palette().color(QPalette::WindowText), 2.0, Qt::SolidLine, Qt::RoundCap);
  p.setPen(pen);
  // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus makes the three-quarter
  // arc turn clockwise.
  p.drawArc(r, -angle_ * 16, 270 * 16);
}

}  // namespace tarnwick::panes
