#pragma once

// Where the program's small windows were left. The preferences window, the
// HUD control panel and the bankroll windows are known by their object
// names ("prefs", "hudcontrol", "bankroll", "brdeposit", "brwithdrawal",
// "bredit"); each one's frame is kept in the preference store under
// "NSWindow Frame <name>" whenever it is hidden (and at quit), and put back
// whenever it is shown, so that it comes back where the user left it, in
// the same run and at the next launch. A window shown for the first time
// takes its default place, when one is given, else the window system's.
// One object watches every window through an application event filter.
// Main thread only.

#include <QObject>
#include <QString>
#include <functional>
#include <map>

class QPoint;
class QRect;
class QSize;
class QWidget;

namespace tarnwick {

class PrefStore;

// Where a small window of `size` goes beside the main window's frame `main`
// on a screen whose free area is `screen`: to its right, else to its left,
// when the screen has room there; else inside the main window's right edge
// above the controls and the status line along its bottom (over the end of
// the replayer's side column), clear of its menu bar, of its session and
// hand lists and of the replayer's controls.
QPoint besideMainWindow(const QRect& main, const QSize& size, const QRect& screen);

class WindowPlaces : public QObject {
  Q_OBJECT
 public:
  explicit WindowPlaces(PrefStore& store, QObject* parent = nullptr);
  ~WindowPlaces() override;

  // The preference key of a window's frame.
  static std::string frameKey(const QString& name);
  // Whether windows of this object name keep their place.
  static bool followed(const QString& name);

  // Where the window goes when no place was kept for it.
  void setDefaultPlace(const QString& name, std::function<void(QWidget&)> place);
  // Keeps the places of the followed windows now shown (before quitting).
  void keepShownPlaces();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void keep(QWidget& window);
  void restore(QWidget& window);

  PrefStore& store_;
  std::map<QString, std::function<void(QWidget&)>> defaults_;
};

}  // namespace tarnwick
