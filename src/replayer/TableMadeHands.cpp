// The replayer table's made hands (see TableMadeHands.h).

#include "replayer/TableMadeHands.h"

#include <algorithm>
#include <cmath>

#include "odds/HandEvaluator.h"
#include "replayer/TableImages.h"

namespace tarnwick::replayer {

namespace {

// Both drawing a made hand and counting a seat as a certain winner require this, so a seat that
// showed a single card takes part in neither.
bool bothCardsKnown(const SeatState& seat) {
  return seat.dealt[0].kind == CardFace::Kind::Card && seat.dealt[1].kind == CardFace::Kind::Card;
}

}  // namespace

// Builds the wording from the category and the ranks, which are grouped: the largest group begins
// at index 0, a second pair at index 2, the pair of a full house at index 3. An unlisted category
// gives an empty string, which showhandsmade takes as nothing to draw.
std::string TableMadeHands::madeHandText(const odds::MadeHandLayout& h,
                                         const std::array<odds::Card, 2>& hole) {
  // An ace may arrive as 1 or 14; both get the same name.
  auto name = [](int rank) { return std::string(getcardname(rank == 1 ? 14 : rank)); };
  const int r1 = h.ranks[0];
  switch (h.category) {
    case odds::kHighCard: return "high card: " + name(r1);
    case odds::kOnePair: return "one pair: " + name(r1) + "s";
    case odds::kTwoPair:
      return (r1 == 14 ? "aces up: " : "two pair: ") + name(r1) + "s " + name(h.ranks[2]) + "s";
    case odds::kThreeOfAKind: {
      // With three eights, two in the hole give "set of", one gives "trip", and none, all three
      // being on the board, gives "three".
      const bool pocket = hole[0].rank == hole[1].rank && hole[0].rank == r1;
      const bool one = hole[0].rank == r1 || hole[1].rank == r1;
      return (pocket ? "set of " : one ? "trip " : "three ") + name(r1) + "s";
    }
    case odds::kStraight:
      if (r1 == 14) return "broadway";
      if (r1 == 5) return "wheel";
      return name(r1) + " high straight";
    case odds::kFlush: return r1 == 14 ? "nut flush" : name(r1) + " high flush";
    case odds::kFullHouse: return name(r1) + "s full of " + name(h.ranks[3]) + "s";
    case odds::kFourOfAKind: return "quad " + name(r1) + "s";
    case odds::kStraightFlush: return name(r1) + " high straight flush";
    case odds::kRoyalFlush: return "royal flush";
    default: return {};
  }
}

// Clears all ten slots whatever the seat count, so nothing stays behind from a larger table. The
// evaluated hands in winning_hand_cards_ are left alone.
void TableMadeHands::hidehandsmade() {
  for (int d = 0; d < kSeats; ++d) {
    layers_.setOpacity(layer::kMadeHandText + d, 0);
    layers_.setString(layer::kMadeHandText + d, "");
    layers_.setOpacity(layer::kMadeHandImage + d, 0);
    made_hand_texts_[static_cast<size_t>(d)].clear();
  }
}

// Clears each seat's slot before deciding whether to draw, so a seat that has left the hand loses
// its old text. Mind the two indices: texts and layers go by display slot d, evaluated hands by
// seat i.
void TableMadeHands::showhandsmade(const ReplayerState& state) {
  for (int i = 0; i < state.seatCount && i < kSeats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) continue;
    layers_.setOpacity(layer::kMadeHandText + d, 0);
    layers_.setString(layer::kMadeHandText + d, "");
    layers_.setOpacity(layer::kMadeHandImage + d, 0);
    made_hand_texts_[static_cast<size_t>(d)].clear();
    const SeatState& seat = state.seats[static_cast<size_t>(i)];
    // A made hand needs both hole cards: a seat that showed one has none.
    if (!seat.inHand || !bothCardsKnown(seat)) continue;
    // Board places without a card are passed as a default Card.
    std::array<odds::Card, 5> board;
    for (size_t c = 0; c < 5; ++c)
      board[c] = state.board[c].kind == CardFace::Kind::Card ? state.board[c].card : odds::Card{};
    const std::array<odds::Card, 2> hole = {seat.dealt[0].card, seat.dealt[1].card};
    const odds::MadeHandLayout made =
        odds::evaluateSeatMadeHand(state.position.street, hole, board);
    // Kept for highlightCardsForPlayerIndex, which reads the ranks and suit from here.
    winning_hand_cards_[static_cast<size_t>(i)] = made;
    const std::string text = madeHandText(made, hole);
    if (text.empty()) continue;
    made_hand_texts_[static_cast<size_t>(d)] = text;
    drawhandmade(d);
  }
}

// Draws the slot's stored text, so made_hand_texts_ must be set first. The box places must agree
// with madeHandRect: the dealer buttons are placed clear of a box 150 points wide, which leaves
// 136 for the text.
void TableMadeHands::drawhandmade(int d) {
  const std::string& text = made_hand_texts_[static_cast<size_t>(d)];
  const double w = text.empty() ? 0 : std::floor(measure_(text, 10, false));
  const double boxWidth = w + 14;
  const SeatPlaces& p = layout_.places[static_cast<size_t>(d)];
  const double x = p.madeHandAnchor.x, y = p.madeHandAnchor.y;
  double boxX, textX;
  // For example, an anchor at 232.5 and a text 80 wide give a box of 94 starting at 243, with the
  // text at 250.
  if (p.madeHandPlacement == kMadeHandCentred) {
    boxX = x + 57.5 - boxWidth / 2;
    textX = x + 57.5 - w / 2;
  } else {
    boxX = x;
    // This comes to 5 points inside the box's left edge for every text width.
    textX = x + boxWidth / 2 - w / 2 - 2.0;
    // Moving both left by the box width puts the right edge on the anchor: 716 with a box of 94
    // starts at 622.
    if (p.madeHandPlacement == kMadeHandEnds) {
      boxX -= boxWidth;
      textX -= boxWidth;
    }
  }
  const int tl = layer::kMadeHandText + d, bl = layer::kMadeHandImage + d;
  layers_.setString(tl, text);
  layers_.setOpacity(tl, 1);
  layers_.setForeground(tl, TableColours::medium);
  layers_.setPosition(tl, {textX, y - 2.0});
  layers_.setSize(bl, boxWidth, layers_[bl].height);
  layers_.setPosition(bl, {boxX, y});
  layers_.setOpacity(bl, 0.5);
  const Rgba border = settings_.theme == 2 ? TableColours::white : TableColours::yellow;
  // The style is edited only when the colour differs, so a redraw under the same theme asks for no
  // style change.
  if (!(layers_[bl].border == std::optional<Rgba>(border))) layers_.editStyle(bl).border = border;
}

// Dims the hole cards and board, then brings back the cards that make up each certain winner's
// hand. Call showhandsmade for the same state first, since the hands come from its results.
void TableMadeHands::showwinningcards(const ReplayerState& state,
                                      const odds::EquityResults& equity) {
  const int seats = std::min(state.seatCount, kSeats);
  auto certain = [&](int i) {
    const SeatState& seat = state.seats[static_cast<size_t>(i)];
    // The comparison is exact: 99.9 does not count. Seats sure to split qualify through tie.
    return (equity.win[static_cast<size_t>(i)] == 100.0f ||
            equity.tie[static_cast<size_t>(i)] == 100.0f) &&
           bothCardsKnown(seat);
  };
  // Checked before any dimming, so the cards keep their opacity while the outcome is open.
  bool any = false;
  for (int i = 0; i < seats; ++i) any = any || certain(i);
  if (!any) return;
  const int street = state.position.street;
  for (int i = 0; i < seats; ++i) {
    const int d = slotOf(state, i);
    if (d < 0) continue;
    layers_.setOpacity(layer::kHoleCard1 + d, 0.5);
    layers_.setOpacity(layer::kHoleCard2 + d, 0.5);
  }
  for (int c = 0; c < 3; ++c) layers_.setOpacity(layer::kBoardCard + c, 0.5);
  // The turn and river layers are left untouched until their street is reached.
  if (street >= 2) layers_.setOpacity(layer::kBoardCard + 3, 0.5);
  if (street >= 3) layers_.setOpacity(layer::kBoardCard + 4, 0.5);
  // Shared by all the winners' calls, so a card lit for one seat is not claimed again for the
  // next.
  std::array<bool, 5> boardLit{};
  std::array<std::array<bool, 2>, kSeats> holeLit{};
  for (int i = 0; i < seats; ++i)
    if (certain(i)) highlightCardsForPlayerIndex(i, state, boardLit, holeLit);
}

// Lights one card for each rank of the hand, trying the board before the hole cards. A pair of
// nines lists the rank twice, and the lit marks make the second nine find a different card.
void TableMadeHands::highlightCardsForPlayerIndex(int seat, const ReplayerState& state,
                                                  std::array<bool, 5>& boardLit,
                                                  std::array<std::array<bool, 2>, kSeats>& holeLit) {
  const int d = slotOf(state, seat);
  const odds::MadeHandLayout& h = winning_hand_cards_[static_cast<size_t>(seat)];
  const SeatState& s = state.seats[static_cast<size_t>(seat)];
  const int dealtBoard = kFiveStreetsOfBoard[std::clamp(state.position.street, 0, 3)];
  // A suit of -1 accepts any suit; otherwise only cards of the hand's own suit match.
  auto matches = [&](const CardFace& f, int rank) {
    return f.kind == CardFace::Kind::Card && f.card.rank == rank &&
           (h.suit == -1 || f.card.suit == h.suit);
  };
  for (int r : h.ranks) {
    // Negative entries hold no card. An ace given as 1 is compared as 14.
    if (r < 0) continue;
    const int rank = r == 1 ? 14 : r;
    bool lit = false;
    for (int c = 0; c < dealtBoard && !lit; ++c) {
      if (boardLit[static_cast<size_t>(c)] || !matches(state.board[static_cast<size_t>(c)], rank))
        continue;
      boardLit[static_cast<size_t>(c)] = true;
      layers_.setOpacity(layer::kBoardCard + c, 1.0);
      lit = true;
    }
    // A seat without a display slot has no hole card layers, but its board cards are still lit.
    for (int c = 0; c < 2 && !lit && d >= 0; ++c) {
      if (holeLit[static_cast<size_t>(d)][static_cast<size_t>(c)] ||
          !matches(s.dealt[static_cast<size_t>(c)], rank))
        continue;
      holeLit[static_cast<size_t>(d)][static_cast<size_t>(c)] = true;
      layers_.setOpacity((c == 0 ? layer::kHoleCard1 : layer::kHoleCard2) + d, 1.0);
      lit = true;
    }
  }
}

}  // namespace tarnwick::replayer
