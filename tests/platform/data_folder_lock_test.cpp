// The data folder's lock: one holder at a time, in this process or another;
// a bounded wait; the folder free again once its holder lets go, exits or
// is killed; nothing done through a link in the lock file's place.

#include <gtest/gtest.h>
#include <signal.h>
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
  EXPECT_TRUE(fs::is_regular_file(dir.path() / DataFolderLock::kFileName));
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

TEST(DataFolderLock, NothingIsDoneThroughALinkOrInAFolderThatIsNotThere) {
  testing::ScratchDir dir;
  const fs::path target = dir.path() / "elsewhere";
  std::ofstream(target) << "kept";
  fs::create_directories(dir.path() / "data");
  fs::create_symlink(target, dir.path() / "data" / DataFolderLock::kFileName);
  DataFolderLock linked = DataFolderLock::take((dir.path() / "data").string());
  EXPECT_EQ(linked.status(), Status::Failed);
  EXPECT_FALSE(linked.error().empty());
  std::ifstream in(target);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "kept");

  DataFolderLock missing = DataFolderLock::take((dir.path() / "none").string());
  EXPECT_EQ(missing.status(), Status::Failed);
  EXPECT_NE(missing.error().find("none"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick
