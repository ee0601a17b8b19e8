#include "platform/fs/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace tarnwick {

namespace {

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
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock.fd_ = fd;
      lock.status_ = Status::Held;
      lock.error_.clear();
      return lock;
    }
    const int error = errno;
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
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    status_ = std::exchange(other.status_, Status::Failed);
    error_ = std::move(other.error_);
  }
  return *this;
}

DataFolderLock::~DataFolderLock() {
  // Closing the only descriptor of the open file lets the lock go.
  if (fd_ >= 0) ::close(fd_);
}

std::string dataFolderInUseText(const std::string& folder) {
  return "The data folder " + folder +
         " is in use by another Tarnwick program or import. Only one of them "
         "can write it at a "
         "time.";
}

}  // namespace tarnwick
