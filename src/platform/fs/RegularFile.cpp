#include "platform/fs/RegularFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace tarnwick {

namespace {

std::string sizeText(std::uint64_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

// Takes a shared lock on the file open as `fd`, released when it is
// closed. The program writes one kind of file in place: a followed table's
// session file, while it is hidden beside its path, under an exclusive lock
// (see StagedFiles::stageOnto). A reader that opened it before it was
// hidden waits for the write to end. A lock held elsewhere for long is not
// waited for: the file is read as it stands.
void waitForWriters(int fd) {
  constexpr auto kPatience = std::chrono::seconds(2);
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > until)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

RegularFileHandle& RegularFileHandle::operator=(RegularFileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
  }
  return *this;
}

RegularFileHandle::~RegularFileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<RegularFileHandle> openRegularFile(const std::string& path, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<RegularFileHandle> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // O_NONBLOCK: the open of a FIFO returns at once; the descriptor is then
  // refused by its type below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  RegularFileHandle handle(fd, 0);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail("it is not a regular file");
  // Reads of a regular file do not heed O_NONBLOCK on Linux, but a file
  // system may; the reader expects a blocking descriptor.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return fail(std::strerror(errno));
  handle.size_ = static_cast<std::uint64_t>(st.st_size);
  return handle;
}

std::optional<std::string> readRegularFile(const std::string& path, std::uint64_t maxBytes,
                                           std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::optional<RegularFileHandle> file = openRegularFile(path, error);
  if (!file) return std::nullopt;
  if (file->size() > maxBytes) return fail("it is larger than " + sizeText(maxBytes));
  waitForWriters(file->fd());
  std::string out;
  out.reserve(static_cast<size_t>(file->size()));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(file->fd(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    // A file that grows while read is cut at the cap, not read for ever.
    if (out.size() > maxBytes) return fail("it is larger than " + sizeText(maxBytes));
  }
  return out;
}

}  // namespace tarnwick
