#pragma once

// What the update timer's import looks at. The hand-history folders, and
// every folder inside them, are followed through file notifications, so that
// a tick looks at the files made, written, closed after a write or moved in
// since the last one, and walks the folders that came since, rather than
// every file there is. Walked in full, as every folder was at every tick
// before: every folder at the launch's import and the imports the user asks
// for, and at the tick after the notifications overflowed; and at every tick
// the folders whose changes are not notified (a network share, a user-space
// file system, the system's limit of watches reached, a folder that cannot
// be read), which the log names once, so that no file is read later than a
// walk of every folder at every tick would read it.
//
// Import thread only.

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tarnwick {

class FolderWatch;

class FolderChanges {
 public:
  // `unnotified` (may be empty) names folders to take as ones whose changes
  // are not notified, as a network share's are not.
  explicit FolderChanges(std::function<bool(const std::string&)> unnotified = {});
  ~FolderChanges();
  FolderChanges(const FolderChanges&) = delete;
  FolderChanges& operator=(const FolderChanges&) = delete;

  // The start of a scan of `roots` (the hand-history folders, in the order
  // the scan takes them): the notifications queued since the last scan are
  // taken. `whole` asks for every folder in full; true when the scan walks
  // them all (asked for, after an overflow, or without notifications).
  bool begin(const std::vector<std::string>& roots, bool whole);

  // What a scan that does not walk every folder looks at under one root.
  struct Plan {
    bool whole = false;                // the root walked in full
    std::vector<std::string> folders;  // folders walked in full, with what is inside them
    std::vector<std::string> files;    // files looked at
  };
  Plan plan(const std::string& root);

  // A folder the scan is about to list (a root, or a folder inside one):
  // followed from now on, or walked in full at every scan when its changes
  // cannot be followed.
  void met(const std::string& folder);
  // A file the scan found through a link, or one of several links to its
  // file: a write through another path is notified in that path's folder,
  // so it is looked at at every scan.
  void linked(const std::string& file);

  // The end of the scan: the changes it took are done with.
  void end();

 private:
  struct Root {
    int watch = -1;  // -1 until the root's folder is followed
    dev_t device = 0;
    ino_t inode = 0;
  };
  void take();
  // Stops following `folder` and every folder inside it, and forgets what
  // was noted there.
  void forget(const std::string& folder);
  void startOver();
  bool underUnwatched(const std::string& folder) const;
  void tell(const std::string& folder, const std::string& why);

  std::function<bool(const std::string&)> unnotified_;
  std::unique_ptr<FolderWatch> watch_;
  bool whole_ = true;  // the scan under way walks everything
  bool overflowed_ = false;
  bool toldLimit_ = false;
  std::map<std::string, Root> roots_;
  std::map<int, std::string> folderOf_;  // watch -> folder
  std::map<std::string, int> watchOf_;   // folder -> watch
  std::set<std::string> files_;          // changed files, by path
  std::set<std::string> folders_;        // folders to walk in full
  // Folders walked in full at every scan; `true` for those whose watch was
  // refused (rights, the limit of watches), tried again when they are
  // walked.
  std::map<std::string, bool> unwatched_;
  std::set<std::string> linked_;  // files found through links, or linked elsewhere too
  std::set<std::string> told_;    // folders the log named
};

}  // namespace tarnwick
