// The import driver's run: what an import does from the scan's result to its
// counts, and the session loop that reads, parses and prepares each session
// before SessionStoring.cpp stores it. The scan of the folders is in
// FolderScan.cpp.

#include "import/ImportDriver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "database/SessionWriter.h"
#include "import/CashResultsDict.h"
#include "import/FolderChanges.h"
#include "import/HistoryFolders.h"
#include "import/ImportDriverWork.h"
#include "import/ImportGuard.h"
#include "import/LiveTables.h"
#include "import/RecordedFiles.h"
#include "model/DemoSessions.h"
#include "model/SessionFile.h"
#include "import/SessionGrouping.h"
#include "import/SiteParsers.h"
#include "import/SummaryFiles.h"
#include "parsers/HandBuilder.h"
#include "parsers/ParseUtils.h"
#include "parsers/ParserErrors.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/DataFolderLock.h"
#include "platform/log/Log.h"
#include "platform/mem/FreedMemory.h"
#include "platform/text/CForms.h"
#include "platform/threads/OrderedPipeline.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace fs = std::filesystem;

namespace import_files {

bool statFile(const std::string& path, int64_t& size, int64_t& mtime) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  size = static_cast<int64_t>(st.st_size);
  mtime = static_cast<int64_t>(st.st_mtime);
  return true;
}

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

int64_t nowSeconds() { return static_cast<int64_t>(::time(nullptr)); }

}  // namespace import_files

using namespace import_files;

namespace {

// The date a client names a hand-history file by ("HH20090512 ...",
// "FT20090512 ..."): the first eight digits in a row of its name, from
// 19000101 on; empty when there are none.
std::string_view fileNameDate(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t run = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    run = (name[i] >= '0' && name[i] <= '9') ? run + 1 : 0;
    if (run == 8) {
      const std::string_view date = name.substr(i - 7, 8);
      if (date >= "19000101" && (i + 1 == name.size() || name[i + 1] < '0' || name[i + 1] > '9'))
        return date;
    }
  }
  return {};
}

// Whether `name` is that of the temporary file a write of a ".plist" file
// makes beside it (".<name>.plist.XXXXXX") before renaming it over the file.
bool isTemporaryPlistName(const std::string& name) {
  constexpr std::size_t kSuffix = 7;  // ".XXXXXX"
  if (name.size() < 1 + 6 + kSuffix || name[0] != '.' || name[name.size() - kSuffix] != '.')
    return false;
  for (std::size_t i = name.size() - kSuffix + 1; i < name.size(); ++i)
    if (!isAsciiAlnum(name[i])) return false;
  return name.compare(name.size() - kSuffix - 6, 6, ".plist") == 0;
}

bool allDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return isAsciiDigit(c); });
}

// Removes the temporary files of session files and of the session list that
// a stop of the program between a write and its rename left in the data
// folder, each made before `before` (so that no write of this process is
// touched; the folder's lock keeps every other one out).
void removeLeftTemporaryFiles(const std::string& dataFolder, fs::file_time_type before) {
  std::error_code ec;
  auto sweep = [&](const fs::path& folder) {
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code fec;
      if (!isTemporaryPlistName(it->path().filename().string()) ||
          !it->is_regular_file(fec) || it->last_write_time(fec) >= before || fec)
        continue;
      if (fs::remove(it->path(), fec))
        logMessage("import", "removed " + it->path().string() + ", left by a stopped write");
    }
    ec.clear();
  };
  sweep(dataFolder);
  for (fs::directory_iterator year(dataFolder, ec), end; !ec && year != end; year.increment(ec)) {
    std::error_code yec;
    if (!allDigits(year->path().filename().string()) || !year->is_directory(yec) ||
        year->is_symlink(yec))
      continue;
    for (fs::directory_iterator month(year->path(), yec); !yec && month != end;
         month.increment(yec)) {
      std::error_code mec;
      if (allDigits(month->path().filename().string()) && month->is_directory(mec) &&
          !month->is_symlink(mec))
        sweep(month->path());
    }
  }
}

// Why a file cannot be read ("Permission denied", "Is a directory", ...);
// empty when it can.
std::string whyUnreadable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  char c = 0;
  std::string why;
  if (::read(fd, &c, 1) < 0) why = std::strerror(errno);
  ::close(fd);
  return why;
}

// Whether a file's last line has no line end yet (its writer is in the
// middle of it): the last byte is no line feed or carriage return, nor one
// of them in UTF-16 little-endian. An empty file or one that cannot be read
// is not.
bool endsInsideALine(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  char tail[2] = {0, 0};
  bool cut = false;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    const off_t n = std::min<off_t>(st.st_size, 2);
    if (::pread(fd, tail + (2 - n), static_cast<std::size_t>(n), st.st_size - n) == n) {
      auto lineEnd = [](char c) { return c == '\n' || c == '\r'; };
      cut = !lineEnd(tail[1]) && !(n == 2 && tail[1] == '\0' && lineEnd(tail[0]));
    }
  }
  ::close(fd);
  return cut;
}

// The files (paths) of every session whose store, or whose index and
// statistics records, an import left unfinished (a stop of the program, a
// failed commit): the scan reads them again, whichever session of the file
// they are filed under.
std::set<std::string> filesOfUnfinishedSessions(const SupportDict& sd) {
  std::set<std::string> paths;
  sd.inspect([&](const PlistValue& root) {
    for (const auto& [key, value] : root.dictItems()) {
      if (SupportDict::isSpecialKey(key) || !value.isDict()) continue;
      const SessionEntryView entry(value);
      if (entry.hasError() || (!entry.hasParseState() && !entry.writersPending())) continue;
      for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
        const std::string path = entry.filePath(n);
        if (path.empty()) break;
        paths.insert(path);
      }
    }
  });
  return paths;
}

// The files recorded in the session entries (full path -> session id): a
// session's hand histories and summaries, and the summaries of tournaments
// without an entry.
std::map<std::string, std::string> recordedFiles(const SupportDict& sd) {
  std::map<std::string, std::string> paths;
  sd.inspect([&](const PlistValue& root) {
    for (const auto& [key, value] : root.dictItems()) {
      if (key == SupportDict::kSummaryFiles) {
        for (const auto& [tournament, path] : value.dictItems())
          if (path.isString()) paths.emplace(path.asString(), tournament);
        continue;
      }
      if (SupportDict::isSpecialKey(key) || !value.isDict()) continue;
      const SessionEntryView entry(value);
      if (entry.hasError()) continue;
      for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
        const std::string path = entry.filePath(n);
        if (path.empty()) break;
        paths.emplace(path, key);
      }
    }
  });
  return paths;
}

// Every skipped file (path -> its word), as the skipped list names them.
// The files are not looked at: a scan of every file forgets the gone ones
// before it counts, and a file it skipped was there when it read it.
std::map<std::string, std::string> skippedFileWords(const SupportDict& sd) {
  std::map<std::string, std::string> words;
  for (const SkippedFile& f : listSkippedFiles(sd, false)) words.emplace(f.path, f.word);
  return words;
}

// The skipped files that were not skipped before, or were for another word.
std::set<std::string> newlySkippedFiles(const std::map<std::string, std::string>& before,
                                        const SupportDict& sd) {
  std::set<std::string> paths;
  for (const auto& [path, word] : skippedFileWords(sd)) {
    auto it = before.find(path);
    if (it == before.end() || it->second != word) paths.insert(path);
  }
  return paths;
}

// Bytes of hand history a second, when no import measured it yet on this
// machine: a cautious figure (the benchmark's import reads two to three).
constexpr double kDefaultImportRate = 1'000'000;

// The title line of the first hand of a parsed session that the sessions
// store cannot take (its numbers contradict one another), or "" when it
// takes every hand; `known`: the first hands known to be storable.
std::string unstorableHandTitle(const SessionFile& session, bool cash, std::size_t known = 0) {
  const int n = SessionWriter::firstUnstorableHand(session, cash, static_cast<int>(known) + 1);
  const SessionHand* held = session.hand(n);
  if (!held) return {};
  const SessionHand& hand = *held;
  if (hand.streets.empty() || hand.streets[0].empty()) return {};
  const SessionAction& title = hand.streets[0][0];
  if (title.ac != ac::kText) return {};
  return title.tx.substr(0, title.tx.find('\n'));
}

// The game a table group is parsed as: hold'em when any of its hands is
// (the parse passes the others over), else the game of its first hand.
int groupGameType(const std::vector<std::string>& lines, std::string_view prefix) {
  int first = 0;
  for (const std::string& l : lines) {
    if (l.compare(0, prefix.size(), prefix) != 0) continue;
    const int type = importGameType(l);
    if (type >= 1 && type <= 3) return type;
    if (first == 0) first = type;
  }
  return first;
}

}  // namespace

int importGameType(const std::string& title) {
  const int type = ParseUtils::getGameType(title);
  // No-limit and pot-limit games other than hold'em are Omaha only when the
  // title says so: draw and other games are "game", not "omaha".
  if ((type == 12 || type == 14) && ParseUtils::scanForString("Omaha", title, 0) <= 0)
    return kParseGame;
  return type;
}

ImportDriver::ImportDriver(SupportDict& supportDict, std::string dataFolder, ImportStores& stores,
                           ImportUi& ui)
    : sd_(supportDict),
      dataFolder_(std::move(dataFolder)),
      stores_(stores),
      ui_(ui),
      guard_(dataFolder_),
      liveTables_(std::make_unique<LiveTables>()),
      shownGrowth_(std::make_unique<ShownGrowth>()) {}

ImportDriver::~ImportDriver() { thread_.stopAndJoin(); }

void ImportDriver::join() {
  thread_.waitUntilIdle();
  thread_.joinIfIdle();
}

ImportCounts ImportDriver::lastCounts() const {
  std::lock_guard g(stateMutex_);
  return lastCounts_;
}

LiveSessions ImportDriver::liveSessions() const {
  std::lock_guard g(stateMutex_);
  return live_sessions_dict;
}

void ImportDriver::setShownSession(const std::string& id) {
  std::lock_guard g(stateMutex_);
  shownSession_ = id;
}

std::string ImportDriver::shownSession() const {
  std::lock_guard g(stateMutex_);
  return shownSession_;
}

void ImportDriver::followFolderChanges(std::function<bool(const std::string&)> unnotified,
                                       std::chrono::milliseconds walkPeriod) {
  changes_ = std::make_unique<FolderChanges>(std::move(unnotified), walkPeriod);
  recorded_ = std::make_unique<RecordedFiles>();
  sd_.keepChanges();
  wholeNext_ = true;
}

void ImportDriver::prepareBookkeeping(bool whole,
                                      const std::set<std::string, std::less<>>& changed) {
  skipWordsBefore_.reset();
  if (whole) {
    sd_.markUnfinishedStoresNew();
    unfinishedFiles_ = filesOfUnfinishedSessions(sd_);
    if (!recorded_) {
      recordedFiles_ = recordedFiles(sd_);
      return;
    }
    // Made from SupportDict as it stands: what changed so far is in it.
    recorded_->rebuild(sd_);
    sd_.takeChanges();
    return;
  }
  // Only what changed since the last import: the sessions it left
  // unfinished are the only ones that may be, a store it cut short is
  // redone, as at the start of every import.
  recorded_->update(sd_, changed);
  const std::vector<std::string> unfinished(recorded_->unfinished().begin(),
                                            recorded_->unfinished().end());
  for (const std::string& id : unfinished) {
    auto entry = sd_.entry(id);
    if (!entry || entry->parseState() != SessionEntry::ParseState::Storing) continue;
    sd_.updateEntry(id, [](SessionEntry& e) {
      if (e.parseState() == SessionEntry::ParseState::Storing)
        e.setParseState(SessionEntry::ParseState::New);
    });
  }
  unfinishedFiles_ = recorded_->unfinishedFiles(sd_);
  skipWordsBefore_.emplace();
}

void ImportDriver::keepUpWithChanges() {
  skipWordsBefore_.reset();
  if (!changes_) return;
  SupportDict::Changes mine = sd_.takeChanges();
  // A change that may have touched anything (made meanwhile on another
  // thread): the next import makes everything anew.
  if (mine.all)
    wholeNext_ = true;
  else
    recorded_->update(sd_, mine.keys);
}

bool ImportDriver::newfiles(Sender sender) {
  if (thread_.start([this, sender] { runImport(sender); })) return true;
  if (sender != Sender::Timer) ui_.setTableMessage("\nPlease wait for importing to finish");
  return false;
}

bool ImportDriver::parseHistoryFiles(Sender sender) {
  return thread_.runHere([this, sender] { runImport(sender); });
}

// The import itself. A cancel given at any time since the import was asked
// for is seen here: nothing resets it.
void ImportDriver::runImport(Sender sender) {
  if (new_session_limit && sender == Sender::Timer) return;
  ImportGuard::protectThisThread();
  // What others changed in SupportDict since the last import (the user's
  // choices on the main thread); what this import changes is kept up with
  // at its end, however it ends.
  SupportDict::Changes others;
  if (changes_) others = sd_.takeChanges();
  struct KeepUp {
    ImportDriver& d;
    ~KeepUp() { d.keepUpWithChanges(); }
  } keepUp{*this};
  faultsBefore_ = writeFaultCount();
  // The data folder was moved away from under the program: nothing more is
  // written at its path, which names another folder now (or none). Told at
  // the end of every import asked for from then on.
  if (leavesLockedFolder(dataFolder_)) {
    ImportCounts counts;
    counts.writeFault = writeFaultSince(faultsBefore_);
    publishCounts(counts);
    return;
  }
  // Files an import was reading when the program stopped are read again
  // (or skipped after a second crash); a store cut short is redone.
  const int crashed = guard_.recover(sd_);
  if (!sweptTemporaryFiles_) {
    sweptTemporaryFiles_ = true;
    removeLeftTemporaryFiles(dataFolder_, created_);
  }
  // Following the folders' changes, a timer import looks at what changed,
  // unless the files' records changed otherwise (the skipped files let go,
  // a folder added) or a stop of the program left files to read again.
  wholeScan_ = true;
  if (changes_) {
    bool recordsChanged = others.all || wholeNext_ || guard_.foundStop();
    for (const char* key : {SupportDict::kFiles, SupportDict::kSkipped, SupportDict::kReasons,
                            SupportDict::kSummaryFiles, SupportDict::kFolders,
                            SupportDict::kInterrupted})
      recordsChanged = recordsChanged || others.keys.count(key) > 0;
    wholeNext_ = false;
    wholeScan_ = changes_->begin(historyFolders(), sender != Sender::Timer || recordsChanged);
  }
  // The skipped files as they stand: those this import adds are its count
  // of skipped files, the very files the skipped list and its copy hold.
  std::map<std::string, std::string> skippedBefore;
  if (wholeScan_) skippedBefore = skippedFileWords(sd_);
  // A launch import that goes no further than its scan (answered "Later",
  // or after an import cancelled in the last run) records the files the
  // scan skipped but tells none of them: the next import that ends tells
  // them with its own.
  auto holdBackSkipped = [&] {
    untoldSkipped_.merge(newlySkippedFiles(skippedBefore, sd_));
  };
  prepareBookkeeping(wholeScan_, others.keys);
  rereadWords_.clear();

  ScanResult result;
  recordsMoved_ = false;
  scan(sender, result);
  if (recordsMoved_) sd_.writeSupportDict();
  if (changes_) changes_->end();
  // A scan of every file forgets the files skipped that are gone.
  if (wholeScan_ && !cancelled()) forgetGoneSkippedFiles(sd_);
  guard_.finish();
  recordedFiles_.clear();
  // A scan cut short by a cancel lists only some of the files.
  if (!cancelled()) clearInterruptedOutside(result.work);
  if (changes_) {
    lookAgain_.clear();
    for (const auto& w : result.work)
      for (const auto& slot : w.fileSlots) {
        lookAgain_.insert(slot.file);
        noteSkipWord(slot.file);
      }
  }

  // Counts: each session found once, whichever files hold it.
  std::set<std::string> found = result.extraIds;
  int newDemos = 0;
  for (const auto& w : result.work) {
    found.insert(w.id);
    if (!sd_.hasEntry(w.id) && !w.fileSlots.empty() && isDemoWork(w.fileSlots.front().file))
      ++newDemos;
  }
  int known = 0;
  for (const auto& id : found)
    if (sd_.hasEntry(id)) ++known;
  int newCount = static_cast<int>(found.size()) - known;
  if (new_session_limit) newCount = std::min(newCount, 500);
  int total = newCount + known;
  // New demonstration sessions that the session list will leave out (the
  // user has a history of his own) are not counted in what the user reads.
  hiddenDemos_ = 0;
  if (newDemos > 0) {
    int listable = 0;
    for (const auto& [id, entry] : sd_.entries())
      if (!entry.hasError()) ++listable;
    if (listable + newCount >= kDemoLeaveOutThreshold)
      hiddenDemos_ = std::min(newDemos, kDemoLeaveOutMax);
  }
  const int shownTotal = total - hiddenDemos_;

  ImportCounts counts;
  counts.summaryStored = result.summaryStored;
  counts.skippedFiles = result.skippedFiles;
  counts.crashedFiles = crashed;
  // Before it starts, the import is estimated from the bytes it will read
  // at the rate the last import on this machine read them.
  const double estimate =
      static_cast<double>(result.bytesToRead) / sd_.importRate().value_or(kDefaultImportRate);

  // The import started at launch may ask first, or greet a first run (not
  // when it was cancelled meanwhile: the program is quitting).
  if (sender == Sender::Launch && !mandatory_rebuild && !user_clicked_rebuild && !cancelled()) {
    const bool listEmpty = ui_.sessionCount() == 0;
    bool addNow = true;
    if (shownTotal > 0 && sd_.addingCancelled()) {
      sd_.clearAddingCancelled();
      holdBackSkipped();
      sd_.writeSupportDict();
      return;
    }
    if (shownTotal > 0 && sd_.rebuilding()) {
      sd_.setRebuilding(false);
    } else {
      // The windows count what the import will store: not the files of
      // other games it skips, nor a session whose only hand is cut short
      // (skipped, or passed over while its client is still writing it).
      // With nothing to store there is nothing to ask; the import still
      // runs, to skip those files and tell what it passed over.
      int asked = 0;
      if (shownTotal > 0) {
        const Foreseen foreseen = foreseeSessions(result, nowSeconds());
        const int foreseenNew =
            new_session_limit ? std::min(foreseen.newSessions, 500) : foreseen.newSessions;
        asked = std::max(0, foreseenNew + foreseen.knownSessions - hiddenDemos_);
      }
      if (cancelled()) {
        // Quitting while it looked: nothing is asked, and nothing stored.
      } else if (asked > 0 && !listEmpty) {
        addNow = ui_.promptUserToAddNewSessions(asked, estimate);
      } else if (asked > 0) {
        if (!rebuild_just_called && !sd_.typeCount(0)) ui_.showWelcomeWindow(asked, estimate);
      } else if (listEmpty) {
        ui_.showNoSessionsWindow();
      }
    }
    if (!addNow) {
      // Later: no session of the scan is imported; this run reads recent
      // files only. The files it skipped stay skipped, and are told by the
      // next import.
      new_sessions_only = true;
      holdBackSkipped();
      return;
    }
  }

  if (total > 0) {
    // Bookkeeping is written at most once a second while sessions are
    // stored, and whole at the end.
    sd_.setWriteCoalescing(1.0);
    bytesRead_ = 0;
    const auto start = std::chrono::steady_clock::now();
    loopStart_ = start;
    runSessions(sender, result, total, counts);
    // Idle until the next import: the writers' logs go back into the store
    // files, and what the sessions' parses and writes took goes back to the
    // system (a long live table's import otherwise leaves the process as
    // large as its biggest session made it).
    if (counts.newSessions + counts.updatedSessions > 0) {
      stores_.writeBack();
      // A live table's imports come every few seconds and free little each:
      // their memory goes back once a minute, the walk over the allocator's
      // pages costing more than what a single one frees.
      const auto now = std::chrono::steady_clock::now();
      if (sender != Sender::Timer || now - lastMemoryReturn_ >= std::chrono::seconds(60)) {
        returnFreedMemory();
        lastMemoryReturn_ = now;
      }
    }
    noteImportRate();
    sd_.setWriteCoalescing(0);
  } else if (counts.skippedFiles > 0 || !untoldSkipped_.empty()) {
    sd_.writeSupportDict();
  }

  // One count of skipped files wherever it is shown: the files this import
  // added to the skipped list, and those an import held back added before,
  // as long as the list still holds them.
  std::set<std::string> skippedNow =
      wholeScan_ ? newlySkippedFiles(skippedBefore, sd_) : newlySkippedNoted();
  if (!untoldSkipped_.empty()) {
    const std::map<std::string, std::string> listed = skippedFileWords(sd_);
    for (const std::string& path : untoldSkipped_)
      if (listed.count(path) && !skippedFileGone(path)) skippedNow.insert(path);
    untoldSkipped_.clear();
  }
  counts.skippedFiles = static_cast<int>(skippedNow.size());
  // The kinds of the new sessions were added to the counts SupportDict keeps
  // (the program's panes read them) with their entries.
  if (cancelled()) sd_.writeSupportDict();
  counts.writeFault = writeFaultSince(faultsBefore_);
  if (total > 0) counts.damagedStores = stores_.damagedStores();
  if (counts.writeFault != WriteFault::None)
    logMessage("import", counts.writeFault == WriteFault::DiskFull ? "stopped: the disk is full"
                         : counts.writeFault == WriteFault::FolderMoved
                             ? "stopped: the data folder was moved"
                             : "stopped: the data folder cannot be written");
  ui_.endAdding();
  publishCounts(counts);
}

void ImportDriver::publishCounts(const ImportCounts& counts) {
  LiveSessions live;
  {
    std::lock_guard g(stateMutex_);
    lastCounts_ = counts;
    live = live_sessions_dict;
  }
  ui_.importFinished(counts, live);
}

// ------------------------------------------------------- the session loop

void ImportDriver::runSessions(Sender sender, ScanResult& scan, int total, ImportCounts& counts) {
  counts.ran = true;
  bool userImport = sender != Sender::Timer;
  // The demonstration sessions the list leaves out are not counted.
  const int shownTotal = total - hiddenDemos_;
  if (userImport && total > 1) ui_.showAddingWindow(shownTotal);
  std::set<std::string> done;
  auto start = std::chrono::steady_clock::now();
  int64_t now = nowSeconds();
  // A table not read for ten minutes was closed: what was kept of it goes
  // (it is read whole should it grow again).
  liveTables_->forgetIdle(now, 600);
  // Sessions are taken from the end of the list, newest first by the date
  // their first file is named by across the clients and the folders: the
  // writer then goes through each month's store files once, not once for
  // each client's files.
  std::vector<WorkItem> order(std::make_move_iterator(scan.work.rbegin()),
                              std::make_move_iterator(scan.work.rend()));
  scan.work.clear();
  newestFirst(order);

  // Worker threads read and parse the next sessions while this thread
  // stores them in order. While files are suspected of a crash of the
  // program, none reads ahead: the guard's mark then names only the files
  // of the session being read, so that a second crash counts against them
  // alone.
  int threads = importThreads > 0 ? importThreads
                                  : static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, 16);
  // No more workers than sessions: a timer import of a table or two starts
  // one or two, not one per core, every few seconds.
  threads = std::min(threads, static_cast<int>(std::max<std::size_t>(order.size(), 1)));
  if (guard_.foundCrash() || !sd_.interrupted().empty()) threads = 1;
  const std::size_t lookahead = threads == 1 ? 0 : static_cast<std::size_t>(2 * threads);
  // Hand history read ahead and not yet stored, at most: a session parsed,
  // serialised and prepared for the stores takes about fifteen times its
  // text, so a few long tables must not be worked on at once.
  constexpr int64_t kBytesAhead = 4 << 20;

  // Session files staged a few sessions ahead are synced meanwhile, so the
  // storing thread seldom waits for the disk before it renames them.
  stagedFiles_ = std::make_unique<StagedFiles>(
      dataFolder_, threads > 1 ? StagedFiles::Sync::Ahead : StagedFiles::Sync::OnCommit);
  const bool holdWriters = stores_.holdsWriterCommits();
  if (holdWriters) stores_.holdWriterCommits(true);
  {
    OrderedPipeline<SessionWork> pipeline(
        order.size(), threads, lookahead, kBytesAhead,
        [&](std::size_t i) { return prepareSession(order[i], now); },
        [&](std::size_t i) {
          int64_t bytes = 0;
          for (const auto& slot : order[i].fileSlots) {
            int64_t size = 0, mtime = 0;
            if (statFile(slot.file, size, mtime)) bytes += size;
          }
          return bytes;
        },
        [&](SessionWork& work) { dropSession(work); });
    // A full disk, a data folder that cannot be written or that was moved
    // away end the import after the session they were met in (a folder
    // moved is looked for before each session).
    std::size_t taken = 0;
    for (std::size_t i = 0; i < order.size() && !cancelled() &&
                            !leavesLockedFolder(dataFolder_) &&
                            writeFaultSince(faultsBefore_) == WriteFault::None;
         ++i) {
      SessionWork work = pipeline.take(i);
      storeSession(sender, work, done, counts);
      pipeline.retire(std::move(work));
      taken = i + 1;
      if (userImport && total > 1) {
        double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ui_.addingProgress(counts.newSessions + counts.updatedSessions -
                               std::min(counts.newDemoSessions, hiddenDemos_),
                           shownTotal, secs);
      }
    }
    // The sessions a write fault or a cancel left unstored: the next scan
    // reads their files again, though they have not changed since this one.
    for (std::size_t i = taken; i < order.size(); ++i)
      for (const auto& slot : order[i].fileSlots) live_file_dict.erase(fileNameOf(slot.file));
  }
  if (holdWriters) {
    commitHeld();
    stores_.holdWriterCommits(false);
  }
  stagedFiles_->finish();
  stagedFiles_.reset();
  // Every session the loop stored is listed before the mark goes: a
  // session stored and not listed is one an import stopped before it
  // listed it.
  sd_.flushSupportDict();
  std::lock_guard g(progressMutex_);
  inProgress_.clear();
  guard_.finish();
}

void ImportDriver::newestFirst(std::vector<WorkItem>& order) {
  std::vector<std::pair<std::string_view, std::size_t>> keys;
  keys.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    keys.emplace_back(order[i].fileSlots.empty() ? std::string_view()
                                                 : fileNameDate(order[i].fileSlots[0].file),
                      i);
  // A file named by no date keeps its place after the dated ones.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<WorkItem> sorted;
  sorted.reserve(order.size());
  for (const auto& [key, i] : keys) sorted.push_back(std::move(order[i]));
  order = std::move(sorted);
}

void ImportDriver::commitHeld() {
  // The results of a session whose records could not be read back for its
  // writers may be held with no session waiting: committed all the same.
  const bool saved = stores_.commitHeldWriters();
  if (heldSessions_.empty()) return;
  if (saved) {
    for (const auto& name : heldSessions_) {
      if (storing_.count(name))
        finished_.push_back(name);  // with the other sessions of its files
      else
        sd_.updateEntry(name, [](SessionEntry& e) { e.clearWritersPending(); });
    }
    sd_.writeSupportDict();
  }
  heldSessions_.clear();
}

void ImportDriver::markInProgress(const std::vector<std::string>& paths, bool add) {
  std::lock_guard g(progressMutex_);
  for (const auto& p : paths) {
    if (add) {
      ++inProgress_[p];
    } else if (auto it = inProgress_.find(p); it != inProgress_.end() && --it->second <= 0) {
      inProgress_.erase(it);
    }
  }
  if (inProgress_.empty()) {
    guard_.end();
    return;
  }
  std::vector<std::string> all;
  all.reserve(inProgress_.size());
  for (const auto& [p, n] : inProgress_) all.push_back(p);
  guard_.begin(all);
}

namespace {
std::atomic<ParseHookForTesting> g_parseHook{nullptr};
}  // namespace

void setParseHookForTesting(ParseHookForTesting hook) { g_parseHook = hook; }

ImportDriver::GroupParse ImportDriver::parseGroup(int site, int gameType,
                                                  std::vector<std::string> lines,
                                                  const std::string& name, bool live,
                                                  bool lastLineCut, HandBuilder& hand) {
  if (const ParseHookForTesting hook = g_parseHook.load()) hook(name);
  GroupParse r;
  const std::string_view prefix = handTitlePrefix(site);
  auto isTitle = [&](const std::string& l) { return !prefix.empty() && startsWith(l, prefix); };

  // A table longer than a session may be keeps its first hands.
  int titles = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!isTitle(lines[i]) || ++titles <= maxSessionHands) continue;
    lines.resize(i);
    r.cut = true;
    logMessage("import", "only the first " + std::to_string(maxSessionHands) +
                             " hands are kept of " + name);
    break;
  }

  // The parser of the site and game, from the one table of them.
  if (ParserChoice choice = chooseParser(site, gameType, hand); !choice.parser) {
    r.code = choice.refused;
    return r;
  }

  // A damaged hand fails the parse and names itself: it is left out and the
  // rest parsed again, so the session keeps every complete hand before it
  // and the hands after it that read. Past kMaxDroppedHands damaged hands
  // the session keeps the hands before the next one.
  ParseError firstError = kParseOk;
  bool tailCut = false;
  for (;;) {
    const uint64_t outOfRange = ParseUtils::outOfRangeAmounts();
    // A parser of its own for each try: nothing of a failed one carries over.
    ParseResult parsed = chooseParser(site, gameType, hand).parser->parse({lines, name, live});
    ParseError code = parsed.error;
    r.hud = parsed.ok() ? parsed.hudTable : std::string();
    r.entry = parsed.ok() ? std::move(parsed.entry) : SessionEntry();
    r.session = parsed.ok() ? std::move(parsed.session) : SessionFile();
    std::string failed = parsed.failedTitle;
    if (code != kParseOk && parsed.cutOff) {
      // The hand the client is still writing, and no complete one before
      // it: read once it is written. Nothing is damaged.
      r.code = kParseTruncated;
      r.waiting = true;
      return r;
    }
    // An amount out of range reads as unreadable, which fails its hand as if
    // it were cut short (or has it left out): it is told as what it is.
    const bool amountOutOfRange = ParseUtils::outOfRangeAmounts() != outOfRange;
    // Every hand stepped over: nothing of the session reads.
    if (code == kParseOk && r.session.hands.empty() && parsed.handsLeftOut > 0)
      code = kParseCorrupted;
    if (code == kParseOk && (!r.session.hands.empty() || !amountOutOfRange)) {
      // A hand the parser read but whose numbers contradict one another
      // (a seat line written twice, a tournament stack of 0) cannot be
      // stored: it is left out like a hand that does not read.
      failed = unstorableHandTitle(r.session, r.entry.isCash());
      // Seat stretches the store cannot take come of a text read wrongly
      // (a title taken for another kind of table): damaged, as a whole.
      const bool playersStorable = SessionWriter::playersStorable(r.session);
      if (!playersStorable) failed.clear();
      if (playersStorable && (failed.empty() || tailCut ||
                              std::find(lines.begin(), lines.end(), failed) == lines.end())) {
        r.code = kParseOk;
        r.otherGames = std::move(parsed.otherGameHands);
        // Hands the parser stepped over itself are left out as well.
        if (parsed.handsLeftOut > 0) {
          r.dropped += parsed.handsLeftOut;
          logMessage("import", std::to_string(parsed.handsLeftOut) +
                                   " damaged hands are left out of " + name);
        }
        return r;
      }
      code = kParseCorrupted;
    }
    if (amountOutOfRange) code = kParseAmount;
    if (failed.empty() || tailCut) {
      if (firstError == kParseOk) firstError = code;
      break;
    }
    // The failed hand's title (a parser may take a damaged title for one).
    auto at = std::find(lines.begin(), lines.end(), failed);
    if (at == lines.end()) break;
    auto next = std::find_if(at + 1, lines.end(), isTitle);
    // The newest hand of a live file that does not read is the one its
    // client is still writing (its last line is cut, or its summary has not
    // come yet): read once it is written, and nothing is damaged.
    if (live && next == lines.end() &&
        (lastLineCut || !ParseUtils::handWrittenWhole(std::span<const std::string>(
                            &*at, static_cast<std::size_t>(lines.end() - at))))) {
      lines.erase(at, lines.end());
      if (std::any_of(lines.begin(), lines.end(), isTitle)) continue;
      // Nothing before it reads: the session waits for it, unless the
      // hands before it were damaged.
      if (r.dropped > 0) break;
      r.code = kParseTruncated;
      r.waiting = true;
      return r;
    }
    if (firstError == kParseOk) firstError = code;
    if (r.dropped >= kMaxDroppedHands) {
      r.dropped += static_cast<int>(std::count_if(at, lines.end(), isTitle));
      next = lines.end();
      tailCut = true;
    } else {
      ++r.dropped;
    }
    logMessage("import", "a damaged hand is left out of " + name + ": " + failed.substr(0, 80));
    lines.erase(at, next);
    if (std::none_of(lines.begin(), lines.end(), isTitle)) break;
  }
  // No hand is complete: the session fails with its first hand's error,
  // and the hands stepped over are told as left out.
  r.code = firstError;
  return r;
}

void ImportDriver::dropSession(SessionWork& work) {
  for (auto& g : work.groups)
    if (g.staged) {
      StagedFiles::discard(*g.staged);
      g.staged.reset();
    }
  if (work.marked) {
    std::vector<std::string> paths;
    for (const auto& f : work.handFiles) paths.push_back(f.file);
    markInProgress(paths, false);
    work.marked = false;
  }
}

ImportDriver::Foreseen ImportDriver::foreseeSessions(const ScanResult& scan, int64_t now) {
  std::set<std::string> listed;
  for (const WorkItem& w : scan.work) listed.insert(w.id);
  std::set<std::string> stored = scan.storedExtraIds;
  for (const WorkItem& w : scan.work) {
    if (w.stores) {
      stored.insert(w.id);
      continue;
    }
    if (cancelled()) break;
    // Read and parsed as the session loop will: a file of another game, or
    // whose only hand is cut short, gives no session to store.
    const SessionWork work = prepareSession(w, now, true);
    for (const GroupWork& g : work.groups) {
      if (g.parse.code != kParseOk ||
          sessionFilePath(dataFolder_, g.parse.entry.date(), g.name).empty())
        continue;
      // Another known session of the files is stored again only when it
      // was left unfinished.
      if (auto entry = sd_.entry(g.name);
          entry && !listed.count(g.name) && !entry->hasParseState() && !entry->writersPending())
        continue;
      stored.insert(g.name);
    }
  }
  // The files read here are no longer in progress.
  guard_.finish();
  Foreseen foreseen;
  for (const std::string& id : stored)
    ++(sd_.hasEntry(id) ? foreseen.knownSessions : foreseen.newSessions);
  return foreseen;
}

ImportDriver::SessionWork ImportDriver::prepareSession(const WorkItem& item, int64_t now,
                                                       bool foresee) {
  // A crash while this thread parses is caught, a stack overflow too.
  ImportGuard::protectThisThread();
  SessionWork work;
  work.id = item.id;
  work.needsUpdate = item.needsUpdate;
  // Files in hand order; summaries filed with the session are not hand text.
  // A file listed twice under two hand ids (its recorded one damaged) is
  // read once.
  for (const auto& s : item.fileSlots) work.listed.push_back({s.file, s.hand});
  // Copies of one file (a backup in another folder) start with the same
  // hand: the fullest of them is read, the others are skipped as copies.
  if (work.listed.size() > 1) {
    std::map<std::string, int64_t> sizes;
    for (const auto& s : work.listed) {
      int64_t size = 0, mtime = 0;
      statFile(s.file, size, mtime);
      sizes[s.file] = size;
    }
    std::stable_sort(work.listed.begin(), work.listed.end(),
                     [&](const SessionFileSlot& a, const SessionFileSlot& b) {
                       return a.hand != b.hand ? a.hand < b.hand : sizes[a.file] > sizes[b.file];
                     });
  }
  for (const auto& s : sortArrayByHandNumber(work.listed))
    if (!s.hand.empty() &&
        std::none_of(work.handFiles.begin(), work.handFiles.end(),
                     [&](const SessionFileSlot& kept) { return kept.file == s.file; }))
      work.handFiles.push_back(s);
  if (work.handFiles.empty()) return work;

  // The files are in progress while they are read and parsed here, and
  // again while the session is stored: a stop of the program in between is
  // told from a failure by the next import.
  struct Reading {
    ImportDriver& driver;
    std::vector<std::string> paths;
    ~Reading() { driver.markInProgress(paths, false); }
  } reading{*this, {}};
  for (const auto& s : work.handFiles) reading.paths.push_back(s.file);
  markInProgress(reading.paths, true);
  if (!foresee && work.handFiles.size() == 1 && liveWindowSeconds >= 0 &&
      prepareLiveTable(work, now))
    return work;

  // Read and join. A file that cannot be read now is left unrecorded: the
  // next scan finds it again and says why.
  std::vector<std::string> joined;
  int64_t newest = 0;
  for (const auto& s : work.handFiles) {
    FileInfo info{s.file, fileNameOf(s.file)};
    statFile(s.file, info.size, info.mtime);
    auto lines = readHandHistoryLines(s.file, handLimit());
    if (!lines || lines->size() <= 1) return work;
    work.bytesRead += info.size;
    work.infos.push_back(info);
    newest = std::max(newest, info.mtime);
    joined.insert(joined.end(), std::make_move_iterator(lines->begin()),
                  std::make_move_iterator(lines->end()));
  }
  // A file stamped a moment ahead of the clock (file times are finer than
  // the clock's seconds) is newer than any window, not outside a negative one.
  work.live = liveWindowSeconds >= 0 && now - newest <= liveWindowSeconds;
  // The newest hand is in the last file; a line cut short there is being
  // written.
  const bool lastLineCut = work.live && endsInsideALine(work.handFiles.back().file);

  const int site = ParseUtils::getSite(joined);
  work.site = site;
  if (site != kSiteFullTilt && site != kSitePokerStars && site != kSiteFullTiltFr &&
      site != kSiteTheta)
    return work;
  std::string_view prefix = handTitlePrefix(site);
  // The newest hand of a live file, not yet written whole (its last line is
  // cut, or its summary has not come), is the one its client is writing:
  // it is read once written, and is neither a damaged hand nor one whose
  // title names no session. Alone in the file it stays, for the parse to
  // tell the session as still being written.
  if (work.live && !prefix.empty()) {
    auto isTitle = [&](const std::string& l) { return startsWith(l, prefix); };
    auto newest = std::find_if(joined.rbegin(), joined.rend(), isTitle);
    if (newest != joined.rend() && std::any_of(newest + 1, joined.rend(), isTitle)) {
      const auto at = newest.base() - 1;
      if (lastLineCut || !ParseUtils::handWrittenWhole(std::span<const std::string>(
                             &*at, static_cast<std::size_t>(joined.end() - at))))
        joined.erase(at, joined.end());
    }
  }
  if (work.handFiles.size() > 1 &&
      (site == kSiteFullTilt || site == kSiteFullTiltFr || site == kSiteTheta))
    orderFullTiltHands(joined, site);
  auto title = std::find_if(joined.begin(), joined.end(), [&](const std::string& l) {
    return l.compare(0, prefix.size(), prefix) == 0;
  });
  if (title == joined.end()) return work;
  std::vector<TableGroup> groups =
      tableGroups(std::move(joined), site, fileNameOf(work.handFiles.back().file), &work.unnamed);
  work.read = true;

  for (auto& group : groups) {
    GroupWork g;
    g.name = group.name;
    g.cash = group.cash;
    HandBuilder hand;
    const int gameType = groupGameType(group.lines, prefix);
    g.parse = parseGroup(site, gameType, std::move(group.lines), g.name, work.live,
                         work.live && lastLineCut, hand);
    g.sessionGameType = hand.session_game_type;
    g.sessionType = hand.session_type;
    g.realMoney = hand.real_money;
    if (g.parse.code == kParseOk && !foresee) stageAndPrepare(g, nullptr);
    work.groups.push_back(std::move(g));
  }
  return work;
}

bool ImportDriver::prepareLiveTable(SessionWork& work, int64_t now) {
  const std::string& path = work.handFiles.front().file;
  FileInfo info{path, fileNameOf(path)};
  if (!statFile(path, info.size, info.mtime) || now - info.mtime > liveWindowSeconds) return false;
  std::optional<LiveReading> reading =
      liveTables_->follow(path, now, static_cast<std::size_t>(std::max(0, maxSessionHands)));
  if (!reading) return false;

  GroupWork g;
  g.name = reading->table().groupName;
  g.cash = reading->table().cash;
  ParseResult given = reading->takeResult();
  g.parse.entry = std::move(given.entry);
  g.parse.hud = std::move(given.hudTable);
  g.parse.session = std::move(given.session);
  g.parse.otherGames = std::move(given.otherGameHands);
  g.parse.lent = true;
  // A hand whose numbers contradict one another is left out by the whole
  // read, as a damaged hand is.
  if (!unstorableHandTitle(g.parse.session, g.parse.entry.isCash(), reading->unchangedHands())
           .empty() ||
      !SessionWriter::playersStorable(g.parse.session)) {
    reading->refuse(std::move(g.parse.session.hands));
    return false;
  }
  const HandBuilder& hand = reading->handBuilder();
  g.sessionGameType = hand.session_game_type;
  g.sessionType = hand.session_type;
  g.realMoney = hand.real_money;

  work.bytesRead += info.size;
  work.infos.push_back(info);
  work.live = true;
  work.site = reading->table().site;
  work.read = true;
  stageAndPrepare(g, &*reading);
  work.groups.push_back(std::move(g));
  return true;
}

void ImportDriver::stageAndPrepare(GroupWork& g, LiveReading* live) {
  // The session file, written beside its place; it takes its place when the
  // session is stored.
  const SessionEntry& entry = g.parse.entry;
  const std::string path = sessionFilePath(dataFolder_, entry.date(), g.name);
  // A followed table's session holds only the hands read since its file was
  // last written: where the encoder or the stores' preparation cannot go on
  // from what they kept, it is made whole from that file.
  std::optional<SessionFile> whole;
  // Why the session file written before could not be read, when it could not.
  std::string unreadable;
  auto noteUnreadable = [&] {
    if (unreadable.empty()) unreadable = whyUnreadable(path);
  };
  auto wholeSession = [&]() -> const SessionFile* {
    if (!whole && !path.empty()) {
      if (std::optional<SessionFile> earlier = SessionFile::read(path))
        whole = g.parse.session.madeWhole(*earlier);
      else
        noteUnreadable();
    }
    return whole ? &*whole : nullptr;
  };
  if (!path.empty() && live) {
    // A followed table writes only the bytes its file gained.
    g.staged = live->stageSessionFile(*stagedFiles_, path, g.parse.session, wholeSession,
                                      g.stageError);
    if (!g.staged && g.stageError.empty())
      g.stageError = unreadable.empty() ? "cannot serialise the session file " + path
                                        : "cannot read the session file " + path +
                                              " to add the new hands: " + unreadable;
  } else if (!path.empty()) {
    const std::string bytes = g.parse.session.toBinary();
    if (bytes.empty())
      g.stageError = "cannot serialise the session file " + path;
    else
      g.staged = stagedFiles_->stage(path, bytes, &g.stageError);
  }
  if (!g.parse.session.hands.empty())
    g.prepared = live ? stores_.prepareStores(g.name, entry, g.parse.session, live->preparation(),
                                              live->unchangedHands(), wholeSession)
                      : stores_.prepareStores(g.name, entry, g.parse.session);
}

}  // namespace tarnwick
