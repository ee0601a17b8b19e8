// The places of the program's small windows (see WindowPlaces.h).

#include "app/WindowPlaces.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPoint>
#include <QScreen>
#include <QRect>
#include <QSize>
#include <QByteArray>
#include <QEvent>
#include <QMetaObject>
#include <QResizeEvent>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/prefs/PrefStore.h"

namespace tarnwick {

namespace {

constexpr std::array<const char*, 6> kFollowed = {"prefs",  "hudcontrol",   "bankroll",
                                                  "brdeposit", "brwithdrawal", "bredit"};

}  // namespace

QPoint besideMainWindow(const QRect& main, const QSize& size, const QRect& screen) {
  constexpr int kGap = 8;  // room for the window manager's frame
  const int top = std::max(main.top(), screen.top());
  const int y = std::max(screen.top(), std::min(top, screen.bottom() + 1 - size.height() - kGap));
  if (main.right() + kGap + size.width() + kGap <= screen.right() + 1)
    return {main.right() + 1 + kGap, y};
  if (main.left() - kGap - size.width() - kGap >= screen.left())
    return {main.left() - kGap - size.width() - kGap, y};
  // No room beside it: inside its right edge, over the lower end of the
  // replayer's side column (the chat text), above the rows of controls and
  // the status line along its bottom. The session and hand lists on the
  // left stay in view.
  constexpr int kBottomRows = 110;
  const QRect inside = main.intersected(screen);
  return {std::max(inside.left(), inside.right() + 1 - kGap - size.width()),
          std::max(inside.top(), inside.bottom() + 1 - kBottomRows - size.height())};
}

QRect fitWithin(const QRect& client, const QMargins& frame, const QRect& available,
                const QSize& minimum) {
  const QRect room = available.marginsRemoved(frame);
  // One axis: the length within the room (not below the least), then the
  // far edge moved in, then the near edge, which wins.
  auto axis = [](int at, int length, int least, int roomStart, int roomLength) {
    length = std::max(least, std::min(length, roomLength));
    at = std::min(at, roomStart + roomLength - length);
    return std::pair{std::max(at, roomStart), length};
  };
  const auto [x, width] = axis(client.x(), client.width(), minimum.width(), room.x(), room.width());
  const auto [y, height] =
      axis(client.y(), client.height(), minimum.height(), room.y(), room.height());
  return {x, y, width, height};
}

WindowPlaces::WindowPlaces(PrefStore& store, QObject* parent) : QObject(parent), store_(store) {
  if (qApp) qApp->installEventFilter(this);
}

WindowPlaces::~WindowPlaces() {
  if (qApp) qApp->removeEventFilter(this);
}

std::string WindowPlaces::frameKey(const QString& name) {
  return "NSWindow Frame " + name.toStdString();
}

bool WindowPlaces::followed(const QString& name) {
  for (const char* n : kFollowed)
    if (name == QLatin1String(n)) return true;
  return false;
}

void WindowPlaces::setDefaultPlace(const QString& name, std::function<void(QWidget&)> place) {
  defaults_[name] = std::move(place);
}

void WindowPlaces::keepShownPlaces() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && followed(w->objectName())) keep(*w);
}

bool WindowPlaces::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::Show || type == QEvent::Expose) && watched->isWindowType()) {
    // The window system's side of a window: shown once the widget has had
    // its own show event (its size and place made), drawn after that.
    auto* window = static_cast<QWindow*>(watched);
    if (type == QEvent::Show) {
      fitOnScreen(*window, false);
    } else if (window->isExposed()) {
      const auto it = std::find(undrawn_.begin(), undrawn_.end(), window);
      if (it != undrawn_.end()) {
        undrawn_.erase(it);
        fitOnScreen(*window, true);
      }
    }
  }
  if (type == QEvent::Resize && watched->isWidgetType()) {
    // A window that grows while it is on the screen (a dialog that shows
    // more of itself, as the print dialog's "Options >>" does) stays on
    // it, once the new size has been handed to the window system.
    auto* w = static_cast<QWidget*>(watched);
    const auto* resize = static_cast<const QResizeEvent*>(event);
    const QSize old = resize->oldSize();
    QWindow* handle = w->windowHandle();
    if (w->isWindow() && w->isVisible() && handle && handle->isExposed() && old.isValid() &&
        (resize->size().width() > old.width() || resize->size().height() > old.height())) {
      QPointer<QWindow> grown(handle);
      QMetaObject::invokeMethod(
          this,
          [this, grown] {
            if (grown && grown->isVisible() && grown->isExposed()) fitOnScreen(*grown, true);
          },
          Qt::QueuedConnection);
    }
  }
  if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow() && followed(w->objectName())) {
      // Shown: before the window system maps it, so that it appears there.
      if (type == QEvent::Show) restore(*w);
      else keep(*w);
    }
  }
  return QObject::eventFilter(watched, event);
}

void WindowPlaces::fitOnScreen(QWindow& window, bool drawn) {
  std::erase_if(undrawn_, [](const QPointer<QWindow>& w) { return w.isNull(); });
  if (!window.isTopLevel()) return;
  // Drawing into memory (renders, tests), no window is on a screen anyone
  // sees: that platform's one screen has a nominal size only.
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  // Menus, tool tips and the like are placed by Qt; a window without a
  // frame (the HUD's over the poker tables) goes where it is put.
  const Qt::WindowType type = window.type();
  if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool && type != Qt::Sheet)
    return;
  if (window.flags() & Qt::FramelessWindowHint) return;
  if (window.windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
    return;
  QWidget* widget = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == &window) widget = w;

  QMargins frame = window.frameMargins();
  if (drawn && !frame.isNull()) frame_ = frame;
  if (frame.isNull()) frame = frame_;
  if (frame.isNull()) {
    // No window drawn yet: a title bar of about a line and a half of text.
    const int title = QFontMetrics(QApplication::font()).height() * 3 / 2 + 4;
    frame = QMargins(2, title, 2, 2);
  }
  const QRect client = window.geometry();
  // The screen of the window's desktop that holds its middle (another X
  // screen of the display is another desktop, whatever its coordinates).
  QScreen* own = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!own) return;
  QScreen* screen = own->virtualSiblingAt(client.center());
  if (!screen) screen = own;
  QRect available = screen->availableGeometry();
  // At a scale that is not a whole number the toolkit rounds the free area,
  // the frame and the window to the screen's pixels each on its own, so a
  // frame kept to an edge can stand a pixel or two beyond it: a margin of
  // one of the program's pixels and one of the screen's more keeps it on.
  if (const qreal ratio = window.devicePixelRatio(); ratio != std::floor(ratio)) {
    const int margin = static_cast<int>(std::ceil(1.0 + 1.0 / ratio));
    available.adjust(margin, margin, -margin, -margin);
  }
  const QSize least = widget ? widget->minimumSize() : window.minimumSize();
  QRect fitted = fitWithin(client, frame, available, least);
  // A window not given a place is placed by the window manager, which
  // keeps one that fits on the screen: only its size is made to fit.
  const bool placed = drawn || !widget || widget->testAttribute(Qt::WA_Moved);
  if (!placed) fitted.moveTopLeft(client.topLeft());
  if (!drawn && std::find(undrawn_.begin(), undrawn_.end(), &window) == undrawn_.end())
    undrawn_.push_back(&window);
  if (fitted == client) return;
  if (widget)
    widget->setGeometry(fitted);
  else
    window.setGeometry(fitted);
}

void WindowPlaces::keep(QWidget& window) {
  // Not drawn yet: what the window system says of its place may be a step
  // of the window manager's framing, which the drawing follows. Its place
  // is the one it was given, kept already or its default place again.
  if (QWindow* handle = window.windowHandle();
      handle && std::find(undrawn_.begin(), undrawn_.end(), handle) != undrawn_.end())
    return;
  store_.set(frameKey(window.objectName()), window.saveGeometry().toBase64().toStdString());
}

void WindowPlaces::restore(QWidget& window) {
  const std::optional<std::string> frame = store_.get(frameKey(window.objectName()));
  // restoreGeometry brings a frame that lies off every screen back onto one.
  if (frame && window.restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*frame))))
    return;
  const auto place = defaults_.find(window.objectName());
  if (place != defaults_.end() && place->second) place->second(window);
}

}  // namespace tarnwick
