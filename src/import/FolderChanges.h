#pragma once

// What the update timer's import looks at. The hand-history folders, and
// every folder inside them, are followed through file notifications, so that
// a tick looks at the files made, written, closed after a write or moved in
// since the last one, and walks the folders that came since, rather than
// every file there is. Walked in full, as every folder was at every tick
// before: every folder at the launch's import and the imports the user asks
// for, and at the tick after the notifications overflowed; and at every tick
// the folders that cannot be followed (the system's limit of watches
// reached, a folder that cannot be read), which the log names once.
//
// Some changes reach no notification of the folders followed: a file that
// also has a link elsewhere (a backup made of hard links, a link made from
// outside after its import), or a link to a file elsewhere, written through
// the other path. Every few minutes (`walkPeriod`) a tick walks the folders
// followed, listing them and asking each file its status only, and looks at
// the files whose status changed since the last walk began (the inode's
// change time, which a write, a new link or a rename sets), and at the
// folders it finds unfollowed. Such a change is read at the first tick after
// the next walk, at a cost that stays small beside many files: a walk asks
// the system about each file, it does not compare each with its record.
//
// A folder on a network share or a user-space (FUSE) file system is followed
// the same way: the changes made on this machine through its path (a client
// writing its tables there) are notified as anywhere, those made on another
// machine, or beneath the user-space file system, are not. The walk finds
// those; and a file there that changed in the last hour (a table played on
// another machine) is asked its status at every tick, so that its next
// hands are read at the tick after they are written. The log names such a
// folder once.
//
// Import thread only.

#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tarnwick {

class FolderWatch;

// How often a tick walks the folders followed for the changes no
// notification told: such a change is read within this time and a tick.
inline constexpr std::chrono::milliseconds kFolderWalkPeriod = std::chrono::minutes(4);
// A file of a folder whose changes made elsewhere are not notified that
// changed within this time is asked at every tick; at most this many such
// files are (the latest changed), so that a folder synced anew all at once
// does not make every tick ask about each of its files.
inline constexpr int kLatelyChangedSeconds = 3600;
inline constexpr std::size_t kLatelyChangedFiles = 100;

class FolderChanges {
 public:
  // `unnotified` (may be empty) names folders to take as ones whose changes
  // are not notified, as a network share's are not. `walkPeriod`: the time
  // from one walk (or one scan that walks every folder) to the next.
  explicit FolderChanges(std::function<bool(const std::string&)> unnotified = {},
                         std::chrono::milliseconds walkPeriod = kFolderWalkPeriod);
  ~FolderChanges();
  FolderChanges(const FolderChanges&) = delete;
  FolderChanges& operator=(const FolderChanges&) = delete;

  // The start of a scan of `roots` (the hand-history folders, in the order
  // the scan takes them): the notifications queued since the last scan are
  // taken. `whole` asks for every folder in full; true when the scan walks
  // them all (asked for, after an overflow, or without notifications). A
  // scan that does not is a walk when the last began `walkPeriod` ago.
  bool begin(const std::vector<std::string>& roots, bool whole);

  // What a scan that does not walk every folder looks at under one root.
  struct Plan {
    bool whole = false;                // the root walked in full
    std::vector<std::string> folders;  // folders walked in full, with what is inside them
    std::vector<std::string> files;    // files looked at
  };
  Plan plan(const std::string& root);
  // Whether the scan under way is a walk.
  bool walking() const { return walking_; }

  // A folder the scan is about to list (a root, or a folder inside one):
  // followed from now on, or walked in full at every scan when its changes
  // cannot be followed.
  void met(const std::string& folder);

  // A file the scan looked at, of `size` bytes and modified at `mtime`
  // (seconds): asked at every scan from now on while it changed lately, when
  // it lies in a folder whose changes made elsewhere are not notified.
  void lookedAt(const std::string& path, int64_t size, int64_t mtime);

  // The end of the scan: the changes it took are done with.
  void end();

 private:
  struct Root {
    int watch = -1;  // -1 until the root's folder is followed
    dev_t device = 0;
    ino_t inode = 0;
  };
  // A file's status as a scan last saw it.
  struct Status {
    int64_t size = -1;
    struct timespec mtime {};
    struct timespec ctime {};
  };
  void take();
  // The walk of a followed root: what changed under it since `walkFrom_`,
  // and the folders under it not followed.
  void walk(const std::string& root, Plan& p);
  // The files under `root` changed lately in folders whose changes made
  // elsewhere are not notified, whose status changed since the last scan.
  void askLately(const std::string& root, Plan& p);
  void noteLately(const std::string& path, const Status& status);
  // Stops following `folder` and every folder inside it, and forgets what
  // was noted there.
  void forget(const std::string& folder);
  void startOver();
  bool underUnwatched(const std::string& folder) const;

  std::function<bool(const std::string&)> unnotified_;
  std::chrono::milliseconds walkPeriod_;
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
  std::set<std::string> told_;  // folders the log named
  // Followed folders whose changes made elsewhere are not notified, and
  // their files changed lately (the latest `kLatelyChangedFiles`), with the
  // status a scan saw last.
  std::set<std::string> remote_;
  std::map<std::string, Status> lately_;
  time_t beganAt_ = 0;  // the scan under way, by the files' clock
  // The last walk, or scan of every folder: when it began, by the steady
  // clock and by the files' clock, and from what change time on the walk
  // under way (`walking_`) looks at a file.
  std::chrono::steady_clock::time_point walkedAt_{};
  struct timespec walkMark_ {};
  struct timespec walkFrom_ {};
  // From what change time on the walk looks at a file in a folder whose
  // changes made elsewhere are not notified: another machine's clock
  // stamps those.
  struct timespec remoteWalkFrom_ {};
  bool walking_ = false;
};

}  // namespace tarnwick
