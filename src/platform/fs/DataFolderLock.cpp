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

DataFolderLock DataFolderLock::take(const std::string& folder, int waitMs) {
  DataFolderLock lock;
  const std::string path = folder + "/" + kFileName;
  // Never through a link, never waiting in the open for whatever took the
  // file's place.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    lock.error_ = path + ": " + std::strerror(errno);
    return lock;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    lock.error_ = path + ": not a regular file";
    ::close(fd);
    return lock;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock.fd_ = fd;
      lock.status_ = Status::Held;
      lock.error_.clear();
      return lock;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      lock.error_ = path + ": " + std::strerror(errno);
      ::close(fd);
      return lock;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
