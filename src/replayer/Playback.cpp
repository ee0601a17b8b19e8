// Playback intervals, the session control and the replayer window title.

#include "replayer/Playback.h"

namespace tarnwick::replayer {

double playbackInterval(int speed) {
  switch (speed) {
    case 0: return 4.0;
    case 25: return 2.0;
    case 50: return 1.0;
    case 75: return 0.5;
    case 100: return 0.25;
    // A speed outside kPlaybackSpeeds plays like the default 50.
    default: return 1.0;
  }
}

SessionControl sessionControlFor(int rows, long selected) {
  SessionControl c;
  // With no selection (-1) or a row past the table, both directions stay off.
  if (selected < 0 || selected >= rows) return c;
  // With 3 rows, row 0 (the newest) allows only older, row 2 only newer.
  c.older = selected < rows - 1;
  c.newer = selected > 0;
  return c;
}

std::string replayerWindowTitle(const ReplayerSession& session, int hand) {
  const std::string& table = session.tableName(hand);
  if (session.cash()) {
    // Codes other than 1 and 3 fall to the last name.
    const char* site = session.siteCode == 1   ? "Full Tilt"
                       : session.siteCode == 3 ? "Full Tilt.fr"
                                               : "Poker Stars";
    return std::string(site) + ": " + session.title;
  }
  std::string title = session.title;
  const size_t matrix = title.find(" Matrix ");
  const size_t match = title.find(" Match ");
  // Both words must be present with some text before each; otherwise a known table is appended.
  const bool matrixMatch = matrix != std::string::npos && matrix > 0 &&
                           match != std::string::npos && match >= 1;
  if (!table.empty() && !matrixMatch) title += " Table: " + table;
  return title;
}

}  // namespace tarnwick::replayer
