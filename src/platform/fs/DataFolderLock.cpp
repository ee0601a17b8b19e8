#include "platform/fs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fs/WriteFault.h"

namespace tarnwick {

namespace {

namespace fs = std::filesystem;

// The folders this process holds: the path each was locked at (absolute,
// without a trailing separator) and the folder it named then, by the
// descriptor that holds its lock.
struct HeldFolder {
  int fd;
  fs::path path;
  dev_t device;
  ino_t inode;
};
std::mutex g_heldMutex;
std::vector<HeldFolder> g_held;
std::atomic<int> g_heldCount{0};

fs::path absoluteFolder(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) p = path;
  p = p.lexically_normal();
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

// Whether `path` names the folder held as `held`.
bool namesHeldFolder(const HeldFolder& held) {
  struct stat st {};
  return ::stat(held.path.c_str(), &st) == 0 && st.st_dev == held.device &&
         st.st_ino == held.inode;
}

void hold(int fd, const std::string& folder, const struct stat& st) {
  std::lock_guard g(g_heldMutex);
  g_held.push_back({fd, absoluteFolder(folder), st.st_dev, st.st_ino});
  g_heldCount.store(static_cast<int>(g_held.size()));
}

void letGo(int fd) {
  std::lock_guard g(g_heldMutex);
  std::erase_if(g_held, [fd](const HeldFolder& h) { return h.fd == fd; });
  g_heldCount.store(static_cast<int>(g_held.size()));
}

// What became of an earlier version's lock file once the folder is locked.
enum class EarlierLock { None, Removed, InUse };

// Removes the lock file an earlier version left in the folder open as
// `folderFd`: only a regular file (never what a link leads to), and only
// when no other process holds a lock on it (an earlier version running
// on the folder still: then the folder is in use).
EarlierLock removeEarlierLockFile(int folderFd) {
  const int fd = ::openat(folderFd, DataFolderLock::kFileName,
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return EarlierLock::None;
  struct stat st {};
  EarlierLock outcome = EarlierLock::None;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) outcome = EarlierLock::InUse;
    } else {
      // Still the file opened (nothing took its name meanwhile).
      struct stat now {};
      if (::fstatat(folderFd, DataFolderLock::kFileName, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
          now.st_dev == st.st_dev && now.st_ino == st.st_ino &&
          ::unlinkat(folderFd, DataFolderLock::kFileName, 0) == 0)
        outcome = EarlierLock::Removed;
    }
  }
  ::close(fd);
  return outcome;
}

// An flock error that says the file system takes no such lock, as opposed
// to one that says this lock cannot be had. Over NFS flock becomes a record
// lock, which a directory (open for reading only) cannot take: EBADF.
bool lockUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL ||
         error == EBADF;
}

}  // namespace

DataFolderLock DataFolderLock::take(const std::string& folder, int waitMs) {
  DataFolderLock lock;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    lock.error_ = folder + ": " + std::strerror(errno);
    return lock;
  }
  std::string path = folder;
  bool onFile = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    int error = 0;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The folder is this process's: the lock file of an earlier version
      // goes, unless that version still holds it.
      if (onFile || removeEarlierLockFile(fd) != EarlierLock::InUse) {
        lock.fd_ = fd;
        lock.status_ = Status::Held;
        lock.error_.clear();
        // The folder locked, to tell it from another put at its path.
        struct stat st {};
        if ((onFile ? ::stat(folder.c_str(), &st) : ::fstat(fd, &st)) == 0) hold(fd, folder, st);
        return lock;
      }
      ::flock(fd, LOCK_UN);
      error = EWOULDBLOCK;
    } else {
      error = errno;
    }
    if (error == EINTR) continue;
    if (error == EWOULDBLOCK) {
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    ::close(fd);
    if (!lockUnsupported(error)) {
      lock.error_ = path + ": " + std::strerror(error);
      return lock;
    }
    if (onFile) {
      lock.status_ = Status::Unsupported;
      lock.error_ = path + ": " + std::strerror(error);
      return lock;
    }
    // The folder cannot be locked here: its lock file is. Never through a
    // link, never waiting in the open for whatever took the file's place.
    onFile = true;
    path = folder + "/" + kFileName;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      lock.error_ = path + ": " + (fd < 0 ? std::strerror(errno) : "not a regular file");
      if (fd >= 0) ::close(fd);
      return lock;
    }
  }
  ::close(fd);
  lock.status_ = Status::InUse;
  lock.error_ = dataFolderInUseText(folder);
  return lock;
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      status_(std::exchange(other.status_, Status::Failed)),
      error_(std::move(other.error_)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      letGo(fd_);
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
    status_ = std::exchange(other.status_, Status::Failed);
    error_ = std::move(other.error_);
  }
  return *this;
}

DataFolderLock::~DataFolderLock() {
  // Closing the only descriptor of the open file lets the lock go.
  if (fd_ >= 0) {
    letGo(fd_);
    ::close(fd_);
  }
}

bool DataFolderLock::inPlace() const {
  if (fd_ < 0) return true;
  std::lock_guard g(g_heldMutex);
  for (const HeldFolder& h : g_held)
    if (h.fd == fd_) return namesHeldFolder(h);
  return true;
}

bool leavesLockedFolder(const std::string& path) {
  if (g_heldCount.load() == 0) return false;
  const fs::path p = absoluteFolder(path);
  std::lock_guard g(g_heldMutex);
  for (const HeldFolder& h : g_held) {
    const fs::path rel = p.lexically_relative(h.path);
    if (rel.empty() || *rel.begin() == "..") continue;
    if (namesHeldFolder(h)) return false;
    noteWriteFault(WriteFault::FolderMoved);
    return true;
  }
  return false;
}

std::string dataFolderInUseText(const std::string& folder) {
  return "The data folder " + folder +
         " is in use by another Tarnwick program or import. Only one of them "
         "can write it at a "
         "time.";
}

}  // namespace tarnwick
