#pragma once

// What a switch of the main window's pane does: which chart pane is in
// front and recalculates, whether the replayer shows its hand again, the
// playback control panel shown (and stepping again) or hidden and paused,
// the window title, the chat drawer, the HUD over the replayer and the
// bankroll windows of the results pane. The controller carries the plan out
// on the widgets.

#include <array>
#include <optional>
#include <string>

namespace tarnwick {

// The state the switch reads.
struct PaneSwitchState {
  int currentSessionIndex = 0;
  int prevSessionIndex = 0;       // the current session when the replayer was last shown
  bool playbackControlUp = true;  // the playback control panel is wanted
  bool playbackPanelVisible = false;
  bool playing = false;  // playback mode 1
  bool mainWindowVisible = true;
  bool textchatDrawerOpen = true;  // the chat drawer is wanted
  std::string windowTitleText;     // the replayed session's title
  bool bankrollWindowUp = false;
  // The deposit, withdrawal and edit windows' shown-flags.
  std::array<bool, 3> bankrollSubWindowUp{};
};

struct PaneSwitchPlan {
  enum class Panel {
    Leave,
    ShowAsKey,     // ordered front and made key
    HideAndPause,  // hidden; a running playback timer stops (the mode stays)
  };
  enum class Show { Leave, Show, Hide };

  int pane = 0;
  // setInFront: graph (1), statistics (2), analysis (3), results (4).
  std::array<bool, 4> chartPaneInFront{};
  // The replayer's current action becomes 0 and the hand plays from its
  // start (another session was chosen while another pane was shown).
  bool replayCurrentHand = false;
  Panel playbackPanel = Panel::Leave;
  bool restartPlaybackTimer = false;       // a new stepping timer while playing
  int prevSessionIndex = 0;                // the new value
  std::optional<std::string> windowTitle;  // none: the title stays
  int recalculatePane = -1;                // pane code, -1 none
  bool chatDrawerOpen = false;
  bool hudPlaybackPaneInFront = false;
  Show bankrollWindow = Show::Leave;
  int bankrollSubWindow = -1;  // 0 deposit, 1 withdrawal, 2 edit; -1 none
  Show bankrollSubWindowShow = Show::Leave;
};

// The plan for showing pane `pane` (0 replayer, 1 graph, 2 statistics,
// 3 analysis, 4 results).
PaneSwitchPlan planPaneSwitch(int pane, const PaneSwitchState& state);

}  // namespace tarnwick
