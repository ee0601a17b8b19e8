#pragma once

// Linux file notifications (inotify) over folders, for a caller that asks
// now and then what changed rather than waiting for it: the kernel queues
// what happens to the entries of every folder watched, and take() hands the
// queue over without waiting. One object owns one notification instance and
// closes it, with all its watches, when it goes.
//
// A watch covers the entries of one folder, not the folders inside it: a
// caller that follows a tree watches each folder of it, and new ones as they
// come. Changes made on another machine to a folder of a network share, or
// behind the kernel's back in a user-space file system, are not notified:
// unnotifiedFileSystem() names such folders.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

class FolderWatch {
 public:
  FolderWatch();
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Whether the instance was made, and why not when it was not (the user's
  // limit of instances reached, ...).
  bool ready() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }

  enum class Refusal {
    None,
    Gone,   // no folder there (nothing, or not a folder)
    Limit,  // the user's limit of watches is reached (fs.inotify.max_user_watches)
    Other,  // the folder cannot be read, or anything else: see `error`
  };
  struct Added {
    int watch = -1;  // the watch's number: the same for a folder watched twice
    Refusal refusal = Refusal::None;
    std::string error;
  };
  // Watches the entries of the folder at `path` (a link to a folder watches
  // the folder).
  Added add(const std::string& path);
  // Ends a watch; a WatchEnded event follows.
  void remove(int watch);

  enum class What {
    // An entry was made, written, closed after a write, moved in, or its
    // rights or times changed.
    Changed,
    // An entry was deleted or moved out.
    Removed,
    // The watched folder itself was deleted or moved, or its file system
    // unmounted.
    FolderGone,
    // The watch is over (removed, or its folder gone): its number means
    // nothing any more.
    WatchEnded,
    // The queue was full: events were lost.
    Overflow,
  };
  struct Event {
    int watch = -1;
    What what = What::Changed;
    bool folder = false;  // the entry is a folder
    std::string name;     // the entry's name; empty for the watched folder itself
  };
  // Appends every event queued so far, in their order; false when the queue
  // cannot be read (the events up to then are appended).
  bool take(std::vector<Event>& events);

  // What kind of file system holds `folder` when its changes may happen
  // without a notification here ("a network file system", "a user-space
  // file system"); nullopt for a local one (or when it cannot be told).
  static std::optional<std::string> unnotifiedFileSystem(const std::string& folder);

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace tarnwick
