// The replayer table's cards and the dealer button (see TableCards.h).

#include "replayer/TableCards.h"

#include <algorithm>

namespace tarnwick::replayer {

namespace {

using L = TableLayers::Transaction;

// A player sitting out still gets cards in a tournament but none in a cash game. Busted, moved,
// empty and just seated places get none in either.
bool dealtIn(const SeatState& seat, bool cash) {
  switch (seat.status) {
    case SeatStatus::InHand:
    case SeatStatus::Champion: return true;
    case SeatStatus::SittingOut: return !cash;
    default: return false;
  }
}

// Where a board card slides in from: the flop from the first flop place,
// the turn from the third, the river from the turn's.
constexpr std::array<TablePoint, 5> kBoardStart = {kBoardPlaces[0], kBoardPlaces[0], kBoardPlaces[0],
                                                   kBoardPlaces[2], kBoardPlaces[3]};

}  // namespace

// Puts the hole cards of all ten slots on the muck places with the no-card picture, the same state
// a fold leaves.
void TableCards::resetHoleCards() {
  L t(layers_, 0.01, true);
  for (int d = 0; d < kSeats; ++d) {
    layers_.setContents(layer::kHoleCard1 + d, std::string(kNoCardsImage));
    layers_.setContents(layer::kHoleCard2 + d, std::string(kNoCardsImage));
    layers_.setPosition(layer::kHoleCard1 + d, kMuck1);
    layers_.setPosition(layer::kHoleCard2 + d, kMuck2);
  }
}

// These are the places in kBoardStart, so a card dealt next slides from where it already lies.
void TableCards::resetBoardCards() {
  for (int c = 0; c < 5; ++c)
    layers_.setContents(layer::kBoardCard + c, std::string(kNoCardsImage));
  layers_.setPosition(layer::kBoardCard + 0, kBoardPlaces[0]);
  layers_.setPosition(layer::kBoardCard + 1, kBoardPlaces[0]);
  layers_.setPosition(layer::kBoardCard + 2, kBoardPlaces[0]);
  layers_.setPosition(layer::kBoardCard + 3, kBoardPlaces[2]);
  layers_.setPosition(layer::kBoardCard + 4, kBoardPlaces[3]);
}

// With `dealt` false for all five, no card of the hand is revealed; streets it never reaches keep
// the no-card picture.
void TableCards::showBoardPlaceholders(const ReplayerState& state) {
  for (int c = 0; c < 5; ++c) showBoardCard(c, state, false);
}

void TableCards::dealHoleCards(const ReplayerState& state) {
  if (!settings_.animate) {
    for (int i = 0; i < state.seatCount && i < kSeats; ++i) {
      const int d = slotOf(state, i);
      if (d >= 0) dealHoleCardsForDisplayIndex(d, i, state);
    }
    return;
  }
  // From the seat after the big blind, once round the table.
  const int n = state.seatCount;
  // Also keeps the modulo below from dividing by zero.
  if (n <= 0) return;
  // With six seats and the big blind in seat 2 the order is 3, 4, 5, 0, 1, 2. Without a big blind
  // it starts at seat 0.
  const int first = state.bigBlindSeat >= 0 ? (state.bigBlindSeat + 1) % n : 0;
  for (int k = 0; k < n && k < kSeats; ++k) {
    const int i = (first + k) % n;
    const int d = slotOf(state, i);
    if (d >= 0) dealHoleCardsForDisplayIndex(d, i, state);
  }
}

// `d` is the place on the screen and `seat` the index in the hand; slotOf maps one to the other.
// Layers and places go by `d`, the player's data by `seat`.
void TableCards::dealHoleCardsForDisplayIndex(int d, int seat, const ReplayerState& state) {
  if (!session_ || d < 0 || seat < 0 || seat >= kSeats) return;
  const SeatState& s = state.seats[static_cast<size_t>(seat)];
  if (!dealtIn(s, session_->cash())) return;
  // In learning mode the other players' cards lie face down and the hero's stay readable.
  const bool back = settings_.learningMode && seat != state.heroSeat;
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  // Draws from `dealt`, not `hole`, because `hole` can hold a folded marker instead of the card.
  layers_.setContents(layer::kHoleCard1 + d, back ? card_images_["??"] : card_images_.imageOf(s.dealt[0]));
  layers_.setContents(layer::kHoleCard2 + d, back ? card_images_["??"] : card_images_.imageOf(s.dealt[1]));
  layers_.setPosition(layer::kHoleCard1 + d, p.hole[0]);
  layers_.setPosition(layer::kHoleCard2 + d, p.hole[1]);
}

// The muck positions set here are what unFoldHoleCardsForDisplayIndex later looks for, so the two
// must use the same places.
void TableCards::foldHoleCardsforDisplayIndex(int d) {
  if (d < 0 || d >= kSeats) return;
  layers_.setPosition(layer::kHoleCard1 + d, kMuck1);
  layers_.setPosition(layer::kHoleCard2 + d, kMuck2);
  layers_.setContents(layer::kHoleCard1 + d, std::string(kNoCardsImage));
  layers_.setContents(layer::kHoleCard2 + d, std::string(kNoCardsImage));
}

// Undoes a fold when the replay steps back. It acts on a seat that was dealt in, is not folded at
// the position shown and whose two cards still lie in the muck; otherwise it leaves the layers
// alone.
void TableCards::unFoldHoleCardsForDisplayIndex(int d, int seat, const ReplayerState& state) {
  if (!session_ || d < 0 || seat < 0 || seat >= kSeats) return;
  const SeatState& s = state.seats[static_cast<size_t>(seat)];
  if (!dealtIn(s, session_->cash())) return;
  // A seat folded at the position shown keeps its cards in the muck.
  const CardFace::Kind k = s.hole[0].kind;
  if (k == CardFace::Kind::FoldedNow || k == CardFace::Kind::FoldedBefore) return;
  if (layers_[layer::kHoleCard1 + d].position != kMuck1 ||
      layers_[layer::kHoleCard2 + d].position != kMuck2)
    return;
  const bool back = settings_.learningMode;
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  layers_.setContents(layer::kHoleCard1 + d, back ? card_images_["??"] : card_images_.imageOf(s.dealt[0]));
  layers_.setContents(layer::kHoleCard2 + d, back ? card_images_["??"] : card_images_.imageOf(s.dealt[1]));
  layers_.setPosition(layer::kHoleCard1 + d, p.hole[0]);
  layers_.setPosition(layer::kHoleCard2 + d, p.hole[1]);
}

// Draws board card `c` (0-4) either face up in its place or as a placeholder. The animatedeal
// methods call it for all five cards on every street, so it has to leave a card that already lies
// there undisturbed.
void TableCards::showBoardCard(int c, const ReplayerState& state, bool dealt) {
  const int l = layer::kBoardCard + c;
  const TablePoint place = kBoardPlaces[static_cast<size_t>(c)];
  if (dealt) {
    // A card already showing its picture skips the jump to the start place. When the turn is
    // dealt, the three flop cards therefore stay still and the fourth slides in.
    const std::string& image = card_images_.imageOf(state.handBoard[static_cast<size_t>(c)]);
    if (layers_[l].contents != image) {
      {
        // The jump to the start place has a transaction of its own, closed before the picture and
        // the final place are set; otherwise the jump would be part of the slide.
        L t(layers_, 0, true);
        layers_.setPosition(l, kBoardStart[static_cast<size_t>(c)]);
      }
      layers_.setContents(l, image);
    }
    layers_.setPosition(l, place);
    return;
  }
  // A street still to come shows its place when the hand reaches it.
  const bool reached = c < kFiveStreetsOfBoard[std::clamp(state.lastStreet, 0, 3)];
  L t(layers_, 0, true);
  layers_.setPosition(l, place);
  layers_.setContents(l, reached ? card_images_["nostreet"] : std::string(kNoCardsImage));
}

// Cards 3 and 4 are drawn as placeholders, which takes the turn and river away again when the
// replay steps back to the flop.
void TableCards::animatedealflop(const ReplayerState& state) {
  for (int c = 0; c < 5; ++c) showBoardCard(c, state, c < 3);
}

void TableCards::animatedealturn(const ReplayerState& state) {
  for (int c = 0; c < 5; ++c) showBoardCard(c, state, c < 4);
}

void TableCards::animatedealriver(const ReplayerState& state) {
  for (int c = 0; c < 5; ++c) showBoardCard(c, state, true);
}

void TableCards::setButtonImage(const ReplayerState& state) {
  layers_.setContents(layer::kDealerButton, dealerButtonName(settings_.theme));
  const int b = slotOf(state, state.buttonSeat);
  // No slot for the button seat: the button stays where it was.
  if (b < 0) return;
  moveDealerButtonTo(layout_.places[static_cast<size_t>(b)].dealerButton, b);
}

void TableCards::moveDealerButtonTo(TablePoint place, int slot) {
  button_slot_ = slot;
  if (!settings_.animate) {
    L t(layers_, 0, true);
    layers_.setOpacity(layer::kDealerButton, 1);
    layers_.setPosition(layer::kDealerButton, place);
    return;
  }
  // Made visible before the half-second slide, so the button is seen moving and does not fade in
  // on the way.
  layers_.setOpacity(layer::kDealerButton, 1);
  {
    L t(layers_, 0.5);
    layers_.setPosition(layer::kDealerButton, place);
  }
}

// Swaps pictures without moving a layer, so it can run at any position of the replay.
void TableCards::changeCardColors(const ReplayerState& s) {
  for (int i = 0; i < s.seatCount && i < kSeats; ++i) {
    const int d = slotOf(s, i);
    if (d < 0) continue;
    const SeatState& seat = s.seats[static_cast<size_t>(i)];
    const int c1 = layer::kHoleCard1 + d, c2 = layer::kHoleCard2 + d;
    if (layers_[c1].position.x == kMuck1.x || layers_[c2].position.y == kMuck2.y) continue;
    // Slots holding no cards are skipped, or a seat that was dealt nothing would suddenly show
    // some.
    if (layers_[c1].contents.empty() || layers_[c1].contents == kNoCardsImage) continue;
    const bool back = settings_.learningMode && i != s.heroSeat;
    layers_.setContents(c1, back ? card_images_["??"] : card_images_.imageOf(seat.dealt[0]));
    layers_.setContents(c2, back ? card_images_["??"] : card_images_.imageOf(seat.dealt[1]));
  }
  for (int c = 0; c < 5; ++c) {
    // Cards up to the street shown get their picture, later ones the hand reaches get the
    // placeholder, and places beyond both are left as they are.
    const bool dealt = c < kFiveStreetsOfBoard[std::clamp(s.position.street, 0, 3)];
    const bool reached = c < kFiveStreetsOfBoard[std::clamp(s.lastStreet, 0, 3)];
    if (dealt)
      layers_.setContents(layer::kBoardCard + c, card_images_.imageOf(s.handBoard[static_cast<size_t>(c)]));
    else if (reached)
      layers_.setContents(layer::kBoardCard + c, card_images_["nostreet"]);
  }
}

}  // namespace tarnwick::replayer
