// The seat layout of the replayer table, as the layers are placed, for every
// seat count and theme: the seats in use never overlap each other, the
// board or the pot; bets, buttons and made-hand boxes lie on the table
// clear of the seats (a button clear of what its own seat draws), the
// board and each other, each button clearly
// beside its own seat; smaller tables move the ten-seat places by their seat count's
// offsets, and laying out again never drifts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "replayer/PlaybackTable.h"
#include "replayer/TableLayout.h"
#include "replayer/support/TableRig.h"

namespace tarnwick::replayer {
namespace {

TableRect rectOf(const Layer& l) { return {l.position.x, l.position.y, l.width, l.height}; }
TableRect chipRect(TablePoint p) { return {p.x, p.y, kChipSize, kChipSize}; }
TableRect buttonRect(TablePoint p) { return {p.x, p.y, kButtonSize, kButtonSize}; }

// The shortest way from one rectangle's edge to the other's.
double gapBetween(const TableRect& a, const TableRect& b) {
  const double dx = std::max({0.0, b.x - a.right(), a.x - b.right()});
  const double dy = std::max({0.0, b.y - a.top(), a.y - b.top()});
  return std::hypot(dx, dy);
}

// The board and the pot: the five cards, the pot stacks and the pot texts.
std::vector<std::pair<std::string, TableRect>> middle() {
  std::vector<std::pair<std::string, TableRect>> m;
  for (size_t c = 0; c < 5; ++c)
    m.push_back({"board card " + std::to_string(c + 1),
                 TableRect{kBoardPlaces[c].x, kBoardPlaces[c].y, kCardWidth, kCardHeight}});
  m.push_back({"pot stacks", TableRect{kPotStackPlaces[3].x, kPotStackPlaces[3].y, kPotStackWidth,
                                       kPotStackPlaces[0].y - kPotStackPlaces[3].y + kPotStackHeight}});
  m.push_back({"pot texts", kPotTextArea});
  return m;
}

// The widest made-hand box ("10 high straight flush" and its margins).
TableRect madeHandRect(const SeatPlaces& p) { return replayer::madeHandRect(p, 150); }

class LayoutRules : public ::testing::TestWithParam<int> {};

TEST_P(LayoutRules, SeatsBetsAndButtonsKeepClearOfEachOtherAndTheMiddle) {
  const int theme = GetParam();
  for (int seats = 2; seats <= 10; ++seats) {
    SCOPED_TRACE("theme " + std::to_string(theme) + ", " + std::to_string(seats) + " seats");
    testing::TableRig rig(TableSettings{theme});
    rig.table.setUpDisplayOffsets(seats);
    const TableLayout& layout = rig.table.layout();
    int used = 0;
    for (int d = 0; d < kSeats; ++d) {
      const SeatPlaces& p = layout.places[static_cast<size_t>(d)];
      if (!p.used) continue;
      ++used;
      const TableRect seat = rectOf(rig.layer(layer::kBackground + d));
      EXPECT_EQ(seat, p.backgroundRect()) << "slot " << d;
      EXPECT_TRUE(kTableArea.contains(seat)) << "slot " << d;
      for (const auto& [what, r] : middle()) {
        EXPECT_FALSE(seat.intersects(r)) << "slot " << d << " covers the " << what;
        EXPECT_FALSE(chipRect(p.chipsBet).intersects(r)) << "bet of slot " << d << " on the " << what;
        EXPECT_FALSE(buttonRect(p.dealerButton).intersects(r)) << "button of slot " << d << " on the " << what;
        EXPECT_FALSE(madeHandRect(p).intersects(r)) << "made hand of slot " << d << " on the " << what;
      }
      EXPECT_TRUE(kSceneArea.contains(madeHandRect(p))) << "made hand of slot " << d;
      EXPECT_FALSE(buttonRect(p.dealerButton).intersects(chipRect(p.chipsBet)))
          << "button of slot " << d << " on its bet";
      // Not on what the seat draws: its plate (the name line and the
      // action line under it), its cards and its percentages; the part of
      // its place below the cards is free.
      const TableRect drawn[] = {
          {p.background.x + 3, p.nameY(true) - 16, kSeatWidth - 6, 31},
          {p.hole[0].x, p.hole[0].y, kCardWidth, kCardHeight},
          {p.hole[1].x, p.hole[1].y, kCardWidth, kCardHeight},
          {p.winPercent.x, p.winPercent.y, 50, 14}, {p.tiePercent.x, p.tiePercent.y, 50, 14},
          {p.winLabel.x, p.winLabel.y, 30, 14}, {p.tieLabel.x, p.tieLabel.y, 30, 14}};
      for (const TableRect& r : drawn)
        EXPECT_FALSE(buttonRect(p.dealerButton).intersects(r)) << "button of slot " << d << " on its seat";
      // The button sits clearly beside its own seat: its plate is nearer
      // than any other plate by 20 points at least.
      for (int e = 0; e < kSeats; ++e) {
        const SeatPlaces& q = layout.places[static_cast<size_t>(e)];
        if (e == d || !q.used) continue;
        EXPECT_GE(gapBetween(buttonRect(p.dealerButton), q.backgroundRect()),
                  gapBetween(buttonRect(p.dealerButton), seat) + 20)
            << "button of slot " << d << " as near slot " << e;
      }
      for (int e = 0; e < kSeats; ++e) {
        const SeatPlaces& q = layout.places[static_cast<size_t>(e)];
        if (e == d || !q.used) continue;
        EXPECT_FALSE(seat.intersects(q.backgroundRect())) << "slots " << d << " and " << e;
        EXPECT_FALSE(chipRect(p.chipsBet).intersects(q.backgroundRect()))
            << "bet of slot " << d << " on slot " << e;
        EXPECT_FALSE(chipRect(p.chipsBet).intersects(chipRect(q.chipsBet)))
            << "bets of slots " << d << " and " << e;
        EXPECT_FALSE(buttonRect(p.dealerButton).intersects(q.backgroundRect()))
            << "button of slot " << d << " on slot " << e;
        EXPECT_FALSE(buttonRect(p.dealerButton).intersects(chipRect(q.chipsBet)))
            << "button of slot " << d << " on the bet of slot " << e;
        EXPECT_FALSE(madeHandRect(p).intersects(q.backgroundRect()))
            << "made hand of slot " << d << " on slot " << e;
      }
    }
    // Five seats take five of the six places of a six-seat table, which
    // five depends on the hero's seat.
    EXPECT_EQ(used, seats == 5 ? 6 : seats);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, LayoutRules, ::testing::Values(0, 1, 2, 3));

TEST(Layout, SmallerTablesMoveTheTenSeatPlacesByTheirOffsets) {
  const TableLayout ten = setUpDisplayOffsets(10);
  auto moved = [&](const TableLayout& l, int slot) {
    const TablePoint a = l.places[static_cast<size_t>(slot)].background;
    const TablePoint b = ten.places[static_cast<size_t>(slot)].background;
    return TablePoint{a.x - b.x, a.y - b.y};
  };
  const TableLayout nine = setUpDisplayOffsets(9);
  EXPECT_EQ(moved(nine, 0), (TablePoint{75, 0}));
  EXPECT_EQ(moved(nine, 1), (TablePoint{75, 0}));
  EXPECT_EQ(moved(nine, 8), (TablePoint{-75, 0}));
  EXPECT_EQ(moved(nine, 2), (TablePoint{0, -20}));
  EXPECT_EQ(moved(nine, 7), (TablePoint{0, -20}));
  const TableLayout two = setUpDisplayOffsets(2);
  EXPECT_EQ(moved(two, 0), (TablePoint{75, 0}));
  EXPECT_EQ(moved(two, 4), (TablePoint{75, 0}));
  // Heads-up bets: 40 right and 75 up, 40 left and 67 down.
  const SeatPlaces& a = two.places[0];
  const SeatPlaces& b = two.places[4];
  EXPECT_EQ(a.chipsBet, (a.chipsNoBet + TablePoint{40, 75}));
  EXPECT_EQ(b.chipsBet, (b.chipsNoBet + TablePoint{-40, -67}));
  // A seat count without a layout uses no slot and leaves the base places.
  for (int n : {1, 0, 11, -1}) {
    const TableLayout none = setUpDisplayOffsets(n);
    for (int d = 0; d < kSeats; ++d) {
      EXPECT_FALSE(none.places[static_cast<size_t>(d)].used);
      EXPECT_EQ(none.places[static_cast<size_t>(d)].background,
                ten.places[static_cast<size_t>(d)].background);
    }
  }
}

TEST(Layout, LayingOutAgainNeverDrifts) {
  testing::TableRig once, thrice;
  once.table.setUpDisplayOffsets(10);
  for (int n : {7, 3, 10}) thrice.table.setUpDisplayOffsets(n);
  for (int i = 0; i < layer::kCount; ++i) {
    EXPECT_EQ(once.layer(i).position, thrice.layer(i).position) << "layer " << i;
  }
  // A theme change lays the table out again where it was.
  const TablePoint button2 = once.table.layout().places[2].dealerButton;
  once.table.settheme(2);
  EXPECT_EQ(once.table.layout().places[2].dealerButton, button2);
}

}  // namespace
}  // namespace tarnwick::replayer
