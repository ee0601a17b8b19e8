#include "replayer/TableLayout.h"

#include "replayer/ReplayerSession.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tarnwick::replayer {

namespace {

// The ten-seat table: each slot's seat background.
// Slot 0 sits left of the middle at the bottom; the slots run clockwise
// (bottom left, left side, top left, top, top right, right side, bottom
// right), so slot 9 sits right of the middle at the bottom.
constexpr std::array<TablePoint, kSeats> kBaseBackground = {
    TablePoint{225, 10},  TablePoint{70, 45},   TablePoint{0, 225},   TablePoint{70, 405},
    TablePoint{225, 440}, TablePoint{365, 440}, TablePoint{520, 405}, TablePoint{590, 225},
    TablePoint{520, 45},  TablePoint{365, 10}};
// Places inside a seat background.
constexpr TablePoint kHole1{6, 31}, kHole2{36, 31};
constexpr TablePoint kWinLabel{84, 73}, kWinPercent{78, 60};
constexpr TablePoint kTieLabel{84, 45}, kTiePercent{78, 32};
constexpr TablePoint kChipRest{40, 37}, kChipTextRest{40, 49};

struct Offsets {
  std::array<int, kSeats> x, y;
};

// Offsets of the seats in use from their ten-seat places.
constexpr Offsets kOffsets10 = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
constexpr Offsets kOffsets7to9 = {{75, 75, 0, 0, 0, 0, 0, 0, -75, 0},
                                  {0, 0, -20, 0, 0, 0, 0, -20, 0, 0}};
constexpr Offsets kOffsets3to6 = {{-30, 0, 0, 0, -30, 30, 0, 0, 0, 30},
                                  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
constexpr Offsets kOffsets2 = {{75, 0, 0, 0, 75, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

// Where a bet lies, from the resting chip place, for the slots a seat count
// uses.
struct BetOffset {
  bool set;
  double dx, dy;
};
using BetOffsets = std::array<BetOffset, kSeats>;
constexpr BetOffsets kBets10 = {{{true, 40, 75},
                                 {true, 35, 75},
                                 {true, 85, -14},
                                 {true, 60, -65},
                                 {true, 40, -67},
                                 {true, -40, -67},
                                 {true, -64, -65},
                                 {true, -85, -14},
                                 {true, -35, 75},
                                 {true, -40, 75}}};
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

TableRect chipRect(TablePoint p) { return {p.x, p.y, kChipSize, kChipSize}; }
TableRect buttonRect(TablePoint p) { return {p.x, p.y, kButtonSize, kButtonSize}; }

// The widest made-hand box a seat may show ("10 high straight flush").
constexpr double kWidestMadeHand = 150;

bool onTheCloth(TablePoint centre) {
  // The cloth's rounded ends and straight sides, kept clear of the rail.
  const double x0 = 71, x1 = 649, y0 = 93, y1 = 487, r = (y1 - y0) / 2;
  auto within = [&](double cx) { return std::hypot(centre.x - cx, centre.y - (y0 + r)) <= r; };
  if (centre.x < x0 + r) return within(x0 + r);
  if (centre.x > x1 - r) return within(x1 - r);
  return centre.y >= y0 && centre.y <= y1;
}

// How far apart two rectangles are: the shortest way from one's edge to the
// other's, 0 when they touch or overlap.
double gapBetween(const TableRect& a, const TableRect& b) {
  const double dx = std::max({0.0, b.x - a.right(), a.x - b.right()});
  const double dy = std::max({0.0, b.y - a.top(), a.y - b.top()});
  return std::hypot(dx, dy);
}

// The dealer button of each slot in use: on the cloth beside the seat's bet,
// clear of every seat, bet, made-hand box, the board and the pot, and
// clearly beside its own seat: nearer its own plate than any other plate by
// kButtonMargin at least. The first place that fits, from a ring of places
// round the bet, nearest first.
constexpr double kButtonMargin = 20;

void placeDealerButtons(TableLayout& layout) {
  std::vector<TableRect> blocked;
  for (size_t c = 0; c < 5; ++c)
    blocked.push_back({kBoardPlaces[c].x, kBoardPlaces[c].y, kCardWidth, kCardHeight});
  blocked.push_back({kPotStackPlaces[3].x, kPotStackPlaces[3].y, kPotStackWidth,
                     kPotStackPlaces[0].y - kPotStackPlaces[3].y + kPotStackHeight});
  blocked.push_back(kPotTextArea);
  for (const SeatPlaces& p : layout.places) {
    if (!p.used) continue;
    blocked.push_back(p.backgroundRect());
    blocked.push_back(chipRect(p.chipsBet));
    blocked.push_back(madeHandRect(p, kWidestMadeHand));
  }
  auto centreOf = [](const TableRect& r) { return TablePoint{r.x + r.w / 2, r.y + r.h / 2}; };
  for (size_t d = 0; d < layout.places.size(); ++d) {
    SeatPlaces& p = layout.places[d];
    const TablePoint bet = centreOf(chipRect(p.chipsBet));
    const TablePoint own = centreOf(p.backgroundRect());
    std::optional<TablePoint> found;
    for (double radius = 40; radius <= 150 && !found; radius += 5) {
      // Toward the middle of the table first, then round both ways.
      const double toward = std::atan2(kTableArea.h / 2 - own.y, kTableArea.w / 2 - own.x);
      for (int k = 0; k < 48 && !found; ++k) {
        const double angle = toward + (k % 2 ? 1 : -1) * ((k + 1) / 2) * (3.14159265358979 / 24);
        const TablePoint c{bet.x + radius * std::cos(angle), bet.y + radius * std::sin(angle)};
        const TableRect b = buttonRect({std::round(c.x - kButtonSize / 2), std::round(c.y - kButtonSize / 2)});
        if (!onTheCloth(centreOf(b))) continue;
        if (std::any_of(blocked.begin(), blocked.end(), [&](const TableRect& r) { return r.intersects(b); }))
          continue;
        const double mine = gapBetween(b, p.backgroundRect());
        bool clearly = true;
        for (size_t e = 0; e < layout.places.size() && clearly; ++e) {
          if (e == d || !layout.places[e].used) continue;
          clearly = gapBetween(b, layout.places[e].backgroundRect()) >= mine + kButtonMargin;
        }
        if (clearly) found = TablePoint{b.x, b.y};
      }
    }
    // Failing that (never at the table's seat counts), in front of the bet.
    p.dealerButton = found ? *found : TablePoint{p.chipsBet.x - kButtonSize, p.chipsBet.y};
  }
  // At ten seats the bets of the two seats at the middle of the bottom row
  // and of the two at the middle of the top row lie toward the middle, each
  // seat's button on the outer side of its bet. The boxes the HUD draws for
  // those seats over the table have room only beyond the buttons: beside
  // them at the bottom, below them at the top. The ring puts the buttons of
  // the seats beside the bottom two in that room; they go above their own
  // plates on the side of their bets away from the middle instead, and the
  // top two's buttons right below their own plates, so that the boxes fit
  // under them (each place on the cloth, clear of every seat, bet and made
  // hand, and clearly beside its own seat, like every button place).
  // The two upper corner seats sit right above the side seats' plates: the
  // ring puts their buttons level with those plates, read as the side
  // seats'. Theirs go right under their own cards, on the part of the
  // seat's place below the cards that nothing else takes, on the cloth and
  // clear of the cards also where the compact arrangement puts them lower.
  if (layout.seatCount == 10) {
    layout.places[1].dealerButton = {110, 172};
    layout.places[8].dealerButton = {580, 172};
    layout.places[4].dealerButton = {274, 406};
    layout.places[5].dealerButton = {416, 406};
    layout.places[3].dealerButton = {104, 388};
    layout.places[6].dealerButton = {553, 388};
  }
  // At seven to nine seats the cloth below the two top seats, outside
  // their bets, is the room for those seats' boxes; the buttons of the seats
  // beside them go below their own plates on the outer side of their bets.
  if (layout.seatCount >= 7 && layout.seatCount <= 9) {
    layout.places[3].dealerButton = {105, 372};
    layout.places[6].dealerButton = {585, 372};
  }
}

}  // namespace

TableRect madeHandRect(const SeatPlaces& p, double width) {
  const double x = p.madeHandPlacement == kMadeHandCentred ? p.madeHandAnchor.x + 57.5 - width / 2
                   : p.madeHandPlacement == kMadeHandEnds  ? p.madeHandAnchor.x - width
                                                           : p.madeHandAnchor.x;
  return {x, p.madeHandAnchor.y, width, kMadeHandHeight};
}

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
    TablePoint offset;
    if (offsets) offset = {static_cast<double>(offsets->x[i]), static_cast<double>(offsets->y[i])};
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
  if (known) placeDealerButtons(layout);
  return layout;
}

}  // namespace tarnwick::replayer
