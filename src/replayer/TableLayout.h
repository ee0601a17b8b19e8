#pragma once

// Where everything lies on the replayer table, for each seat count: the ten
// seat places (display slots 0-9) with their backgrounds, texts, hole cards,
// chip places, dealer-button place and made-hand box, the board, the muck,
// the pot stacks and the other fixed places. Table coordinates: points, the
// origin at the lower left of the table, y upwards; a place is the lower
// left corner of what lies there.
//
// The ten places are drawn for a ten-seat table; smaller tables move some of
// them by the fixed offsets of their seat count so the seats in use spread
// round the table. Every place is a pure function of the seat count.

#include <array>
#include <cstdint>

#include "replayer/ReplayerTypes.h"

namespace tarnwick::replayer {

struct TablePoint {
  double x = 0, y = 0;
  TablePoint operator+(TablePoint o) const { return {x + o.x, y + o.y}; }
  bool operator==(const TablePoint&) const = default;
};

struct TableRect {
  double x = 0, y = 0, w = 0, h = 0;
  double right() const { return x + w; }
  double top() const { return y + h; }
  bool intersects(const TableRect& o) const {
    return x < o.right() && o.x < right() && y < o.top() && o.y < top();
  }
  bool contains(const TableRect& o) const {
    return o.x >= x && o.y >= y && o.right() <= right() && o.top() <= top();
  }
  bool operator==(const TableRect&) const = default;
};

// Sizes of the table's pieces.
inline constexpr double kCardWidth = 42, kCardHeight = 59;
inline constexpr double kSeatWidth = 130, kSeatHeight = 125;
inline constexpr double kChipSize = 50;
inline constexpr double kButtonSize = 30;
inline constexpr double kPotStackWidth = 105, kPotStackHeight = 25;
inline constexpr double kNameHeight = 13;
inline constexpr double kPercentWidth = 50, kPercentHeight = 14;
inline constexpr double kLabelWidth = 30;
inline constexpr double kChipTextWidth = 50, kChipTextHeight = 20;
inline constexpr double kMadeHandWidth = 200, kMadeHandHeight = 15;
inline constexpr double kMessageWidth = 120, kMessageHeight = 15;
inline constexpr double kBannerWidth = 700, kBannerHeight = 400;

// The table itself (the felt and its rail) and everything drawn round it:
// the information texts and the banner above, the status line below.
inline constexpr TableRect kTableArea{0, 0, 720, 580};
inline constexpr TableRect kSceneArea{-6, -56, 732, 684};
inline constexpr TableRect kHeaderArea{0, 584, 720, 40};
inline constexpr TableRect kStatusArea{40, -54, 640, 44};

// Fixed places.
inline constexpr std::array<TablePoint, 5> kBoardPlaces = {
    TablePoint{243, 290}, TablePoint{291, 290}, TablePoint{339, 290}, TablePoint{387, 290},
    TablePoint{435, 290}};
// Where the hole cards rest before the deal and after a fold: the third
// flop place moved by (-22, -50) and (+22, -50).
inline constexpr TablePoint kMuck1{kBoardPlaces[2].x - 22, kBoardPlaces[2].y - 50};
inline constexpr TablePoint kMuck2{kBoardPlaces[2].x + 22, kBoardPlaces[2].y - 50};
// Where bets fly into the pot and won chips start from.
inline constexpr TablePoint kPotTarget{334, 357};
// The four pot stacks' home places (stack 1 on top).
inline constexpr std::array<TablePoint, 4> kPotStackPlaces = {
    TablePoint{307, 376}, TablePoint{307, 368}, TablePoint{307, 360}, TablePoint{307, 352}};
// The pot texts (labels right-aligned to the middle, amounts left-aligned
// from it), six lines of 13 points.
inline constexpr TableRect kPotTextArea{262, 200, 196, 82};
inline constexpr double kPotTextMiddle = 360;
inline constexpr double kPotLineHeight = 13;
// The dealer button before it first moves.
inline constexpr TablePoint kDealerButtonStart{480, 180};
// The welcome banner (700 x 400), centred on the table.
inline constexpr TablePoint kBannerPlace{10, 90};
// The playback message: hidden off the table, shown at x 15 (text) and 10
// (its border).
inline constexpr TablePoint kMessageTextHidden{-100, 28}, kMessageBorderHidden{-100, 30};
inline constexpr double kMessageTextX = 15, kMessageBorderX = 10;

// Made-hand box placement: 1 the box starts at the anchor's x, 2 it is
// centred 57.5 points right of it, 3 it ends at it.
enum MadeHandPlacement : uint8_t { kMadeHandStarts = 1, kMadeHandCentred = 2, kMadeHandEnds = 3 };

struct SeatPlaces {
  bool used = false;              // the seat count seats a player here
  TablePoint background;          // 130 x 125
  double nameX = 0;               // the name and action lines (130 wide)
  TablePoint winPercent, tiePercent, winLabel, tieLabel;
  std::array<TablePoint, 2> hole; // the hole cards at the seat
  TablePoint chipText;            // resting chip text
  TablePoint chipsNoBet;          // where the chip stack rests, hidden
  TablePoint chipsBet;            // where a bet lies in front of the seat
  TablePoint dealerButton;        // the dealer button when the seat has it (slots in use)
  TablePoint madeHandAnchor{-100, -100};
  MadeHandPlacement madeHandPlacement = kMadeHandStarts;
  int row = 5;                    // 1-5: which folded and busted seat pictures
  int bustTextYOffset = 42;       // name line height of a folded, busted or empty seat

  // The name line of a seat in the hand, and of one drawn folded, busted
  // or empty; the action line 12 points below.
  double nameY(bool inHand) const { return background.y - 4 + (inHand ? 111 : bustTextYOffset); }
  TableRect backgroundRect() const { return {background.x, background.y, kSeatWidth, kSeatHeight}; }
};

struct TableLayout {
  int seatCount = -1;
  std::array<SeatPlaces, kSeats> places;
};

// The busted-text offsets of rows 1-5.
inline constexpr std::array<int, 5> kBustTextOffsets = {111, 56, 72, 91, 42};

// The made-hand box of a seat for a text box `width` points wide.
TableRect madeHandRect(const SeatPlaces& places, double width);

// The layout of a seat count. A count outside 2-10 leaves every place at
// its ten-seat base place and uses none.
TableLayout setUpDisplayOffsets(int seatCount);

// The display slots a seat count may use (the seat slot map gives them by
// the hero's seat: every slot of some hero's table).
std::array<bool, kSeats> slotsInUse(int seatCount);

}  // namespace tarnwick::replayer
