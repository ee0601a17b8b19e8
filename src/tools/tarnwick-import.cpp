// Imports hand-history folders into a data folder without the user
// interface, and prints the end-of-import counts; with --skipped, also every
// skipped file with the word that says why.
//
//   tarnwick-import --data DIR --folder DIR [--folder DIR ...] [--timer] [--skipped]
//                   [--wait SECONDS]
//
// One program or import writes a data folder at a time: on a folder that the
// program or another import is using, the import writes nothing and ends
// with status 3, at once or, with --wait, when the folder is still in use
// after that many seconds.
//
// SIGTERM (a logout, `timeout`) and SIGINT (Ctrl-C) stop the import in
// order: it ends after the session it is storing, with the stores as a
// finished import leaves them, and the next import goes on from there.
// Before the import began (waiting for the folder), they end it at once; a
// second one while it stops ends it at once too, as a kill would.
//
// Exit status: 0 when everything found was imported or skipped for what it
// holds; 1 when a folder cannot be read, the data folder or a store cannot
// be used, or the import stopped for want of room or of the right to write,
// or because the data folder was moved away while it wrote it; 2 for a
// wrong command line; 3 when the data folder is in use; 128 + the signal's
// number (130, 143) when SIGINT or SIGTERM stopped it.

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/SessionList.h"
#include "database/StoreContexts.h"
#include "database/StoreFile.h"
#include "platform/fs/DataFolderLock.h"
#include "import/HeadlessImport.h"
#include "import/HistoryFolders.h"
#include "import/ImportMessages.h"

using namespace tarnwick;
namespace fs = std::filesystem;

namespace {

// Why a hand-history folder cannot be imported ("" when it can).
std::string folderProblem(const std::string& folder) {
  std::error_code ec;
  const fs::file_status st = fs::status(folder, ec);
  if (ec || !fs::exists(st)) return ec ? ec.message() : "no such folder";
  if (!fs::is_directory(st)) return "not a folder";
  fs::directory_iterator it(folder, ec);
  if (ec) return ec.message();
  return {};
}

// Why the data folder cannot be used ("" when it can, or can be made).
std::string dataFolderProblem(const std::string& folder) {
  std::error_code ec;
  const fs::file_status st = fs::status(folder, ec);
  if (!fs::exists(st)) return {};
  if (!fs::is_directory(st)) return "not a folder";
  if (::access(folder.c_str(), R_OK | W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

const char* signalName(int sig) { return sig == SIGINT ? "SIGINT" : "SIGTERM"; }

// SIGTERM and SIGINT, taken by a thread of their own: blocked from the
// start in every thread, they are read from a signal descriptor. Until
// onStop() gives the work a way to stop, a signal ends the process at once
// (nothing is being written); after, the first asks the work to stop and a
// second ends the process at once.
class StopSignals {
 public:
  StopSignals() {
    ::sigemptyset(&set_);
    ::sigaddset(&set_, SIGTERM);
    ::sigaddset(&set_, SIGINT);
    // Before any other thread starts, so that all of them inherit it.
    ::pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    signals_ = ::signalfd(-1, &set_, SFD_CLOEXEC);
    done_ = ::eventfd(0, EFD_CLOEXEC);
    if (signals_ >= 0 && done_ >= 0)
      watcher_ = std::thread([this] { watch(); });
    else
      ::pthread_sigmask(SIG_UNBLOCK, &set_, nullptr);  // they end it at once, as before
  }
  ~StopSignals() {
    if (watcher_.joinable()) {
      const std::uint64_t one = 1;
      (void)!::write(done_, &one, sizeof one);
      watcher_.join();
    }
    if (signals_ >= 0) ::close(signals_);
    if (done_ >= 0) ::close(done_);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  void onStop(std::function<void()> stop) {
    std::lock_guard g(mutex_);
    stop_ = std::move(stop);
  }
  // The signal that asked for the stop; 0 when none came.
  int received() const { return received_.load(); }

 private:
  void watch() {
    for (;;) {
      pollfd fds[2] = {{signals_, POLLIN, 0}, {done_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      signalfd_siginfo info {};
      if (::read(signals_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
      const int sig = static_cast<int>(info.ssi_signo);
      std::function<void()> stop;
      {
        std::lock_guard g(mutex_);
        stop = stop_;
      }
      int expected = 0;
      if (!stop || !received_.compare_exchange_strong(expected, sig)) {
        std::fprintf(stderr, "tarnwick-import: stopped by %s at once\n", signalName(sig));
        std::fflush(nullptr);
        ::_exit(128 + sig);
      }
      std::fprintf(stderr, "tarnwick-import: %s: stopping after the session being stored\n",
                   signalName(sig));
      stop();
    }
  }

  sigset_t set_;
  int signals_ = -1, done_ = -1;
  std::mutex mutex_;
  std::function<void()> stop_;
  std::atomic<int> received_{0};
  std::thread watcher_;
};

int usage() {
  std::fprintf(stderr,
               "usage: tarnwick-import --data DIR --folder DIR [--folder DIR] [--timer] "
               "[--skipped] [--wait SECONDS]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  StopSignals signals;
  std::string data;
  std::vector<std::string> folders;
  bool timer = false, listSkipped = false;
  int waitSeconds = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--data" && i + 1 < argc)
      data = argv[++i];
    else if (a == "--wait" && i + 1 < argc) {
      char* end = nullptr;
      errno = 0;
      const long seconds = std::strtol(argv[++i], &end, 10);
      if (errno || end == argv[i] || *end || seconds < 0 || seconds > 86400) return usage();
      waitSeconds = static_cast<int>(seconds);
    }
    else if (a == "--folder" && i + 1 < argc)
      folders.push_back(argv[++i]);
    else if (a == "--timer")
      timer = true;
    else if (a == "--skipped")
      listSkipped = true;
    else
      return usage();
  }
  if (data.empty() || folders.empty()) return usage();
  // A folder that is not there, or not a folder, is a mistake to tell, not
  // an empty folder.
  for (const std::string& f : folders)
    if (std::string why = folderProblem(f); !why.empty()) {
      std::fprintf(stderr, "tarnwick-import: %s: %s\n", f.c_str(), why.c_str());
      return 1;
    }
  if (std::string why = dataFolderProblem(data); !why.empty()) {
    std::fprintf(stderr, "tarnwick-import: data folder %s: %s\n", data.c_str(), why.c_str());
    return 1;
  }
  // The folder is made (as the import would make it) to hold its lock.
  std::error_code ec;
  if (!fs::exists(data, ec)) {
    fs::create_directories(data, ec);
    if (ec || ::chmod(data.c_str(), 0700) != 0) {
      std::fprintf(stderr, "tarnwick-import: data folder %s: %s\n", data.c_str(),
                   ec ? ec.message().c_str() : std::strerror(errno));
      return 1;
    }
  }
  DataFolderLock lock = DataFolderLock::take(data);
  if (lock.status() == DataFolderLock::Status::InUse && waitSeconds > 0) {
    std::fprintf(stderr, "tarnwick-import: waiting up to %d seconds for %s\n", waitSeconds,
                 data.c_str());
    lock = DataFolderLock::take(data, waitSeconds * 1000);
  }
  switch (lock.status()) {
    case DataFolderLock::Status::Held:
      break;
    case DataFolderLock::Status::InUse:
      std::fprintf(stderr, "tarnwick-import: %s Nothing was imported.\n", lock.error().c_str());
      return 3;
    case DataFolderLock::Status::Failed:
      // Another writer could come in unseen: nothing is written.
      std::fprintf(stderr,
                   "tarnwick-import: the data folder cannot be locked: %s. Nothing was "
                   "imported.\n",
                   lock.error().c_str());
      return 1;
    case DataFolderLock::Status::Unsupported:
      // A file system without locks: the import goes on, as it did before
      // there was a lock; a folder that cannot be written is told below.
      std::fprintf(stderr, "tarnwick-import: the data folder cannot be locked: %s\n",
                   lock.error().c_str());
      break;
  }
  HeadlessImport import(data, folders);
  signals.onStop([&import] { import.cancel(); });
  bool failed = false;
  // Told as the program's window tells them, with the remedy.
  std::vector<StoreProblem> unusable;
  for (const auto& p : import.storeProblems()) {
    if (storeNeedsRebuild(p.status))
      unusable.push_back(p);
    else
      std::fprintf(stderr, "tarnwick-import: %s: %s\n", p.path.c_str(),
                   std::string(storeStatusText(p.status)).c_str());
    failed = true;
  }
  const std::vector<std::string> told = describeStores(unusable, data);
  if (!told.empty())
    std::fprintf(stderr, "%s\n", damagedStoresText(told, true).c_str());
  import.run(timer ? ImportDriver::Sender::Timer : ImportDriver::Sender::Menu);
  ImportCounts c = import.lastCounts();
  // The total the program's status line gives: the sessions its session
  // list shows (without the demonstration sessions it leaves out).
  SessionList list(data);
  import.supportDict().inspect(
      [&](const PlistValue& root) { list.addAllSessionFilesToAllSessionsDict(&root); });
  const int total = static_cast<int>(list.sorted()->size());
  std::printf("%d new, %d updated, %d skipped, %d total sessions\n", c.newSessions,
              c.updatedSessions, c.skippedSessions, total);
  if (c.waitingSessions > 0)
    std::printf("%d session%s still being written\n", c.waitingSessions,
                c.waitingSessions == 1 ? "" : "s");
  if (c.skippedFiles > 0) std::printf("%d files skipped\n", c.skippedFiles);
  if (c.crashedFiles > 0)
    std::printf("%s: the import crashed twice while it read %s (\"crash\" in the skipped "
                "files)\n",
                givenUpFilesText(c.crashedFiles).c_str(), c.crashedFiles == 1 ? "it" : "them");
  if (c.droppedHands > 0) std::printf("%d damaged hands left out\n", c.droppedHands);
  for (const auto& [word, count] : c.otherGameHands)
    std::printf("%d %s hands passed over\n", count, word.c_str());
  // The data folder moved away after the import's last look, while it was
  // being finished: told as when it is found before a session.
  WriteFault fault = c.writeFault;
  if (fault == WriteFault::None && !lock.inPlace()) fault = WriteFault::FolderMoved;
  if (fault != WriteFault::None) {
    std::printf("%s\n", writeFaultText(fault).c_str());
    failed = true;
  }
  if (!c.damagedStores.empty()) {
    // What the import found since the start (a store deleted under it).
    std::vector<std::string> found;
    for (const std::string& sentence : c.damagedStores)
      if (std::find(told.begin(), told.end(), sentence) == told.end()) found.push_back(sentence);
    if (!found.empty()) std::fprintf(stderr, "%s\n", damagedStoresText(found, true).c_str());
    failed = true;
  }
  if (c.cutSessions > 0)
    std::printf("%d sessions kept their first %d hands\n", c.cutSessions, kMaxSessionHands);
  if (listSkipped)
    for (const SkippedFile& f : listSkippedFiles(import.supportDict()))
      std::printf("skipped (%s): %s\n", f.word.c_str(), f.path.c_str());
  import.finish();
  if (!import.supportDict().writeSupportDict()) failed = true;
  if (const int sig = signals.received()) {
    std::printf("Stopped by %s: what was imported is kept; the next import goes on from "
                "there.\n",
                signalName(sig));
    std::fflush(nullptr);
    signals.onStop(nullptr);
    return 128 + sig;
  }
  signals.onStop(nullptr);
  return failed ? 1 : 0;
}
