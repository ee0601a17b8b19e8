// The live sessions dictionary and its replayer entry (see LiveSessions.h).

#include "hud/LiveSessions.h"

#include <algorithm>

#include "import/CashResultsDict.h"
#include "platform/time/LocalTime.h"

namespace tarnwick::hud {

void LiveSessionsDict::takeImport(const LiveSessions& fromImport) {
  std::lock_guard g(m_);
  // The assignment below replaces the whole map, so the replayer's record is copied out first and
  // put back afterwards, over any import entry with the same key. The lock is held throughout, so
  // snapshot cannot see the map in between.
  auto replayer = dict_.find(kReplayerKey);
  std::optional<LiveSession> kept;
  if (replayer != dict_.end()) kept = replayer->second;
  dict_ = fromImport;
  if (kept) dict_[kReplayerKey] = std::move(*kept);
}

void LiveSessionsDict::setReplayerEntry(LiveSession entry) {
  std::lock_guard g(m_);
  dict_[kReplayerKey] = std::move(entry);
}

// Returns a copy, which the caller can read without holding the lock.
LiveSessions LiveSessionsDict::snapshot() const {
  std::lock_guard g(m_);
  return dict_;
}

ReplayerValues replayerValues(const LiveSession& entry) {
  ReplayerValues v;
  v.sessionName = entry.sessionName;
  v.currentHand = entry.hand;
  v.heroName = entry.heroName.value_or(std::string());
  // A date that cannot be parsed leaves the field empty; the other optional fields fall back to an
  // empty name, -1 and 0.
  if (auto t = parseSessionDate(entry.date)) v.date = static_cast<std::int64_t>(*t);
  v.heroIndex = entry.heroIndex.value_or(-1);
  v.seats = entry.seats.value_or(0);
  return v;
}

int liveSessionDuration(const std::string& dataFolder, const std::string& sessionId,
                        const LiveSession& entry) {
  const std::string path = sessionFilePath(dataFolder, entry.date, sessionId);
  if (path.empty()) return -1;
  auto file = SessionFile::read(path);
  if (!file) return -1;
  return sessionDuration(*file, entry.fullTilt);
}

int replayerSessionDuration(const SessionFile& session, int currentHand, bool fullTilt) {
  // A hand number below 1 is treated as the first hand.
  return sessionDurationToHand(session, std::max(currentHand, 1), fullTilt);
}

}  // namespace tarnwick::hud
