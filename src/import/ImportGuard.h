#pragma once

// Tells an import that the program stopped in the middle of (a kill, a power
// cut, a crash) from one that failed. Before the files of a session are
// parsed, their paths are marked in the data folder; the mark goes again
// once the session is done. Found by the next import, the mark names the
// files that were in progress at the stop: each is imported again, unless it
// was in progress at an earlier stop too without having been imported since.
// Such a file is skipped with the word "crash", so that a file that brings
// the program down cannot do so at every launch.
//
// The mark changes twice for every session, so it is cheap to change: two
// files, "importing-a.mark" and "importing-b.mark", kept open and written in
// turn in place, each record numbered and checksummed. A record cut short
// by the stop fails its checksum and the other file's, one change older,
// holds; a stop in the middle of writing a mark was before the parse of the
// files the mark adds. Not synced to disk: after a power cut the guard may
// miss a file once, which then gets one more try. An "importing.plist" left
// by an earlier version of the program is read too.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "database/ShardRegistry.h"

namespace tarnwick {

class SupportDict;

class ImportGuard {
 public:
  explicit ImportGuard(const std::string& dataFolder);
  ~ImportGuard();
  ImportGuard(const ImportGuard&) = delete;
  ImportGuard& operator=(const ImportGuard&) = delete;

  // Takes what a stopped import left: its files become "interrupted", or,
  // when they already were, skipped with "crash". Writes SupportDict when
  // anything changed. Returns the number of files skipped.
  int recover(SupportDict& supportDict);

  // The files (full paths) about to be read; replaces an earlier mark.
  // Marked by path: two folders may hold files of one name.
  void begin(const std::vector<std::string>& paths);
  // No file is in progress any more.
  void end();
  // The import is over: the mark's files go.
  void finish();

  // The files (full paths) the mark in `dataFolder` names: what a stop there
  // left in progress.
  static std::set<std::string> marked(const std::string& dataFolder);
  // Whether a mark is in `dataFolder` at all.
  static bool present(const std::string& dataFolder);

  // The last recover found files in progress: the program stopped in the
  // middle of an import.
  bool foundStop() const { return foundStop_; }

 private:
  void write(const std::string& payload);

  std::string folder_;
  int fds_[2] = {-1, -1};
  std::uint64_t sequence_ = 0;  // of the last record written
  bool marked_ = false;         // files are marked now
  bool written_ = false;        // the mark's files exist
  bool foundStop_ = false;
};

// Leaves out of the stores' problems found at start-up what the next import
// mends itself: after an import stopped in the middle (its mark is in
// `dataFolder`), the sessions it stored and had not yet listed in the
// session list, which the next import reads and lists again.
void leaveOutWhatTheNextImportMends(std::vector<StoreProblem>& problems,
                                    const std::string& dataFolder);

}  // namespace tarnwick
