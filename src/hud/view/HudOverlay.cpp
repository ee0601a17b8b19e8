// The HUD window (see HudOverlay.h).

#include "hud/view/HudOverlay.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <cmath>

namespace tarnwick::hud {

HudOverlay::HudOverlay(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                          Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(QStringLiteral("Tarnwick HUD"));
  placeOnScreen();
}

void HudOverlay::placeOnScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  area_ = screen ? screen->geometry() : QRect(0, 0, 1920, 1200);
  setGeometry(area_);
}

void HudOverlay::showSnapshot(std::shared_ptr<const HudSnapshot> snapshot) {
  if (!snapshot) return;
  snapshot_ = std::move(snapshot);
  placeOnScreen();
  if (snapshot_->window == Visibility::Hide) {
    scene_ = {};
    hide();
    return;
  }
  if (snapshot_->window == Visibility::Keep && !isVisible()) return;
  scene_ = buildScene(*snapshot_, painter_.measurer());
  const std::vector<RectF> rects = scene_.panelRects();
  if (rects.empty()) {
    hide();
    return;
  }
  QRegion mask;
  for (const RectF& r : rects) {
    const QRect q(static_cast<int>(std::floor(r.x)) - area_.x(),
                  static_cast<int>(std::floor(r.y)) - area_.y(),
                  static_cast<int>(std::ceil(r.w)) + 1, static_cast<int>(std::ceil(r.h)) + 1);
    mask += q;
  }
  // Our own data panels and control panel stay readable: the overlay draws
  // nothing where they are. Raising them is not enough under a window
  // manager, which stacks their frames among its own windows only, below
  // this unmanaged overlay.
  for (const QPointer<QWidget>& w : above_)
    if (w && w->isVisible()) {
      const QRect frame = w->frameGeometry();
      mask -= QRect(mapFromGlobal(frame.topLeft()), frame.size());
    }
  if (mask.isEmpty()) {
    hide();
    return;
  }
  setMask(mask);
  if (!isVisible()) show();
  // Over the tables, but never over the program's own open menu or dialog
  // (a panel there would hide its items and take their clicks).
  if (!QApplication::activePopupWidget() && !QApplication::activeModalWidget()) {
    raise();
    // The data panels and the control panel are read over the tables: the
    // panels drawn here never cover them.
    for (const QPointer<QWidget>& w : above_)
      if (w && w->isVisible()) w->raise();
  }
  update();
}

void HudOverlay::keepAbove(QWidget* window) {
  if (window) above_.emplace_back(window);
}

void HudOverlay::clear() {
  scene_ = {};
  snapshot_.reset();
  hide();
}

void HudOverlay::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : event->region()) p.fillRect(r, Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.paint(p, scene_, QPointF(area_.topLeft()));
}

void HudOverlay::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position() + QPointF(area_.topLeft());
  const float x = static_cast<float>(at.x()), y = static_cast<float>(at.y());
  if (event->button() == Qt::RightButton) {
    for (const HitArea& hit : scene_.hits)
      if (hit.window.contains(x, y) && snapshot_) {
        if (const HudTable* t = snapshot_->table(hit.table)) {
          emit eightMaxClicked(QString::fromStdString(t->window.title));
          break;
        }
      }
    return;
  }
  if (event->button() != Qt::LeftButton || !snapshot_) return;
  const PanelClick click = clickAt(scene_, snapshot_->settings, x, y);
  if (click.kind != PanelClick::Kind::none) emit panelClicked(click);
}

// Drags on the panels are swallowed.
void HudOverlay::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

}  // namespace tarnwick::hud
