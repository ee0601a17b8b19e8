// The in-progress mark: what a stop leaves is read back whole, a record cut
// short by the stop gives way to the one before it, and a clean end leaves
// nothing behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "import/ImportGuard.h"
#include "model/SupportDict.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

using Files = std::set<std::string>;

// The byte size of a file, and the file cut to `size` bytes.
std::uintmax_t sizeOf(const fs::path& p) { return fs::file_size(p); }
void cutTo(const fs::path& p, std::uintmax_t size) { fs::resize_file(p, size); }

TEST(ImportGuard, TheLastMarkIsReadBackAfterAStop) {
  testing::ScratchDir dir;
  const std::string data = dir.path().string();
  {
    ImportGuard guard(data);
    guard.begin({"/hh/a.txt"});
    guard.begin({"/hh/a.txt", "/hh/b.txt"});
    guard.begin({"/hh/b.txt"});
    EXPECT_EQ(ImportGuard::marked(data), (Files{"/hh/b.txt"}));
    // Two files of one name in two folders are both in progress.
    guard.begin({"/hh/one/x.txt", "/hh/two/x.txt"});
    EXPECT_EQ(ImportGuard::marked(data), (Files{"/hh/one/x.txt", "/hh/two/x.txt"}));
    // Every file done: nothing is in progress, though the mark's files stay
    // until the import is over.
    guard.end();
    EXPECT_TRUE(ImportGuard::marked(data).empty());
    guard.begin({"/hh/c.txt"});
    EXPECT_EQ(ImportGuard::marked(data), (Files{"/hh/c.txt"}));
    guard.finish();
    EXPECT_FALSE(ImportGuard::present(data));
  }
  EXPECT_TRUE(ImportGuard::marked(data).empty());
}

TEST(ImportGuard, ARecordCutShortGivesWayToTheOneBefore) {
  testing::ScratchDir dir;
  const std::string data = dir.path().string();
  const fs::path a = dir.path() / "importing-a.mark", b = dir.path() / "importing-b.mark";
  ImportGuard guard(data);
  guard.begin({"/hh/one.txt"});               // record 1, in b
  guard.begin({"/hh/one.txt", "/hh/two.txt"});  // record 2, in a
  ASSERT_TRUE(fs::exists(a));
  ASSERT_TRUE(fs::exists(b));
  // Each length short of whole, as a stop in the middle of its write
  // leaves it (the rest of the file is older bytes or none).
  const std::uintmax_t whole = sizeOf(a);
  for (std::uintmax_t size : {std::uintmax_t{0}, std::uintmax_t{3}, std::uintmax_t{20},
                              whole / 2, whole - 1}) {
    SCOPED_TRACE(size);
    guard.begin({"/hh/three.txt"});               // a record in b
    guard.begin({"/hh/one.txt", "/hh/two.txt"});  // then the newest, in a
    cutTo(a, size);
    EXPECT_EQ(ImportGuard::marked(data), (Files{"/hh/three.txt"}));
  }
  // A longer record before leaves bytes after a shorter one: not read.
  guard.begin({"/hh/a-file-with-a-long-name.txt", "/hh/another.txt", "/hh/more.txt"});
  guard.begin({"/hh/x.txt"});
  guard.begin({"/hh/y.txt"});
  EXPECT_EQ(ImportGuard::marked(data), (Files{"/hh/y.txt"}));
}

TEST(ImportGuard, MarkOfAnEarlierVersionIsReadAndGoesAtRecovery) {
  testing::ScratchDir dir;
  const std::string data = dir.path().string();
  PlistValue files = PlistValue::dict();
  files.set("old.txt", PlistValue(std::string("/hh/old.txt")));
  PlistValue root = PlistValue::dict();
  root.set("files", std::move(files));
  {
    std::ofstream out(dir.path() / "importing.plist", std::ios::binary);
    out << root.toBinary();
  }
  EXPECT_TRUE(ImportGuard::present(data));
  EXPECT_EQ(ImportGuard::marked(data), (Files{"/hh/old.txt"}));
}

// Only the very file in progress at an earlier stop is skipped as a crash,
// not another of the same name; a mark of an earlier version (by name)
// goes at the next stop without counting.
TEST(ImportGuard, ACrashIsTheSameFileInProgressAtTwoStops) {
  testing::ScratchDir dir;
  const std::string data = dir.path().string();
  SupportDict sd(data);
  // A stop with `paths` in progress, then the next import's recovery.
  auto stopIn = [&](const std::vector<std::string>& paths) {
    ImportGuard stopped(data);
    stopped.begin(paths);
    ImportGuard next(data);
    return next.recover(sd);
  };
  sd.setInterrupted("y.txt");
  EXPECT_EQ(stopIn({"/hh/one/x.txt"}), 0);
  EXPECT_EQ(stopIn({"/hh/two/x.txt", "/hh/y.txt"}), 0);
  for (const char* path : {"/hh/one/x.txt", "/hh/two/x.txt", "/hh/y.txt"})
    EXPECT_TRUE(sd.isInterrupted(path)) << path;
  EXPECT_FALSE(sd.isInterrupted("y.txt"));
  EXPECT_EQ(stopIn({"/hh/one/x.txt"}), 1);
  EXPECT_EQ(sd.skipReason("/hh/one/x.txt").value_or(SupportDict::SkipReason{}).word, "crash");
  EXPECT_FALSE(sd.skipReason("/hh/two/x.txt"));
  EXPECT_FALSE(sd.isInterrupted("/hh/one/x.txt"));
}

}  // namespace
}  // namespace tarnwick
