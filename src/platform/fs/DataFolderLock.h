#pragma once

// One program or headless import writes a data folder at a time. Each takes
// an advisory lock (flock) on the data folder itself when it starts and
// holds it while it runs; the lock goes with the process, however it ends,
// so a kill never leaves the folder locked. A second program or import on a
// folder in use is told so and writes nothing there.
//
// The lock is on the folder's own directory, not on a file in it: deleting
// or replacing a file (by a folder, a FIFO, a link) cannot undo it. Only on
// a file system that cannot lock a directory is a lock file in the folder
// ("Tarnwick.lock") locked in its place.
//
// The lock is taken through an open file description of its own, closed
// across exec: a program that starts itself again hands nothing to its
// successor, which takes the lock once its predecessor has gone.
//
// The lock holds the folder, not its path: a folder renamed or moved while
// it is held keeps its lock, and another program may lock the new folder
// made at the old path. The writers of the data folder write by path, so
// each asks leavesLockedFolder() before it makes or changes a file there:
// once the path names another folder than the one locked, nothing more is
// written under it.
//
// An earlier version locked the lock file "Tarnwick.lock" in the folder
// and left it there. Once the folder itself is locked, that file goes,
// unless another process holds a lock on it (an earlier version still
// running on the folder, which is then in use).

#include <string>

namespace tarnwick {

class DataFolderLock {
 public:
  enum class Status {
    Held,         // this process holds the folder
    InUse,        // another program or import holds it
    Failed,       // the folder cannot be opened or locked (see error())
    Unsupported,  // the file system takes no locks at all (see error())
  };

  // The lock file of a file system that cannot lock the folder itself.
  static constexpr const char* kFileName = "Tarnwick.lock";

  // Takes the lock of `folder` (which must exist). When another holds it,
  // tries again for up to `waitMs` milliseconds (0: answers at once).
  static DataFolderLock take(const std::string& folder, int waitMs = 0);

  DataFolderLock() = default;
  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();  // lets the folder go

  Status status() const { return status_; }
  bool held() const { return status_ == Status::Held; }
  // Whether the folder's path still names the folder locked (true when
  // nothing is held).
  bool inPlace() const;
  // Why the lock could not be taken, for Failed and Unsupported.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  Status status_ = Status::Failed;
  std::string error_ = "not taken";
};

// The words that tell a user the folder is in use by another program or
// import.
std::string dataFolderInUseText(const std::string& folder);

// Whether `path` lies in a data folder this process holds (itself or
// anything under it) whose path no longer names the folder it locked, so
// that what is written there would go into a folder the lock does not
// hold. Then the fault is noted (WriteFault::FolderMoved) and the caller
// writes nothing. False when no folder is held; any thread.
bool leavesLockedFolder(const std::string& path);

}  // namespace tarnwick
