// The live sessions dictionary and its replayer entry (see LiveSessions.h).

#include "hud/LiveSessions.h"

#include <charconv>

#include "import/CashResultsDict.h"
#include "platform/time/LocalTime.h"

namespace tarnwick::hud {

const std::string& entryValue(const LiveEntry& entry, const std::string& key) {
  static const std::string empty;
  auto it = entry.find(key);
  return it == entry.end() ? empty : it->second;
}

int entryInt(const LiveEntry& entry, const std::string& key, int fallback) {
  const std::string& text = entryValue(entry, key);
  int value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || p != end || text.empty()) return fallback;
  return value;
}

void LiveSessionsDict::takeImport(const LiveSessions& fromImport) {
  std::lock_guard g(m_);
  auto replayer = dict_.find(kReplayerKey);
  std::optional<LiveEntry> kept;
  if (replayer != dict_.end()) kept = replayer->second;
  dict_ = fromImport;
  if (kept) dict_[kReplayerKey] = std::move(*kept);
}

void LiveSessionsDict::setReplayerEntry(LiveEntry entry) {
  std::lock_guard g(m_);
  dict_[kReplayerKey] = std::move(entry);
}

LiveSessions LiveSessionsDict::snapshot() const {
  std::lock_guard g(m_);
  return dict_;
}

ReplayerValues replayerValues(const LiveEntry& entry) {
  ReplayerValues v;
  v.sessionName = entryValue(entry, "sname");
  v.currentHand = entryInt(entry, "hand", 0);
  v.heroName = entryValue(entry, "hname");
  if (auto t = parseSessionDate(entryValue(entry, "date"))) v.date = static_cast<std::int64_t>(*t);
  v.heroIndex = entryInt(entry, "hindex", -1);
  v.seats = entryInt(entry, "seats", 0);
  return v;
}

int liveSessionDuration(const std::string& dataFolder, const std::string& sessionId,
                        const LiveEntry& entry) {
  const std::string path = sessionFilePath(dataFolder, entryValue(entry, "date"), sessionId);
  if (path.empty()) return -1;
  auto file = SessionFile::read(path);
  if (!file) return -1;
  return sessionDuration(*file, entryValue(entry, "site") == "ft");
}

int replayerSessionDuration(const SessionFile& session, int currentHand, bool fullTilt) {
  const int hand = currentHand <= 1 ? session.header.hc.value_or(0) : currentHand;
  return sessionDurationToHand(session, hand, fullTilt);
}

}  // namespace tarnwick::hud
