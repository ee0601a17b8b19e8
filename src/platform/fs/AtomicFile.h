#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tarnwick {

// Writes `bytes` to `path` atomically: a temporary file in the same folder,
// fsync, rename over the target, fsync of the folder. The folder (and its
// parents) are created first. On failure the old file is untouched, the
// temporary file is removed and `error` (when given) says what went wrong.
bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);

// The same without the two fsyncs: the file is replaced whole or not at all
// when the process dies, but a power cut may lose the change. For small
// files rewritten very often whose loss costs little.
bool replaceFileAtomically(const std::string& path, std::string_view bytes,
                           std::string* error = nullptr);

// Atomic replaces of many files, with one sync per batch instead of two per
// file: any thread stages a file (written whole beside its target, not
// synced); the committing thread renames it over its target, first syncing
// the file system once for every file staged until then when this one was
// not covered by an earlier sync. A process that dies leaves each target
// old or new, never partial; finish() makes the renames durable.
//
// With Sync::Ahead a thread of its own syncs what was staged every so often
// (at once when a commit waits for it), so that a file staged well before
// its commit is usually covered by then and the committing thread does not
// wait for the disk.
class StagedFiles {
 public:
  enum class Sync { OnCommit, Ahead };
  // `folder`: any folder on the file system of the files.
  explicit StagedFiles(std::string folder, Sync sync = Sync::OnCommit);
  ~StagedFiles();
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;

  struct Staged {
    std::string tmp, path;
    std::uint64_t ticket = 0;
    // Which file was written (it keeps these once committed): a later
    // stageAfter() may begin with its bytes while the path still names it.
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0;
    // commit() leaves the file this one replaces under this one's temporary
    // name (hidden beside its path), where a later stageOnto() may write the
    // next file instead of copying it whole; whoever asked removes it.
    bool keepReplaced = false;
  };
  // A change of a file's bytes: its first `at` are kept, `bytes` follow them
  // and end it.
  struct Change {
    std::uint64_t at = 0;
    std::string_view bytes;
  };
  // Any thread. The folders of `path` are created first; nullopt (and
  // `error`) when the temporary file could not be written.
  std::optional<Staged> stage(const std::string& path, std::string_view bytes,
                              std::string* error = nullptr);
  // As stage(), for a file whose first `kept` bytes are those of the file
  // open as `from` (which the path names): they are copied by the system,
  // without passing through the program, and `after` written after them.
  std::optional<Staged> stageAfter(const std::string& path, int from, std::uint64_t kept,
                                   std::string_view after, std::string* error = nullptr);
  // As stage(), onto the file a commit kept (see Staged::keepReplaced),
  // named `name` and open for writing as `fd`, whose bytes the caller
  // knows: `changes` are made to it in turn (each keeps at most the bytes
  // the one before left). The file stays hidden until it is committed;
  // nothing reads it meanwhile, as the caller holds an exclusive lock on it
  // that every reader of a regular file waits for.
  std::optional<Staged> stageOnto(const std::string& path, int fd, const std::string& name,
                                  std::initializer_list<Change> changes,
                                  std::string* error = nullptr);
  // Whether the file at `path`, open as `fd`, is still the one `staged`
  // wrote (committed there, and not written since).
  static bool stillWritten(const Staged& staged, int fd);
  // One thread. Renames the staged file over its target; on failure the
  // target is untouched and the temporary file removed.
  bool commit(const Staged& staged, std::string* error = nullptr);
  // Removes a staged file that will not be committed.
  static void discard(const Staged& staged);
  // The commit thread: one sync for the renames not yet synced (and the
  // syncing thread ends).
  void finish();
  // Syncs of the file system so far; whether one covered `staged`.
  int syncs() const { return syncs_.load(); }
  bool synced(const Staged& staged) const { return synced_.load() >= staged.ticket; }

 private:
  void sync();
  void syncAhead();

  std::string folder_;
  std::atomic<std::uint64_t> staged_{0};  // tickets handed out (a file is written first)
  std::atomic<std::uint64_t> synced_{0};  // every ticket up to this is on disk
  bool renamedSinceSync_ = false;         // commit thread
  std::atomic<int> syncs_{0};
  // Sync::Ahead: the syncing thread, and a commit waiting for it.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool waiting_ = false, stopping_ = false;
  std::thread syncer_;
};

// Reads a whole regular file; nullopt when it cannot be opened or read, or
// when something else is in its place (a FIFO, a device, a folder: see
// openRegularFile), with `error` (when given) saying why.
std::optional<std::string> readWholeFile(const std::string& path, std::string* error = nullptr);

// Test hook: when set, writeFileAtomically fails after writing the temporary
// file and before the rename, as an interrupted write would.
void setAtomicWriteFailBeforeRenameForTesting(bool fail);

// Test hook: when cleared, writeFileAtomically leaves out its fsyncs (tests
// that write hundreds of small files do not need them to reach the disk).
void setAtomicWriteSyncForTesting(bool sync);

}  // namespace tarnwick
