#pragma once

// Saving what the replayer shows onto the user's Desktop: the text of the
// hand shown, as the poker client wrote it in its hand-history file, and a
// folder with copies of the session's hand-history files (and a
// tournament's summary file).
//
// Every name made from hand-history text (a hand title, a tournament id)
// goes through the one sanitised file-name function and must land directly
// inside the Desktop folder; an existing file is never replaced (the next
// free name " (2)", " (3)", ... is taken instead). Each call answers the
// status-line message that says what happened, failures included.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/SessionEntry.h"
#include "platform/paths/Paths.h"

namespace tarnwick::replayer {

// The Desktop: XDG_DESKTOP_DIR of user-dirs.dirs, else "Desktop" in the home
// folder. Computes the path only.
PathResult desktopFolder(const PathEnvironment& env);

// The Desktop entry for `title` with `suffix` (".txt", or "" for a folder):
// "Tarnwick <name><suffix>", the name made safe by the session file-name
// function; "" when the title gives no usable name.
std::string desktopEntryName(std::string_view prefix, std::string_view title,
                             std::string_view suffix);

// The first name of "stem<suffix>", "stem (2)<suffix>", ... that is not taken
// in `folder`; "" when none is free up to 999.
std::string freeDesktopName(const std::string& folder, const std::string& stem,
                            const std::string& suffix);

// The lines of hand number `handNumber` in hand-history files read in order:
// from the hand's first line (the first line holding "#" and the number not
// followed by another digit, at the start of a hand) up to and including the
// first later line of five characters or fewer. nullopt when not found.
// Only regular files up to 64 MB are read; the reading ends at the first
// other one, which `unreadable` (when given) then names with the reason.
std::optional<std::vector<std::string>> findHandLines(const std::vector<std::string>& files,
                                                      const std::string& handNumber,
                                                      std::string* unreadable = nullptr);

// The hand-history files "f0", "f1", ... of a SupportDict entry.
std::vector<std::string> handHistoryFiles(const SessionEntry& entry);

struct SaveResult {
  bool ok = false;
  std::string message;  // for the status line
  std::string path;     // what was written (the file or the folder)
};

// Writes the hand titled `handTitle` ("Hand #" and the number) to
// "Tarnwick <title>.txt" on the Desktop.
SaveResult saveHandToDesktop(const PathEnvironment& env, const std::optional<SessionEntry>& entry,
                             const std::string& handTitle);

// Copies the session's files into the Desktop folder "Tarnwick Session <id>"
// (an existing one is reused). `summaryFile`: a tournament's summary file,
// "" none.
SaveResult saveSessionToDesktop(const PathEnvironment& env,
                                const std::optional<SessionEntry>& entry,
                                const std::string& sessionId, const std::string& summaryFile);

}  // namespace tarnwick::replayer
