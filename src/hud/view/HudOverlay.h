#pragma once

// The HUD window: a frameless, always-on-top, transparent tool window over
// the whole primary screen that paints the panels of the last published
// HUD snapshot over the poker tables. Its input mask is the panels'
// rectangles, so a click anywhere else reaches the window below; without a
// panel the window is hidden (an empty mask would take every click).
//
// A left click on a panel is told as a PanelClick (open, switch or close a
// data panel), a right click as the table window's title (the eight-seat
// mark of a Full Tilt nine-seat table). The window never takes the focus,
// and the program's own HUD windows stay above it.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "hud/HudScene.h"
#include "hud/HudSnapshot.h"
#include "hud/view/HudPainter.h"

namespace tarnwick::hud {

class HudOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit HudOverlay(QWidget* parent = nullptr);

  // A published snapshot (GUI thread): the panels are laid out again, the
  // mask set and the window shown, hidden or left as the snapshot says.
  void showSnapshot(std::shared_ptr<const HudSnapshot> snapshot);
  // Hides the window (the HUD switched off).
  void clear();
  // A window of the program's own that stays above the panels (the data
  // panels, the control panel): raised after the HUD window whenever that
  // is raised and it shows.
  void keepAbove(QWidget* window);

  const HudScene& scene() const { return scene_; }
  std::shared_ptr<const HudSnapshot> snapshot() const { return snapshot_; }
  HudPainter& painter() { return painter_; }
  // The screen area the window covers, in the coordinates of the table
  // window records (X11 root pixels over the device pixel ratio).
  QRect screenArea() const { return area_; }

 signals:
  void panelClicked(const tarnwick::hud::PanelClick& click);
  void eightMaxClicked(const QString& windowTitle);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void placeOnScreen();

  std::shared_ptr<const HudSnapshot> snapshot_;
  HudScene scene_;
  HudPainter painter_;
  QRect area_;
  std::vector<QPointer<QWidget>> above_;
};

}  // namespace tarnwick::hud
