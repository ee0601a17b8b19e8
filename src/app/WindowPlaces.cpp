// The places of the program's small windows (see WindowPlaces.h).

#include "app/WindowPlaces.h"

#include <QApplication>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QByteArray>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <array>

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

void WindowPlaces::keep(QWidget& window) {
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
