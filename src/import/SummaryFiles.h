#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/SupportDict.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

// Tournament summary files in SupportDict: entered under "files" when they
// are read, filed under their tournament's entry (or "sfiles") once their
// results were stored, or else "skipped" with the word "summary".

// A summary file the scan found: its full path, the session id it belongs
// to, and the site code (1 Full Tilt, 2 PokerStars, 3 Full Tilt .fr).
struct PendingSummary {
  std::string path;
  std::string sess;
  int site = 0;
};

// Files `path` under the tournament's session entry as the next free "f<n>"
// from "f1", or under "sfiles" when the tournament has no entry, and writes
// SupportDict.
SupportDict::WriteResult addSummaryFile(SupportDict& supportDict, const std::string& path,
                                        const std::string& tournamentNumber);

// Forgets every summary file name ("…ummary.txt") under "files", so that the
// next import reads them all again; writes SupportDict. Does nothing when
// there is no "sessions.plist".
void removeSummaryFilesFromFilesDict(SupportDict& supportDict);

// Reads each pending summary in turn and hands its results dictionary to
// `updateResultsDatabase`. A file whose name "files" already lists is passed
// over; a file that cannot be read or parsed, or that gives no player's
// result, stays under "skipped" (with the word "summary", or the game's word
// "stud", "razz", "omaha" or "game" for a tournament of another game than
// hold'em) and "files". Full Tilt summaries give results ("ss" "FF" when the session's
// entry is a Full Tilt .fr one); PokerStars summaries give none. Returns true
// when at least one dictionary was stored.
bool parseAllSummaryFiles(SupportDict& supportDict, const std::vector<PendingSummary>& pending,
                          const std::function<void(const PlistValue&)>& updateResultsDatabase);

}  // namespace tarnwick
