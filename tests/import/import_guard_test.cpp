// The in-progress mark: what a stop leaves is read back whole, a record cut
// short by the stop gives way to the one before it, a clean end leaves
// nothing behind, and only a crash (a fatal signal in the process, not a
// kill) counts against the files in progress.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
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
  // A stop, whatever the earlier version recorded of the file before.
  EXPECT_FALSE(ImportGuard::lastMark(data).crashed);
  SupportDict sd(data);
  sd.setInterrupted("/hh/old.txt");
  EXPECT_EQ(ImportGuard(data).recover(sd), 0);
  EXPECT_FALSE(sd.skipReason("/hh/old.txt"));
  EXPECT_FALSE(ImportGuard::present(data));
}

// A child that crashes on purpose leaves no core file behind.
void noCoreDump() {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
}

// Recurses until the stack runs out (`g_bottom` is never set).
volatile bool g_bottom = false;
__attribute__((noinline)) int deeper(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (g_bottom) return frame[0];
  return deeper(depth + 1) + frame[0];
}

// A stop in a child process with `paths` in progress: `how` is SIGKILL (a
// kill, a logout, the out-of-memory killer) or a fatal signal raised on the
// child's own thread (a crash). The child must end by it.
void stopWith(const std::string& data, const std::vector<std::string>& paths, int how) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    noCoreDump();
    ImportGuard guard(data);
    guard.begin(paths);
    ::raise(how);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Under the sanitizers their own handler may end it with a status.
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Each fatal signal flags the mark as a crash; a kill leaves it a stop.
TEST(ImportGuard, AFatalSignalFlagsTheMarkAKillDoesNot) {
  const struct {
    int signal;
    bool crash;
  } cases[] = {{SIGSEGV, true}, {SIGBUS, true},  {SIGILL, true},  {SIGFPE, true},
               {SIGABRT, true}, {SIGKILL, false}, {SIGTERM, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    testing::ScratchDir dir;
    const std::string data = dir.path().string();
    stopWith(data, {"/hh/a.txt", "/hh/b.txt"}, c.signal);
    const ImportGuard::Mark mark = ImportGuard::lastMark(data);
    EXPECT_EQ(mark.files, (Files{"/hh/a.txt", "/hh/b.txt"}));
    EXPECT_EQ(mark.crashed, c.crash);
  }
}

// A crash by a stack overflow on a thread the import protected is caught on
// the thread's own stack for the handler.
TEST(ImportGuard, AStackOverflowOnAnImportThreadIsACrash) {
  testing::ScratchDir dir;
  const std::string data = dir.path().string();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    noCoreDump();
    ImportGuard guard(data);
    guard.begin({"/hh/deep.txt"});
    std::thread([] {
      ImportGuard::protectThisThread();
      std::printf("%d\n", deeper(0));
    }).join();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(ImportGuard::lastMark(data).crashed);
}

// What the next import makes of a file in progress at each stop of a row:
// stops never count; a file in progress at two crashes, with no import of
// it in between, is skipped with "crash". Only the file's very path counts.
TEST(ImportGuard, OnlyTwoCrashesInAFileGiveItUp) {
  const std::string x = "/hh/one/x.txt", other = "/hh/two/x.txt";
  enum Step { Kill, Crash, CrashInOther, Imported };
  const struct {
    const char* what;
    std::vector<Step> steps;
    int givenUp;  // files skipped with "crash" by the last recovery
  } cases[] = {
      {"two kills", {Kill, Kill}, 0},
      {"ten kills", {Kill, Kill, Kill, Kill, Kill, Kill, Kill, Kill, Kill, Kill}, 0},
      {"a crash", {Crash}, 0},
      {"a kill, a crash, a kill", {Kill, Crash, Kill}, 0},
      {"two crashes", {Crash, Crash}, 1},
      {"a crash, a kill, a crash", {Crash, Kill, Crash}, 1},
      {"a crash, the file imported, a crash", {Crash, Imported, Crash}, 0},
      {"a crash, then one in another file of its name", {Crash, CrashInOther}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchDir dir;
    const std::string data = dir.path().string();
    SupportDict sd(data);
    int givenUp = 0;
    for (Step step : c.steps) {
      if (step == Imported) {
        sd.clearInterrupted(x);  // as storing its session does
        continue;
      }
      stopWith(data, {step == CrashInOther ? other : x}, step == Kill ? SIGKILL : SIGABRT);
      givenUp = ImportGuard(data).recover(sd);
      EXPECT_FALSE(ImportGuard::present(data));
    }
    EXPECT_EQ(givenUp, c.givenUp);
    EXPECT_EQ(sd.skipReason(x).has_value(), c.givenUp > 0);
    EXPECT_EQ(sd.skipReason(x).value_or(SupportDict::SkipReason{}).word,
              c.givenUp > 0 ? "crash" : "");
    EXPECT_FALSE(sd.skipReason(other));
  }
  // A file marked by its name by an earlier version loses that mark at the
  // next stop in it.
  testing::ScratchDir dir;
  SupportDict sd(dir.path().string());
  sd.setInterrupted("x.txt");
  stopWith(dir.path().string(), {x}, SIGKILL);
  EXPECT_EQ(ImportGuard(dir.path().string()).recover(sd), 0);
  EXPECT_FALSE(sd.isInterrupted("x.txt"));
}

}  // namespace
}  // namespace tarnwick
