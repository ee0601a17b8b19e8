#pragma once

// The replayer's playback rules that need no window: the playback speeds and
// their intervals, the session control, and the replayer window title (which
// the HUD reads to recognise the program's own table).

#include <string>

#include "replayer/ReplayerSession.h"

namespace tarnwick::replayer {

// The five playback speeds of the speed slider.
inline constexpr int kPlaybackSpeeds[] = {0, 25, 50, 75, 100};
inline constexpr int kDefaultPlaybackSpeed = 50;

// Seconds between playback steps: 0 -> 4.0, 25 -> 2.0, 50 -> 1.0,
// 75 -> 0.5, 100 -> 0.25, any other speed 1.0.
double playbackInterval(int speed);

// The replayer window title at hand `hand`: a cash session gets the site
// name ("Full Tilt", "Full Tilt.fr" or "Poker Stars") and ": " before its
// title; a tournament its title, then " Table: " and the hero's table when
// known (a title holding " Matrix " and " Match " gets no table part).
std::string replayerWindowTitle(const ReplayerSession& session, int hand);

// The session control under a session table of `rows` rows whose row
// `selected` is selected (-1: none). The table runs newest first: the older
// session (segment 0) is the row below, the newer one (segment 1) the row
// above; each can be clicked only while that row exists.
struct SessionControl {
  bool older = false;
  bool newer = false;
  bool operator==(const SessionControl&) const = default;
};
SessionControl sessionControlFor(int rows, long selected);

}  // namespace tarnwick::replayer
