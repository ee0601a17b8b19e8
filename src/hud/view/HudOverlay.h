#pragma once

// The HUD's panels on screen: for every table the last published HUD
// snapshot draws, one window holding that table's panels, made a child
// window of the table's own window (a poker client's table, or the
// program's main window for its replayer table). The display clips a child
// window by everything that covers its parent and moves it with the
// parent, so a table's panels are seen exactly where the table is: never
// over a window that covers the table, over another client's table or over
// the program's own windows. Each window is shaped to its panels: the
// table is seen around them and a click anywhere else reaches the table; a
// click on a panel is one on the table for the window manager, which
// brings the table to the front as it would. A table without panels has no
// window.
//
// A left click on a panel is told as a PanelClick (open, switch or close a
// data panel), a right click as the table window's title (the eight-seat
// mark of a Full Tilt nine-seat table). The program's own HUD panels (data
// and control panels) are kept clear of the table panels.

#include <QObject>
#include <QPointer>
#include <QRasterWindow>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hud/HudScene.h"
#include "hud/HudSnapshot.h"
#include "hud/view/HudPainter.h"

namespace tarnwick::hud {

class TablePanelsWindow;

class HudOverlay : public QObject {
  Q_OBJECT

 public:
  explicit HudOverlay(QObject* parent = nullptr);
  ~HudOverlay() override;

  // A published snapshot (GUI thread): the panels are laid out again, each
  // table's window placed, masked and shown, hidden or left as the
  // snapshot says.
  void showSnapshot(std::shared_ptr<const HudSnapshot> snapshot);
  // Hides every panel (the HUD switched off).
  void clear();
  // A window of the program's own that stays readable over the panels (the
  // data panels, the control panel): no panel is drawn where it is.
  void keepAbove(QWidget* window);

  const HudScene& scene() const { return scene_; }
  std::shared_ptr<const HudSnapshot> snapshot() const { return snapshot_; }
  HudPainter& painter() { return painter_; }
  // Whether some table's panels are on screen.
  bool isVisible() const;
  // The window with the panels of a table (its live sessions key); nullptr
  // when the table has none.
  QWindow* panelWindow(const std::string& tableKey) const;
  // The tables' panel windows that are shown.
  std::vector<QWindow*> shownWindows() const;

 signals:
  void panelClicked(const tarnwick::hud::PanelClick& click);
  void eightMaxClicked(const QString& windowTitle);

 private:
  friend class TablePanelsWindow;
  // A press on the panels of a table, at (x, y) in scene coordinates.
  void pressed(const TablePanelsWindow& window, Qt::MouseButton button, float x, float y);
  void hideAll();

  std::shared_ptr<const HudSnapshot> snapshot_;
  HudScene scene_;
  HudPainter painter_;
  bool shown_ = false;
  // By live sessions key.
  std::map<std::string, std::unique_ptr<TablePanelsWindow>> windows_;
  std::vector<QPointer<QWidget>> above_;
};

// The window holding one table's panels (see HudOverlay).
class TablePanelsWindow : public QRasterWindow {
  Q_OBJECT

 public:
  TablePanelsWindow(HudOverlay& overlay, std::string key, std::uint32_t tableWindow);
  ~TablePanelsWindow() override;

  const std::string& key() const { return key_; }
  std::uint32_t tableWindow() const { return tableWindow_; }
  // Places the window over the table, shaped to its panels, and
  // paints them when they changed; false when nothing of them is left to
  // show. `table`: the table's content on the screen; `keepClear`: screen
  // areas kept free.
  bool place(const SceneTable& part, const std::vector<QRect>& keepClear);
  // Paints done since the window was made.
  int paints() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // The screen position of the parent window's origin.
  QPoint parentOrigin(const SceneTable& part) const;

  HudOverlay& overlay_;
  std::string key_;
  std::uint32_t tableWindow_ = 0;
  QPoint origin_;                   // the window's top-left on the screen
  std::vector<SceneItem> drawn_;    // the items painted last
  QRegion mask_;
  int paints_ = 0;
  QWindow* tableHandle_ = nullptr;  // stands for a client's table window
  QWindow* ownParent_ = nullptr;    // or the program's own window
};

}  // namespace tarnwick::hud
