#include "import/Rebuild.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <thread>
#include <unistd.h>

#include "platform/prefs/PrefStore.h"
#include "database/StoreContexts.h"
#include "model/SessionFile.h"
#include "platform/fs/DataFolderLock.h"
#include "platform/log/Log.h"

extern char** environ;

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

int localYear() {
  const time_t now = time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  return tm.tm_year + 1900;
}

// Removes `path` when it exists (a symlink itself, never its target).
std::string removeIfPresent(const fs::path& path) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || !fs::exists(st)) return {};
  if (!fs::remove(path, ec) && ec)
    return "\nThe database file " + path.string() + " could not be deleted: " + ec.message();
  return {};
}

}  // namespace

std::vector<std::string> oldStoreFilePaths(int currentYear) {
  std::vector<std::string> paths = {"sessions.qvdb", "s2/s2.qvdb", "s3/s3.qvdb", "s4/s4.qvdb"};
  for (int year = 2000; year <= currentYear; ++year)
    for (int month = 1; month <= 12; ++month)
      for (int part = 1; part <= 4; ++part)
        paths.push_back(std::to_string(year) + "/" + std::to_string(month) + "/s1" +
                        std::to_string(part) + ".qvdb");
  return paths;
}

std::string deleteStoreFiles(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      std::string error = removeIfPresent(file + suffix);
      if (!error.empty()) {
        logMessage("rebuild", error.substr(1));
        return error;
      }
    }
  }
  return {};
}

int markAllSessionsForAdding(SupportDict& supportDict) {
  int marked = 0;
  for (const auto& [id, entry] : supportDict.entries()) {
    if (entry.hasError() || entry.parseState() == SessionEntry::ParseState::Storing) continue;
    const bool set = supportDict.updateEntry(
        id, [](SessionEntry& e) { e.setParseState(SessionEntry::ParseState::New); });
    if (set) ++marked;
  }
  return marked;
}

RebuildResult rebuildDerivedData(SupportDict& supportDict, StoreContexts* stores,
                                 const RebuildOptions& options,
                                 const std::function<void()>& stopAndJoinImport) {
  RebuildResult result;
  // Nothing may write the stores or SupportDict while they are taken apart.
  if (stopAndJoinImport) stopAndJoinImport();

  // The stores first: when one cannot be deleted nothing else has changed
  // and the rebuild can be asked for again.
  const std::string dataFolder = supportDict.dataFolder();
  // The data folder was moved away from under the program: what its path
  // names now is another folder's (another program's, maybe), not deleted.
  if (leavesLockedFolder(dataFolder)) {
    result.message = "\nThe data folder was moved or replaced: nothing was deleted. Start "
                     "Tarnwick again to rebuild the folder at its place now.";
    logMessage("rebuild", result.message.substr(1));
    return result;
  }
  std::vector<std::string> files;
  if (stores) {
    files = stores->storeFiles();
    stores->closeAll();
  }
  const int year = options.currentYear > 0 ? options.currentYear : localYear();
  for (const std::string& rel : oldStoreFilePaths(year))
    files.push_back((fs::path(dataFolder) / rel).string());
  if (std::string error = deleteStoreFiles(files); !error.empty()) {
    result.message = error;
    return result;
  }

  supportDict.clearFiles();
  // The summaries' results went with the results store: every summary is
  // read again, those of tournaments without an entry too.
  supportDict.clearSummaryFiles();
  for (const auto& [id, entry] : supportDict.entries()) {
    if (options.doReparse) {
      const std::string path = sessionFilePath(dataFolder, entry.date(), id);
      if (!path.empty()) {
        std::error_code ec;
        fs::remove(path, ec);
      }
    }
    supportDict.removeEntry(id);
  }
  supportDict.clearTypeCounts();
  // A new version may read what an earlier one skipped (another game's hand
  // first in a mixed table, a layout it did not know): after a version
  // change every skipped file is read again, once. A rebuild the user asked
  // for keeps them skipped.
  if (options.doRebuild || options.doReparse) supportDict.clearSkipped();

  // A rebuild the user asked for (no version changed) rebuilds and re-parses.
  bool rebuildCopy = options.doRebuild, reparseCopy = options.doReparse;
  if (!rebuildCopy && !reparseCopy) rebuildCopy = reparseCopy = true;
  if (rebuildCopy) supportDict.setDbVersion(options.dbVersion);
  if (reparseCopy) supportDict.setFfVersion(options.ffVersion);
  supportDict.clearCurrent();
  supportDict.setRebuilding(true);
  if (SupportDict::WriteResult w = supportDict.writeSupportDict(); !w) {
    result.message = "\nThe session list could not be saved: " + w.error;
    return result;
  }
  if (rebuildCopy && !reparseCopy) {
    if (markAllSessionsForAdding(supportDict) > 0) supportDict.writeSupportDict();
  }
  result.ok = true;
  return result;
}

pid_t spawnProcess(const std::string& executable, const std::vector<std::string>& args,
                   std::string* error) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    if (error) *error = std::strerror(rc);
    return -1;
  }
  return pid;
}

std::string relaunch(PrefStore& prefs, const std::function<void()>& quit,
                     const std::string& executable, const std::vector<std::string>& arguments) {
  prefs.set("relaunched", "1");
  prefs.sync();
  std::string error;
  // The program's own file by its name, so the successor keeps the
  // program's process name; a file replaced since the start (the link then
  // names a deleted file) is still reached through the link itself.
  std::string path = executable;
  if (executable == "/proc/self/exe") {
    std::error_code ec;
    const fs::path real = fs::read_symlink(executable, ec);
    if (!ec && real.is_absolute() && fs::is_regular_file(real, ec)) path = real.string();
  }
  std::vector<std::string> args = {path};
  args.insert(args.end(), arguments.begin(), arguments.end());
  args.push_back(std::to_string(getpid()));
  if (!executable.empty() && spawnProcess(path, args, &error) < 0) {
    prefs.remove("relaunched");
    prefs.sync();
    error = "Tarnwick could not be started again: " + error;
    logMessage("relaunch", error);
  }
  if (quit) quit();
  return error;
}

pid_t relaunchPredecessorPid(int argc, char** argv) {
  if (argc < 2 || !argv[argc - 1] || !*argv[argc - 1]) return 0;
  long value = 0;
  for (const char* p = argv[argc - 1]; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    value = value * 10 + (*p - '0');
    if (value > 4194304) return 0;  // above any Linux pid
  }
  return static_cast<pid_t>(value);
}

std::vector<std::string> relaunchArguments(int argc, char** argv) {
  const int end = relaunchPredecessorPid(argc, argv) > 0 ? argc - 1 : argc;
  std::vector<std::string> args;
  for (int i = 1; i < end; ++i)
    if (argv[i]) args.emplace_back(argv[i]);
  return args;
}

bool waitForProcessExit(pid_t pid, int timeoutMs) {
  if (pid <= 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    // A process that has ended but was not yet reaped by its parent.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    if (close != std::string::npos && close + 2 < line.size() &&
        (line[close + 2] == 'Z' || line[close + 2] == 'X'))
      return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace tarnwick
