#pragma once

// Tells an import that the program stopped in the middle of (a kill, a power
// cut, a crash) from one that failed. Before the files of a session are
// parsed, their paths go into "importing.plist" in the data folder; the file
// goes again once the session is done. Found by the next import, it names
// the files that were in progress at the stop: each is imported again,
// unless it was in progress at an earlier stop too without having been
// imported since. Such a file is skipped with the word "crash", so that a
// file that brings the program down cannot do so at every launch.

#include <string>
#include <vector>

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
  void begin(const std::vector<std::string>& paths);
  // The files of the last `begin` are done.
  void end();

  const std::string& path() const { return path_; }
  // The last recover found files in progress: the program stopped in the
  // middle of an import.
  bool foundStop() const { return foundStop_; }

 private:
  std::string path_;
  bool marked_ = false;
  bool foundStop_ = false;
};

}  // namespace tarnwick
