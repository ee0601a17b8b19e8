/*
 * Works out a pane switch as a plan from a snapshot of the state and touches no widget. Pane 0
 * brings back the playback panel and the title; the others hide and pause a visible panel, and 1
 * to 4 ask for a recalculation. Fields left at their defaults ask for no change or action.
 */
#include "shell/PaneSwitch.h"

namespace tarnwick {

PaneSwitchPlan planPaneSwitch(int pane, const PaneSwitchState& s) {
  using Panel = PaneSwitchPlan::Panel;
  using Show = PaneSwitchPlan::Show;
  PaneSwitchPlan p;
  p.pane = pane;
  p.prevSessionIndex = s.prevSessionIndex;
  for (int chart = 1; chart <= 4; ++chart) p.chartPaneInFront[chart - 1] = pane == chart;

  if (pane == 0) {
    // Compared with the session last replayed, which is updated below only for pane 0; a detour
    // through other panes therefore still counts as a change.
    p.replayCurrentHand = s.currentSessionIndex != s.prevSessionIndex;
    if (s.playbackControlUp) {
      p.playbackPanel = Panel::ShowAsKey;
      p.restartPlaybackTimer = s.playing;
    } else if (s.playbackPanelVisible) {
      p.playbackPanel = Panel::HideAndPause;
    }
    p.prevSessionIndex = s.currentSessionIndex;
    p.windowTitle = s.windowTitleText;
  } else {
    if (pane == 1 && !s.windowTitleText.empty()) p.windowTitle = s.windowTitleText;
    if (pane >= 1 && pane <= 4) p.recalculatePane = pane;
    if (s.playbackPanelVisible) p.playbackPanel = Panel::HideAndPause;
  }

  p.chatDrawerOpen = pane == 0 && s.textchatDrawerOpen;
  p.hudPlaybackPaneInFront = pane == 0 && s.mainWindowVisible;

  // The bankroll window and at most one of its sub-windows live with the
  // results pane; their shown-flags stay as they are.
  const Show bankroll = pane == 4 ? Show::Show : Show::Hide;
  if (s.bankrollWindowUp) p.bankrollWindow = bankroll;
  for (int i = 0; i < 3; ++i)
    if (s.bankrollSubWindowUp[static_cast<size_t>(i)]) {
      p.bankrollSubWindow = i;
      p.bankrollSubWindowShow = bankroll;
      break;
    }
  return p;
}

}  // namespace tarnwick
