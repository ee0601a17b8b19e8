#pragma once

// The replayer table's cards and dealer button: the hole cards dealt to the
// seats, folded into the muck and brought back when stepping backward, the
// board cards sliding in street by street (and the places of the streets
// still to come), the card pictures chosen again for a theme or the
// four-colour switch, and the dealer button sliding to its seat.

#include <memory>

#include "replayer/ReplayerSession.h"
#include "replayer/TableImages.h"
#include "replayer/TablePart.h"

namespace tarnwick::replayer {

class TableCards : private TablePart {
 public:
  TableCards(const TablePart& table, const CardImageDict& cardImages,
             const std::shared_ptr<const ReplayerSession>& session)
      : TablePart(table), card_images_(cardImages), session_(session) {}

  void resetHoleCards();
  void resetBoardCards();
  // The places of the board cards for the streets the hand reaches.
  void showBoardPlaceholders(const ReplayerState& state);
  // The hole cards dealt to every seat in the hand (animated: from the seat
  // after the big blind, once round the table).
  void dealHoleCards(const ReplayerState& state);
  void animatedealflop(const ReplayerState& state);
  void animatedealturn(const ReplayerState& state);
  void animatedealriver(const ReplayerState& state);
  void setButtonImage(const ReplayerState& state);
  void foldHoleCardsforDisplayIndex(int slot);
  void unFoldHoleCardsForDisplayIndex(int slot, int seat, const ReplayerState& state);
  // The cards on the table drawn again with the current pictures.
  void changeCardColors(const ReplayerState& state);

 private:
  void moveDealerButtonTo(TablePoint place, int buttonSlot);
  void dealHoleCardsForDisplayIndex(int slot, int seat, const ReplayerState& state);
  // A board card: dealt (sliding in from its start place) or the
  // placeholder of a street still to come.
  void showBoardCard(int card, const ReplayerState& state, bool dealt);

  const CardImageDict& card_images_;
  const std::shared_ptr<const ReplayerSession>& session_;
  int button_slot_ = -1;  // the slot the dealer button was sent to
};

}  // namespace tarnwick::replayer
