// A live table grows beside a long history (a session list large enough
// that its changes go to the journal beside "sessions.plist") while the
// timer's imports run in a process that is killed (SIGKILL) at a random
// moment of each: while it reads the list and its journal, imports the new
// hands, appends to the journal, or folds the journal into the file at its
// quit. The next process goes on from whatever the last one left. At the
// end the data folder is the one a single import of the same files makes:
// no hand lost, none stored twice.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../../bench/support/HistoryGenerator.h"
#include "common/DataFolderContents.h"
#include "common/TestSupport.h"
#include "import/HeadlessImport.h"
#include "import/support/ImportTestSupport.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

class KilledTickTest : public testing::QuietImportTest {
 protected:
  // One timer import of the folders in a child process, which then ends as
  // a running program's process would at a kill (nothing more written), or
  // quits when `quit`. Returns the child's id.
  pid_t startTick(bool quit) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // Not destroyed unless it quits: its destructor writes what a kill
    // would not.
    auto* import = new HeadlessImport(data_.string(), {history_.string()});
    import->run(ImportDriver::Sender::Timer);
    if (quit) delete import;
    ::_exit(0);
  }

  // Appends hands `from` to `to` of the live table, as its client writes
  // them.
  void addHands(int from, int to) {
    std::ofstream out(history_ / "HH20090512 Aludra IV - $0.01-$0.02.txt",
                      std::ios::binary | std::ios::app);
    for (int n = from; n <= to; ++n) out << testing::psHand(n);
  }

  // Hands over the sessions store's month files.
  static int64_t storedHands(const fs::path& data) {
    int64_t hands = 0;
    for (const auto& e : fs::recursive_directory_iterator(data)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("s1", 0) != 0 || e.path().extension() != ".qvdb") continue;
      for (const std::string& row : testing::rowsOf(e.path(), "SELECT COUNT(*) FROM Hands"))
        hands += std::stoll(row.substr(0, row.size() - 1));
    }
    return hands;
  }

  testing::ScratchDir dir_;
  fs::path history_ = dir_.path() / "history";
  fs::path data_ = dir_.path() / "data";
};

TEST_F(KilledTickTest, TicksKilledAtRandomMomentsEndAsAFreshImport) {
  // A long history: a few thousand small sessions of years before.
  bench::HistoryOptions old;
  old.seed = 86;
  old.sessions = 1500;
  old.totalHands = old.sessions;
  old.utf16Share = 0;
  const bench::GeneratedHistory history = bench::generateHistory((history_ / "old").string(), old);
  for (const auto& f : history.files)
    fs::last_write_time(f.path, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  int hands = 3;
  addHands(1, hands);
  {
    HeadlessImport import(data_.string(), {history_.string()});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Launch));
  }
  // The list is large enough for its changes to be journaled.
  ASSERT_GE(fs::file_size(data_ / "sessions.plist"), SupportDict::kJournalFrom);

  // How long a tick's process lives, unkilled: the kills fall anywhere in
  // it, and a little after.
  addHands(hands + 1, hands + 2);
  hands += 2;
  const auto began = std::chrono::steady_clock::now();
  {
    const pid_t pid = startTick(false);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto lifetime = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - began);
  ASSERT_TRUE(fs::exists(data_ / "sessions.plist.journal"));

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Under the sanitizers a tick is many times slower: fewer trials.
#if defined(TARNWICK_SANITIZED)
  const int trials = 8;
#else
  const int trials = 20;
#endif
  int64_t span = lifetime.count();
  int killedInTick = 0;
  for (int trial = 0; trial < trials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    addHands(hands + 1, hands + 2);
    hands += 2;
    // Every fourth process quits after its tick, folding the journal in.
    const pid_t pid = startTick(trial % 4 == 3);
    const int64_t at = std::uniform_int_distribution<int64_t>(0, span * 11 / 10)(random);
    std::this_thread::sleep_for(std::chrono::microseconds(at));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
      ++killedInTick;
    else
      // A tick that ended before its kill was a whole one, and shorter than
      // the first: the next kills fall within that.
      span = std::max<int64_t>(at, 1);
  }
  // Most kills fall in a tick.
  EXPECT_GE(killedInTick, trials / 2);

  // The next launch's import goes on from there.
  {
    HeadlessImport import(data_.string(), {history_.string()});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Timer));
  }
  EXPECT_FALSE(fs::exists(data_ / "sessions.plist.journal"));
  // Every hand written once: the history's and the table's.
  EXPECT_EQ(storedHands(data_), history.hands + hands);

  const fs::path fresh = dir_.path() / "fresh";
  {
    HeadlessImport import(fresh.string(), {history_.string()});
    ASSERT_TRUE(import.run(ImportDriver::Sender::Launch));
  }
  testing::expectSameContents(data_, fresh);
}

}  // namespace
}  // namespace tarnwick
