#pragma once

// Reading a file without ever waiting in its open: the program's own files
// in the data folder, a path from a session's records, a file found in a
// folder. Only a regular file is read. A FIFO, a device or a folder in its
// place is refused at once (opening a FIFO for reading would wait for a
// writer for good, with the thread that asked stuck in the open), and the
// reason is said in words a user can act on.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick {

// A descriptor open for reading on a regular file, in blocking mode;
// closed with the object.
class RegularFileHandle {
 public:
  RegularFileHandle(RegularFileHandle&& other) noexcept : fd_(other.fd_), size_(other.size_) {
    other.fd_ = -1;
  }
  RegularFileHandle& operator=(RegularFileHandle&& other) noexcept;
  RegularFileHandle(const RegularFileHandle&) = delete;
  RegularFileHandle& operator=(const RegularFileHandle&) = delete;
  ~RegularFileHandle();

  int fd() const { return fd_; }
  // The file's size when it was opened.
  std::uint64_t size() const { return size_; }

 private:
  friend std::optional<RegularFileHandle> openRegularFile(const std::string&, std::string*);
  RegularFileHandle(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Opens `path` (a symlink is followed) for reading without waiting: the
// open does not block, and anything but a regular file is refused. nullopt
// otherwise, with `error` (when given) saying why: "it is not a regular
// file" or the system's reason ("No such file or directory", ...).
std::optional<RegularFileHandle> openRegularFile(const std::string& path,
                                                 std::string* error = nullptr);

// The bytes of the regular file `path` when it holds at most `maxBytes`;
// nullopt otherwise, with `error` (when given) saying why: "it is not a
// regular file", "it is larger than 64 MB", or the system's reason.
std::optional<std::string> readRegularFile(const std::string& path, std::uint64_t maxBytes,
                                           std::string* error = nullptr);

}  // namespace tarnwick
