// Timer imports that follow the folders' changes, where a notification
// tells less than what changed: a burst of changes past the queue of
// notifications and skipped files let go by the user between two ticks,
// each read at the next tick, as a walk of every file at every tick reads
// it; a table whose file lies elsewhere too (a link to it, or a second link
// of it) written there, read after the next walk of the folders; and a
// table in a folder whose changes made elsewhere are not notified, written
// from elsewhere.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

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

TEST_F(FolderChangesTest, ATableWrittenThroughAPathOutsideIsReadAfterTheNextWalk) {
  // A write through another path is notified in the folder of that path,
  // which is not followed: the walk of the folders, every walk period,
  // finds the file's changed status. The walk's period is cut short here.
  enum class Link { ToAFileElsewhere, SecondBeforeImport, SecondAfterImport };
  struct Case {
    const char* name;
    Link link;
  };
  const Case cases[] = {
      {"soft", Link::ToAFileElsewhere},
      {"hard", Link::SecondBeforeImport},
      // As a backup made of hard links after the table was imported.
      {"late", Link::SecondAfterImport},
  };
  constexpr auto kWalk = std::chrono::milliseconds(300);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const fs::path hh = hh_ / k.name, elsewhere = dir_.path() / "elsewhere" / k.name;
    const fs::path outside = elsewhere / "t.txt", inside = hh / "t.txt";
    fs::create_directories(hh);
    fs::create_directories(elsewhere);
    const std::string table = k.name;
    writeText(k.link == Link::SecondAfterImport ? inside : outside,
              psHand(1, table) + psHand(2, table));
    if (k.link == Link::ToAFileElsewhere) fs::create_symlink(outside, inside);
    if (k.link == Link::SecondBeforeImport) fs::create_hard_link(outside, inside);
    HeadlessImport imp(data_ + k.name, {hh.string()});
    imp.followFolderChanges(true, {}, kWalk);
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Launch));
    ASSERT_EQ(imp.lastCounts().newSessions, 1);
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Timer));
    ASSERT_EQ(imp.lastCounts().updatedSessions, 0);
    if (k.link == Link::SecondAfterImport) fs::create_hard_link(inside, outside);
    std::ofstream(outside, std::ios::binary | std::ios::app) << psHand(3, table);
    std::this_thread::sleep_for(kWalk + std::chrono::milliseconds(50));
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Timer));
    EXPECT_EQ(imp.lastCounts().updatedSessions, 1);
    // Read once: the next walk finds nothing more.
    std::this_thread::sleep_for(kWalk + std::chrono::milliseconds(50));
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Timer));
    EXPECT_EQ(imp.lastCounts().updatedSessions, 0);
  }
}

TEST_F(FolderChangesTest, ATableWrittenFromElsewhereInAnUnnotifiedFolderIsReadAtTheNextTickOnceLately) {
  // A network share or a user-space file system tells the changes made on
  // this machine through its path, not another machine's: those are stood
  // in for by writes through a second link of each table outside the
  // folder. A table written in the last hour is asked at every tick; an
  // older one waits for the walk of the folders, and is asked at every tick
  // from then on.
  constexpr auto kWalk = std::chrono::seconds(3);
  const fs::path outside = dir_.path() / "elsewhere";
  fs::create_directories(hh_);
  fs::create_directories(outside);
  for (const char* table : {"live", "old"}) {
    writeText(hh_ / (std::string(table) + ".txt"), psHand(1, table) + psHand(2, table));
    fs::create_hard_link(hh_ / (std::string(table) + ".txt"),
                         outside / (std::string(table) + ".txt"));
  }
  // The old table was last written two hours ago.
  const struct timespec twoHoursAgo[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (hh_ / "old.txt").c_str(), twoHoursAgo, 0), 0);
  HeadlessImport imp(data_, {hh_.string()});
  imp.followFolderChanges(
      true, [root = hh_.string()](const std::string& f) { return f == root; }, kWalk);
  ASSERT_TRUE(imp.run(ImportDriver::Sender::Launch));
  ASSERT_EQ(imp.lastCounts().newSessions, 2);
  // The launch's tables are looked at once more by the first tick.
  ASSERT_TRUE(imp.run(ImportDriver::Sender::Timer));
  ASSERT_EQ(imp.lastCounts().updatedSessions, 0);

  int hands = 2;
  auto grow = [&](const char* table) {
    std::ofstream(outside / (std::string(table) + ".txt"), std::ios::binary | std::ios::app)
        << psHand(++hands, table);
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    int updated;  // sessions the next tick updates
  };
  // A tick after one that read a table looks at it again in any case: a
  // tick with nothing to read comes between.
  const Step steps[] = {
      {"the old table grows: not read before the walk", [&] { grow("old"); }, 0},
      {"the live table grows", [&] { grow("live"); }, 1},
      {"nothing", [] {}, 0},
      {"the live table grows again", [&] { grow("live"); }, 1},
      {"nothing", [] {}, 0},
      {"the walk finds the old table grown",
       [&] { std::this_thread::sleep_for(kWalk + std::chrono::milliseconds(100)); }, 1},
      {"nothing", [] {}, 0},
      {"the old table, written lately, grows again", [&] { grow("old"); }, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    ASSERT_TRUE(imp.run(ImportDriver::Sender::Timer));
    EXPECT_EQ(imp.lastCounts().updatedSessions, step.updated);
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
