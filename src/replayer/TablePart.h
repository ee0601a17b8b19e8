#pragma once

// What every part of the replayer table works on. PlaybackTable owns the
// layer tree, the seat places, the settings, the clock and the text measure,
// and hands them to its parts (the cards and the dealer button, the chips
// and pots, the made hands, the messages, the highlights), each of which
// keeps only its own state and timers. Also the table's settings and the
// texts it shows outside the layer tree, and the small helpers every part
// uses to find a seat's display slot and its pictures.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "replayer/ReplayerState.h"
#include "replayer/Scheduler.h"
#include "replayer/TableLayers.h"
#include "replayer/TableLayout.h"

namespace tarnwick::replayer {

// The width of a text in points, in DejaVu Sans (bold or not) at a pixel
// size.
using TextMeasure = std::function<double(std::string_view text, double size, bool bold)>;

// The table's settings (preferences and menu switches).
struct TableSettings {
  int theme = 0;
  bool fourColourSuits = false;
  bool learningMode = false;   // other players' cards and the percentages hidden
  bool allWhite = false;       // every table text white
  int hideNames = 0;           // 0 none, 1 the hero's, 2 all
  bool animate = true;         // chips, made hands, card flights and the button slide
  bool operator==(const TableSettings&) const = default;
};

// Texts and pictures of the table outside the layer tree.
struct TableExtras {
  std::string tablePicture;                 // the felt and rail
  std::string potPanel;                     // behind the pot texts
  std::string potLabels, potAmounts;        // line by line, "\n" between lines
  Rgba potLabelColour = TableColours::white;
  std::string playerName, handName, playerCount, handCount, blindsAnte;
  Rgba infoColour = TableColours::lightGray;
  std::string historyText, chatText;        // the street's hand-history and chat lines
  std::string statusText;                   // the status line
  std::string bannerText;
  Rgba bannerColour = TableColours::white;
  std::array<std::string, 5> buttons;       // play or pause, prev, next, start, end
  bool playing = false;
  bool operator==(const TableExtras&) const = default;
};

// The display slot of a seat in the state, -1 when it has none.
inline int slotOf(const ReplayerState& state, int seat) {
  if (seat < 0 || seat >= kSeats) return -1;
  const int d = state.seatSlots[static_cast<size_t>(seat)];
  return d >= 0 && d < kSeats ? d : -1;
}

// The seat picture of a look at a display slot (its row of the table).
inline std::string seatImageAt(const TableLayout& layout, int theme, SeatLook look, int slot) {
  const int row = slot >= 0 && slot < kSeats ? layout.places[static_cast<size_t>(slot)].row : 5;
  return seatImageName(look, theme, row);
}

// The board cards dealt by the end of each street.
inline constexpr int kFiveStreetsOfBoard[4] = {0, 3, 4, 5};

// The common ground of a part of the table: references to what the table
// owns. A part copies it at construction and must not outlive the table.
class TablePart {
 public:
  TablePart(Scheduler& scheduler, TableLayers& layers, const TableLayout& layout,
            const TableSettings& settings, const TextMeasure& measure)
      : scheduler_(scheduler), layers_(layers), layout_(layout), settings_(settings),
        measure_(measure) {}

 protected:
  std::string seatImage(SeatLook look, int slot) const {
    return seatImageAt(layout_, settings_.theme, look, slot);
  }

  Scheduler& scheduler_;
  TableLayers& layers_;
  const TableLayout& layout_;
  const TableSettings& settings_;
  const TextMeasure& measure_;
};

}  // namespace tarnwick::replayer
