// The statistic set: panel slots and their show flags, outside values, and
// how session and long-term counts combine for display.

#include <gtest/gtest.h>

#include "hud/HudStatistics.h"

namespace tarnwick::hud {
namespace {

TEST(StatisticSet, PanelSlotsAndShowFlags) {
  StatSlots slots;
  EXPECT_TRUE(slots.set(kStatVpip, 0));
  EXPECT_FALSE(slots.set(kStatVpip, 0)) << "unchanged";
  // False here does not mean refused: slot 3 does take VPIP, as the flags show once slot 0 holds
  // something else.
  EXPECT_FALSE(slots.set(kStatVpip, 3)) << "its counts exist: nothing to recompute";
  EXPECT_EQ(slots.showFlags(), kShowVpp);
  EXPECT_TRUE(slots.set(kStatAggression, 0));
  EXPECT_EQ(slots.showFlags(), kShowVpp | kShowAf) << "slot 3 still shows VPIP";
  EXPECT_TRUE(slots.set(kStatM, 3));
  EXPECT_EQ(slots.showFlags(), kShowAf);
  for (int id : {0, 5, 11, 16, 17, 18, 19, 20, 21}) EXPECT_EQ(showFlagOf(id), 0u) << id;
  EXPECT_FALSE(slots.set(kStatVpip, 6)) << "only slots 0-5 are panel slots";
  EXPECT_TRUE(slots.set(kStatHands, 1));
  // The call still changes the panel: it empties slot 1, which held kStatHands, so only slots 0
  // and 3 stay filled.
  EXPECT_FALSE(slots.set(99, 1)) << "an outside ID is no statistic, like the empty slots";
  EXPECT_EQ(slots.id(1), 0);
  EXPECT_EQ(slots.filledCount(), 2);
}

TEST(StatisticSet, LaunchValues) {
  // Six zeros count as no stored choice and give the default panel. With a filled slot the stored
  // panel is kept, and 40 and -2 below each become an empty slot on their own.
  EXPECT_EQ(StatSlots::fromPreferences({0, 0, 0, 0, 0, 0}).ids(),
            (StatSlots::fromPreferences({17, 0, 1, 2, 3, 20}).ids()));
  const StatSlots stored = StatSlots::fromPreferences({1, 40, -2, 0, 0, 22});
  EXPECT_EQ(stored.id(0), 1);
  EXPECT_EQ(stored.id(1), 0);
  EXPECT_EQ(stored.id(2), 0);
  EXPECT_EQ(stored.id(5), 22);
  EXPECT_EQ(validInterval(8), kDefaultInterval);
  EXPECT_EQ(validInterval(-1), kDefaultInterval);
  EXPECT_EQ(validInterval(7), 7);
  EXPECT_EQ(intervalSeconds(5), 2592000);
  // An unknown interval falls back to one day, 86400 seconds; interval 5 is 30 of those.
  EXPECT_EQ(intervalSeconds(42), 86400);
}

TEST(StatisticSet, DisplayCountsByInterval) {
  SeatCounts session, longTerm;
  session.thp = 30;
  session.at(Count::vpp, 1) = 6;
  longTerm.thp = 500;
  longTerm.at(Count::vpp, 1) = 100;
  SeatCounts sum = session;
  sum.add(longTerm);

  // The third argument is the interval. With the flag set, interval 3 gives both counts added, but
  // interval 1 still gives the session alone.
  EXPECT_EQ(displayCounts(session, longTerm, 2, false), session);
  EXPECT_EQ(displayCounts(session, longTerm, 1, true), session);
  EXPECT_EQ(displayCounts(session, longTerm, 3, true), sum);
  EXPECT_EQ(displayCounts(session, longTerm, 7, false), longTerm);
  // No hand of the player in the store: the session figures, all together.
  const SeatCounts none;
  EXPECT_EQ(displayCounts(session, none, 5, false), session);
  EXPECT_EQ(displayCounts(session, none, 5, false).at(Count::vpp, 1), 6);
}

TEST(StatisticSet, AggressionQuotients) {
  SeatCounts c;
  // A quotient is betraise over calls at the same index: 5 / 2 gives 2.5. Without calls the result
  // is -1, both for 3 / 0 and for the untouched 0 / 0.
  c.at(Count::betraise, 0) = 5;
  c.at(Count::calls, 0) = 2;
  c.at(Count::betraise, 2) = 3;
  const auto q = aggressionQuotients(c);
  EXPECT_FLOAT_EQ(q[0], 2.5f);
  EXPECT_FLOAT_EQ(q[2], -1.0f);
  EXPECT_FLOAT_EQ(q[1], -1.0f);
}

}  // namespace
}  // namespace tarnwick::hud
