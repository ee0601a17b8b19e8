#pragma once

// The live sessions dictionary: the sessions whose hand-history files a
// poker client is still writing (entries written by the import, see
// ImportDriver), plus the replayer's session under the program's own name
// "Tarnwick". The HUD matches its entries to the clients' table windows.
//
// A live record (LiveSession) as the import writes it: site, cash or
// tournament, the tournament table, hero, seats, date, hero seat, currency,
// and "updated" once the import stored the session in this run. The
// replayer's record (made by Replayer::liveEntry) also holds the session
// shown and the hand shown (1 standing for the whole session).
//
// The controller keeps one LiveSessionsDict: the import thread hands over
// its entries at the end of every import, the main thread sets the replayer
// entry; both then give a copy to WickHUD::setLiveSessionsParsed.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "model/LiveSession.h"
#include "model/SessionFile.h"

namespace tarnwick::hud {

inline constexpr const char* kReplayerKey = "Tarnwick";

class LiveSessionsDict {
 public:
  // The import's entries (it keeps them all for the run); the replayer entry
  // stays.
  void takeImport(const LiveSessions& fromImport);
  // Sets or replaces the replayer entry.
  void setReplayerEntry(LiveSession entry);
  LiveSessions snapshot() const;

 private:
  mutable std::mutex m_;
  LiveSessions dict_;
};

// The replayer's session as the HUD takes it from the replayer entry.
struct ReplayerValues {
  std::string sessionName;
  int currentHand = 0;
  std::string heroName;
  std::optional<std::int64_t> date;  // the session's start
  int heroIndex = -1;
  int seats = 0;
  bool operator==(const ReplayerValues&) const = default;
};
ReplayerValues replayerValues(const LiveSession& entry);

// Session durations: whole seconds from a session's start (its "dt", to the
// minute) to the time written in the title of a hand; -1 when the session
// file, the hand or a date and time in its title cannot be found. Full Tilt
// sessions have their own title layout.
//
// A live session: its last hand, read from its session file in the data
// folder (the path made from the record's date and the session id only).
int liveSessionDuration(const std::string& dataFolder, const std::string& sessionId,
                        const LiveSession& entry);
// The replayer's session: up to the hand being replayed.
int replayerSessionDuration(const SessionFile& session, int currentHand, bool fullTilt);

}  // namespace tarnwick::hud
