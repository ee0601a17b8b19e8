#pragma once

// The row of the four player pop-ups, each with its colour bar, that the
// graph and statistics panes show: built over the shared player slots,
// sending them the user's choices and mirroring their menus and bars.

#include <QMetaObject>
#include <QPixmap>
#include <array>
#include <string>
#include <vector>

#include "panes/controls/PlayerSlots.h"

class QLabel;
class QWidget;

namespace tarnwick::panes {

class FlowRow;

class PanePopup;

// The colour bar shown beside a player pop-up ("player1bar1", "player1bar2",
// "player2bar1" .. "player4bar1", "nobar1" .. "nobar4").
QPixmap playerColourBar(const std::string& name);

class PlayerSlotRow {
 public:
  // Adds the bars and pop-ups to `row` (children of `box`); `theme` is read
  // when a player is chosen.
  PlayerSlotRow(QWidget* box, FlowRow* row, PlayerSlots& playerSlots, const int& theme);
  ~PlayerSlotRow();
  PlayerSlotRow(const PlayerSlotRow&) = delete;
  PlayerSlotRow& operator=(const PlayerSlotRow&) = delete;
  // Mirrors the slots' menus, choices and colour bars.
  void refresh();

 private:
  PlayerSlots& slots_;
  std::array<PanePopup*, kPlayerSlots> popups_{};
  std::array<QLabel*, kPlayerSlots> bars_{};
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace tarnwick::panes
