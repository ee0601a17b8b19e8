// The pane switch: playback paused and hidden away from the replayer and
// resumed on return, the chosen session replayed from its start, the chart
// pane in front recalculating, the title, the chat drawer, the HUD over the
// replayer and the bankroll windows of the results pane.

#include <gtest/gtest.h>

#include "shell/PaneSwitch.h"

namespace tarnwick {
namespace {

using Panel = PaneSwitchPlan::Panel;
using Show = PaneSwitchPlan::Show;

TEST(PaneSwitch, PlaybackPausesAwayFromTheReplayerAndResumesOnReturn) {
  PaneSwitchState s;
  s.playing = true;
  s.playbackPanelVisible = true;
  s.windowTitleText = "PS 12 NL $0.25/$0.50";
  s.currentSessionIndex = s.prevSessionIndex = 7;

  const PaneSwitchPlan graph = planPaneSwitch(1, s);
  EXPECT_EQ(graph.playbackPanel, Panel::HideAndPause);
  EXPECT_FALSE(graph.restartPlaybackTimer);
  EXPECT_EQ(graph.chartPaneInFront, (std::array<bool, 4>{true, false, false, false}));
  EXPECT_EQ(graph.recalculatePane, 1);
  EXPECT_EQ(graph.windowTitle, s.windowTitleText);
  EXPECT_FALSE(graph.chatDrawerOpen);
  EXPECT_FALSE(graph.hudPlaybackPaneInFront);

  // Meanwhile another session was chosen: back on the replayer it plays
  // from the start, the panel comes back and stepping resumes.
  s.playbackPanelVisible = false;
  s.currentSessionIndex = 8;
  const PaneSwitchPlan back = planPaneSwitch(0, s);
  EXPECT_TRUE(back.replayCurrentHand);
  EXPECT_EQ(back.playbackPanel, Panel::ShowAsKey);
  EXPECT_TRUE(back.restartPlaybackTimer);
  EXPECT_EQ(back.prevSessionIndex, 8);
  EXPECT_EQ(back.windowTitle, s.windowTitleText);
  EXPECT_EQ(back.chartPaneInFront, (std::array<bool, 4>{}));
  EXPECT_EQ(back.recalculatePane, -1);
  EXPECT_TRUE(back.chatDrawerOpen);
  EXPECT_TRUE(back.hudPlaybackPaneInFront);

  // The panel closed by the user stays away; a visible one is put away.
  s.prevSessionIndex = 8;
  s.playbackControlUp = false;
  EXPECT_EQ(planPaneSwitch(0, s).playbackPanel, Panel::Leave);
  EXPECT_FALSE(planPaneSwitch(0, s).replayCurrentHand);
  s.playbackPanelVisible = true;
  EXPECT_EQ(planPaneSwitch(0, s).playbackPanel, Panel::HideAndPause);

  // No chat drawer wanted, the main window away, no title to show.
  s.textchatDrawerOpen = false;
  s.mainWindowVisible = false;
  s.windowTitleText.clear();
  EXPECT_FALSE(planPaneSwitch(0, s).chatDrawerOpen);
  EXPECT_FALSE(planPaneSwitch(0, s).hudPlaybackPaneInFront);
  EXPECT_FALSE(planPaneSwitch(1, s).windowTitle);
  EXPECT_FALSE(planPaneSwitch(2, s).windowTitle);  // the panes title themselves
  EXPECT_EQ(planPaneSwitch(3, s).recalculatePane, 3);
}

TEST(PaneSwitch, BankrollWindowsLiveWithTheResultsPane) {
  PaneSwitchState s;
  s.bankrollWindowUp = true;
  s.bankrollSubWindowUp = {false, true, true};
  const PaneSwitchPlan results = planPaneSwitch(4, s);
  EXPECT_EQ(results.chartPaneInFront, (std::array<bool, 4>{false, false, false, true}));
  EXPECT_EQ(results.recalculatePane, 4);
  EXPECT_EQ(results.bankrollWindow, Show::Show);
  EXPECT_EQ(results.bankrollSubWindow, 1);  // only the first flagged one
  EXPECT_EQ(results.bankrollSubWindowShow, Show::Show);

  const PaneSwitchPlan away = planPaneSwitch(2, s);
  EXPECT_EQ(away.bankrollWindow, Show::Hide);
  EXPECT_EQ(away.bankrollSubWindow, 1);
  EXPECT_EQ(away.bankrollSubWindowShow, Show::Hide);

  s.bankrollWindowUp = false;
  s.bankrollSubWindowUp = {};
  const PaneSwitchPlan none = planPaneSwitch(4, s);
  EXPECT_EQ(none.bankrollWindow, Show::Leave);
  EXPECT_EQ(none.bankrollSubWindow, -1);
}

}  // namespace
}  // namespace tarnwick
