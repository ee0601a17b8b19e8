#pragma once

// The user's commands on the import's inputs: adding hand-history folders,
// copying the skipped hand-history files to the Desktop, and forgetting them
// so that the next import reads them again.

#include <functional>
#include <string>
#include <vector>

#include "model/SupportDict.h"

namespace tarnwick {

struct AddFoldersResult {
  std::vector<std::string> addedKeys;  // in the order of the added folders
  std::string message;                 // table message when nothing was added
};

// Adds the chosen folders that are neither a listed folder nor inside one,
// under the first free keys from "101" up, and writes SupportDict. Paths
// are compared made absolute and normal ("~" of a listed folder expanded
// with `home`), component by component, so "/a/b/" equals "/a/b" and
// "/a/bc" is not inside "/a/b".
AddFoldersResult addHandHistoryFolders(SupportDict& supportDict,
                                       const std::vector<std::string>& chosen,
                                       const std::string& home);
// The same, without writing SupportDict: the folders a headless import is
// given join the list beside those the player added, never in their place.
AddFoldersResult listHandHistoryFolders(SupportDict& supportDict,
                                        const std::vector<std::string>& chosen,
                                        const std::string& home);

// The folders a scan takes of the listed `folders` (absolute, "~" already
// expanded), in their order: each once, however it is written ("/a/b/",
// "/a/./b"), and none that lies inside another, whose scan lists its files
// already (the Documents folder's "HandHistory", listed by default, and the
// same folder or Documents itself given to a headless import). Compared
// where they lie, links resolved: a folder reached through a link to a
// folder is not inside the folder holding the link, whose scan does not
// follow such links. A folder inside a later one gives that one its place.
std::vector<std::string> foldersToScan(const std::vector<std::string>& folders);

inline constexpr const char* kSkippedFolderName = "Tarnwick Skipped";

// A file under "skipped" and the word that says why: the reason it was
// recorded with ("format", "encoding", "empty", "crash", ...), else the
// error word of its session ("omaha", "truncated", ...), else "unfinished".
struct SkippedFile {
  std::string name;
  std::string path;
  std::string word;
  bool operator==(const SkippedFile&) const = default;
};
// Only files that exist are listed: one removed, or renamed over another
// (a temporary file an editor or client wrote first), is no longer there to
// look at. `existingOnly` false lists every record as it stands, without
// looking at the files (the import's count, once it forgot the gone ones).
std::vector<SkippedFile> listSkippedFiles(const SupportDict& supportDict,
                                          bool existingOnly = true);

// Whether nothing stands at `path` any more (it, or a folder on the way to
// it, is gone). A path that cannot be looked at for another reason (no
// right to search its folder) is not gone.
bool skippedFileGone(const std::string& path);

// Forgets the records of files skipped for what they held (those with a
// word of their own) that are gone, so that the records do not pile up
// with the names of temporary files; the number forgotten.
int forgetGoneSkippedFiles(SupportDict& supportDict);

// Replaces "<desktop>/Tarnwick Skipped" by a new folder holding copies of
// every file of the skipped list (listSkippedFiles) and returns the table
// message, which counts the copies actually made and names the files not
// copied, with why. Each copy lies in the new folder as its file lies below
// the folder every skipped file shares, so that files of one name from two
// folders are both copied. When none could be copied the new folder is
// removed again. "skipped" itself is left as it is.
std::string saveSkippedSessions(const SupportDict& supportDict, const std::string& desktop);

// Forgets the skipped files: drops their names from "files", removes
// "skipped", writes SupportDict and calls `newfiles` so that an import reads
// them again. Returns the table message: "\nNo skipped files" when there is
// no "skipped", an error when SupportDict could not be written, else "".
std::string rebuildSkipped(SupportDict& supportDict, const std::function<void()>& newfiles);

}  // namespace tarnwick
