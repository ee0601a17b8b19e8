// The data folder of the headless import shared, stopped and moved: two
// imports started together on one folder (one writes it, the other waits
// for it or ends with status 3, writing nothing), imports killed at any
// moment or stopped by a signal, and a folder renamed under its import all
// end with the folder holding what one clean import makes, every hand once.
// The real import tool is run, beside this test program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../bench/support/HistoryGenerator.h"
#include "common/DataFolderContents.h"
#include "common/TestSupport.h"
#include "common/WaitFor.h"
#include "import/HeadlessImport.h"
#include "import/ImportGuard.h"
#include "model/SupportDict.h"
#include "platform/fs/DataFolderLock.h"
#include "support/ImportTestSupport.h"

extern char** environ;

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

fs::path importTool() {
  return fs::read_symlink("/proc/self/exe").parent_path() / "tarnwick-import";
}

// The import tool started on `data` with `extra` arguments; what it writes
// goes to `log` (both streams).
pid_t startImport(const fs::path& data, const fs::path& history, const fs::path& log,
                  const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {importTool().string(), "--data", data.string(), "--folder",
                                   history.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(error, 0) << argv[0];
  return error == 0 ? pid : -1;
}

// Its exit status (-1 when it did not exit).
int finish(pid_t pid) {
  int status = 0;
  if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The Hands rows of every sessions-store file of `data`.
std::size_t handRows(const fs::path& data) {
  std::size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(data))
    if (e.path().filename().string().rfind("s1", 0) == 0 && e.path().extension() == ".qvdb")
      n += testing::rowsOf(e.path(), "SELECT id FROM Hands").size();
  return n;
}

TEST(SharedDataFolder, TwoImportsStartedTogetherEndAsOneCleanImport) {
  ASSERT_TRUE(fs::exists(importTool())) << importTool();
  testing::ScratchDir dir;
  const fs::path history = dir.path() / "history", clean = dir.path() / "clean";
  bench::HistoryOptions options;
  options.seed = 11;
  options.sessions = 30;
  options.totalHands = 600;
  const bench::GeneratedHistory generated = bench::generateHistory(history.string(), options);
  ASSERT_FALSE(generated.files.empty());
  ASSERT_EQ(finish(startImport(clean, history, dir.path() / "clean.log")), 0);
  const std::size_t hands = handRows(clean);
  ASSERT_GT(hands, 0u);

  struct Case {
    const char* name;
    bool heldAtStart;  // the folder is in use when both start, and let go after
    std::vector<std::string> extra;
    int exitStatus;  // of each of the two; -1: either 0 or 3
  };
  const Case cases[] = {
      {"both wait for a folder in use", true, {"--wait", "60"}, 0},
      {"both find the folder in use", true, {}, 3},
      {"started together", false, {}, -1},
      {"started together, waiting", false, {"--wait", "60"}, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = dir.path() / ("data" + std::to_string(++n));
    fs::create_directories(data);
    std::optional<DataFolderLock> inUse;
    if (c.heldAtStart) inUse = DataFolderLock::take(data.string());
    const fs::path logA = dir.path() / "a.log", logB = dir.path() / "b.log";
    const pid_t a = startImport(data, history, logA, c.extra);
    const pid_t b = startImport(data, history, logB, c.extra);
    int statusA = -1, statusB = -1;
    if (c.heldAtStart) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      // Nothing is written while the folder is in use.
      EXPECT_FALSE(fs::exists(data / "sessions.plist"));
      // Imports that do not wait are let finish first: a slow start (a
      // loaded machine, the sanitizers) must still find the folder in use.
      if (c.extra.empty()) statusA = finish(a), statusB = finish(b);
      inUse.reset();
    }
    if (statusA == -1) statusA = finish(a), statusB = finish(b);
    for (const auto& [status, log] : {std::pair{statusA, logA}, std::pair{statusB, logB}}) {
      if (c.exitStatus >= 0)
        EXPECT_EQ(status, c.exitStatus) << readText(log);
      else
        EXPECT_TRUE(status == 0 || status == 3) << readText(log);
      if (status == 3) {
        EXPECT_NE(readText(log).find(data.string() + " is in use"), std::string::npos)
            << readText(log);
        EXPECT_NE(readText(log).find("Nothing was imported"), std::string::npos);
      }
    }
    if (c.exitStatus == 3) {
      EXPECT_FALSE(fs::exists(data / "sessions.plist"));
    }
    // An import later, when the folder is free, completes it.
    EXPECT_EQ(finish(startImport(data, history, dir.path() / "later.log")), 0)
        << readText(dir.path() / "later.log");
    EXPECT_EQ(handRows(data), hands);
    testing::expectSameContents(data, clean);
  }
}

// A file of the data folder deleted or replaced (the lock file of earlier
// versions: by a folder, a FIFO, a link), before the holder started or while
// it holds the folder: an import on it still finds it in use, ends with
// status 3 and writes nothing.
TEST(SharedDataFolder, NoFileOfTheFolderLetsASecondImportIn) {
  ASSERT_TRUE(fs::exists(importTool())) << importTool();
  testing::ScratchDir dir;
  const fs::path history = dir.path() / "history";
  bench::HistoryOptions options;
  options.seed = 12;
  options.sessions = 2;
  options.totalHands = 20;
  ASSERT_FALSE(bench::generateHistory(history.string(), options).files.empty());
  const fs::path target = dir.path() / "elsewhere";
  std::ofstream(target) << "kept";
  struct Case {
    const char* name;
    int (*replace)(const fs::path& file, const fs::path& target);
  };
  const Case cases[] = {
      {"deleted", [](const fs::path&, const fs::path&) { return 0; }},
      {"a folder", [](const fs::path& f, const fs::path&) { return ::mkdir(f.c_str(), 0700); }},
      {"a FIFO", [](const fs::path& f, const fs::path&) { return ::mkfifo(f.c_str(), 0600); }},
      {"a link",
       [](const fs::path& f, const fs::path& t) { return ::symlink(t.c_str(), f.c_str()); }},
  };
  int n = 0;
  for (const Case& c : cases)
    for (const bool whileHeld : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (whileHeld ? " while held" : " before the start"));
      const fs::path data = dir.path() / ("data" + std::to_string(++n));
      fs::create_directories(data);
      const fs::path file = data / DataFolderLock::kFileName;
      std::ofstream(file).close();
      auto change = [&] {
        std::error_code ec;
        fs::remove(file, ec);
        ASSERT_EQ(c.replace(file, target), 0) << std::strerror(errno);
      };
      if (!whileHeld) change();
      DataFolderLock holder = DataFolderLock::take(data.string());
      ASSERT_TRUE(holder.held()) << holder.error();
      if (whileHeld) change();
      const fs::path log = dir.path() / "second.log";
      EXPECT_EQ(finish(startImport(data, history, log)), 3) << readText(log);
      EXPECT_NE(readText(log).find(data.string() + " is in use"), std::string::npos)
          << readText(log);
      EXPECT_FALSE(fs::exists(data / "sessions.plist"));
    }
  EXPECT_EQ(readText(target), "kept");
}

// Imports killed at several moments of a large import. The stores' check
// at the next start names nothing (the sessions the killed import stored
// and had not listed yet are the next import's to list), the next import
// ends with status 0, and the folder then holds what a clean import makes:
// the stores, the session files, the session list with its game-type counts
// and its import rate, and no temporary file.
TEST(SharedDataFolder, ImportsKilledAtAnyMomentEndAsACleanImport) {
  ASSERT_TRUE(fs::exists(importTool())) << importTool();
  testing::ScratchDir dir;
  const fs::path history = dir.path() / "history", clean = dir.path() / "clean";
  bench::HistoryOptions options;
  options.seed = 13;
  options.sessions = 60;
  options.totalHands = 9000;
  ASSERT_FALSE(bench::generateHistory(history.string(), options).files.empty());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(finish(startImport(clean, history, dir.path() / "clean.log")), 0);
  const auto span = std::chrono::steady_clock::now() - start;
  std::optional<int> cleanCounts[4];
  {
    SupportDict sd(clean.string());
    sd.readSupportDict();
    for (int type = 0; type < 4; ++type) cleanCounts[type] = sd.typeCount(type);
  }
  ASSERT_GT(cleanCounts[0].value_or(0) + cleanCounts[1].value_or(0), 20);

  int n = 0;
  for (const double moment : {0.1, 0.3, 0.5, 0.7, 0.9}) {
    SCOPED_TRACE("killed at " + std::to_string(moment));
    const fs::path data = dir.path() / ("data" + std::to_string(++n));
    {
      // The rate an earlier import measured; this import is too short to
      // measure one of its own, and neither the kill nor the next import
      // may lose it.
      fs::create_directories(data);
      SupportDict sd(data.string());
      sd.setImportRate(4e6);
      ASSERT_TRUE(sd.writeSupportDict());
    }
    const pid_t killed = startImport(data, history, dir.path() / "killed.log");
    std::this_thread::sleep_for(
        std::chrono::duration_cast<std::chrono::milliseconds>(span * moment));
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    {
      HeadlessImport launch(data.string(), {history.string()});
      EXPECT_TRUE(launch.storeProblems().empty())
          << launch.storeProblems().front().path << " named";
    }
    const fs::path log = dir.path() / "next.log";
    EXPECT_EQ(finish(startImport(data, history, log)), 0) << readText(log);
    EXPECT_EQ(readText(log).find("store problem"), std::string::npos) << readText(log);
    testing::expectSameContents(data, clean);
    SupportDict sd(data.string());
    sd.readSupportDict();
    for (int type = 0; type < 4; ++type)
      EXPECT_EQ(sd.typeCount(type), cleanCounts[type]) << "type" << type;
    EXPECT_TRUE(sd.importRate().has_value());
    for (const auto& e : fs::recursive_directory_iterator(data))
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " left";
  }
}


// The text of a table's file cut before its hand `hands` (its first
// `hands` hands; all of them when it has no more).
std::string firstHands(const std::string& text, int hands) {
  std::size_t at = 0;
  for (int n = 0; n <= hands; ++n) {
    at = text.find("PokerStars Game #", n == 0 ? 0 : at + 1);
    if (at == std::string::npos) return text;
  }
  return text.substr(0, at);
}

// Hands of a text, by their titles, read here and not by the import.
int handTitles(const std::string& text) {
  int n = 0;
  for (std::size_t at = 0; (at = text.find("PokerStars Game #", at)) != std::string::npos; ++at)
    if (at == 0 || text[at - 1] == '\n') ++n;
  return n;
}

// A table the client is still writing, its headless imports killed early
// in their run, 30 times, as a logout, the out-of-memory killer or a
// `timeout -s KILL` would: a kill is a stop, not a crash. After the last
// kill the table grows a last time; the import that follows stores every
// hand its text holds, gives up no file and ends with status 0.
TEST(SharedDataFolder, KillsOfAGrowingTablesImportsGiveUpNothing) {
  ASSERT_TRUE(fs::exists(importTool())) << importTool();
  testing::ScratchDir dir;
  const fs::path whole = dir.path() / "whole", history = dir.path() / "history",
                 data = dir.path() / "data";
  const bench::GeneratedHistory generated =
      bench::generateHistory(whole.string(), bench::oneTableOptions(380));
  ASSERT_EQ(generated.files.size(), 1u);
  const std::string text = readText(generated.files[0].path);
  const fs::path table = history / fs::path(generated.files[0].path).filename();
  const int kills = 30, grow = 2, last = 20;
  const int hands = handTitles(text);
  ASSERT_EQ(hands, 380);
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    testing::writeText(table, firstHands(text, hands - last - (kills - 1 - k) * grow));
    const pid_t pid = startImport(data, history, dir.path() / "killed.log");
    // Early moments of the run: 10 to 90 ms after its start.
    std::this_thread::sleep_for(std::chrono::microseconds(10000 + 80000 * k / (kills - 1)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  testing::writeText(table, text);
  const fs::path log = dir.path() / "last.log";
  EXPECT_EQ(finish(startImport(data, history, log, {"--skipped"})), 0) << readText(log);
  EXPECT_EQ(readText(log).find("skipped ("), std::string::npos) << readText(log);
  EXPECT_EQ(readText(log).find("given up"), std::string::npos) << readText(log);
  EXPECT_EQ(handRows(data), static_cast<std::size_t>(hands));
}

// The sessions of the imports stopped in their run: enough that the stop
// comes well before the end, fewer under the sanitizers, which slow every
// import down.
#if defined(TARNWICK_SANITIZED)
constexpr int kStopSessions = 12;
#else
constexpr int kStopSessions = 30;
#endif

// Waits until the import has stored a session in `data` (a file of the
// sessions store is there).
bool storedASession(const fs::path& data) {
  return testing::waitUntil(
      [&] {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end;
             it.increment(ec))
          if (it->path().filename().string().starts_with("s1") &&
              it->path().extension() == ".qvdb")
            return true;
        return false;
      },
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
}

// SIGTERM (a logout, `timeout`) and SIGINT (Ctrl-C) stop the headless
// import in order: it ends after the session it is storing, says it was
// stopped, and ends with 128 + the signal's number. It leaves no mark of an
// import in progress and nothing the start-up check names; the next import
// ends as a clean one.
TEST(SharedDataFolder, SigtermAndSigintStopTheImportInOrder) {
  ASSERT_TRUE(fs::exists(importTool())) << importTool();
  testing::ScratchDir dir;
  const fs::path history = dir.path() / "history", clean = dir.path() / "clean";
  bench::HistoryOptions options;
  options.seed = 14;
  options.sessions = kStopSessions;
  options.totalHands = kStopSessions * 100;
  ASSERT_FALSE(bench::generateHistory(history.string(), options).files.empty());
  ASSERT_EQ(finish(startImport(clean, history, dir.path() / "clean.log")), 0);
  const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = dir.path() / c.name, log = dir.path() / "stopped.log";
    const pid_t pid = startImport(data, history, log);
    ASSERT_TRUE(storedASession(data));
    ::kill(pid, c.signal);
    EXPECT_EQ(finish(pid), 128 + c.signal) << readText(log);
    EXPECT_NE(readText(log).find(std::string("Stopped by ") + c.name), std::string::npos)
        << readText(log);
    EXPECT_FALSE(ImportGuard::present(data.string()));
    {
      HeadlessImport launch(data.string(), {history.string()});
      EXPECT_TRUE(launch.storeProblems().empty());
    }
    const fs::path next = dir.path() / "next.log";
    EXPECT_EQ(finish(startImport(data, history, next)), 0) << readText(next);
    testing::expectSameContents(data, clean);
  }
}

// The data folder renamed while an import writes it, and a second import
// started on a new folder at its path: the lock is on the folder, so the
// second import takes the new one; the first writes nothing more there,
// says why and ends with status 1. The new folder then holds what a clean
// import makes, every hand once; the renamed one, imported again, too.
TEST(SharedDataFolder, AFolderRenamedUnderAnImportKeepsOneWriter) {
  ASSERT_TRUE(fs::exists(importTool())) << importTool();
  testing::ScratchDir dir;
  const fs::path history = dir.path() / "history", clean = dir.path() / "clean";
  bench::HistoryOptions options;
  options.seed = 15;
  options.sessions = kStopSessions;
  options.totalHands = kStopSessions * 100;
  ASSERT_FALSE(bench::generateHistory(history.string(), options).files.empty());
  ASSERT_EQ(finish(startImport(clean, history, dir.path() / "clean.log")), 0);
  const std::size_t hands = handRows(clean);

  const fs::path data = dir.path() / "data", moved = dir.path() / "data.moved";
  const fs::path firstLog = dir.path() / "first.log", secondLog = dir.path() / "second.log";
  const pid_t first = startImport(data, history, firstLog);
  ASSERT_TRUE(storedASession(data));
  fs::rename(data, moved);
  const pid_t second = startImport(data, history, secondLog);
  EXPECT_EQ(finish(first), 1) << readText(firstLog);
  EXPECT_NE(readText(firstLog).find("the data folder was moved"), std::string::npos)
      << readText(firstLog);
  EXPECT_EQ(finish(second), 0) << readText(secondLog);
  EXPECT_EQ(handRows(data), hands);
  testing::expectSameContents(data, clean);
  for (const auto& e : fs::recursive_directory_iterator(data))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " left";
  EXPECT_FALSE(ImportGuard::present(data.string()));

  const fs::path again = dir.path() / "again.log";
  EXPECT_EQ(finish(startImport(moved, history, again)), 0) << readText(again);
  EXPECT_EQ(handRows(moved), hands);
}

}  // namespace
}  // namespace tarnwick
