#pragma once

// The replayer table's made hands: from the flop on, each seat in the hand
// with known cards gets a boxed text naming its best hand ("set of aces",
// "nut flush"); and when a seat is sure to win or tie, every card is dimmed
// but those that make the winning hands.

#include <array>
#include <string>

#include "odds/Equity.h"
#include "odds/MadeHandLayout.h"
#include "replayer/TablePart.h"

namespace tarnwick::replayer {

class TableMadeHands : private TablePart {
 public:
  explicit TableMadeHands(const TablePart& table) : TablePart(table) {}

  void showhandsmade(const ReplayerState& state);
  void hidehandsmade();
  void showwinningcards(const ReplayerState& state, const odds::EquityResults& equity);
  const std::array<std::string, kSeats>& madeHandTexts() const { return made_hand_texts_; }
  // The made-hand text of a layout and the seat's hole cards ("" when the
  // category is none).
  static std::string madeHandText(const odds::MadeHandLayout& hand,
                                  const std::array<odds::Card, 2>& hole);

 private:
  void drawhandmade(int slot);
  void highlightCardsForPlayerIndex(int seat, const ReplayerState& state,
                                    std::array<bool, 5>& boardLit,
                                    std::array<std::array<bool, 2>, kSeats>& holeLit);

  std::array<std::string, kSeats> made_hand_texts_;  // by slot
  std::array<odds::MadeHandLayout, kSeats> winning_hand_cards_;  // by seat
};

}  // namespace tarnwick::replayer
