// A click in the statistics chart: what it hits, the text that explains
// it, and the hands behind a bar of the current session.

#include <gtest/gtest.h>

#include "panes/statistics/StatisticsClick.h"
#include "panes/support/Charts.h"

namespace tarnwick::panes {
namespace {

using testing::chart;

TEST(StatisticsClick, WhatAClickHits) {
  // Four players, two groups of 220: bars of 50 after a gap of 10.
  const auto p = chart(4, {1, 2, 0, 0, 0}, 440);
  ASSERT_EQ(p.result.barwidth, 50);
  BarHeights h;
  for (int pl = 0; pl < 4; ++pl) h.set(pl, 1, 0, 100);
  h.set(0, 0, 0, 12);
  h.set(1, 0, 0, 40);
  struct Case {
    double x, y;
    std::optional<int> player;
    bool hit;
  } cases[] = {
      {231, 50, 0, true},               // the first player's bar
      {230, 50, std::nullopt, false},   // the gap: the group's description
      {281, 50, 1, true},               // the second player's bar
      {430, 50, std::nullopt, false},   // beyond the last bar
      {11, 20, 0, true},                // above a 12-pixel bar, low enough
      {61, 41, 1, false},               // above a 40-pixel bar
  };
  for (const Case& c : cases) {
    int clicked = 3;
    const StatisticsClick click = statisticsClick(p, h, 400, c.x, c.y, clicked);
    EXPECT_TRUE(click.acted);
    EXPECT_EQ(click.player, c.player) << c.x;
    EXPECT_EQ(click.barHit, c.hit) << c.x << "," << c.y;
    if (c.player) {
      EXPECT_EQ(clicked, *c.player);
    }
    if (!c.hit) {
      EXPECT_EQ(click.infoText, c.x < 220 ? statisticDef(StatisticId::VPP).description
                                          : statisticDef(StatisticId::PRP).description);
    }
  }
  // The slack right of a streets-seen block hits no street bar, and does
  // not crash.
  const auto ssp = chart(4, {4, 0, 0, 0, 0}, 220);
  int clicked = 0;
  const StatisticsClick slack = statisticsClick(ssp, h, 400, 10 + 1 + 48, 1, clicked);
  EXPECT_FALSE(slack.barHit);
  EXPECT_EQ(slack.infoText, statisticDef(StatisticId::SSP).description);
  // Nothing on screen: nothing happens.
  StatisticsPublished empty;
  EXPECT_FALSE(statisticsClick(empty, h, 400, 10, 10, clicked).acted);
}

TEST(StatisticsClick, TextsOfTheBars) {
  auto p = chart(1, {1, 0, 0, 0, 0}, 400);
  PlayerBars& b = p.result.players[0];
  b.thp = 80;
  b[Counts::SSP] = {80, 80, 30, 20, 10, 6};
  b[Counts::B2P] = {9, 5, 2, 1, 1, 0};
  b[Counts::B1P] = {7, 0, 4, 2, 1, 0};
  b[Counts::FCP] = {0, 0, 1, 0, 0, 0};
  b[Counts::BCFaced] = {0, 0, 4, 0, 0, 0};
  b[Counts::UBP] = {3, 1, 1, 1, 0, 0};
  struct Case {
    int chart, street;
    bool mark;
    const char* text;
  } cases[] = {
      {99, 1, false, "2-bet percentage (preflop) for P1: 5 of 80 hands = 6.2%"},
      {99, 3, false, "2-bet percentage (turn) for P1: 1 of 20 turns = 5.0%"},
      {99, 0, true, "2-bet percentage (any street) for P1: 9 of 140 streets = 6.4%"},
      {98, 0, true, "Open-bet percentage (any street) for P1: 7 of 60 streets = 11.7%"},
      {102, 2, false, "Fold to c-bet percentage (flop) for P1: 1 of 4 faced = 25.0%"},
      {102, 3, false, "Fold to c-bet percentage (turn) for P1: 0 of 0 faced"},
      {107, 5, false, "Streets seen percentage (showdown) for P1: 6 of 80 hands = 7.5%"},
      {95, 0, true, "Uncalled bet percentage (any street) for P1: 3 of 80 hands = 3.8%"},
      {94, 0, false, "Showdowns won percentage: P1 won 0 of 0 showdowns"},
      {93, 0, false, "Showdown percentage for P1: 0 of 80 hands = 0.0%"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(statisticsClickText(p, c.chart, 0, c.street, c.mark), c.text) << c.chart;
  b.thp = 1;
  b[Counts::VPP][1] = 1;
  EXPECT_EQ(statisticsClickText(p, 90, 0, 0, false),
            "Voluntarily put chips in preflop % for P1: 1 of 1 hand = 100.0%");
}

TEST(StatisticsClick, StreetClickedAndTheHandListFlag) {
  auto p = chart(1, {7, 4, 0, 0, 0}, 400);  // 2-bets, streets seen
  PlayerBars& b = p.result.players[0];
  b.thp = 10;
  b.sessions = 1;
  b[Counts::SSP] = {10, 10, 5, 3, 2, 1};
  b[Counts::B2P] = {3, 2, 1, 0, 0, 0};
  BarHeights h;
  for (int s = 0; s < kStreets; ++s) {
    h.set(0, 0, s, 100);
    h.set(0, 1, s, 100);
  }
  h.set(0, 0, 0, 300);  // the 2-bets mark far above the click
  const double sw = 70 / 4;
  const double left0 = p.result.groupgap + 1;
  struct Case {
    double x;
    int streetClicked;
    int street;
  } cases[] = {
      {left0 + 1, 0, 1},                 // 2-bets preflop bar
      {left0 + sw * 2 + 1, 2, 3},        // 2-bets turn bar
      {200 + left0 + 3 * sw + 1, 99, 5}, // streets seen, showdown bar
      {200 + left0 + 1, 1, 2},           // streets seen, flop bar
  };
  for (const Case& c : cases) {
    int clicked = 0;
    const StatisticsClick click = statisticsClick(p, h, 400, c.x, 50, clicked);
    EXPECT_TRUE(click.barHit) << c.x;
    EXPECT_EQ(click.streetClicked, c.streetClicked) << c.x;
    EXPECT_EQ(click.street, c.street) << c.x;
    EXPECT_TRUE(click.listHands);
  }
  // Over an interval the click explains the bar only.
  p.settings.interval = 2;
  int clicked = 0;
  EXPECT_FALSE(statisticsClick(p, h, 400, left0 + 1, 50, clicked).listHands);
}

// A session of six hands; P1 sits in seat 2 for hands 1-3 and seat 5 for
// hands 4-6.
struct HandFixture {
  SessionRow session;
  std::vector<HandRow> hands;

  HandFixture() {
    PlayerRow p1;
    p1.pxkey = "p0";
    p1.name = "P1";
    RangeRow r0;
    r0.rangeid = 0, r0.firsthand = 1, r0.lasthand = 3, r0.seatind = 2;
    RangeRow r1;
    r1.rangeid = 1, r1.firsthand = 4, r1.lasthand = 6, r1.seatind = 5;
    p1.ranges = {r0, r1};
    PlayerRow p2;
    p2.pxkey = "p1";
    p2.name = "P2";
    session.players = {p1, p2};
    for (int k = 1; k <= 6; ++k) {
      HandRow h;
      h.handid = k;
      h.pcount = 5;
      h.winstreet = 99;
      for (int seat : {2, 5}) {
        h.stack.set(seat, 1000);
        h.fold.set(seat, 3);
        h.position.set(seat, 16);
      }
      hands.push_back(h);
    }
    // Preflop flags: the seat that matters in each hand, and the other.
    flag(1, 2, "2");
    flag(2, 2, "7");
    flag(3, 5, "2");   // P1 sits in seat 2 then: not his
    flag(4, 5, "3");
    flag(5, 2, "2");   // P1 sits in seat 5 then: not his
    flag(6, 5, "27");
    hands[5].pcount = 8;  // full ring
    hands[1].fold.set(2, 99);
    hands[3].fold.set(5, 99);  // hand 4 went to a showdown with P1
  }
  void flag(int hand, int seat, const std::string& flags) {
    hands[static_cast<std::size_t>(hand - 1)].flagp.set(seat, flags);
  }
};

TEST(StatisticsClick, HandListsTestEachRangeWithItsSeat) {
  HandFixture f;
  struct Case {
    int chart, streetClicked, position, playersleft;
    std::vector<int> hands;
    const char* label;
  } cases[] = {
      {99, 0, 40, 0, {1, 4, 6}, "P1 2-bet: preflop"},
      {99, 0, 16, 2, {1, 4}, "P1 2-bet: preflop, BT, short"},
      {99, -1, 12, 0, {}, "P1 2-bet, BB"},
      {107, 99, 40, 0, {2, 4}, "P1 streets seen: showdown"},
      {93, -1, 40, 0, {2, 4}, "P1 SDP"},
      {90, -1, 40, 1, {6}, "P1 VPP, full"},
      {92, -1, 40, 0, {}, "P1 AF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(handsForStatistic(c.chart, c.streetClicked, "P1", c.position, c.playersleft,
                                f.session, f.hands),
              c.hands)
        << c.label;
    EXPECT_EQ(handListLabel("P1", c.chart, c.streetClicked, c.position, c.playersleft), c.label);
  }
  // A seat sitting out or without chips is left out.
  f.hands[0].sittingout.set(2, 1);
  f.hands[3].stack.set(5, 0);
  EXPECT_EQ(handsForStatistic(99, 0, "P1", 40, 0, f.session, f.hands), (std::vector<int>{6}));
  // A player not in the session has no hands; nor has a range past the
  // session's last hand.
  EXPECT_TRUE(handsForStatistic(99, 0, "Nobody", 40, 0, f.session, f.hands).empty());
  f.session.players[0].ranges[1].lasthand = 60;
  f.session.players[0].ranges[1].seatind = 12;
  EXPECT_EQ(handsForStatistic(99, 0, "P1", 40, 0, f.session, f.hands), (std::vector<int>{}));
}

}  // namespace
}  // namespace tarnwick::panes
