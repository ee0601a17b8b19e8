#pragma once

// Where the program's small windows were left. The preferences window, the
// HUD control panel and the bankroll windows are known by their object
// names ("prefs", "hudcontrol", "bankroll", "brdeposit", "brwithdrawal",
// "bredit"); each one's frame is kept in the preference store under
// "NSWindow Frame <name>" whenever it is hidden (and at quit), and put back
// whenever it is shown, so that it comes back where the user left it, in
// the same run and at the next launch. A window shown for the first time
// takes its default place, when one is given, else the window system's.
// A window hidden before the window system drew it keeps the place it was
// given: until then the window manager is still taking it into its frame,
// and the place the window system reports can be a passing one (its corner
// of the screen).
// One object watches every window through an application event filter.
//
// The same filter keeps every window the program opens wholly on its
// screen: a window larger than the screen's free area (a default size made
// for a larger screen, a place kept on one, a screen of a high density or
// with large text) is made smaller, down to its least size, and one that
// stands out of it is moved in, frame and title bar included. It is done
// as the window is shown, before the window system draws it, with the
// window manager's frame as the last window showed it; once the window is
// drawn and its frame is known, it is done again where that guess was short;
// and again whenever a window on the screen grows.
// (Not on the platforms that draw into memory, whose screen is nominal.)
// Main thread only.

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QString>
#include <functional>
#include <map>
#include <vector>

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

// Where a window whose client area is `client` goes so that it and its
// frame (`frame`, the window manager's border and title bar) lie wholly in
// `available`: no larger than that room, but not below `minimum`, and moved
// in on each side that stands out. A window that cannot be made small
// enough keeps its top and left edges (its title bar and menus) in view.
QRect fitWithin(const QRect& client, const QMargins& frame, const QRect& available,
                const QSize& minimum);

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
  // Brings a window being shown (`drawn`: now on the screen, its frame
  // known) wholly onto its screen.
  void fitOnScreen(QWindow& window, bool drawn);

  PrefStore& store_;
  std::map<QString, std::function<void(QWidget&)>> defaults_;
  // Windows shown and not drawn yet, looked at again once they are (their
  // places are not kept meanwhile).
  std::vector<QPointer<QWindow>> undrawn_;
  // The frame the window manager last gave a drawn window (none known yet:
  // empty).
  QMargins frame_;
};

}  // namespace tarnwick
