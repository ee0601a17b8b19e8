// The import's two helpers for work done ahead: the ordered pipeline (jobs
// on worker threads, results taken in order, a bounded distance ahead) and
// the staged files (atomic replaces with one sync per batch).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "common/WaitFor.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/RegularFile.h"
#include "platform/threads/OrderedPipeline.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

TEST(OrderedPipeline, ResultsComeInOrderAndNoJobRunsTooFarAhead) {
  struct Case {
    int threads;
    std::size_t lookahead;
    std::int64_t budget;  // each job weighs 1
  };
  for (const Case c : {Case{4, 3, 100}, Case{4, 8, 2}, Case{1, 0, 100}, Case{8, 16, 100}}) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + " lookahead " +
                 std::to_string(c.lookahead) + " budget " + std::to_string(c.budget));
    constexpr std::size_t kJobs = 200;
    std::atomic<std::size_t> taken{0};
    std::atomic<std::size_t> worstAhead{0};
    std::atomic<int> running{0}, worstRunning{0};
    OrderedPipeline<std::size_t> pipeline(
        kJobs, c.threads, c.lookahead, c.budget,
        [&](std::size_t i) {
          const int now = ++running;
          int seen = worstRunning.load();
          while (now > seen && !worstRunning.compare_exchange_weak(seen, now)) {
          }
          // The consumer holds job taken-1 or waits for job `taken`.
          const std::size_t ahead = i - std::min(i, taken.load());
          std::size_t worst = worstAhead.load();
          while (ahead > worst && !worstAhead.compare_exchange_weak(worst, ahead)) {
          }
          --running;
          return i * 3;
        },
        [](std::size_t) { return std::int64_t{1}; }, [](std::size_t&) {});
    for (std::size_t i = 0; i < kJobs; ++i) {
      taken = i;
      ASSERT_EQ(pipeline.take(i), i * 3);
    }
    EXPECT_LE(worstAhead.load(), c.lookahead);
    if (c.lookahead == 0) {
      EXPECT_EQ(worstRunning.load(), 1);
    }
  }
}

TEST(OrderedPipeline, StopDiscardsEveryResultNotTaken) {
  std::mutex m;
  std::set<int> discarded;
  {
    OrderedPipeline<int> pipeline(
        50, 4, 10, 1000, [](std::size_t i) { return static_cast<int>(i); },
        [](std::size_t) { return std::int64_t{0}; },
        [&](int& r) {
          std::lock_guard g(m);
          discarded.insert(r);
        });
    for (int i = 0; i < 5; ++i) ASSERT_EQ(pipeline.take(static_cast<std::size_t>(i)), i);
  }  // the destructor stops it
  // Whatever ran after the five taken was handed back, and only that.
  for (int r : discarded) EXPECT_GE(r, 5);
  EXPECT_LE(discarded.size(), 10u);
}

TEST(OrderedPipeline, RetiredResultsAreFreedOnceEachAndNotByTheConsumer) {
  // A result that records the thread it dies on.
  struct Tracked {
    std::shared_ptr<std::vector<std::thread::id>> deaths;
    std::shared_ptr<std::mutex> m;
    Tracked() = default;
    Tracked(Tracked&&) = default;
    Tracked& operator=(Tracked&&) = default;
    ~Tracked() {
      if (!deaths) return;
      std::lock_guard g(*m);
      deaths->push_back(std::this_thread::get_id());
    }
  };
  auto deaths = std::make_shared<std::vector<std::thread::id>>();
  auto m = std::make_shared<std::mutex>();
  constexpr std::size_t kJobs = 40;
  {
    OrderedPipeline<Tracked> pipeline(
        kJobs, 3, 4, 1000,
        [&](std::size_t) {
          Tracked t;
          t.deaths = deaths;
          t.m = m;
          return t;
        },
        [](std::size_t) { return std::int64_t{0}; }, [](Tracked&) {});
    for (std::size_t i = 0; i < kJobs; ++i) pipeline.retire(pipeline.take(i));
  }
  ASSERT_EQ(deaths->size(), kJobs);
  // The last few may be freed by stop() once the workers have ended; the
  // rest go on the workers.
  const auto consumer = std::this_thread::get_id();
  EXPECT_GT(std::count_if(deaths->begin(), deaths->end(),
                          [&](std::thread::id t) { return t != consumer; }),
            0);
}

TEST(StagedFiles, OneSyncCoversEveryFileStagedBeforeIt) {
  testing::ScratchDir dir;
  const std::string a = (dir.path() / "2009" / "5" / "a.plist").string();
  const std::string b = (dir.path() / "2009" / "5" / "b.plist").string();
  const std::string c = (dir.path() / "2009" / "6" / "c.plist").string();
  ASSERT_TRUE(writeFileAtomically(a, "old a"));
  StagedFiles files(dir.path().string());
  auto sa = files.stage(a, "new a");
  auto sb = files.stage(b, "new b");
  auto sc = files.stage(c, "new c");
  ASSERT_TRUE(sa && sb && sc);
  // Staged, nothing is replaced yet.
  EXPECT_EQ(readWholeFile(a), "old a");
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(files.commit(*sa));
  EXPECT_TRUE(files.commit(*sb));
  EXPECT_EQ(files.syncs(), 1);
  // A file staged after that sync needs one more; one that is dropped
  // leaves nothing behind.
  auto late = files.stage(c, "later c");
  ASSERT_TRUE(late);
  StagedFiles::discard(*sc);
  EXPECT_TRUE(files.commit(*late));
  EXPECT_EQ(files.syncs(), 2);
  files.finish();
  EXPECT_EQ(files.syncs(), 3);
  EXPECT_EQ(readWholeFile(a), "new a");
  EXPECT_EQ(readWholeFile(b), "new b");
  EXPECT_EQ(readWholeFile(c), "later c");
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

TEST(StagedFiles, SyncingAheadStillSyncsEveryFileBeforeItsRename) {
  testing::ScratchDir dir;
  StagedFiles files(dir.path().string(), StagedFiles::Sync::Ahead);
  // Committed at once: the commit waits for a sync that covers the file.
  auto first = files.stage((dir.path() / "a.plist").string(), "a");
  ASSERT_TRUE(first);
  EXPECT_TRUE(files.commit(*first));
  EXPECT_GE(files.syncs(), 1);
  // Staged and left a while: the syncing thread covers it on its own.
  auto second = files.stage((dir.path() / "b.plist").string(), "b");
  ASSERT_TRUE(second);
  const int before = files.syncs();
  ASSERT_TRUE(testing::waitUntil(
      [&] { return files.synced(*second); },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }));
  const int ahead = files.syncs();
  EXPECT_GT(ahead, before);
  EXPECT_TRUE(files.commit(*second));
  EXPECT_EQ(files.syncs(), ahead);  // no sync of its own
  files.finish();  // the renames are synced, and the thread ends
  EXPECT_EQ(files.syncs(), ahead + 1);
  EXPECT_EQ(readWholeFile((dir.path() / "a.plist").string()), "a");
  EXPECT_EQ(readWholeFile((dir.path() / "b.plist").string()), "b");
}

TEST(StagedFiles, AnInterruptedCommitLeavesTheTargetAsItWas) {
  testing::ScratchDir dir;
  const std::string a = (dir.path() / "a.plist").string();
  ASSERT_TRUE(writeFileAtomically(a, "old a"));
  StagedFiles files(dir.path().string());
  auto staged = files.stage(a, "new a");
  ASSERT_TRUE(staged);
  setAtomicWriteFailBeforeRenameForTesting(true);
  std::string error;
  EXPECT_FALSE(files.commit(*staged, &error));
  setAtomicWriteFailBeforeRenameForTesting(false);
  EXPECT_NE(error.find("interrupted"), std::string::npos) << error;
  EXPECT_EQ(readWholeFile(a), "old a");
  EXPECT_FALSE(fs::exists(staged->tmp));
  // A folder that cannot be made is said when staging.
  ASSERT_TRUE(writeFileAtomically((dir.path() / "file").string(), "x"));
  EXPECT_FALSE(files.stage((dir.path() / "file" / "b.plist").string(), "b", &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

// A file staged after the first bytes of the one at its path begins with
// them; the staged file is told from any other file at the path (one not
// committed, one written or replaced since), which a next file must not
// begin with.
TEST(StagedFiles, AFileStagedAfterTheFirstBytesOfTheOneBeforeBeginsWithThem) {
  testing::ScratchDir dir;
  const std::string a = (dir.path() / "a.plist").string();
  StagedFiles files(dir.path().string());
  auto first = files.stage(a, "0123456789");
  ASSERT_TRUE(first && files.commit(*first));
  auto still = [&](const StagedFiles::Staged& staged) {
    std::optional<RegularFileHandle> file = openRegularFile(a);
    return file && StagedFiles::stillWritten(staged, file->fd());
  };
  EXPECT_TRUE(still(*first));

  std::optional<StagedFiles::Staged> second;
  {
    std::optional<RegularFileHandle> file = openRegularFile(a);
    ASSERT_TRUE(file);
    second = files.stageAfter(a, file->fd(), 4, "abc");
  }
  ASSERT_TRUE(second);
  EXPECT_TRUE(still(*first)) << "staged, not committed";
  EXPECT_FALSE(still(*second));
  ASSERT_TRUE(files.commit(*second));
  EXPECT_EQ(readWholeFile(a), "0123abc");
  EXPECT_TRUE(still(*second));
  EXPECT_FALSE(still(*first));

  // More bytes kept than the file holds: nothing is staged.
  {
    std::optional<RegularFileHandle> file = openRegularFile(a);
    ASSERT_TRUE(file);
    std::string error;
    EXPECT_FALSE(files.stageAfter(a, file->fd(), 100, "x", &error));
    EXPECT_NE(error.find("cannot copy"), std::string::npos) << error;
  }

  // Written where it is, or replaced: another file.
  {
    std::ofstream out(a, std::ios::binary | std::ios::app);
    out << "!";
  }
  EXPECT_FALSE(still(*second));
  ASSERT_TRUE(writeFileAtomically(a, "0123abc"));
  EXPECT_FALSE(still(*second));
}

// A commit that keeps the file it replaces leaves it, whole, under the
// staged file's name; the next file is staged onto it with the changes of
// both writes, and a file staged so commits as any other. Where nothing is
// replaced, the commit is a plain rename.
TEST(StagedFiles, AFileKeptByItsCommitTakesTheNextWithoutACopy) {
  testing::ScratchDir dir;
  const std::string a = (dir.path() / "a.plist").string();
  StagedFiles files(dir.path().string());
  auto first = files.stage(a, "0123456789");
  ASSERT_TRUE(first);
  first->keepReplaced = true;
  ASSERT_TRUE(files.commit(*first));
  EXPECT_FALSE(fs::exists(first->tmp)) << "nothing was replaced";

  std::optional<StagedFiles::Staged> second;
  {
    std::optional<RegularFileHandle> file = openRegularFile(a);
    ASSERT_TRUE(file);
    second = files.stageAfter(a, file->fd(), 4, "abc");
  }
  ASSERT_TRUE(second);
  second->keepReplaced = true;
  ASSERT_TRUE(files.commit(*second));
  EXPECT_EQ(readWholeFile(a), "0123abc");
  EXPECT_EQ(readWholeFile(second->tmp), "0123456789");

  // The kept file becomes the next: the second write's change, then a
  // third's that keeps fewer bytes than the file has.
  std::optional<StagedFiles::Staged> third;
  {
    const int fd = ::open(second->tmp.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    third = files.stageOnto(a, fd, second->tmp, {{4, "abc"}, {5, "XY"}});
    ::close(fd);
  }
  ASSERT_TRUE(third);
  EXPECT_EQ(readWholeFile(a), "0123abc") << "staged, not committed";
  ASSERT_TRUE(files.commit(*third));
  EXPECT_EQ(readWholeFile(a), "0123aXY");
  EXPECT_FALSE(fs::exists(second->tmp));
  std::optional<RegularFileHandle> file = openRegularFile(a);
  ASSERT_TRUE(file);
  EXPECT_TRUE(StagedFiles::stillWritten(*third, file->fd()));
}

// A reader waits for a writer's exclusive lock on the file it opened and
// then reads the whole file the writer left.
TEST(RegularFile, AReadWaitsForTheWriteInPlaceItMet) {
  testing::ScratchDir dir;
  const std::string a = (dir.path() / "a.plist").string();
  ASSERT_TRUE(writeFileAtomically(a, "old bytes"));
  const int fd = ::open(a.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  std::optional<std::string> read;
  std::thread reader([&] { read = readWholeFile(a); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(::pwrite(fd, "new", 3, 0), 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(::pwrite(fd, " and more bytes", 15, 3), 15);
  ::close(fd);
  reader.join();
  EXPECT_EQ(read, "new and more bytes");
}

}  // namespace
}  // namespace tarnwick
