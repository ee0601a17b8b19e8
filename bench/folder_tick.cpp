// The cost of the update timer's import beside a long history: a folder of
// N hand-history files, each recorded as imported (a session entry of its
// own in the session list's bookkeeping, as a player's years of tables
// are), and timer imports run over it. The folder is listed as the program
// lists it after a headless import of the Documents folder's hand
// histories: under its default key and under the import's. Prints, for each N, the wall time of
// the launch's import (the first scan of every file), then of a timer import
// that finds nothing changed (an idle tick), of one that finds a kept file
// touched (written to without a change of size: looked at, nothing to
// read) and of one that finds one new file (median and slowest wall time,
// process CPU mean); then of a tick that walks the folders for the changes
// no notification tells (median wall time, CPU mean), and what such walks
// cost averaged over their period (% of one core). A tick whose cost
// follows the files that exist rather than those that changed shows as a
// rise from one N to the next. The new file's tick also writes what it
// changed of the session list's bookkeeping (sessions.plist): to its
// journal once the file is large.
//
//   bench_folder_tick [--files 1000,10000,100000] [--ticks 20] [--per-folder K]
//                     [--full] [--linked] [--skipped] [--unnotified] [--at DIR] [--keep]
//
// --per-folder K puts the files in folders of K files each (one folder
// without it). --linked gives every file a second link outside the folder,
// as a backup made of hard links (`cp -al`) does. --full: the timer imports
// walk every file, as the import without a user interface does (the program
// follows the folders' changes). --skipped: the N files are kept as skipped
// files (empty ones, recorded with the word "empty"), as a folder of files
// the import does not read is, in place of imported tables.
// --unnotified: the folder is taken as one whose changes are not notified,
// as a network share's or a user-space file system's are (the program tells
// such folders by their file system). --at DIR puts the hand-history
// folders in DIR (a bindfs mount, say; the data folders stay in the
// temporary folder), where the program tells for itself whether their
// changes are notified.
// The new file of a tick is an empty ".txt", which the import skips as
// empty: it must be seen on the tick it is added.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "import/HeadlessImport.h"
#include "model/SessionEntry.h"
#include "support/BenchTiming.h"
#include "support/HistoryGenerator.h"

using namespace tarnwick;
namespace fs = std::filesystem;

namespace {

// A file of `size` bytes dated 2012 (an old table of the player's).
void writeOldFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::write(fd, text.data(), text.size()) < 0) std::perror(path.c_str());
  const struct timespec times[2] = {{1325419200, 0}, {1325419200, 0}};
  ::futimens(fd, times);
  ::close(fd);
}

// N files on disk, each recorded as the one file of a stored cash session
// or (`skipped`) as an empty file the import skipped (`write` false:
// recorded only, the files being there).
void makeHistory(HeadlessImport& import, const fs::path& history, int files, int perFolder,
                 const fs::path& backup, bool skipped, bool write = true) {
  SupportDict& sd = import.supportDict();
  const std::string text = skipped ? "" : "kept table\n";
  for (int i = 0; i < files; ++i) {
    fs::path folder = history;
    if (perFolder > 0) folder /= "f" + std::to_string(i / perFolder);
    if (write && (i % std::max(perFolder, 1) == 0 || perFolder <= 0))
      fs::create_directories(folder);
    char name[96];
    std::snprintf(name, sizeof name, "HH20120101 T%06d - $0.05-$0.10 - USD No Limit Hold'em.txt",
                  i);
    const std::string path = (folder / name).string();
    if (write) writeOldFile(path, text);
    if (write && !backup.empty()) {
      std::error_code ec;
      fs::create_hard_link(path, backup / name, ec);
      if (ec) std::fprintf(stderr, "%s: %s\n", path.c_str(), ec.message().c_str());
    }
    if (skipped) {
      sd.addSkipped(name, path, {"empty", 0, 1325419200});
      continue;
    }
    const std::string id = "2012/01/01 12:00 T" + std::to_string(i);
    SessionEntry e;
    e.setDate("2012/01/01 12:00");
    e.setHeroName("Hero");
    e.setSessionType("Cash");
    e.setSite("PS");
    e.setSeats(6);
    e.setPlayerCount(6);
    e.setRealMoney(true);
    e.setCurrency(1);
    e.setNoLimitBlinds("0.05/0.10");
    e.setGame("1");
    e.setFileRecord(0, path, std::to_string(text.size()), std::to_string(70000000000LL + i));
    sd.setEntry(id, std::move(e));
    sd.setFileSession(name, id);
  }
  // Listed as the program lists a player's folder after a headless import
  // of it: the Documents folder's "HandHistory" it adds at every launch
  // ("1"), and the folder the import was given ("101").
  sd.setFolder("1", history.string() + "/");
  sd.writeSupportDict();
}

struct Options {
  int ticks = 20, perFolder = 0;
  bool full = false, linked = false, skipped = false, unnotified = false;
  fs::path at;  // where the hand-history folders go; empty: beside the data
};

bool run(int files, const Options& o, const fs::path& scratch) {
  const int ticks = o.ticks, perFolder = o.perFolder;
  const bool full = o.full, linked = o.linked, skipped = o.skipped;
  const fs::path base = scratch / ("n" + std::to_string(files));
  const fs::path history = (o.at.empty() ? base : o.at / scratch.filename() / base.filename()) /
                           "history";
  const fs::path data = base / "data";
  std::function<bool(const std::string&)> unnotified;
  if (o.unnotified)
    unnotified = [root = history.string()](const std::string& f) { return f == root; };
  fs::create_directories(history);
  fs::create_directories(data);
  fs::path backup;
  if (linked) fs::create_directories(backup = base / "backup");
  double launchWall = 0, launchCpu = 0;
  bench::Spread idle{}, touched{}, added{};
  int missed = 0;
  {
    HeadlessImport import(data.string(), {history.string()});
    makeHistory(import, history, files, perFolder, backup, skipped);
    if (!full) import.followFolderChanges(true, unnotified);

    const auto start = bench::Clock::now();
    const double cpu0 = bench::processCpuMs();
    import.run(ImportDriver::Sender::Launch);
    launchWall = bench::msSince(start);
    launchCpu = bench::processCpuMs() - cpu0;
    if (import.lastCounts().newSessions + import.lastCounts().updatedSessions != 0) {
      std::fprintf(stderr, "%d files: the launch import found sessions to import\n", files);
      return false;
    }
    // The first tick of a run compares every recent file with its record.
    import.run(ImportDriver::Sender::Timer);

    idle = bench::timeSpread(ticks, [&](int) { import.run(ImportDriver::Sender::Timer); });
    touched = bench::timeSpread(ticks, [&](int i) {
      char name[96];
      std::snprintf(name, sizeof name, "HH20120101 T%06d - $0.05-$0.10 - USD No Limit Hold'em.txt",
                    i % files);
      const fs::path folder =
          perFolder > 0 ? history / ("f" + std::to_string((i % files) / perFolder)) : history;
      ::utimensat(AT_FDCWD, (folder / name).c_str(), nullptr, 0);
      import.run(ImportDriver::Sender::Timer);
    });
    added = bench::timeSpread(ticks, [&](int i) {
      const fs::path folder = perFolder > 0 ? history / "f0" : history;
      writeOldFile((folder / ("new " + std::to_string(i) + ".txt")).string(), "");
      import.run(ImportDriver::Sender::Timer);
      if (import.lastCounts().skippedFiles != 1) ++missed;
    });
  }
  // Ticks that each walk the folders (a period of nothing between walks),
  // beside the same files, recorded the same way in a data folder of their
  // own. Walks that find nothing: a walk looks at the files changed since a
  // little before the last one began, and the files were made and touched
  // just now; they are left to age past that first. (On a folder whose
  // changes are not notified a walk looks at those of the last ten minutes,
  // all of them here: its figure there is that of a walk looking at each.)
  bench::Spread walked{};
  if (!full) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const fs::path walkData = base / "walk-data";
    fs::create_directories(walkData);
    HeadlessImport import(walkData.string(), {history.string()});
    makeHistory(import, history, files, perFolder, backup, skipped, false);
    import.followFolderChanges(true, unnotified, std::chrono::milliseconds(0));
    import.run(ImportDriver::Sender::Launch);
    walked = bench::timeSpread(ticks, [&](int) { import.run(ImportDriver::Sender::Timer); });
  }
  const double walkShare =
      100.0 * walked.cpu / static_cast<double>(kFolderWalkPeriod.count());
  std::printf(
      "%7d %9.1f ms %9.1f ms %9.2f ms %9.2f ms %9.2f ms %9.2f ms %9.2f ms %9.2f ms %9.2f ms %9.2f "
      "ms %9.2f ms %9.2f ms %9.2f ms %10.3f %%\n",
      files, launchWall, launchCpu, idle.median, idle.slowest, idle.cpu, touched.median,
      touched.slowest, touched.cpu, added.median, added.slowest, added.cpu, walked.median,
      walked.cpu, walkShare);
  std::fflush(stdout);
  if (missed)
    std::fprintf(stderr, "%d files: %d new files not seen on their tick\n", files, missed);
  return missed == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts = {1000, 10000, 100000};
  Options o;
  bool keep = false, usage = false;
  for (int i = 1; i < argc && !usage; ++i) {
    const std::string a = argv[i];
    if (a == "--files" && i + 1 < argc) {
      counts = bench::readNumberList(argv[++i]);
      usage = counts.empty();
    } else if (a == "--ticks" && i + 1 < argc) {
      o.ticks = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--per-folder" && i + 1 < argc) {
      o.perFolder = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--full") {
      o.full = true;
    } else if (a == "--linked") {
      o.linked = true;
    } else if (a == "--skipped") {
      o.skipped = true;
    } else if (a == "--unnotified") {
      o.unnotified = true;
    } else if (a == "--at" && i + 1 < argc) {
      o.at = argv[++i];
      usage = !fs::is_directory(o.at);
    } else if (a == "--keep") {
      keep = true;
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: bench_folder_tick [--files 1000,10000,100000] [--ticks N] "
                 "[--per-folder K] [--full] [--linked] [--skipped] [--unnotified] [--at DIR] "
                 "[--keep]\n");
    return 2;
  }
  const fs::path scratch =
      fs::temp_directory_path() / ("tarnwick_bench_folder_tick_" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  std::printf("%7s %12s %12s %12s %12s %12s %12s %12s %12s %12s %12s %12s %12s %12s %12s\n",
              "files", "launch wall", "launch cpu", "idle median", "idle slowest", "idle cpu",
              "touch median", "touch slowest", "touch cpu", "new median", "new slowest", "new cpu",
              "walk median", "walk cpu", "walks/core");
  bool ok = true;
  for (int n : counts) ok = run(n, o, scratch) && ok;
  if (!keep) {
    fs::remove_all(scratch);
    if (!o.at.empty()) fs::remove_all(o.at / scratch.filename());
  }
  return ok ? 0 : 1;
}
