#include "platform/fs/FolderWatch.h"

#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarnwick {

namespace {

// What an entry of a folder going through changes is notified for: made,
// written, closed after a write, moved in or out, deleted, its rights or
// times changed; and the folder itself deleted or moved.
constexpr std::uint32_t kMask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO |
                                IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF |
                                IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch() {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) error_ = std::strerror(errno);
}

FolderWatch::~FolderWatch() {
  if (fd_ >= 0) ::close(fd_);
}

FolderWatch::Added FolderWatch::add(const std::string& path) {
  Added added;
  if (fd_ < 0) {
    added.refusal = Refusal::Other;
    added.error = error_;
    return added;
  }
  added.watch = ::inotify_add_watch(fd_, path.c_str(), kMask);
  if (added.watch >= 0) return added;
  const int e = errno;
  added.error = std::strerror(e);
  added.refusal = e == ENOENT || e == ENOTDIR ? Refusal::Gone
                  : e == ENOSPC               ? Refusal::Limit
                                              : Refusal::Other;
  return added;
}

void FolderWatch::remove(int watch) {
  if (fd_ >= 0 && watch >= 0) ::inotify_rm_watch(fd_, watch);
}

bool FolderWatch::take(std::vector<Event>& events) {
  if (fd_ < 0) return false;
  // Room for many events at a time; every event fits (a name is at most
  // NAME_MAX bytes).
  alignas(struct inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    if (n == 0) return true;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
      struct inotify_event raw;
      std::memcpy(&raw, buffer + at, sizeof raw);
      const char* name = buffer + at + sizeof raw;
      at += static_cast<ssize_t>(sizeof raw + raw.len);
      Event e;
      e.watch = raw.wd;
      e.folder = (raw.mask & IN_ISDIR) != 0;
      if (raw.len > 0) e.name.assign(name, ::strnlen(name, raw.len));
      if (raw.mask & IN_Q_OVERFLOW) {
        e.what = What::Overflow;
        e.watch = -1;
        events.push_back(std::move(e));
        continue;
      }
      // One event may carry more than one of these (a folder gone and its
      // watch ended): each is told, in this order.
      if (raw.mask & (IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO)) {
        e.what = What::Changed;
        events.push_back(e);
      }
      if (raw.mask & (IN_DELETE | IN_MOVED_FROM)) {
        e.what = What::Removed;
        events.push_back(e);
      }
      if (raw.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
        e.what = What::FolderGone;
        e.name.clear();
        events.push_back(e);
      }
      if (raw.mask & IN_IGNORED) {
        e.what = What::WatchEnded;
        e.name.clear();
        events.push_back(e);
      }
    }
  }
}

std::optional<std::string> FolderWatch::unnotifiedFileSystem(const std::string& folder) {
  struct statfs st {};
  if (::statfs(folder.c_str(), &st) != 0) return std::nullopt;
  // The magic numbers of linux/magic.h (and of file systems that keep
  // theirs to themselves).
  switch (static_cast<std::uint32_t>(st.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x01021997:  // 9P (shared folders of virtual machines)
    case 0x5346414F:  // AFS
    case 0x6B414653:  // AFS (kernel)
    case 0x00C36400:  // Ceph
    case 0x73757245:  // Coda
    case 0x564C:      // NCP
    case 0x01161970:  // GFS2
    case 0x7461636F:  // OCFS2
    case 0x786F4256:  // VirtualBox shared folders
    case 0x53464846:  // WSL drives
      return "a network file system";
    case 0x65735546:  // FUSE
      return "a user-space file system";
    default:
      return std::nullopt;
  }
}

}  // namespace tarnwick
