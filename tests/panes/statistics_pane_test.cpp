// The statistics pane's two compute steps over a source held in memory:
// where each player's numbers go, what the stored rows and the statistic
// queries are asked, what is published and what the controls are told.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "panes/statistics/StatisticsChart.h"
#include "panes/statistics/StatisticsClick.h"
#include "panes/support/FakeStatistics.h"
#include "panes/RecordingCanvas.h"

namespace tarnwick::panes {
namespace {

using statistics::Kind;
using statistics::Pos;
using testing::PaneRig;

// Street numbers of the stored rows: all streets together, preflop and showdown. Tests pass them
// as the third argument of row, before the position.
constexpr int kAll = 0, kPre = 1, kShow = 5;

// Leaves popups 2 and 4 empty between and after the players, so numbers packed together instead of
// kept in their own slots would show up at once.
TEST(StatisticsPane, TheCurrentSessionFillsEachPlayersPopupSlot) {
  PaneRig rig;
  // P1 (popup 1) has 80 hands with 12 preflop raises; P2 (popup 3) 40 with 4.
  rig.source.row("P1", "S1", kAll, 0, {{"handCount", 80}});
  rig.source.row("P1", "S1", kPre, 0, {{"handCount", 80}, {"RA", 12}});
  rig.source.row("P2", "S1", kAll, 0, {{"handCount", 40}});
  rig.source.row("P2", "S1", kPre, 0, {{"handCount", 40}, {"RA", 4}});
  // The first list holds the popups in order, the second the statistic slots, where 0 means
  // unused. Statistic 2 is the preflop raise.
  rig.choose({"P1", std::nullopt, "P2", std::nullopt}, {2, 0, 0, 0, 0});
  auto shown = rig.settle();
  ASSERT_TRUE(shown);
  const StatisticsResult& r = shown->result;
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.players[0].thp, 80);
  EXPECT_EQ(r.players[0][Counts::PRP][1], 12);
  EXPECT_EQ(r.players[2].thp, 40);
  EXPECT_EQ(r.players[2][Counts::PRP][1], 4);
  // An empty popup keeps the default bar data, so nothing of its neighbours may spill into it.
  EXPECT_EQ(r.players[1], PlayerBars{});
  EXPECT_EQ(r.players[3], PlayerBars{});
  EXPECT_EQ(r.sessioncount, 1);
  EXPECT_EQ(r.sessionName, "S1");
  EXPECT_EQ(r.maxSeatcount, 6);
  // No showdown statistic: the showdown rows are not read.
  for (const auto& k : rig.source.rowsRead) EXPECT_NE(std::get<2>(k), kShow);
  // The chart: one group of 800, two bars of (800 - 20) / 2 = 390 capped at
  // 70 and centred.
  EXPECT_EQ(r.graphcount, 1);
  EXPECT_EQ(r.groupwidth, 800);
  EXPECT_EQ(r.barwidth, 70);
  // Two bars of 70 take 140 of the 800 pixels, and the other 660 are split evenly, which leaves
  // 330 on each side.
  EXPECT_EQ(r.groupgap, 400 - 70);
  EXPECT_TRUE(rig.listener.saw("position buttons 6"));
  EXPECT_TRUE(rig.listener.saw("player count buttons"));
  EXPECT_TRUE(rig.listener.saw("redisplay"));
  // Beyond being told, the controls must be told in order: the player count buttons come last.
  EXPECT_EQ(rig.listener.calls.back(), "player count buttons");
}

// Stores the same figures under two keys, so both cases expect 12 of 80. The unfiltered case reads
// position 0 with the plain columns; the button, short-handed case can only get its numbers from
// position 9 and the short columns.
TEST(StatisticsPane, ThePreflopRaiseBarAndItsClickText) {
  PaneRig rig;
  // Rows at any position for the class all, and on the button for the
  // short-handed class.
  for (int pos : {0, 9}) {
    const std::string hc = pos == 0 ? "handCount" : "handCountShort";
    const std::string ra = pos == 0 ? "RA" : "RS";
    rig.source.row("P1", "S1", kAll, pos, {{hc, 80}});
    rig.source.row("P1", "S1", kPre, pos, {{hc, 80}, {ra, 12}});
  }
  rig.choose({"P1", std::nullopt, std::nullopt, std::nullopt}, {2, 0, 0, 0, 0});
  struct Case {
    int position, playersleft;
    const char* text;
  } cases[] = {
      {40, 0, "Preflop raise % for P1: 12 of 80 hands = 15.0%"},
      {16, 2, "Preflop raise % for P1: 12 of 80 hands = 15.0% (on the button, short-handed)"},
  };
  for (const Case& c : cases) {
    rig.pane.setPosition(c.position);
    rig.pane.setPlayersLeft(c.playersleft);
    auto shown = rig.settle();
    ASSERT_TRUE(shown && shown->result.complete);
    RecordingCanvas canvas(800, 400);
    BarHeights heights;
    graphStatistics(canvas, shown.get(), 0, heights);
    // 15 percent of a chart 400 pixels high is a bar of 60 pixels. The drawing fills heights, and
    // the click below relies on them.
    EXPECT_EQ(heights.at(0, 0, 0), static_cast<int>(0.15 * 400));
    ASSERT_TRUE(canvas.findText("15.0%"));
    int clicked = 0;
    // Ten pixels past the gap lies inside the only bar, and a height of 20 is below its top at 60,
    // so the click must hit.
    const double x = shown->result.groupgap + 10;
    const StatisticsClick click = statisticsClick(*shown, heights, 400, x, 20, clicked);
    EXPECT_TRUE(click.barHit);
    EXPECT_EQ(click.infoText, c.text);
    EXPECT_TRUE(click.listHands);
    // This statistic has a single bar and no street bars, so the click reports -1 for the street.
    EXPECT_EQ(click.streetClicked, -1);
  }
}

// Each case takes away one thing a run needs and leaves the other two in place, so the message can
// only come from the missing one.
TEST(StatisticsPane, RunsThatComputeNothingSayWhy) {
  struct Case {
    int sessions;
    bool players;
    int statistic;
    const char* message;
  } cases[] = {
      {0, true, 1, "No sessions found"},
      {10, false, 1, "Please choose some players"},
      {10, true, 0, "Please choose at least one statistic"},
  };
  for (const Case& c : cases) {
    PaneRig rig;
    rig.pane.setSessionTotalCount(c.sessions);
    rig.choose({c.players ? std::optional<std::string>("P1") : std::nullopt, std::nullopt,
                std::nullopt, std::nullopt},
               {c.statistic, 0, 0, 0, 0});
    auto shown = rig.settle();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->result.message, c.message);
    EXPECT_EQ(statisticsInfoText(*shown, 0), c.message);
    // Neither the stored rows nor the queries are touched: the run has to give up before it reads
    // anything.
    EXPECT_TRUE(rig.source.rowsRead.empty());
    EXPECT_TRUE(rig.source.asked.empty());
  }
}

// The all-streets row includes the preflop, so leaving it out is a subtraction: 30 - 10 = 20 bets
// and raises, 5 calls, a factor of 4. With the preflop included the figures stay 30 and 10, a
// factor of 3.
TEST(StatisticsPane, TheAggressionFactorLeavesThePreflopOutOfAllStreetsWhenAsked) {
  PaneRig rig;
  rig.source.row("P1", "S1", kAll, 0, {{"handCount", 50}, {"BRA", 30}, {"CCA", 10}});
  rig.source.row("P1", "S1", kPre, 0, {{"handCount", 50}, {"BRA", 10}, {"CCA", 5}});
  rig.choose({"P1", std::nullopt, std::nullopt, std::nullopt}, {3, 0, 0, 0, 0});
  auto off = rig.settle();
  EXPECT_EQ(off->result.players[0][Counts::BetRaise][0], 20);
  EXPECT_EQ(off->result.players[0][Counts::Call][0], 5);
  // The preflop's own entry is filled even when the all-streets entry leaves the preflop out.
  EXPECT_EQ(off->result.players[0][Counts::BetRaise][1], 10);
  rig.pane.setPreflopAF(true);
  auto on = rig.settle();
  EXPECT_EQ(on->result.players[0][Counts::BetRaise][0], 30);
  EXPECT_EQ(on->result.players[0][Counts::Call][0], 10);
}

TEST(StatisticsPane, AGameFilterAlwaysShowsTheCurrentSession) {
  PaneRig rig;
  rig.source.row("P1", "S1", kAll, 0, {{"handCount", 10}});
  rig.source.row("P1", "S1", kPre, 0, {{"handCount", 10}, {"VCA", 3}});
  rig.choose({"P1", std::nullopt, std::nullopt, std::nullopt}, {1, 0, 0, 0, 0});
  // The filter first: each setter asks for a run, and one that saw the
  // interval without the filter would rightly run over the interval.
  rig.pane.setGameType(1, 0);
  rig.pane.setInterval(3);
  auto shown = rig.settle();
  // The 3 comes from the stored row of S1. No query is asked and no interval run is begun,
  // although interval 3 is set.
  EXPECT_EQ(shown->result.players[0][Counts::VPP][1], 3);
  EXPECT_TRUE(rig.source.asked.empty());
  EXPECT_EQ(rig.source.runsBegun, 0);
}

// Interval runs.

void answer(testing::FakeSource& s, Kind kind, Pos pos, const std::string& player, int street,
            std::int32_t value, std::int32_t sessions, std::int32_t hands) {
  // Sets the fake's reply for one kind, position, player and street: the value, then the sessions
  // and hands reported with it. A second call with the same key replaces the first.
  s.answers[{kind, pos, player, street}] = {value, sessions, hands};
}

// Positions 0 and 40 both have to ask for Pos::AP, while the others each ask for their own. The
// players-left setting has to reach the queries as the table class.
TEST(StatisticsPane, AnIntervalAsksTheQueriesOfItsPositionAndClass) {
  struct Case {
    int position;
    Pos pos;
  } cases[] = {{14, Pos::CO}, {15, Pos::HJ}, {40, Pos::AP}, {16, Pos::BT}, {21, Pos::MP}, {0, Pos::AP}};
  for (const Case& c : cases) {
    PaneRig rig;
    rig.choose({"P1", std::nullopt, std::nullopt, std::nullopt}, {1, 0, 0, 0, 0});
    rig.pane.setIntervalDates(1000, 2000);
    rig.pane.setPlayersLeft(3);
    rig.pane.setPosition(c.position);
    rig.pane.setInterval(5);
    rig.settle();
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(rig.source.asked.empty());
    for (const auto& q : rig.source.asked) EXPECT_EQ(std::get<1>(q), c.pos) << c.position;
    EXPECT_EQ(rig.source.interval.earliest, 1000);
    EXPECT_EQ(rig.source.interval.latest, 2000);
    EXPECT_TRUE(rig.source.interval.careerMode);
    EXPECT_EQ(rig.source.interval.tableClass, 3);
    EXPECT_EQ(rig.source.interval.calcType, 0);
    // Every interval run that was begun must also have been ended, so none is left open on the
    // source.
    EXPECT_EQ(rig.source.runsBegun, rig.source.runsEnded);
  }
}

// Statistics 1, 5, 10 and 11 are asked together, so the queries they share show up. The
// streets-seen answers are 200 divided by the street, which gives 200, 100, 66, 50 and 40; hence
// the 100 for the flop and 40 for the showdown.
TEST(StatisticsPane, AnIntervalFillsTheBarDataFromTheQueries) {
  PaneRig rig;
  auto& s = rig.source;
  // VPP: the preflop query gives the sessions and hands.
  answer(s, Kind::VCP, Pos::AP, "P1", 1, 30, 12, 200);
  answer(s, Kind::VCP, Pos::AP, "P1", 0, 31, 12, 200);
  // C-bets need the streets seen.
  answer(s, Kind::BCP, Pos::AP, "P1", 2, 9, 12, 200);
  for (int street = 1; street <= 5; ++street)
    answer(s, Kind::SSP, Pos::AP, "P1", street, 200 / street, 12, 0);
  // SDP and SWP: the showdowns seen are asked once.
  answer(s, Kind::SDS, Pos::AP, "P1", 5, 25, 12, 200);
  answer(s, Kind::SDW, Pos::AP, "P1", 5, 14, 12, 200);
  rig.choose({"P1", std::nullopt, std::nullopt, std::nullopt}, {1, 5, 10, 11, 0});
  rig.pane.setInterval(2);
  auto shown = rig.settle();
  const PlayerBars& b = shown->result.players[0];
  EXPECT_EQ(b[Counts::VPP][1], 30);
  EXPECT_EQ(b[Counts::VPP][0], 31);
  EXPECT_EQ(b[Counts::BCP][2], 9);
  EXPECT_EQ(b[Counts::SSP][2], 100);
  EXPECT_EQ(b[Counts::SSP][5], 40);
  EXPECT_EQ(b.sd(), 25);
  EXPECT_EQ(b.swp(), 14);
  EXPECT_EQ(b.thp, 200);
  EXPECT_EQ(b.sessions, 12);
  EXPECT_EQ(shown->result.sessioncount, 12);
  // Both showdown statistics need the showdowns seen, so asking once for each of them would make
  // this 2.
  int sds = 0;
  for (const auto& q : s.asked) sds += std::get<0>(q) == Kind::SDS;
  EXPECT_EQ(sds, 1);
  EXPECT_TRUE(rig.listener.saw("all player count buttons"));
  EXPECT_EQ(finishInfoText(*shown, 0), " (12 sessions)");
}

// The streets-seen answers report 0 hands, so the 120 hands played have to come from the preflop
// value itself, 120 / 1. The showdown bar then shows 24 of 120, or 20.0%.
TEST(StatisticsPane, OnlyStreetsSeenAndShowdownsStillGetTheHandsPlayed) {
  PaneRig rig;
  auto& s = rig.source;
  for (int street = 1; street <= 5; ++street)
    answer(s, Kind::SSP, Pos::AP, "P1", street, 120 / street, 3, 0);
  answer(s, Kind::SDS, Pos::AP, "P1", 5, 24, 3, 120);
  answer(s, Kind::SDW, Pos::AP, "P1", 5, 12, 3, 120);
  rig.choose({"P1", std::nullopt, std::nullopt, std::nullopt}, {4, 10, 11, 0, 0});
  rig.pane.setInterval(1);
  auto shown = rig.settle();
  const PlayerBars& b = shown->result.players[0];
  EXPECT_EQ(b.thp, 120);
  const SingleBar sdp = singleBarValue(b, 93);
  EXPECT_EQ(sdp.caption, "20.0%");
  // Without streets seen the hands played come from one extra query.
  rig.source.asked.clear();
  rig.pane.setStatisticsIndex({10, 0, 0, 0, 0});
  shown = rig.settle();
  EXPECT_EQ(shown->result.players[0].thp, 120);
  // Statistic 10 alone asks for no streets seen, so the preflop streets-seen query is added at the
  // end just for the hands played.
  EXPECT_EQ(rig.source.asked.back(), (testing::FakeSource::QueryKey{Kind::SSP, Pos::AP, "P1", 1}));
}

// Popup 1 is empty, so a count taken from it would be 0 and the pane would report no sessions. The
// count comes from P2 in popup 2, and the text names just the two players.
TEST(StatisticsPane, TheSessionCountComesFromTheFirstPopupHoldingAPlayer) {
  PaneRig rig;
  answer(rig.source, Kind::RA, Pos::AP, "P2", 1, 5, 1, 40);
  answer(rig.source, Kind::RA, Pos::AP, "P3", 1, 2, 1, 30);
  rig.choose({std::nullopt, "P2", "P3", std::nullopt}, {2, 0, 0, 0, 0});
  rig.pane.setInterval(1);
  auto shown = rig.settle();
  EXPECT_EQ(shown->result.sessioncount, 1);
  EXPECT_EQ(startInfoText(*shown), "Statistics for P2, P3");
  EXPECT_FALSE(rig.listener.saw("no sessions"));
  EXPECT_TRUE(rig.listener.saw("player count buttons"));
}

TEST(StatisticsPane, FourPlayersAndFiveStatisticsAskAtMost220Queries) {
  PaneRig rig;
  rig.choose({"A", "B", "C", "D"}, {3, 15, 16, 17, 18});
  rig.pane.setInterval(5);
  rig.settle();
  // 220 queries for four players make 55 per player. The comparison is exact, so one query more or
  // one fewer fails the test.
  EXPECT_EQ(rig.source.asked.size(), 220u);
}

// Holds a run inside a query, changes the statistic meanwhile, then lets the run go on. The chart
// that follows must show the second choice, with nothing of the first mixed in.
TEST(StatisticsPane, ARequestDuringARunAbandonsItAndTheNewestSettingsArePublished) {
  PaneRig rig;
  // Atomic because the test thread sets it while the hook reads it from the run's thread, as with
  // reads below.
  std::atomic<bool> hold{false};
  std::atomic<int> reads{0};
  rig.source.beforeRead = [&] {
    ++reads;
    while (hold.load()) std::this_thread::yield();
  };
  answer(rig.source, Kind::VCP, Pos::AP, "P1", 1, 3, 1, 10);
  answer(rig.source, Kind::RA, Pos::AP, "P1", 1, 2, 1, 10);
  rig.choose({"P1", std::nullopt, std::nullopt, std::nullopt}, {1, 0, 0, 0, 0});
  rig.pane.setInterval(1);
  hold = true;
  rig.pane.recalculate();
  while (reads.load() == 0) std::this_thread::yield();
  // While the first run waits in a query, PRP is chosen instead.
  rig.pane.setStatisticsIndex({2, 0, 0, 0, 0});
  rig.pane.recalculate();
  // Must come before settle: the hook spins for as long as hold is true, so the pane could never
  // come to rest.
  hold = false;
  auto shown = rig.settle();
  EXPECT_EQ(shown->settings.statisticIds[0], 2);
  EXPECT_EQ(shown->result.players[0][Counts::PRP][1], 2);
  // The source would answer 3 here; 0 shows that the abandoned run left nothing behind in the
  // published chart.
  EXPECT_EQ(shown->result.players[0][Counts::VPP][1], 0);
  // The spinner was stopped as often as started.
  int starts = 0, stops = 0;
  for (const auto& c : rig.listener.calls) starts += c == "start", stops += c == "stop";
  EXPECT_EQ(starts, stops);
}

// Compares run counts taken when the pane is at rest. The first settle lets the runs asked for by
// choose finish, so they do not count against the setters tested after it.
TEST(StatisticsPane, SettersAskForARunOnlyWhenTheirValueChanged) {
  PaneRig rig;
  rig.choose({"P1", std::nullopt, std::nullopt, std::nullopt}, {1, 0, 0, 0, 0});
  rig.settle();
  const auto runs = rig.pane.runCount();
  // These calls repeat the values already in force, so none of them may lead to a run.
  rig.pane.setInterval(0);
  rig.pane.setPosition(0);
  rig.pane.setPlayersLeft(0);
  rig.pane.setGameType(0, 0);
  rig.pane.setPreflopAF(false);  // asks, but nothing changed
  // Had any of them asked, its run would have finished by the time the pane
  // rests.
  rig.settle(false);
  EXPECT_EQ(rig.pane.runCount(), runs);
  // The interval moved: one run, though no setting changed.
  rig.pane.setPrevOrNextInterval();
  rig.settle(false);
  EXPECT_EQ(rig.pane.runCount(), runs + 1);
  // Another session shown is a change.
  rig.pane.setCurrentSession("S2");
  // A changed session counts as a change of settings, so recalculate returns true.
  EXPECT_TRUE(rig.pane.recalculate());
  rig.settle();
}

}  // namespace
}  // namespace tarnwick::panes
