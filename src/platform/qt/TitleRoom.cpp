#include "platform/qt/TitleRoom.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>

namespace tarnwick {

namespace {

// Window managers draw titles bold and often a point or two larger, and put
// an icon and three buttons beside them.
constexpr double kTitleFontScale = 1.25;
constexpr int kFrameButtonsWidth = 140;

}  // namespace

int titleRoomWidth(const QWidget& window) {
  QFont font = window.font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  const int text = metrics.horizontalAdvance(window.windowTitle());
  return static_cast<int>(text * kTitleFontScale) + kFrameButtonsWidth;
}

void fitWindowTitle(QWidget& window) {
  window.setMinimumWidth(std::max(window.minimumWidth(), titleRoomWidth(window)));
}

void fitWindowTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) {
    fitWindowTitle(static_cast<QWidget&>(box));
    return;
  }
  // A spacer across the box's columns under its rows widens it.
  grid->addItem(new QSpacerItem(titleRoomWidth(box), 0, QSizePolicy::Minimum,
                                QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace tarnwick
