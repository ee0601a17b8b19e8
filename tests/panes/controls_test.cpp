// The controls shared by the panes: the statistic chooser and its
// preferences, the player slots across a session change, and the game,
// table-size, position and range controls.

#include <gtest/gtest.h>

#include <map>

#include "panes/controls/PaneControls.h"
#include "panes/controls/PlayerSlots.h"
#include "panes/controls/StatisticChooser.h"

namespace tarnwick::panes {
namespace {

// ---------------------------------------------------------------------------
// Statistic chooser

TEST(StatisticChooser, ReadsItsPreferencesSafely) {
  struct Case {
    std::map<std::string, std::string> stored;
    std::array<int, 5> ids;
  } cases[] = {
      {{}, {1, 2, 3, 5, 10}},
      {{{"stat1", "4"}, {"stat2", "0"}, {"stat5", "18"}}, {4, 0, 3, 5, 18}},
      // Out of range, not a number, and a statistic stored twice.
      {{{"stat1", "99"}, {"stat2", "-3"}, {"stat3", "x"}, {"stat4", "11"}, {"stat5", "11"}},
       {0, 0, 0, 11, 0}},
  };
  for (const auto& c : cases) {
    MemoryPrefStore prefs;
    prefs.values = c.stored;
    StatisticChooser chooser(prefs);
    EXPECT_EQ(chooser.ids(), c.ids);
  }
}

TEST(StatisticChooser, NoStatisticStandsInTwoPopups) {
  MemoryPrefStore prefs;
  StatisticChooser chooser(prefs);  // VPP, PRP, AF, C-bets, SDP
  std::vector<std::array<int, 5>> told;
  int recalculations = 0;
  chooser.onSetStatistics = [&](const auto& ids) { told.push_back(ids); };
  chooser.onRecalculate = [&] { ++recalculations; };

  // Opening pop-up 2 shows every chosen statistic disabled, and its own
  // "(no statistic)" enabled.
  chooser.prepareStatisticsPopUpButtonMenu(1);
  const auto& m2 = chooser.menu(1);
  EXPECT_EQ(m2.item0, "(no statistic)");
  for (int id : {1, 2, 3, 5, 10}) EXPECT_FALSE(m2.enabled[static_cast<std::size_t>(id)]) << id;
  EXPECT_TRUE(m2.enabled[0]);
  EXPECT_TRUE(m2.enabled[4]);
  chooser.resetStatisticsPopUpButtonMenu(1);
  EXPECT_EQ(chooser.menu(1).item0, "(none)");

  // PRP replaces VPP in pop-up 1: VPP is free everywhere, PRP taken in the
  // other four... but PRP stands in pop-up 2 already: refused.
  chooser.statisticspopupmenuselection(0, 2);
  EXPECT_EQ(chooser.ids()[0], 1);
  // SSP replaces VPP in pop-up 1.
  chooser.statisticspopupmenuselection(0, 4);
  EXPECT_EQ(chooser.ids(), (std::array<int, 5>{4, 2, 3, 5, 10}));
  for (int k = 0; k < 5; ++k) {
    EXPECT_TRUE(chooser.menu(k).enabled[1]) << k;
    EXPECT_EQ(chooser.menu(k).enabled[4], k == 0) << k;
  }
  EXPECT_EQ(prefs.values["stat1"], "4");
  EXPECT_EQ(prefs.syncs, 1);
  // Choosing the statistic already shown writes nothing but still tells
  // the pane and asks for a run.
  chooser.statisticspopupmenuselection(0, 4);
  EXPECT_EQ(prefs.syncs, 1);
  EXPECT_EQ(told.size(), 2u);
  EXPECT_EQ(recalculations, 2);
  // "(no statistic)" clears the pop-up.
  chooser.statisticspopupmenuselection(4, 0);
  EXPECT_EQ(chooser.ids()[4], 0);
  EXPECT_EQ(prefs.values["stat5"], "0");
}

TEST(StatisticChooser, ComputeFlagsFollowTheChosenStatistics) {
  EXPECT_EQ(computeFlags({14, 0, 0, 0, 0}), (std::array<bool, 17>{}));  // FCP has no flag
  const auto flags = computeFlags({1, 4, 11, 0, 18});
  std::array<bool, 17> expected{};
  expected[0] = expected[4] = expected[15] = expected[16] = true;  // VPP, SWP, F4P, SSP
  EXPECT_EQ(flags, expected);
}

// ---------------------------------------------------------------------------
// Player slots

TEST(PlayerSlots, ASessionChoiceKeepsChosenPlayersAndPutsTheHeroInSlotOne) {
  PlayerSlots slots;
  std::vector<int> analysisChoices;
  slots.onAnalysisPlayerChoice = [&](int i) { analysisChoices.push_back(i); };

  // No player chosen: the hero goes into slot 1 and the analysis pop-up.
  slots.initializePlayerPopups({"Anna", "Hero", "Carl"});
  slots.populatePlayerPopups(std::string("Hero"), 0);
  EXPECT_EQ(slots.indices(), (std::array<int, 4>{2, 0, 0, 0}));
  EXPECT_EQ(slots.getPlayerName(0), "Hero");
  EXPECT_EQ(slots.colourBars(), (std::array<std::string, 4>{"player1bar1", "nobar2", "nobar3", "nobar4"}));
  EXPECT_EQ(analysisChoices, (std::vector<int>{1}));

  // Carl into slot 3.
  slots.popupmenuselection(2, 3, 2);
  EXPECT_EQ(slots.getPlayerName(2), "Carl");
  EXPECT_FALSE(slots.menu(0).enabled[3]);
  EXPECT_TRUE(slots.menu(2).enabled[3]);
  EXPECT_EQ(slots.colourBars(), (std::array<std::string, 4>{"player1bar2", "nobar1", "player3bar1", "nobar1"}));

  // A session where Carl sits at another index and Hero is absent.
  slots.initializePlayerPopups({"Carl", "Dora"});
  slots.populatePlayerPopups(std::string("Hero"), 0);
  EXPECT_EQ(slots.indices(), (std::array<int, 4>{0, 0, 1, 0}));
  EXPECT_EQ(slots.getPlayerName(2), "Carl");
  EXPECT_FALSE(slots.getPlayerName(0));
  // The analysis pop-up had Hero, who is not here: the hero index is 0.
  EXPECT_EQ(slots.analysisSelected(), 0);

  // Without a hero no one is chosen.
  slots.initializePlayerPopups({"Carl", "Dora"});
  slots.populatePlayerPopups(std::nullopt, 0);
  EXPECT_EQ(slots.indices(), (std::array<int, 4>{}));
}

TEST(PlayerSlots, OpenMenusOfferTheFreePlayersAndNoPlayerClearsASlot) {
  PlayerSlots slots;
  int changes = 0, recalculations = 0;
  slots.slotsChanged.add([&] { ++changes; });
  slots.recalculate.add([&] { ++recalculations; });
  slots.initializePlayerPopups({"Anna", "Bert"});
  slots.popupmenuselection(1, 1, 0);
  // Slot 2's menu: "(no player)" enabled, Anna disabled.
  slots.preparePopUpButtonMenu(1);
  EXPECT_EQ(slots.menu(1).titles[0], "(no player)");
  EXPECT_TRUE(slots.menu(1).enabled[0]);
  EXPECT_FALSE(slots.menu(1).enabled[1]);
  slots.resetPopUpButtonMenu(1);
  EXPECT_EQ(slots.menu(1).titles[0], "choose a player");
  // An empty slot's menu offers the prompt disabled.
  slots.preparePopUpButtonMenu(3);
  EXPECT_FALSE(slots.menu(3).enabled[0]);
  EXPECT_FALSE(slots.menu(3).enabled[1]);
  EXPECT_TRUE(slots.menu(3).enabled[2]);
  slots.resetPopUpButtonMenu(3);
  // Anna cannot go into a second slot.
  slots.popupmenuselection(3, 1, 0);
  EXPECT_EQ(slots.getPlayerIndex(3), 0);
  // "(no player)" clears slot 2; every bar reads "nobar1".
  slots.popupmenuselection(1, 0, 0);
  EXPECT_EQ(slots.indices(), (std::array<int, 4>{}));
  EXPECT_EQ(slots.colourBars(), (std::array<std::string, 4>{"nobar1", "nobar1", "nobar1", "nobar1"}));
  EXPECT_TRUE(slots.menu(0).enabled[1]);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(recalculations, 2);
}

// ---------------------------------------------------------------------------
// Shared pane controls

struct Targets : PaneControlTargets {
  std::vector<std::string> calls;
  static const char* name(ControlPane p) {
    return p == ControlPane::Graph ? "graph" : p == ControlPane::Statistics ? "statistics" : "analysis";
  }
  void setPosition(ControlPane p, int code) override {
    calls.push_back(std::string(name(p)) + " position " + std::to_string(code));
  }
  void setPlayersLeft(ControlPane p, int c) override {
    calls.push_back(std::string(name(p)) + " class " + std::to_string(c));
  }
  void setGameType(ControlPane p, int g, int m) override {
    calls.push_back(std::string(name(p)) + " game " + std::to_string(g) + "/" + std::to_string(m));
  }
  void recalculate(ControlPane p) override { calls.push_back(std::string(name(p)) + " recalculate"); }
  bool saw(const std::string& c) const {
    return std::find(calls.begin(), calls.end(), c) != calls.end();
  }
};

TEST(PaneControls, HeadsUpResetsAPositionItCannotHaveOnlyInTheSendersPane) {
  Targets t;
  PaneControls c(t);
  c.startUp();
  EXPECT_TRUE(t.saw("graph position 40"));
  EXPECT_TRUE(t.saw("statistics class 0"));
  c.playerposition(ControlPane::Analysis, 4);    // HJ
  c.playerposition(ControlPane::Statistics, 6);  // BT
  t.calls.clear();
  c.playercount(ControlPane::Analysis, 3);
  EXPECT_TRUE(t.saw("analysis position 40"));
  EXPECT_FALSE(t.saw("statistics position 40"));
  EXPECT_EQ(c.positions(ControlPane::Analysis).position.selected, 0);
  EXPECT_EQ(c.positions(ControlPane::Analysis).playerPosition, 40);
  EXPECT_EQ(c.positions(ControlPane::Statistics).playerPosition, 16);
  EXPECT_EQ(c.tableSize(ControlPane::Statistics).selected, 3);
  EXPECT_TRUE(t.saw("statistics class 3"));
  EXPECT_TRUE(t.saw("graph recalculate"));
  // Choosing EP while heads-up brings the class back to all for that pane.
  t.calls.clear();
  c.playerrange(ControlPane::Statistics, 0);
  EXPECT_EQ(c.globalPlayersLeft(), 0);
  EXPECT_TRUE(t.saw("statistics class 0"));
  EXPECT_FALSE(t.saw("analysis class 0"));
  EXPECT_TRUE(t.saw("statistics position 20"));
  const PositionChoice& s = c.positions(ControlPane::Statistics);
  EXPECT_EQ(s.range.selected, 0);
  EXPECT_TRUE(s.range.singleSelection);
  EXPECT_FALSE(s.position.singleSelection);
  EXPECT_EQ(s.position.selected, -1);
  EXPECT_EQ(s.playerPosition, -2);
  EXPECT_TRUE(s.range.enabled[1]);
  // The segment already chosen does nothing.
  t.calls.clear();
  c.playerrange(ControlPane::Statistics, 0);
  EXPECT_TRUE(t.calls.empty());
}

TEST(PaneControls, SegmentsFollowTheSeatsAndPlayersOfTheSessionShown) {
  Targets t;
  PaneControls c(t);
  c.startUp();
  c.playercount(ControlPane::Statistics, 1);  // full ring
  // A 6-seat session whose last hand was dealt to 2: no full ring, only
  // heads-up among the short classes, and the class goes back to all.
  c.setCurrentSessionShape(0, 6, 2);
  t.calls.clear();
  c.enablePlayerCountButtons();
  const Segments& ts = c.tableSize(ControlPane::Statistics);
  EXPECT_EQ(ts.enabled, (std::vector<bool>{true, false, false, true}));
  EXPECT_EQ(ts.selected, 0);
  EXPECT_TRUE(t.saw("analysis class 0"));
  // An interval enables every class.
  c.setCurrentSessionShape(2, 6, 2);
  c.enablePlayerCountButtons();
  EXPECT_EQ(c.tableSize(ControlPane::Analysis).enabled, (std::vector<bool>(4, true)));

  c.enablePositionButtonsDependingOnSeatCount(4);
  const Segments& pos = c.positions(ControlPane::Statistics).position;
  EXPECT_EQ(pos.enabled, (std::vector<bool>{true, true, true, false, false, true, true}));
  c.enablePositionButtonsDependingOnSeatCount(2);
  EXPECT_FALSE(c.positions(ControlPane::Analysis).range.enabled[1]);

  // The session navigation disables a class it shows: both controls follow.
  c.selectTableSizeSegment(2);
  c.setTableSizeSegmentEnabled(2, false);
  EXPECT_EQ(c.tableSize(ControlPane::Analysis).selected, 2);
  EXPECT_FALSE(c.tableSize(ControlPane::Statistics).enabled[2]);

  // No session qualified: the controls and the panes' choices behind them
  // go back to all table sizes and any position together.
  c.playerposition(ControlPane::Statistics, 6);  // BT
  c.playerrange(ControlPane::Analysis, 2);       // LP
  c.playercount(ControlPane::Statistics, 2);
  t.calls.clear();
  c.setNoSessionsFoundMode();
  for (ControlPane p : {ControlPane::Statistics, ControlPane::Analysis}) {
    EXPECT_EQ(c.positions(p).position.selected, 0);
    EXPECT_EQ(c.positions(p).range.selected, 0);
    EXPECT_EQ(c.positions(p).position.enabled, std::vector<bool>(7, true));
    EXPECT_EQ(c.tableSize(p).enabled, std::vector<bool>(4, true));
    EXPECT_EQ(c.tableSize(p).selected, 0);
    EXPECT_EQ(c.positions(p).playerPosition, 40);
    EXPECT_EQ(c.positions(p).playerRange, -2);
  }
  EXPECT_EQ(c.globalPlayersLeft(), 0);
  EXPECT_TRUE(t.saw("statistics position 40"));
  EXPECT_TRUE(t.saw("analysis position 40"));
  EXPECT_TRUE(t.saw("statistics class 0"));
  EXPECT_TRUE(t.saw("analysis class 0"));
  // Again with nothing chosen: the panes are not told anything.
  t.calls.clear();
  c.setNoSessionsFoundMode();
  EXPECT_TRUE(t.calls.empty());
}

struct Navigation : GameFilterNavigation {
  bool rightType = false;
  long current = 5, next = 5, prev = 9;
  int updates = 0;
  bool currentSessionIsRightType(int, int) override { return rightType; }
  long currentSessionIndex() override { return current; }
  long findNextSessionWithCorrectType() override { return next; }
  long findPrevSessionWithCorrectType() override { return prev; }
  void setCurrentSessionIndex(long i) override { current = i; }
  void updateIntervalInfo() override { ++updates; }
  bool prevIntervalRemaining() override { return true; }
  bool nextIntervalRemaining() override { return false; }
};

TEST(PaneControls, TheGamePopupsMoveToASessionOfTheRightType) {
  Targets t;
  PaneControls c(t);
  Navigation nav;
  c.setNavigation(&nav);
  c.startUp();
  c.setGameTypeCounts({3, 0, 0, 0});
  c.prepareGameTypeMenu();
  EXPECT_EQ(c.gamePopup(ControlPane::Statistics).enabled, (std::array<bool, 3>{true, true, false}));
  c.statisticspopupgameselection(1);
  EXPECT_EQ(nav.current, 9);  // the next one in the list was the current one
  EXPECT_EQ(nav.updates, 1);
  EXPECT_EQ(c.gamePopup(ControlPane::Analysis).selected, 1);
  EXPECT_EQ(c.prevNext(), (std::array<bool, 2>{true, false}));
  EXPECT_TRUE(t.saw("statistics game 1/0"));
  EXPECT_TRUE(t.saw("analysis game 1/0"));
  // The other pop-up already shows it: nothing more.
  t.calls.clear();
  c.analysispopupgameselection(1);
  EXPECT_TRUE(t.calls.empty());

  // A new session: "Tournaments" stays for a sit-and-go and a shoot-out,
  // not for a cash game.
  struct Case {
    int item, typeCode, after;
  } cases[] = {{2, 3, 2}, {2, 2, 2}, {2, 1, 0}, {2, 4, 2}, {1, 1, 1}, {1, 3, 0}, {1, 4, 0}};
  for (const Case& cs : cases) {
    c.statisticspopupgameselection(cs.item);
    t.calls.clear();
    c.setCurrentGameType(cs.typeCode);
    EXPECT_EQ(c.gamePopup(ControlPane::Statistics).selected, cs.after) << cs.item << " " << cs.typeCode;
    EXPECT_EQ(c.gamePopup(ControlPane::Analysis).selected, cs.after);
    EXPECT_EQ(c.statisticsGameType(), cs.after);
    // A filter dropped is dropped in the panes too.
    EXPECT_EQ(t.saw("statistics game 0/0"), cs.after == 0);
    EXPECT_EQ(t.saw("analysis game 0/0"), cs.after == 0);
  }
  c.sessiontocareer(0);
  EXPECT_FALSE(c.gamePopup(ControlPane::Statistics).popupEnabled);
  c.sessiontocareer(3);
  EXPECT_TRUE(c.gamePopup(ControlPane::Analysis).popupEnabled);
}

TEST(PaneControls, GraphSegmentsBySeatsAndStreets) {
  Targets t;
  PaneControls c(t);
  c.startUp();
  c.playerposition(ControlPane::Graph, 4);  // HJ, stacks
  EXPECT_TRUE(t.saw("graph position 15"));
  c.enableGraphButtonsDependingOnSeatCount(2);
  const PositionChoice& g = c.positions(ControlPane::Graph);
  EXPECT_EQ(g.position.selected, 0);
  EXPECT_EQ(g.positionCell, 4);  // remembered for a later session
  EXPECT_FALSE(g.position.enabled[4]);
  EXPECT_FALSE(c.graphWonLost().enabled[0]);
  // Pots: the street-won control by the furthest street of the pots.
  c.setGraphType(0);
  c.setGraphWonLostCells(1, 5);
  c.enableGraphButtonsDependingOnSeatCount(9);
  EXPECT_EQ(c.graphStreetWon().selected, 5);
  c.enableSessionStreetButtons(2);
  EXPECT_EQ(c.graphStreetWon().selected, 0);
  EXPECT_EQ(c.graphStreetWon().enabled, (std::vector<bool>{true, true, true, true, false, false}));
}

}  // namespace
}  // namespace tarnwick::panes
