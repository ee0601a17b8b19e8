// The data folder's lock: one holder at a time, in this process or another;
// a bounded wait; the folder free again once its holder lets go, exits or
// is killed; no file of the folder, deleted or replaced, undoes the lock;
// an earlier version's lock file goes; a folder moved away is told.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/TestSupport.h"
#include "platform/fs/DataFolderLock.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using Status = DataFolderLock::Status;

TEST(DataFolderLock, OneHolderAtATime) {
  testing::ScratchDir dir;
  const std::string folder = dir.path().string();
  {
    DataFolderLock first = DataFolderLock::take(folder);
    ASSERT_EQ(first.status(), Status::Held);
    // A second taker, even in the same process, finds it in use and is
    // told which folder.
    DataFolderLock second = DataFolderLock::take(folder);
    EXPECT_EQ(second.status(), Status::InUse);
    EXPECT_NE(second.error().find(folder), std::string::npos);
    EXPECT_NE(second.error().find("in use"), std::string::npos);
    // A wait is bounded.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DataFolderLock::take(folder, 300).status(), Status::InUse);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    // A move keeps the one lock.
    DataFolderLock moved = std::move(first);
    EXPECT_TRUE(moved.held());
    EXPECT_EQ(DataFolderLock::take(folder).status(), Status::InUse);
  }
  // Let go: the next taker holds it.
  EXPECT_EQ(DataFolderLock::take(folder).status(), Status::Held);
}

// Another process holds the folder; when it is killed the folder is free,
// and a taker waiting for it gets it.
TEST(DataFolderLock, AKilledHolderLeavesTheFolderFree) {
  testing::ScratchDir dir;
  const std::string folder = dir.path().string();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DataFolderLock held = DataFolderLock::take(folder);
    const char byte = held.held() ? '1' : '0';
    (void)!::write(ready[1], &byte, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(byte, '1');
  EXPECT_EQ(DataFolderLock::take(folder).status(), Status::InUse);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(DataFolderLock::take(folder, 5000).status(), Status::Held);
}

// Whatever is done to a file of the folder, before its holder starts or
// while it holds it (the lock file of earlier versions deleted, or replaced
// by a folder, a FIFO or a link), a second taker finds the folder in use;
// nothing is opened through the link.
TEST(DataFolderLock, NoFileOfTheFolderUndoesTheLock) {
  testing::ScratchDir dir;
  const fs::path target = dir.path() / "elsewhere";
  std::ofstream(target) << "kept";
  struct Case {
    const char* name;
    void (*replace)(const fs::path& file, const fs::path& target);
  };
  const Case cases[] = {
      {"deleted", [](const fs::path& f, const fs::path&) { fs::remove(f); }},
      {"a folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }},
      {"a FIFO", [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"a link", [](const fs::path& f, const fs::path& t) { fs::create_symlink(t, f); }},
  };
  int n = 0;
  for (const Case& c : cases)
    for (const bool whileHeld : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (whileHeld ? " while held" : " before the start"));
      const fs::path folder = dir.path() / ("data" + std::to_string(++n));
      fs::create_directories(folder);
      const fs::path file = folder / DataFolderLock::kFileName;
      // The file an earlier version locked, as it left it.
      std::ofstream(file).close();
      auto change = [&] {
        std::error_code ec;
        fs::remove(file, ec);
        c.replace(file, target);
      };
      if (!whileHeld) change();
      DataFolderLock first = DataFolderLock::take(folder.string());
      ASSERT_EQ(first.status(), Status::Held) << first.error();
      if (whileHeld) change();
      EXPECT_EQ(DataFolderLock::take(folder.string()).status(), Status::InUse);
      EXPECT_EQ(DataFolderLock::take(folder.string(), 200).status(), Status::InUse);
    }
  std::ifstream in(target);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "kept");
}

// The lock file an earlier version left in the folder goes once this
// process holds the folder: only a regular file of that name (a link, and
// what it leads to, a folder and a FIFO stay), and not while another
// process holds a lock on it, as an earlier version running on the folder
// does (the folder is in use then, until that version lets go).
TEST(DataFolderLock, TheLockFileOfAnEarlierVersionGoesOnceTheFolderIsLocked) {
  testing::ScratchDir dir;
  const fs::path target = dir.path() / "elsewhere";
  std::ofstream(target) << "kept";
  const struct {
    const char* what;
    void (*make)(const fs::path& file, const fs::path& target);
    bool goes;
  } cases[] = {
      {"a file", [](const fs::path& f, const fs::path&) { std::ofstream(f) << "1234"; }, true},
      {"an empty file", [](const fs::path& f, const fs::path&) { std::ofstream(f).close(); },
       true},
      {"a link", [](const fs::path& f, const fs::path& t) { fs::create_symlink(t, f); }, false},
      {"a folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }, false},
      {"a FIFO", [](const fs::path& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir.path() / ("data" + std::to_string(++n));
    fs::create_directories(folder);
    const fs::path file = folder / DataFolderLock::kFileName;
    c.make(file, target);
    DataFolderLock lock = DataFolderLock::take(folder.string());
    ASSERT_TRUE(lock.held()) << lock.error();
    EXPECT_EQ(fs::exists(fs::symlink_status(file)), !c.goes);
  }
  EXPECT_EQ(std::ifstream(target).rdbuf()->sgetc(), 'k');

  // An earlier version holds its lock file: the folder is in use.
  const fs::path folder = dir.path() / "held";
  fs::create_directories(folder);
  const fs::path file = folder / DataFolderLock::kFileName;
  const int earlier = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(earlier, 0);
  ASSERT_EQ(::flock(earlier, LOCK_EX | LOCK_NB), 0);
  DataFolderLock refused = DataFolderLock::take(folder.string());
  EXPECT_EQ(refused.status(), Status::InUse);
  EXPECT_NE(refused.error().find("in use"), std::string::npos);
  EXPECT_TRUE(fs::exists(file));
  ::close(earlier);
  DataFolderLock taken = DataFolderLock::take(folder.string());
  EXPECT_TRUE(taken.held()) << taken.error();
  EXPECT_FALSE(fs::exists(file));
}

// Once the folder's path names another folder than the one locked (renamed,
// another made in its place), nothing under that path may be written; the
// folder in place, paths beside it and a folder not held may.
TEST(DataFolderLock, APathLeavesTheFolderLockedOnceTheFolderMoved) {
  testing::ScratchDir dir;
  const fs::path data = dir.path() / "data", moved = dir.path() / "data.moved";
  fs::create_directories(data / "s2");
  DataFolderLock lock = DataFolderLock::take(data.string());
  ASSERT_TRUE(lock.held());
  EXPECT_TRUE(lock.inPlace());
  for (const fs::path& p : {data, data / "s2" / "s2.qvdb", data / "sessions.plist"})
    EXPECT_FALSE(leavesLockedFolder(p.string())) << p;
  fs::rename(data, moved);
  fs::create_directories(data);
  EXPECT_FALSE(lock.inPlace());
  const std::string relative = fs::relative(data / "s2", fs::current_path()).string();
  for (const std::string& p : {data.string(), (data / "s2" / "s2.qvdb").string(),
                               data.string() + "/", relative + "/../sessions.plist"})
    EXPECT_TRUE(leavesLockedFolder(p)) << p;
  for (const fs::path& p : {moved / "sessions.plist", dir.path() / "data2" / "x",
                            dir.path() / "elsewhere"})
    EXPECT_FALSE(leavesLockedFolder(p.string())) << p;
  // Let go: nothing is held any more.
  lock = DataFolderLock();
  EXPECT_FALSE(leavesLockedFolder((data / "sessions.plist").string()));
}

// A folder that is not there cannot be locked: a refusal that names it.
TEST(DataFolderLock, AFolderThatIsNotThereIsNotLocked) {
  testing::ScratchDir dir;
  DataFolderLock missing = DataFolderLock::take((dir.path() / "none").string());
  EXPECT_EQ(missing.status(), Status::Failed);
  EXPECT_NE(missing.error().find("none"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick
