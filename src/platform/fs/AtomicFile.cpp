#include "platform/fs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "platform/fs/DataFolderLock.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/WriteFault.h"

namespace tarnwick {
namespace {

std::atomic<bool> g_failBeforeRename{false};
std::atomic<bool> g_sync{true};

bool fail(std::string* error, const std::string& what) {
  noteWriteFault(writeFaultOfErrno(errno));
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

// Nothing is made or changed under a data folder's path once it names
// another folder than the one this process locked (the fault is noted).
bool movedAway(const std::string& path, std::string* error) {
  if (!leavesLockedFolder(path)) return false;
  if (error) *error = "not written: the data folder of " + path + " was moved";
  return true;
}

}  // namespace

void setAtomicWriteFailBeforeRenameForTesting(bool fail) { g_failBeforeRename = fail; }
void setAtomicWriteSyncForTesting(bool sync) { g_sync = sync; }

namespace {
bool writeAtomically(const std::string& path, std::string_view bytes, std::string* error,
                     bool sync);
}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  return writeAtomically(path, bytes, error, g_sync.load());
}

bool replaceFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  return writeAtomically(path, bytes, error, false);
}

namespace {

// The first `length` bytes of `from` copied to `to` (at its start), by the
// system where it can; false when they could not all be copied.
bool copyStart(int from, int to, std::uint64_t length) {
  loff_t in = 0;
  bool bySystem = true;
  while (static_cast<std::uint64_t>(in) < length) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(length - static_cast<std::uint64_t>(in), std::uint64_t{1} << 30));
    if (bySystem) {
      const ssize_t n = ::copy_file_range(from, &in, to, nullptr, want, 0);
      if (n > 0) continue;
      if (n == 0) return false;  // the file is shorter
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
      bySystem = false;
    }
    char buf[1 << 16];
    const ssize_t got = ::pread(from, buf, std::min(want, sizeof buf), in);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buf + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return false;
      done += put;
    }
    in += got;
  }
  return true;
}

// Writes `bytes` to a new temporary file beside `path` (its folders created
// first), after the first `kept` bytes of `from` when given, synced when
// asked; its name, or nullopt with `error`. `written`: the file's identity.
std::optional<std::string> writeTemporary(const std::string& path, std::string_view bytes,
                                          std::string* error, bool sync, int from = -1,
                                          std::uint64_t kept = 0, struct stat* written = nullptr) {
  namespace fs = std::filesystem;
  if (movedAway(path, error)) return std::nullopt;
  fs::path target(path);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    noteWriteFault(writeFaultOfErrno(ec.value()));
    if (error) *error = "cannot create " + folder.string() + ": " + ec.message();
    return std::nullopt;
  }
  if (const int err = writeFailureForTesting()) {
    errno = err;
    fail(error, "cannot create a temporary file in " + folder.string());
    return std::nullopt;
  }
  std::string tmpl = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    fail(error, "cannot create a temporary file in " + folder.string());
    return std::nullopt;
  }
  std::string tmp(name.data());
  auto abandon = [&](const std::string& what) -> std::optional<std::string> {
    int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = saved;
    fail(error, what);
    return std::nullopt;
  };
  ::fchmod(fd, 0600);
  if (kept > 0 && !copyStart(from, fd, kept)) {
    if (errno == 0) errno = EIO;
    return abandon("cannot copy the start of " + path + " to " + tmp);
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("cannot write " + tmp);
    }
    done += static_cast<size_t>(n);
  }
  if (sync && ::fsync(fd) != 0) return abandon("cannot sync " + tmp);
  if (written && ::fstat(fd, written) != 0) return abandon("cannot read the state of " + tmp);
  if (::close(fd) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    fail(error, "cannot close " + tmp);
    return std::nullopt;
  }
  return tmp;
}

// Renames `tmp` over `path`; on failure `tmp` is removed.
bool renameOver(const std::string& tmp, const std::string& path, std::string* error) {
  if (movedAway(path, error)) return false;
  if (g_failBeforeRename.load()) {
    ::unlink(tmp.c_str());
    errno = EIO;
    return fail(error, "write interrupted before rename of " + tmp);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail(error, "cannot rename " + tmp + " to " + path);
  }
  return true;
}

bool writeAtomically(const std::string& path, std::string_view bytes, std::string* error,
                     bool sync) {
  std::optional<std::string> tmp = writeTemporary(path, bytes, error, sync);
  if (!tmp || !renameOver(*tmp, path, error)) return false;
  if (!sync) return true;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace

StagedFiles::StagedFiles(std::string folder, Sync sync) : folder_(std::move(folder)) {
  if (sync == Sync::Ahead) syncer_ = std::thread([this] { syncAhead(); });
}

StagedFiles::~StagedFiles() { finish(); }

std::optional<StagedFiles::Staged> StagedFiles::stage(const std::string& path,
                                                      std::string_view bytes,
                                                      std::string* error) {
  return stageAfter(path, -1, 0, bytes, error);
}

std::optional<StagedFiles::Staged> StagedFiles::stageAfter(const std::string& path, int from,
                                                           std::uint64_t kept,
                                                           std::string_view after,
                                                           std::string* error) {
  struct stat st {};
  errno = 0;
  std::optional<std::string> tmp = writeTemporary(path, after, error, false, from, kept, &st);
  if (!tmp) return std::nullopt;
  // The ticket is taken once the file is written: a sync that starts after
  // a ticket was handed out covers that file.
  const std::uint64_t ticket = staged_.fetch_add(1) + 1;
  Staged staged{std::move(*tmp), path, ticket};
  staged.device = st.st_dev;
  staged.inode = st.st_ino;
  staged.size = static_cast<std::uint64_t>(st.st_size);
  staged.modifiedNs = st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec;
  return staged;
}

std::optional<StagedFiles::Staged> StagedFiles::stageOnto(const std::string& path, int fd,
                                                          const std::string& name,
                                                          std::initializer_list<Change> changes,
                                                          std::string* error) {
  errno = 0;
  if (const int err = writeFailureForTesting()) {
    errno = err;
    fail(error, "cannot write " + name);
    return std::nullopt;
  }
  // Each change is written over the bytes there; the file is cut once, at
  // the last change's end (a change keeps no more bytes than the file had
  // after the one before), so that the pages it keeps are written over in
  // place rather than dropped and made again.
  std::uint64_t end = 0;
  for (const Change& change : changes) {
    end = change.at + change.bytes.size();
    for (std::size_t done = 0; done < change.bytes.size();) {
      const ssize_t n = ::pwrite(fd, change.bytes.data() + done, change.bytes.size() - done,
                                 static_cast<off_t>(change.at + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (errno == 0) errno = EIO;
        fail(error, "cannot write " + name);
        return std::nullopt;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  if (::ftruncate(fd, static_cast<off_t>(end)) != 0) {
    fail(error, "cannot write " + name);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    fail(error, "cannot read the state of " + name);
    return std::nullopt;
  }
  const std::uint64_t ticket = staged_.fetch_add(1) + 1;
  Staged staged{name, path, ticket};
  staged.device = st.st_dev;
  staged.inode = st.st_ino;
  staged.size = static_cast<std::uint64_t>(st.st_size);
  staged.modifiedNs = st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec;
  return staged;
}

bool StagedFiles::stillWritten(const Staged& staged, int fd) {
  struct stat st {};
  if (staged.inode == 0 || ::fstat(fd, &st) != 0) return false;
  return st.st_dev == staged.device && st.st_ino == staged.inode &&
         static_cast<std::uint64_t>(st.st_size) == staged.size &&
         st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec == staged.modifiedNs;
}

void StagedFiles::sync() {
  const std::uint64_t covered = staged_.load();
  int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  } else {
    ::sync();
  }
  ++syncs_;
  std::uint64_t was = synced_.load();
  while (was < covered && !synced_.compare_exchange_weak(was, covered)) {
  }
}

void StagedFiles::syncAhead() {
  // Often enough that a file staged a few sessions ahead of its commit is on
  // disk by then; rarely enough not to keep the disk busy with syncs.
  constexpr auto kInterval = std::chrono::milliseconds(100);
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait_for(lock, kInterval, [&] {
      return stopping_ || (waiting_ && staged_.load() > synced_.load());
    });
    if (stopping_) return;
    if (staged_.load() <= synced_.load() || !g_sync.load()) continue;
    lock.unlock();
    sync();
    lock.lock();
    changed_.notify_all();
  }
}

bool StagedFiles::commit(const Staged& staged, std::string* error) {
  if (g_sync.load() && staged.ticket > synced_.load() && !g_failBeforeRename.load()) {
    if (syncer_.joinable()) {
      std::unique_lock lock(mutex_);
      waiting_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return synced_.load() >= staged.ticket; });
      waiting_ = false;
    } else {
      sync();
      renamedSinceSync_ = false;
    }
  }
  if (movedAway(staged.path, error)) return false;
  // The file replaced takes the temporary name when it is to be kept: both
  // names change in one step, so a stop leaves each file whole under one of
  // them.
  const bool exchanged =
      staged.keepReplaced && !g_failBeforeRename.load() &&
      ::renameat2(AT_FDCWD, staged.tmp.c_str(), AT_FDCWD, staged.path.c_str(),
                  RENAME_EXCHANGE) == 0;
  if (!exchanged && !renameOver(staged.tmp, staged.path, error)) return false;
  renamedSinceSync_ = true;
  return true;
}

void StagedFiles::discard(const Staged& staged) {
  if (!leavesLockedFolder(staged.tmp)) ::unlink(staged.tmp.c_str());
}

void StagedFiles::finish() {
  if (syncer_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    syncer_.join();
  }
  if (renamedSinceSync_ && g_sync.load()) sync();
  renamedSinceSync_ = false;
}

std::optional<std::string> readWholeFile(const std::string& path, std::string* error) {
  return readRegularFile(path, std::numeric_limits<std::uint64_t>::max(), error);
}

}  // namespace tarnwick
