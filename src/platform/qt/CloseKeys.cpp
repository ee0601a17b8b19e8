/*
 * Gives a window two shortcuts, Escape and Ctrl+W, that call its close(); the window is their
 * parent and deletes them with itself.
 */
#include "platform/qt/CloseKeys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace tarnwick {

void closeOnEscapeAndCtrlW(QWidget& window) {
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(QStringLiteral("Ctrl+W"))}) {
    auto* shortcut = new QShortcut(key, &window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &window, [w = &window] { w->close(); });
  }
}

}  // namespace tarnwick
