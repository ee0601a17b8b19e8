// Timer imports that follow the folders' changes, where a notification
// tells less than what changed: a burst of changes past the queue of
// notifications, a table whose file lies elsewhere too (a link to it, or a
// second link of it), skipped files let go by the user between two ticks. Each is read at the
// next tick, as a walk of every file at every tick reads it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "import/HistoryFolders.h"
#include "import/support/ImportTestSupport.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::psHand;
using testing::writeText;

class FolderChangesTest : public testing::QuietImportTest {
 protected:
  testing::ScratchDir dir_;
  fs::path hh_ = dir_.path() / "hh";
  std::string data_ = (dir_.path() / "data").string();
};

// The kernel's queue of notifications holds this many events.
long queuedEventsLimit() {
  std::ifstream in("/proc/sys/fs/inotify/max_queued_events");
  long n = 0;
  in >> n;
  return n;
}

TEST_F(FolderChangesTest, ATableWrittenPastAFullQueueOfNotificationsIsReadAtTheNextTick) {
  const long limit = queuedEventsLimit();
  if (limit <= 0 || limit > 100000) GTEST_SKIP() << "queue of " << limit << " events";
  fs::create_directories(hh_);
  HeadlessImport imp(data_, {hh_.string()});
  imp.followFolderChanges(true);
  ASSERT_TRUE(imp.run(ImportDriver::Sender::Launch));
  // Files the scan passes over fill the queue; the table written after
  // them finds it full.
  for (long i = 0; i < limit; ++i) {
    const std::string path = (hh_ / ("flood " + std::to_string(i) + ".tmp")).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  writeText(hh_ / "t.txt", psHand(1) + psHand(2));
  ASSERT_TRUE(imp.run(ImportDriver::Sender::Timer));
  EXPECT_EQ(imp.lastCounts().newSessions, 1);
}

TEST_F(FolderChangesTest, ATableReadThroughALinkIsReadAgainWhenItsFileGrows) {
  // A write through the other path is notified in the folder of that path,
  // which is not followed.
  for (const bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "a second link to the file" : "a link to the file");
    const fs::path hh = hh_ / (hard ? "hard" : "soft"), elsewhere = dir_.path() / "elsewhere";
    const fs::path file = elsewhere / (hard ? "hard.txt" : "soft.txt");
    writeText(file, psHand(1, hard ? "Hard" : "Soft") + psHand(2, hard ? "Hard" : "Soft"));
    fs::create_directories(hh);
    if (hard)
      fs::create_hard_link(file, hh / "t.txt");
    else
      fs::create_symlink(file, hh / "t.txt");
    HeadlessImport imp(data_ + (hard ? "hard" : "soft"), {hh.string()});
    imp.followFolderChanges(true);
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Launch));
    ASSERT_EQ(imp.lastCounts().newSessions, 1);
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Timer));
    ASSERT_EQ(imp.lastCounts().updatedSessions, 0);
    std::ofstream(file, std::ios::binary | std::ios::app) << psHand(3, hard ? "Hard" : "Soft");
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Timer));
    EXPECT_EQ(imp.lastCounts().updatedSessions, 1);
  }
}

TEST_F(FolderChangesTest, SkippedFilesLetGoBetweenTwoTicksAreReadAgainAtTheNextTick) {
  // A file of no hands is skipped, and read again once the user lets the
  // skipped files go (when the import that follows cannot start, the
  // next tick reads them).
  writeText(hh_ / "empty.txt", "");
  HeadlessImport imp(data_, {hh_.string()});
  imp.followFolderChanges(true);
  ASSERT_TRUE(imp.run(ImportDriver::Sender::Launch));
  ASSERT_EQ(imp.lastCounts().skippedFiles, 1);
  ASSERT_TRUE(imp.run(ImportDriver::Sender::Timer));
  ASSERT_EQ(imp.lastCounts().skippedFiles, 0);
  EXPECT_EQ(rebuildSkipped(imp.supportDict(), nullptr), "");
  ASSERT_TRUE(imp.run(ImportDriver::Sender::Timer));
  EXPECT_EQ(imp.lastCounts().skippedFiles, 1);
}

}  // namespace
}  // namespace tarnwick
