#pragma once

// The live sessions dictionary: the sessions whose hand-history files a
// poker client is still writing (entries written by the import, see
// ImportDriver), plus the replayer's session under the program's own name
// "Tarnwick". The HUD matches its entries to the clients' table windows.
//
// Live entry (all values strings): "site" "ft" (Full Tilt, Full Tilt .fr) or
// "ps"; "stype" "c" cash or "t" tournament; "table" the tournament table;
// "hname" hero; "seats"; "date" "%Y/%m/%d %H:%M"; "hindex" hero seat;
// "updated" "1" once the import stored the session in this run.
// Replayer entry (made by Replayer::liveEntry): "sname" the session id,
// "stype", "site", "hname", "seats", "date", "hindex" (the replayer's hero
// seat), "hand" (the current hand, 1 standing for the whole session), "cs"
// currency, "updated" "1".
//
// The controller keeps one LiveSessionsDict: the import thread hands over
// its entries at the end of every import, the main thread sets the replayer
// entry; both then give a copy to WickHUD::setLiveSessionsParsed.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "import/ImportDriver.h"
#include "model/SessionFile.h"

namespace tarnwick::hud {

using LiveEntry = std::map<std::string, std::string>;
inline constexpr const char* kReplayerKey = "Tarnwick";

// The value under `key`, "" when absent.
const std::string& entryValue(const LiveEntry& entry, const std::string& key);
// An integer value; `fallback` when absent or not a number.
int entryInt(const LiveEntry& entry, const std::string& key, int fallback);

class LiveSessionsDict {
 public:
  // The import's entries (it keeps them all for the run); the replayer entry
  // stays.
  void takeImport(const LiveSessions& fromImport);
  // Sets or replaces the replayer entry.
  void setReplayerEntry(LiveEntry entry);
  LiveSessions snapshot() const;

 private:
  mutable std::mutex m_;
  LiveSessions dict_;
};

// The replayer's session as the HUD takes it from the replayer entry.
struct ReplayerValues {
  std::string sessionName;           // "sname"
  int currentHand = 0;               // "hand"
  std::string heroName;              // "hname"
  std::optional<std::int64_t> date;  // "date", the session's start
  int heroIndex = -1;                // "hindex"
  int seats = 0;                     // "seats"
  bool operator==(const ReplayerValues&) const = default;
};
ReplayerValues replayerValues(const LiveEntry& entry);

// Session durations: whole seconds from a session's start (its "dt", to the
// minute) to the time written in the title of a hand; -1 when the session
// file, the hand or a date and time in its title cannot be found. Full Tilt
// sessions ("site" "ft") have their own title layout.
//
// A live session: its last hand, read from its session file in the data
// folder (the path made from the entry's "date" and the session id only).
int liveSessionDuration(const std::string& dataFolder, const std::string& sessionId,
                        const LiveEntry& entry);
// The replayer's session: the hand being replayed, or the last hand while
// the replayer stands at hand 1 (the whole session).
int replayerSessionDuration(const SessionFile& session, int currentHand, bool fullTilt);

}  // namespace tarnwick::hud
