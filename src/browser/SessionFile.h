#pragma once

#include <memory>
#include <optional>
#include <string>

#include "browser/SessionList.h"
#include "model/SessionFile.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

// A session file read once, checked and typed, for the replayer, the panes
// and the HUD, which share it and never read its strings again.
struct LoadedSession {
  std::shared_ptr<const SessionFile> session;
  std::string sessionId;  // header "0" "si"
  std::string title;      // header "0" "ti" ("" when absent)
};

// Reads the session file at `path` (a leading "~" is the home folder). A file
// that is missing, unreadable, no dictionary, empty, marked "error" or
// without a session name in its header gives nullopt, and `why` (when
// given) says which ("it cannot be read (it is not a regular file)", ...).
std::optional<LoadedSession> loadSessionFile(const std::string& path, std::string* why = nullptr);

// The title ("ti" of header "0") of the session file at `path`.
std::optional<std::string> readSessionTitle(const std::string& path);

// The session title text for SupportDict's "current" session: "No Sessions"
// for an empty table; else the title of "current", or of the first row when
// SupportDict has no entry under "current"; `previous` when the file gives
// no title.
std::string currentSessionTitle(const PlistValue* supportDict, const SessionListSnapshot& rows,
                                const std::string& dataFolder, const std::string& previous);

}  // namespace tarnwick
