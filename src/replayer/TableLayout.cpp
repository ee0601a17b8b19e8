#include "replayer/TableLayout.h"

#include "replayer/ReplayerSession.h"

namespace tarnwick::replayer {

namespace {

// The ten-seat table: each slot's seat background and dealer-button place.
// Slot 0 sits left of the middle at the bottom; the slots run clockwise
// (bottom left, left side, top left, top, top right, right side, bottom
// right), so slot 9 sits right of the middle at the bottom.
constexpr std::array<TablePoint, kSeats> kBaseBackground = {
    TablePoint{225, 10},  TablePoint{70, 45},   TablePoint{0, 225},   TablePoint{70, 405},
    TablePoint{225, 440}, TablePoint{365, 440}, TablePoint{520, 405}, TablePoint{590, 225},
    TablePoint{520, 45},  TablePoint{365, 10}};
constexpr std::array<TablePoint, kSeats> kBaseButton = {
    TablePoint{240, 140}, TablePoint{90, 172},  TablePoint{136, 311}, TablePoint{122, 368},
    TablePoint{242, 406}, TablePoint{448, 406}, TablePoint{568, 368}, TablePoint{554, 311},
    TablePoint{600, 172}, TablePoint{450, 140}};

// Places inside a seat background.
constexpr TablePoint kHole1{6, 31}, kHole2{36, 31};
constexpr TablePoint kWinLabel{84, 73}, kWinPercent{76, 60};
constexpr TablePoint kTieLabel{84, 45}, kTiePercent{76, 32};
constexpr TablePoint kChipRest{40, 37}, kChipTextRest{40, 49};

struct Offsets {
  std::array<int, kSeats> x, y, button;
};

// Offsets of the seats in use from their ten-seat places.
constexpr Offsets kOffsets10 = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                {0, 0, 0, 0, 0, 0, 0, -10, 0, 0}};
constexpr Offsets kOffsets7to9 = {{75, 75, 0, 0, 0, 0, 0, 0, -75, 0},
                                  {0, 0, -20, 0, 0, 0, 0, -20, 0, 0},
                                  {77, 8, 0, 0, 0, 0, 0, -10, -2, 0}};
constexpr Offsets kOffsets3to6 = {{-30, 0, 0, 0, -30, 30, 0, 0, 0, 30},
                                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                  {0, 0, 0, 0, 0, 0, 0, -11, 0, 0}};
constexpr Offsets kOffsets2 = {{75, 0, 0, 0, 75, 0, 0, 0, 0, 0},
                               {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                               {77, 0, 0, 0, 77, 0, 0, 0, 0, 0}};

// Where a bet lies, from the resting chip place, for the slots a seat count
// uses.
struct BetOffset {
  bool set;
  double dx, dy;
};
using BetOffsets = std::array<BetOffset, kSeats>;
constexpr BetOffsets kBets10 = {{{true, 20, 75},
                                 {true, 35, 75},
                                 {true, 85, -14},
                                 {true, 60, -65},
                                 {true, 20, -67},
                                 {true, -20, -67},
                                 {true, -60, -65},
                                 {true, -85, -14},
                                 {true, -35, 75},
                                 {true, -20, 75}}};
constexpr BetOffsets kBets7to9 = {{{true, 40, 75},
                                   {true, 20, 75},
                                   {true, 105, -4},
                                   {true, 30, -67},
                                   {true, 40, -67},
                                   {true, -40, -67},
                                   {true, -30, -67},
                                   {true, -105, -4},
                                   {true, -20, 75},
                                   {false, 0, 0}}};
constexpr BetOffsets kBets3to6 = {{{true, -20, 75},
                                   {false, 0, 0},
                                   {true, 85, 47},
                                   {false, 0, 0},
                                   {true, -20, -67},
                                   {true, 20, -67},
                                   {false, 0, 0},
                                   {true, -85, 47},
                                   {false, 0, 0},
                                   {true, 20, 75}}};
constexpr BetOffsets kBets2 = {{{true, 40, 75},
                                {false, 0, 0},
                                {false, 0, 0},
                                {false, 0, 0},
                                {true, -40, -67},
                                {false, 0, 0},
                                {false, 0, 0},
                                {false, 0, 0},
                                {false, 0, 0},
                                {false, 0, 0}}};

// Seat rows for the folded and busted pictures.
constexpr std::array<int, kSeats> kRows = {5, 4, 3, 2, 1, 1, 2, 3, 4, 5};
constexpr std::array<int, kSeats> kRows7to9 = {5, 5, 3, 2, 1, 1, 2, 3, 5, 5};

bool bottomRow(int slot) { return slot == 0 || slot == 1 || slot == 8 || slot == 9; }

}  // namespace

std::array<bool, kSeats> slotsInUse(int seatCount) {
  std::array<bool, kSeats> used{};
  if (seatCount < 2 || seatCount > kSeats) return used;
  // Which slots the seats get depends on the hero's seat: every slot some
  // hero's table uses.
  for (int hero = 0; hero < seatCount; ++hero) {
    const std::array<int8_t, kSeats> slots = arrangePlayerSeats(hero, seatCount);
    for (int seat = 0; seat < seatCount; ++seat) {
      const int slot = slots[static_cast<size_t>(seat)];
      if (slot >= 0 && slot < kSeats) used[static_cast<size_t>(slot)] = true;
    }
  }
  return used;
}

TableLayout setUpDisplayOffsets(int seatCount) {
  TableLayout layout;
  layout.seatCount = seatCount;
  const bool known = seatCount >= 2 && seatCount <= kSeats;
  const Offsets* offsets = !known           ? nullptr
                           : seatCount == 10 ? &kOffsets10
                           : seatCount >= 7  ? &kOffsets7to9
                           : seatCount >= 3  ? &kOffsets3to6
                                             : &kOffsets2;
  const BetOffsets* bets = !known           ? nullptr
                           : seatCount == 10 ? &kBets10
                           : seatCount >= 7  ? &kBets7to9
                           : seatCount >= 3  ? &kBets3to6
                                             : &kBets2;
  const std::array<bool, kSeats> used = slotsInUse(seatCount);
  for (int d = 0; d < kSeats; ++d) {
    const size_t i = static_cast<size_t>(d);
    SeatPlaces& p = layout.places[i];
    p.used = used[i];
    TablePoint offset, buttonOffset;
    if (offsets) {
      offset = {static_cast<double>(offsets->x[i]), static_cast<double>(offsets->y[i])};
      buttonOffset = {static_cast<double>(offsets->button[i]), offset.y};
    }
    const TablePoint bg = kBaseBackground[i] + offset;
    p.background = bg;
    p.nameX = bg.x;
    p.hole = {bg + kHole1, bg + kHole2};
    p.winLabel = bg + kWinLabel;
    p.winPercent = bg + kWinPercent;
    p.tieLabel = bg + kTieLabel;
    p.tiePercent = bg + kTiePercent;
    p.chipText = bg + kChipTextRest;
    p.chipsNoBet = bg + kChipRest;
    p.chipsBet = p.chipsNoBet;
    if (bets && (*bets)[i].set) p.chipsBet = p.chipsNoBet + TablePoint{(*bets)[i].dx, (*bets)[i].dy};
    p.dealerButton = kBaseButton[i] + buttonOffset;
    // The dealer button of the side seats drops 15 points at six and ten
    // seats.
    if ((d == 2 || d == 7) && (seatCount == 6 || seatCount == 10)) p.dealerButton.y -= 15;
    p.row = (seatCount >= 7 && seatCount <= 9 ? kRows7to9 : kRows)[i];
    p.bustTextYOffset = kBustTextOffsets[static_cast<size_t>(kRows7to9[i] - 1)];
    if (p.used) {
      // Under the hole cards of the seats of the bottom row and of the
      // sides (flush with the seat's outer edge), above the plate of the
      // seats of the top row.
      const double under = bg.y + 12;
      if (d == 2) {
        p.madeHandPlacement = kMadeHandStarts;
        p.madeHandAnchor = {bg.x + 4, under};
      } else if (d == 7) {
        p.madeHandPlacement = kMadeHandEnds;
        p.madeHandAnchor = {bg.x + kSeatWidth - 4, under};
      } else {
        p.madeHandPlacement = kMadeHandCentred;
        p.madeHandAnchor = {bg.x + kSeatWidth / 2 - 57.5,
                            bottomRow(d) ? under : bg.y + kSeatHeight + 2};
      }
    }
  }
  return layout;
}

}  // namespace tarnwick::replayer
