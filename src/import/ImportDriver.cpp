#include "import/ImportDriver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "database/SessionWriter.h"
#include "import/CashResultsDict.h"
#include "import/HistoryFolders.h"
#include "import/ImportGuard.h"
#include "import/LiveTables.h"
#include "model/DemoSessions.h"
#include "model/SessionFile.h"
#include "import/SessionGrouping.h"
#include "import/SiteParsers.h"
#include "import/SummaryFiles.h"
#include "parsers/HandBuilder.h"
#include "parsers/ParseUtils.h"
#include "parsers/ParserErrors.h"
#include "platform/fs/AtomicFile.h"
#include "platform/log/Log.h"
#include "platform/mem/FreedMemory.h"
#include "platform/threads/OrderedPipeline.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace fs = std::filesystem;

namespace {


bool statFile(const std::string& path, int64_t& size, int64_t& mtime) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  size = static_cast<int64_t>(st.st_size);
  mtime = static_cast<int64_t>(st.st_mtime);
  return true;
}

std::string expandHome(const std::string& folder) {
  if (folder.empty() || folder[0] != '~') return folder;
  const char* home = std::getenv("HOME");
  if (!home || !*home || home[0] != '/') return {};
  return std::string(home) + folder.substr(1);
}

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }

// Whether `recorded`, a path a record holds under a file's name, is another
// file than the one at `path`: two folders may hold files of one name. A
// recorded file that is gone (moved or deleted) is taken for this one.
bool anotherFile(const std::string& recorded, const std::string& path) {
  if (recorded == path) return false;
  struct stat a {}, b {};
  if (::stat(recorded.c_str(), &a) != 0) return false;
  if (::stat(path.c_str(), &b) != 0) return true;
  return a.st_dev != b.st_dev || a.st_ino != b.st_ino;
}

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

int64_t nowSeconds() { return static_cast<int64_t>(::time(nullptr)); }

// Whether `name` is that of the temporary file a write of a ".plist" file
// makes beside it (".<name>.plist.XXXXXX") before renaming it over the file.
bool isTemporaryPlistName(const std::string& name) {
  constexpr std::size_t kSuffix = 7;  // ".XXXXXX"
  if (name.size() < 1 + 6 + kSuffix || name[0] != '.' || name[name.size() - kSuffix] != '.')
    return false;
  for (std::size_t i = name.size() - kSuffix + 1; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return name.compare(name.size() - kSuffix - 6, 6, ".plist") == 0;
}

bool allDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](unsigned char c) { return std::isdigit(c) != 0; });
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

bool openable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Why lines that give no session give none: "encoding" for text with NUL
// characters (UTF-16 without a byte-order mark, or bytes that are no text),
// "empty" for blanks only, "summary" for a tournament summary of a layout
// that gives no results, else "format" (a hand layout this program does not
// read).
std::string noSessionWord(const std::vector<std::string>& lines) {
  bool text = false;
  for (const std::string& l : lines) {
    if (l.find('\0') != std::string::npos) return "encoding";
    if (l.find_first_not_of(" \t\r\n") != std::string::npos) text = true;
  }
  if (!text) return "empty";
  for (const std::string& l : lines) {
    if (l.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    // The first line with text; a stray mark may stand before its title.
    // The Full Tilt .fr client names itself in its summaries' titles too.
    for (std::string_view header : {std::string_view("Full Tilt Poker Tournament Summary"),
                                     std::string_view("Full Tilt Poker.fr Tournament Summary"),
                                     std::string_view("PokerStars Tournament #")}) {
      size_t at = l.find(header);
      if (at != std::string::npos && at <= 4) return "summary";
    }
    break;
  }
  return "format";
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
std::map<std::string, std::string> skippedFileWords(const SupportDict& sd) {
  std::map<std::string, std::string> words;
  for (const SkippedFile& f : listSkippedFiles(sd)) words.emplace(f.path, f.word);
  return words;
}

// The skipped files that were not skipped before, or were for another word.
int newlySkippedFiles(const std::map<std::string, std::string>& before, const SupportDict& sd) {
  int count = 0;
  for (const auto& [path, word] : skippedFileWords(sd)) {
    auto it = before.find(path);
    if (it == before.end() || it->second != word) ++count;
  }
  return count;
}

// New sessions whose statistics, index and results records share one commit,
// at most.
constexpr std::size_t kSessionsPerHeldCommit = 64;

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

}  // namespace

const char* errorWordForCode(int code) {
  switch (code) {
    case kParseTruncated: return "truncated";
    case kParseCorrupted: return "corrupted";
    case kParseSummary: return "summary";
    case kParseSite: return "site";
    case kParsePokerStarsSite: return "pokerstars";
    case kParseParty: return "party";
    case kParseDoyles: return "doyles";
    case kParseUltimate: return "ultimate";
    case kParseSession: return "session";
    case kParseGame: return "game";
    case kParseStud: return "stud";
    case kParseRazz: return "razz";
    case kParseOmaha: return "omaha";
    case kParseNoParser: return "parser";
    case kParseAmount: return "amount";
    default: return "";
  }
}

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
  // Files an import was reading when the program stopped are read again
  // (or skipped after a second stop); a store cut short is redone.
  faultsBefore_ = writeFaultCount();
  const int crashed = guard_.recover(sd_);
  if (!sweptTemporaryFiles_) {
    sweptTemporaryFiles_ = true;
    removeLeftTemporaryFiles(dataFolder_, created_);
  }
  // The skipped files as they stand: those this import adds are its count
  // of skipped files, the very files the skipped list and its copy hold.
  const std::map<std::string, std::string> skippedBefore = skippedFileWords(sd_);
  sd_.markUnfinishedStoresNew();
  unfinishedFiles_ = filesOfUnfinishedSessions(sd_);
  recordedFiles_ = recordedFiles(sd_);
  rereadWords_.clear();

  ScanResult result;
  scan(sender, result);
  guard_.finish();
  recordedFiles_.clear();
  clearInterruptedOutside(result.work);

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

  // The import started at launch may ask first, or greet a first run.
  if (sender == Sender::Launch && !mandatory_rebuild && !user_clicked_rebuild) {
    const bool listEmpty = ui_.sessionCount() == 0;
    bool addNow = true;
    if (shownTotal > 0) {
      if (sd_.addingCancelled()) {
        sd_.clearAddingCancelled();
        sd_.writeSupportDict();
        return;
      }
      if (sd_.rebuilding()) {
        sd_.setRebuilding(false);
      } else if (!listEmpty) {
        addNow = ui_.promptUserToAddNewSessions(shownTotal, estimate);
      } else if (!rebuild_just_called && !sd_.typeCount(0)) {
        ui_.showWelcomeWindow(shownTotal, estimate);
      }
    } else if (listEmpty) {
      ui_.showNoSessionsWindow();
    }
    if (!addNow) {
      // Later: nothing of the scan is kept; this run reads recent files only.
      new_sessions_only = true;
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
  } else if (counts.skippedFiles > 0) {
    sd_.writeSupportDict();
  }

  counts.skippedFiles = newlySkippedFiles(skippedBefore, sd_);
  // The kinds of the new sessions were added to the counts SupportDict keeps
  // (the program's panes read them) with their entries.
  if (cancelled()) sd_.writeSupportDict();
  counts.writeFault = writeFaultSince(faultsBefore_);
  if (total > 0) counts.damagedStores = stores_.damagedStores();
  if (counts.writeFault != WriteFault::None)
    logMessage("import", counts.writeFault == WriteFault::DiskFull
                             ? "stopped: the disk is full"
                             : "stopped: the data folder cannot be written");
  ui_.endAdding();
  LiveSessions live;
  {
    std::lock_guard g(stateMutex_);
    lastCounts_ = counts;
    live = live_sessions_dict;
  }
  ui_.importFinished(counts, live);
  return;
}

// ---------------------------------------------------------------- the scan

void ImportDriver::scan(Sender sender, ScanResult& result) {
  int64_t now = nowSeconds();
  for (const auto& [key, folderText] : sd_.folders()) {
    std::string folder = expandHome(folderText);
    if (folder.empty()) continue;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // A folder that is not there is no folder of this machine's clients;
    // one that cannot be read is told.
    if (ec) {
      if (ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        folderRead(folder, ec.message(), result);
      continue;
    }
    folderRead(folder, {}, result);
    std::vector<std::string> paths;
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      const fs::directory_entry& e = *it;
      std::error_code fec;
      if (e.is_directory(fec) && !e.is_symlink(fec)) {
        // The enumeration passes over a folder it cannot enter.
        DIR* d = ::opendir(e.path().c_str());
        folderRead(e.path().string(), d ? std::string() : std::strerror(errno), result);
        if (d) ::closedir(d);
        continue;
      }
      if (!e.is_regular_file(fec)) continue;
      if (e.path().extension() != ".txt") continue;
      paths.push_back(e.path().string());
    }
    // In name order: the clients name their files by date first, so the
    // sessions are stored date by date and the writer keeps few store
    // files open at a time.
    std::sort(paths.begin(), paths.end());
    for (std::string& path : paths) {
      FileInfo info;
      info.name = fileNameOf(path);
      info.path = std::move(path);
      if (skippedNow(info)) continue;
      scanFile(sender, info, now, result);
    }
  }
}

void ImportDriver::folderRead(const std::string& folder, const std::string& error,
                              ScanResult& result) {
  const auto before = sd_.skipReason(folder);
  const std::string name = fileNameOf(folder);
  if (error.empty()) {
    // Readable again: no longer skipped.
    if (before) sd_.removeSkippedFile(name, folder);
    return;
  }
  // Skipped as an unreadable file is, and told once.
  if (before && before->word == "unreadable") return;
  logMessage("import", "cannot read the folder " + folder + ": " + error);
  int64_t size = 0, mtime = 0;
  statFile(folder, size, mtime);
  sd_.addSkipped(name, folder, {"unreadable", size, mtime});
  ++result.skippedFiles;
}

void ImportDriver::clearInterruptedOutside(const std::vector<WorkItem>& work) {
  // A file in progress at a stop that this import does not read (its
  // session was done before the stop) was at no fault: it loses its mark,
  // so that a stop while it is read later is not its second.
  std::set<std::string> listed;
  for (const auto& item : work)
    for (const auto& slot : item.fileSlots) {
      listed.insert(slot.file);
      listed.insert(fileNameOf(slot.file));
    }
  for (const std::string& file : sd_.interrupted())
    if (!listed.count(file)) sd_.clearInterrupted(file);
}

bool ImportDriver::skippedNow(FileInfo& info) {
  const auto why = sd_.skipReason(info.path);
  if (why && why->rereadOnChange()) {
    // Skipped for what it held: read again once it changed, or, when it
    // could not be read, once it can (its rights changed, not its time).
    statFile(info.path, info.size, info.mtime);
    if (why->size == info.size && why->mtime == info.mtime &&
        (why->word != "unreadable" || !openable(info.path)))
      return true;
    rereadWords_[info.name] = why->word;
    sd_.removeSkippedFile(info.name, info.path);
    return false;
  }
  if (why) return true;
  if (auto path = sd_.skippedPath(info.name)) {
    // Skipped by name, unless the name's record is that of another file of
    // the same name.
    const auto other = sd_.skipReason(*path);
    if ((!other || !other->rereadOnChange()) && !anotherFile(*path, info.path)) return true;
  }
  statFile(info.path, info.size, info.mtime);
  return false;
}

std::optional<std::string> ImportDriver::recordedSession(const FileInfo& file) const {
  if (auto it = recordedFiles_.find(file.path); it != recordedFiles_.end()) return it->second;
  // "files" is kept by file name: its record stands for this file unless
  // it is another file's of the same name.
  auto id = sd_.fileSession(file.name);
  if (!id) return std::nullopt;
  auto entry = sd_.entry(*id);
  if (!entry) {
    // A summary of a tournament without an entry.
    const SupportDict::StringMap summaries = sd_.summaryFiles();
    auto s = summaries.find(*id);
    if (s != summaries.end() && anotherFile(s->second, file.path)) return std::nullopt;
    return id;
  }
  if (entry->hasError()) {
    // The failed file is the one skipped under the name.
    auto skipped = sd_.skippedPath(file.name);
    if (skipped && anotherFile(*skipped, file.path)) return std::nullopt;
    return id;
  }
  for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
    const std::string path = entry->filePath(n);
    if (path.empty()) break;
    if (fileNameOf(path) == file.name && anotherFile(path, file.path)) return std::nullopt;
  }
  return id;
}

bool ImportDriver::fileChanged(const std::string& id, const std::string& name,
                               bool recent) const {
  auto entry = sd_.entry(id);
  if (!entry || entry->hasError()) return false;
  for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
    std::string path = entry->filePath(n);
    if (path.empty()) return true;  // the session's file, not recorded yet
    if (fileNameOf(path) == name) {
      std::string size = entry->fileSize(n);
      if (size.empty()) return recent;
      return false;  // compared by the caller against the current size
    }
  }
  return true;
}

void ImportDriver::scanFile(Sender sender, const FileInfo& file, int64_t now, ScanResult& result) {
  int64_t ageDays = (now - file.mtime) / 86400;
  bool recent = ageDays <= 1;
  if (new_sessions_only && !recent) return;

  auto id = recordedSession(file);
  bool known = id.has_value();
  // Known files: unchanged when the recorded size of this file is its size.
  // The record of this very path comes first: a session may hold files of
  // one name from two folders.
  auto recordedSize = [&]() -> std::optional<int64_t> {
    if (!id) return std::nullopt;
    auto entry = sd_.entry(*id);
    if (!entry) return std::nullopt;
    std::optional<int> byName;
    for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
      std::string path = entry->filePath(n);
      if (path.empty()) break;
      if (path == file.path) {
        byName = n;
        break;
      }
      if (!byName && fileNameOf(path) == file.name) byName = n;
    }
    if (!byName) return std::nullopt;
    std::string s = entry->fileSize(*byName);
    if (s.empty()) return std::nullopt;
    return sessionFileNumber(s);
  };
  auto changed = [&]() {
    // A session of the file (not only the one it is filed under) was left
    // unfinished: done again.
    if (unfinishedFiles_.count(file.path)) return true;
    auto entry = id ? sd_.entry(*id) : std::nullopt;
    // A hand history whose session never got its entry (the program
    // stopped in between) is read again; a summary belongs to a tournament
    // that may have none.
    if (!entry) return id.has_value() && !endsWith(file.name, "Summary.txt");
    if (entry->hasError()) return false;
    // A store, or its index and statistics, cut short: done again.
    if (entry->hasParseState() || entry->writersPending()) return true;
    auto size = recordedSize();
    if (size) return *size != file.size;
    return fileChanged(*id, file.name, recent);
  };

  if (known && sender == Sender::Timer) {
    if (!recent) {
      live_file_dict.erase(file.name);
      return;
    }
    auto live = live_file_dict.find(file.name);
    if (live != live_file_dict.end()) {
      if (live->second == file.size) return;
    } else if (!changed()) {
      live_file_dict[file.name] = recordedSize().value_or(file.size);
      return;
    }
    return readFile(file, result, true);
  } else if (known) {
    storeCashResults(*id);
    if (!changed()) return;
  } else if (endsWith(file.name, "ummary.txt") && file.size < 10) {
    return;
  }
  readFile(file, result);
}

bool ImportDriver::isDemoWork(const std::string& firstFile) const {
  const SupportDict::StringMap folders = sd_.folders();
  auto it = folders.find(kDemoFolderKey);
  return it != folders.end() && inDemoFolder(it->second, firstFile);
}

void ImportDriver::storeCashResults(const std::string& id) {
  auto entry = sd_.entry(id);
  if (!entry || !entry->isCash() || entry->hasError()) return;
  const bool stored = stores_.alreadyAddedToResultsDatabase(id);
  const int currency = cashResultsCurrency(id, *entry);
  if (!resultsStoreKeeps(currency)) {
    // Play money, or a currency the results do not sum: rows an earlier
    // version stored for it go.
    if (!stored) return;
    PlistValue results = PlistValue::dict();
    createResultsDictForCashSession(id, *entry, nullptr, -1, results);
    stores_.updateResultsDatabase(results);
    return;
  }
  if (stored) return;
  // Results only for a session that is stored under this very id: an entry
  // renamed in a damaged "sessions.plist" ("9.50:09" for "9:50:09") leads
  // to the same session file, whose results the stored session already has.
  if (!stores_.holdsSession(id)) return;
  std::string path = sessionFilePath(dataFolder_, entry->date(), id);
  auto file = path.empty() ? std::nullopt : SessionFile::read(path);
  bool fullTilt = entry->isFullTilt();
  int duration = file ? sessionDuration(*file, fullTilt) : -1;
  PlistValue results = PlistValue::dict();
  results.set("pd", PlistValue::dict());
  createResultsDictForCashSession(id, *entry, file ? &*file : nullptr, duration, results);
  stores_.updateResultsDatabase(results);
}

bool ImportDriver::skipUnread(const FileInfo& file, const std::string& word) {
  sd_.addSkipped(file.name, file.path, {word, file.size, file.mtime});
  auto before = rereadWords_.find(file.name);
  return before == rereadWords_.end() || before->second != word;
}

TitleLimit ImportDriver::handLimit() const {
  // One hand more than a session keeps, so that the cut is seen.
  return {{kPokerStarsPrefix, kFullTiltPrefix, kFullTiltFrPrefix},
          static_cast<size_t>(std::max(maxSessionHands, 0)) + 1};
}

void ImportDriver::readFile(const FileInfo& file, ScanResult& result, bool headOnly) {
  live_file_dict[file.name] = file.size;
  // A file that yields no session is skipped with the word that says why,
  // and read again only once it changed.
  auto unread = [&](const std::string& word) {
    if (skipUnread(file, word)) ++result.skippedFiles;
  };
  bool tooLarge = false;
  // A known file that grew again under a live table (a timer import) is
  // read up to its first hand here: that names the session it is filed
  // under, and the session's step reads it whole. Anything else is read
  // up to the hand limit.
  std::optional<std::vector<std::string>> lines;
  // A followed file grown past what a hand history may be is told as a new
  // file of that size is, not left to its first hand only.
  if (headOnly && file.size > static_cast<int64_t>(kMaxHandHistoryBytes)) return unread("size");
  if (headOnly) {
    TitleLimit firstHand = handLimit();
    firstHand.maxTitles = 1;
    lines = readHandHistoryLines(file.path, firstHand, &tooLarge);
    std::vector<std::string> ids;
    const int site = lines && lines->size() > 1 ? ParseUtils::getSite(*lines) : kSiteNone;
    if (site != kSiteNone)
      getSessionIds(ids, *lines, site, file.name, endsWith(file.path, "Summary.txt"), nullptr);
    if (ids.empty()) lines.reset();
  }
  if (!lines) lines = readHandHistoryLines(file.path, handLimit(), &tooLarge);
  if (!lines) return unread(tooLarge ? "size" : "unreadable");
  if (lines->size() <= 1) return unread(noSessionWord(*lines));
  int site = ParseUtils::getSite(*lines);
  if (site == kSiteNone) return unread(noSessionWord(*lines));
  bool summary = (site == kSiteFullTilt || site == kSitePokerStars || site == kSiteFullTiltFr) &&
                 endsWith(file.path, "Summary.txt");
  std::vector<std::string> ids;
  int overLong = 0;
  getSessionIds(ids, *lines, site, file.name, summary, &overLong);
  if (ids.empty())
    return unread(summary ? "summary" : overLong > 0 ? "length" : noSessionWord(*lines));
  const std::string first = ids.front();
  // A summary makes no session of its own.
  if (!summary) result.extraIds.insert(ids.begin() + 1, ids.end());

  if (summary) {
    if (sd_.fileSession(file.name)) return;
    std::function<void(const PlistValue&)> store = [&](const PlistValue& d) {
      stores_.updateResultsDatabase(d);
    };
    guard_.begin({file.path});
    if (parseAllSummaryFiles(sd_, {{file.path, first, site}}, store)) result.summaryStored = true;
    guard_.end();
    return;
  }

  // Titles that carry no hand number are damaged.
  auto hand = ParseUtils::getHandIdIn(*lines, site);
  if (!hand) return unread("corrupted");
  // A copy of a file the session already holds (another name, the same first
  // hand) adds nothing.
  if (auto stored = sd_.entry(first)) {
    for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
      std::string path = stored->filePath(n);
      if (path.empty()) break;
      if (stored->fileHand(n) == *hand && fileNameOf(path) != file.name) return unread("duplicate");
    }
  }
  result.bytesToRead += file.size;
  auto it = std::find_if(result.work.begin(), result.work.end(),
                         [&](const WorkItem& w) { return w.id == first; });
  if (it == result.work.end()) {
    result.work.push_back({first, site, true, {}});
    it = std::prev(result.work.end());
  }
  WorkItem& item = *it;
  item.needsUpdate = true;
  auto entry = sd_.entry(first);
  for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
    if (entry && !entry->filePath(n).empty()) {
      if (static_cast<int>(item.fileSlots.size()) <= n)
        item.fileSlots.push_back({entry->filePath(n), entry->fileHand(n)});
      continue;
    }
    if (static_cast<int>(item.fileSlots.size()) > n) continue;
    item.fileSlots.push_back({file.path, *hand});
    break;
  }
}

// ------------------------------------------------------- the session loop

struct ImportDriver::GroupParse {
  ParseError code = kParseOk;
  SessionEntry entry;    // the parser's session entry (code kParseOk)
  std::string hud;
  SessionFile session;   // as the session file is written (code kParseOk)
  int dropped = 0;       // damaged hands stepped over
  // Hands of another game passed over, by their game's code.
  std::map<ParseError, int> otherGames;
  bool cut = false;      // kept only its first maxSessionHands hands
  bool waiting = false;  // only the hand a live file's client is still writing
  // The hands are a followed live table's, given back once stored.
  bool lent = false;
};

struct ImportDriver::GroupWork {
  std::string name;
  bool cash = false;
  GroupParse parse;
  // What the hand builder learnt of the session.
  int sessionGameType = 0, sessionType = 0;
  bool realMoney = false;
  // The session file, staged when the parse gave one (else why not).
  std::optional<StagedFiles::Staged> staged;
  std::string stageError;
  std::shared_ptr<const PreparedStores> prepared;
  // Stored (new or updated): a followed table goes on from this session.
  bool stored = false;
};

struct ImportDriver::SessionWork {
  std::string id;
  bool needsUpdate = true;
  std::vector<SessionFileSlot> listed;     // the files as scanned
  std::vector<SessionFileSlot> handFiles;  // in hand order, hand text only
  bool marked = false;  // handFiles are in the guard's mark while it is stored
  // Read, of a site this import reads, with a hand title: the groups below
  // were made.
  bool read = false;
  std::vector<FileInfo> infos;
  int64_t bytesRead = 0;
  int site = 0;
  bool live = false;
  int unnamed = 0;
  std::vector<GroupWork> groups;
};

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
  // stores them in order. After a stop of the program in the middle of an
  // import, none reads ahead: the guard's mark then names only the files
  // of the session that was being read, as it did before.
  int threads = importThreads > 0 ? importThreads
                                  : static_cast<int>(std::thread::hardware_concurrency());
  threads = std::clamp(threads, 1, 16);
  // No more workers than sessions: a timer import of a table or two starts
  // one or two, not one per core, every few seconds.
  threads = std::min(threads, static_cast<int>(std::max<std::size_t>(order.size(), 1)));
  if (guard_.foundStop()) threads = 1;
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
    // A full disk or a data folder that cannot be written ends the import
    // after the session it met it in.
    std::size_t taken = 0;
    for (std::size_t i = 0;
         i < order.size() && !cancelled() && writeFaultSince(faultsBefore_) == WriteFault::None;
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

ImportDriver::GroupParse ImportDriver::parseGroup(int site, int gameType,
                                                  std::vector<std::string> lines,
                                                  const std::string& name, bool live,
                                                  bool lastLineCut, HandBuilder& hand) {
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
      if (failed.empty() || tailCut ||
          std::find(lines.begin(), lines.end(), failed) == lines.end()) {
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

ImportDriver::SessionWork ImportDriver::prepareSession(const WorkItem& item, int64_t now) {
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
  if (work.handFiles.size() == 1 && liveWindowSeconds >= 0 && prepareLiveTable(work, now))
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
  const int gameType = importGameType(*title);
  std::vector<TableGroup> groups =
      tableGroups(std::move(joined), site, fileNameOf(work.handFiles.back().file), &work.unnamed);
  work.read = true;

  for (auto& group : groups) {
    GroupWork g;
    g.name = group.name;
    g.cash = group.cash;
    HandBuilder hand;
    g.parse = parseGroup(site, gameType, std::move(group.lines), g.name, work.live,
                         work.live && lastLineCut, hand);
    g.sessionGameType = hand.session_game_type;
    g.sessionType = hand.session_type;
    g.realMoney = hand.real_money;
    if (g.parse.code == kParseOk) stageAndPrepare(g, nullptr);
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
           .empty()) {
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

// What became of the files of a session being stored: the session they are
// filed under, whether a group was stored, refused or is waiting for the
// rest of a live file, or left for the next scan.
struct ImportDriver::FilesFate {
  const std::vector<FileInfo>& infos;
  std::string owner;
  bool anyStored = false, anyFailed = false, waiting = false, unwritten = false;
};

// A group of the session as SupportDict knew it before the session step.
struct ImportDriver::GroupState {
  std::string name;
  std::optional<SessionEntry> existing;
  bool isNew = false;
  bool stored = false;  // stored before, without an error
  // The index and statistics writers of an earlier store never finished.
  bool writersPending = false;
  // The kind ("type0".."type3") the new session was counted under, -1 when
  // it was not.
  int countedKind = -1;
};

namespace {

// The game-type count a session adds to: real cash, real tournament, play
// cash, play tournament.
int sessionKind(int sessionType, bool realMoney) {
  return (sessionType == 1 ? 0 : 1) + (realMoney ? 0 : 2);
}

}  // namespace

void ImportDriver::storeSession(Sender sender, SessionWork& work, std::set<std::string>& done,
                                ImportCounts& counts) {
  if (work.needsUpdate) done.insert(work.id);
  skipCopies(work, counts);
  if (work.handFiles.empty()) return;

  std::vector<std::string> paths;
  for (const auto& s : work.handFiles) paths.push_back(s.file);
  markInProgress(paths, true);
  work.marked = true;
  struct SessionDone {
    ImportDriver& driver;
    SessionWork& work;
    SupportDict& sd;
    const std::vector<std::string>& paths;
    ~SessionDone() {
      driver.dropSession(work);
      // A file imported after a stop is no longer suspect; that must be on
      // disk before a next stop could count against it.
      bool cleared = false;
      for (const auto& p : paths) {
        cleared = sd.clearInterrupted(p) || cleared;
        cleared = sd.clearInterrupted(fileNameOf(p)) || cleared;  // marked by name before
      }
      if (cleared) sd.flushSupportDict();
    }
  } sessionDone{*this, work, sd_, paths};

  bytesRead_ += work.bytesRead;
  // Kept as the import goes, so that an import stopped on the way leaves
  // the rate it measured.
  noteImportRate();
  if (!work.read) return;
  // Hands whose title names no session are left out of every group.
  counts.droppedHands += work.unnamed;

  FilesFate files{work.infos};
  // The sessions of these files lose their marks together, once every one
  // of them is recorded: SupportDict never holds one finished beside another
  // of the same files that it does not hold yet (whose store may already be
  // committed), which would leave the files unread by the next scan.
  for (const auto& group : work.groups) storing_.insert(group.name);
  for (auto& group : work.groups) {
    const SessionOutcome outcome = storeGroup(sender, work, group, done, files);
    group.stored = outcome == SessionOutcome::New || outcome == SessionOutcome::Updated;
    countOutcome(outcome, group, counts);
    if (outcome == SessionOutcome::New && !work.infos.empty() &&
        isDemoWork(work.infos.front().path))
      ++counts.newDemoSessions;
    const bool stored = outcome == SessionOutcome::New || outcome == SessionOutcome::Updated;
    if (stored && new_session_limit && counts.parsedSessions >= 500) {
      thread_.cancel();  // the session limit ends this import
      break;
    }
  }
  releaseStoringMarks(files.unwritten);
  recordFiles(files, counts);
  // A session left for the next scan (its session file or its records could
  // not be written) has its files read again by the next scan, also by a
  // timer import, which otherwise waits for them to grow.
  if (files.unwritten)
    for (const auto& f : work.handFiles) live_file_dict.erase(fileNameOf(f.file));
  // A followed table goes on from a session stored; any other is read whole
  // next time.
  for (auto& group : work.groups)
    if (group.parse.lent)
      liveTables_->settle(work.handFiles.front().file, group.stored && !files.unwritten,
                          std::move(group.parse.session.hands));
}

void ImportDriver::countOutcome(SessionOutcome outcome, const GroupWork& group,
                                ImportCounts& counts) {
  switch (outcome) {
    case SessionOutcome::Waiting:
      ++counts.waitingSessions;
      return;
    case SessionOutcome::Unchanged:
    case SessionOutcome::WriteFault:
      return;
    case SessionOutcome::Failed:
      // Its hands stepped over before it failed as a whole are left out.
      counts.droppedHands += group.parse.dropped;
      ++counts.skippedSessions;
      return;
    case SessionOutcome::Refused:
      ++counts.skippedSessions;
      return;
    case SessionOutcome::Unwritten:
      ++counts.unwrittenSessions;
      return;
    case SessionOutcome::New:
      ++counts.newSessions;
      // Real cash, real tournament, play cash, play tournament.
      ++counts.kinds[sessionKind(group.sessionType, group.realMoney)];
      break;
    case SessionOutcome::Updated:
      ++counts.updatedSessions;
      break;
  }
  ++counts.parsedSessions;
  counts.droppedHands += group.parse.dropped;
  for (const auto& [game, count] : group.parse.otherGames)
    counts.otherGameHands[errorWordForCode(game)] += count;
  if (group.parse.cut) ++counts.cutSessions;
}

void ImportDriver::skipCopies(const SessionWork& work, ImportCounts& counts) {
  // A second file starting with a hand already listed (a copy of a file) is
  // not read: it is skipped until it changes.
  const std::vector<SessionFileSlot> slots = sortArrayByHandNumber(work.listed);
  for (const auto& s : work.listed) {
    bool kept = std::any_of(slots.begin(), slots.end(),
                            [&](const SessionFileSlot& k) { return k.file == s.file; });
    FileInfo copy{s.file, fileNameOf(s.file)};
    if (!kept && statFile(s.file, copy.size, copy.mtime) && skipUnread(copy, "duplicate"))
      ++counts.skippedFiles;
  }
}

void ImportDriver::fileUnder(FilesFate& files, const std::string& name) {
  if (files.owner.empty()) files.owner = name;
  for (const auto& f : files.infos) {
    auto known = sd_.fileSession(f.name);
    if (!known || !sd_.hasEntry(*known)) sd_.setFileSession(f.name, files.owner);
  }
}

ImportDriver::SessionOutcome ImportDriver::storeGroup(Sender sender, const SessionWork& work,
                                                      GroupWork& group,
                                                      const std::set<std::string>& done,
                                                      FilesFate& files) {
  GroupState state;
  state.name = group.name;
  state.existing = sd_.entry(group.name);
  state.isNew = !state.existing;
  state.stored = state.existing && !state.existing->hasError();
  // A session of the files that an earlier import left unfinished is done
  // again, though the files are listed under another one of their sessions.
  const bool unfinished = state.stored && (state.existing->hasParseState() || state.existing->writersPending());
  if (!state.isNew && done.count(group.name) == 0 && !unfinished) {
    // Known and not listed: nothing to do, unless it is another session of
    // files that changed (a tournament further down a file of several)
    // whose session file changes with them. Either way it records the
    // files as read now, as a first import of them would.
    const bool allRead = readsEveryFileOf(work, *state.existing);
    if (!allRead || !sessionFileChanges(group)) {
      if (allRead) recordFileSizes(work, group.name);
      fileUnder(files, group.name);
      return SessionOutcome::Unchanged;
    }
  }
  state.writersPending = state.existing && state.existing->writersPending();

  int code = group.parse.code;
  // A live file cut inside its only hand: read again when it grows.
  if (group.parse.waiting && work.live) {
    if (!state.stored) files.waiting = true;
    return SessionOutcome::Waiting;
  }
  SessionEntry entry;
  if (code == 0) entry = group.parse.entry;
  // A session whose date names no session file cannot be kept: the text
  // is at fault.
  if (code == 0 && sessionFilePath(dataFolder_, entry.date(), group.name).empty())
    code = kParseCorrupted;
  if (code != 0) return recordParseFailure(state, code, files);
  if (!commitSessionFile(group)) {
    files.unwritten = true;
    return SessionOutcome::Unwritten;
  }
  if (state.isNew) state.countedKind = sessionKind(group.sessionType, group.realMoney);
  recordEntry(work, group, entry, files, state.countedKind);
  return writeStores(sender, work, group, state, entry, files);
}

bool ImportDriver::readsEveryFileOf(const SessionWork& work, const SessionEntry& existing) const {
  // A session read from fewer files than it was stored from would lose
  // the hands of the others.
  if (!work.needsUpdate || existing.hasError() || work.infos.empty()) return false;
  for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
    const std::string path = existing.filePath(n);
    if (path.empty()) break;
    if (existing.fileHand(n).empty()) continue;  // a summary filed with it
    if (std::none_of(work.infos.begin(), work.infos.end(),
                     [&](const FileInfo& f) { return f.path == path; }))
      return false;
  }
  return true;
}

bool ImportDriver::sessionFileChanges(const GroupWork& group) {
  if (!group.staged) return false;
  const auto before = readWholeFile(group.staged->path);
  const auto now = readWholeFile(group.staged->tmp);
  return !before || !now || *before != *now;
}

void ImportDriver::recordFileSizes(const SessionWork& work, const std::string& name) {
  sd_.updateEntry(name, [&](SessionEntry& e) {
    for (size_t n = 0; n < work.infos.size(); ++n)
      e.setFileRecord(static_cast<int>(n), work.infos[n].path, std::to_string(work.infos[n].size),
                      work.handFiles[n].hand);
  });
}

ImportDriver::SessionOutcome ImportDriver::recordParseFailure(const GroupState& state, int code,
                                                              FilesFate& files) {
  // A session already stored keeps its entry, file and place in the list.
  if (state.stored) return SessionOutcome::Failed;
  files.anyFailed = true;
  const char* word = errorWordForCode(code);
  if (*word) {
    SessionEntry failed = state.existing ? *state.existing : SessionEntry();
    failed.setError(word);
    sd_.setEntry(state.name, failed);
    fileUnder(files, state.name);
  }
  // The files stay skipped until the skipped files are read again, each by
  // its path too (another file of the same name may take the name's
  // record); a code without a word (a tournament buy-in in euros that does
  // not read) still says why.
  for (const auto& f : files.infos)
    sd_.addSkipped(f.name, f.path, {*word ? word : "buyin", std::nullopt, std::nullopt});
  sd_.writeSupportDict();
  return SessionOutcome::Failed;
}

bool ImportDriver::commitSessionFile(GroupWork& group) {
  // The parser parsed; the import writes the session file. A failed write
  // is no fault of the hand histories: the session is not recorded as
  // failed, and its files are read again by the next scan.
  std::string error = group.stageError;
  const bool written = group.staged && stagedFiles_->commit(*group.staged, &error);
  group.staged.reset();
  if (!written)
    logMessage("import", "session file of " + group.name +
                             " not written, left for the next scan: " + error);
  return written;
}

void ImportDriver::recordEntry(const SessionWork& work, const GroupWork& group,
                               SessionEntry& entry, FilesFate& files, int countedKind) {
  for (size_t n = 0; n < work.infos.size(); ++n) {
    entry.setFileRecord(static_cast<int>(n), work.infos[n].path,
                        std::to_string(work.infos[n].size), work.handFiles[n].hand);
    // The file may have grown between the scan and this read (the client's
    // last write): the timer's next scan compares with what was read here.
    live_file_dict[work.infos[n].name] = work.infos[n].size;
  }
  const int gt = group.sessionGameType;
  entry.setGame(gt == 4 ? "mh" : gt == 2 ? "nl" : gt == 3 ? "ph" : "lh");
  if (!entry.hasParseState()) entry.setParseState(SessionEntry::ParseState::New);
  // Until the index, statistics and results writers are done; a stop
  // before has the next import do the session again.
  entry.setWritersPending();
  sd_.setEntry(group.name, entry);
  // A new session is counted with its entry: whenever the session list is
  // written, also by an import killed at any moment, the counts go with
  // the sessions it lists, and a session the next import finds listed is
  // not new to it.
  if (countedKind >= 0) addToTypeCount(countedKind, 1);
  fileUnder(files, group.name);
  sd_.writeSupportDict();
}

void ImportDriver::noteImportRate() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - loopStart_).count();
  // The rate of the next estimate, from an import long enough to tell.
  if (bytesRead_ >= (1 << 20) && seconds >= 0.5)
    sd_.setImportRate(static_cast<double>(bytesRead_) / seconds);
}

void ImportDriver::addToTypeCount(int kind, int change) {
  // The four counts are kept together, each from 0.
  for (int type = 0; type < 4; ++type) {
    const int count = sd_.typeCount(type).value_or(0);
    sd_.setTypeCount(type, type == kind ? std::max(0, count + change) : count);
  }
}

// The stores' writes of a session, in their order: the sessions record, the
// session list, the index and statistics records, the results; then its
// "to be stored" mark is let go (or held for the shared commit).
ImportDriver::SessionOutcome ImportDriver::writeStores(Sender sender, const SessionWork& work,
                                                       GroupWork& group, const GroupState& state,
                                                       const SessionEntry& entry,
                                                       FilesFate& files) {
  const std::string& name = group.name;
  // The stores' work prepared with the parse serves this session's writers.
  ImportStores::Unit unit = stores_.begin(name, group.prepared.get());
  const SessionFile* written =
      group.parse.session.hands.empty() ? nullptr : &group.parse.session;
  const SessionStored stored = unit.writeSession(written);
  if (!stored.ok || (!stored.updated && !stored.added))
    return recordRefusal(state, entry, stored.ok, files);
  files.anyStored = true;
  group.parse.dropped += stored.handsLeftOut;
  // A session the stores held while SupportDict had lost it is new to the
  // session list too.
  showStored(name, stored.added || state.isNew);
  recordLive(sender, work, group);

  // Only the statistics, index and results records of consecutive new
  // sessions share a commit: before the writers of any other session, what
  // is held is committed.
  const bool shareCommit = state.isNew && !state.writersPending;
  if (!shareCommit) commitHeld();
  // The writers of a new session also serve one whose records may be
  // missing (the program stopped before they ran): they replace what is
  // there. Players who joined a grown session get their records before the
  // counters are accumulated again.
  const bool replace = state.isNew || stored.added || state.writersPending;
  if (unit.writeRecords(replace ? ImportStores::Unit::Records::Replace
                                : ImportStores::Unit::Records::Grow)) {
    std::lock_guard g(stateMutex_);
    auto rec = live_sessions_dict.find(name);
    if (rec != live_sessions_dict.end()) rec->second.updated = true;
  }
  if (group.cash) storeSessionResults(unit, name, work.site, written);
  endWriters(unit.commit(), name, shareCommit);
  sd_.writeSupportDict();
  showGrownSession(name, group.parse);
  return state.isNew ? SessionOutcome::New : SessionOutcome::Updated;
}

ImportDriver::SessionOutcome ImportDriver::recordRefusal(const GroupState& state,
                                                         const SessionEntry& entry, bool ok,
                                                         FilesFate& files) {
  // Refused for want of room or of the right to write, not for what the
  // session holds: it is not skipped, and the next scan reads its files
  // again.
  const bool machine = !ok && writeFaultSince(faultsBefore_) != WriteFault::None;
  if (state.stored) {
    // The records stay as they were; so does a mark an earlier import left
    // on them, and this one's when the store is to be tried again.
    if (machine)
      files.unwritten = true;
    else if (!state.writersPending)
      sd_.updateEntry(state.name, [](SessionEntry& e) { e.clearWritersPending(); });
  } else {
    // Refused: no entry, and no session file without its session; nor
    // its count.
    sd_.removeEntry(state.name);
    if (state.countedKind >= 0) addToTypeCount(state.countedKind, -1);
    const std::string path = sessionFilePath(dataFolder_, entry.date(), state.name);
    std::error_code ec;
    if (!path.empty()) fs::remove(path, ec);
    if (machine) {
      files.unwritten = true;
    } else {
      files.anyFailed = true;
      for (const auto& f : files.infos)
        sd_.addSkipped(f.name, f.path, {"store", std::nullopt, std::nullopt});
    }
  }
  sd_.writeSupportDict();
  return machine ? SessionOutcome::WriteFault : SessionOutcome::Refused;
}

void ImportDriver::showStored(const std::string& name, bool added) {
  if (added) ui_.addNewSessionToAllSessionsDict(name);
  if (ui_.sessionCount() == 1) {
    if (sd_.current().empty()) {
      sd_.setCurrent(name);
      sd_.writeSupportDict();
    }
    ui_.setCurrentSession();
  }
}

void ImportDriver::recordLive(Sender sender, const SessionWork& work, const GroupWork& group) {
  // Live records are kept by the timer and launch imports.
  if (!work.live || (sender != Sender::Timer && sender != Sender::Launch)) return;
  const std::string& name = group.name;
  const int site = work.site;
  LiveSession rec;
  rec.fullTilt = site == kSiteFullTilt || site == kSiteFullTiltFr;
  rec.tournament = !group.cash;
  if (!group.cash && !group.parse.hud.empty())
    sd_.updateEntry(name, [&](SessionEntry& e) { e.setLiveTable(group.parse.hud); });
  if (auto e = sd_.entry(name)) {
    rec.heroName = e->heroName();
    rec.seats = e->seats();
    rec.date = e->date();
    rec.heroIndex = e->heroSeat();
    rec.table = e->liveTable();
    // The HUD shows the table's amounts in it.
    rec.currency = e->currency();
  }
  // A record is written once; only a tournament moved to another table
  // (its table differs from the one the parser reported) gets a new one.
  std::lock_guard g(stateMutex_);
  auto old = live_sessions_dict.find(name);
  if (old == live_sessions_dict.end() ||
      (old->second.table && *old->second.table != group.parse.hud))
    live_sessions_dict[name] = rec;
}

void ImportDriver::storeSessionResults(ImportStores::Unit& unit, const std::string& name,
                                       int site, const SessionFile* written) {
  // Cash results from the new session file, replacing earlier ones.
  auto e = sd_.entry(name);
  if (!e || !e->isCash()) return;
  const bool fullTilt = site == kSiteFullTilt || site == kSiteFullTiltFr;
  PlistValue results = PlistValue::dict();
  results.set("pd", PlistValue::dict());
  if (written) {
    createResultsDictForCashSession(name, *e, written,
                                    sessionDuration(*written, fullTilt), results);
  } else {
    auto file = SessionFile::read(sessionFilePath(dataFolder_, e->date(), name));
    const int duration = file ? sessionDuration(*file, fullTilt) : -1;
    createResultsDictForCashSession(name, *e, file ? &*file : nullptr, duration, results);
  }
  unit.writeResults(results);
}

void ImportDriver::endWriters(ImportStores::Unit::End end, const std::string& name,
                              bool shareCommit) {
  switch (end) {
    case ImportStores::Unit::End::Held:
      // A session whose statistics, index and results records wait for a
      // shared commit stays marked until that commit: a stop before it has
      // the next import write them.
      heldSessions_.push_back(name);
      if (!shareCommit || heldSessions_.size() >= kSessionsPerHeldCommit) commitHeld();
      break;
    case ImportStores::Unit::End::Done:
      finished_.push_back(name);
      break;
    case ImportStores::Unit::End::Unfinished:
      // Its record could not be read back for its writers: it keeps its mark.
      break;
  }
}

void ImportDriver::showGrownSession(const std::string& name, GroupParse& parse) {
  // The session the replayer shows grew: it takes the session over as
  // re-read.
  std::shared_ptr<const SessionFile> reread =
      shownGrowth_->grown(name, shownSession(), parse.session, parse.lent, [&] {
        const auto e = sd_.entry(name);
        return e ? SessionFile::read(sessionFilePath(dataFolder_, e->date(), name)) : std::nullopt;
      });
  if (reread) ui_.updateCurrentSession(name, std::move(reread));
}

void ImportDriver::releaseStoringMarks(bool unwritten) {
  if (unwritten) {
    // A session of these files is left for the next scan: the others keep
    // their marks too (also when their held records are committed later),
    // so that the scan reads the files again.
    std::erase_if(heldSessions_, [&](const std::string& n) { return storing_.count(n) > 0; });
  } else {
    for (const auto& name : finished_)
      sd_.updateEntry(name, [](SessionEntry& e) { e.clearWritersPending(); });
  }
  finished_.clear();
  storing_.clear();
}

void ImportDriver::recordFiles(const FilesFate& files, ImportCounts& counts) {
  if (files.anyStored) {
    // Stored: the files leave "skipped" (a live file waited there).
    for (const auto& f : files.infos) sd_.removeSkippedFile(f.name, f.path);
  } else if (!files.anyFailed && !files.unwritten) {
    // Nothing became of the files: a live file whose first hand is still
    // being written waits, unrecorded and read again by the next scan (it
    // is no skipped file: once out of the live window, a hand never
    // finished skips it as "truncated"); other files say nothing was found
    // in them.
    for (const auto& f : files.infos) {
      if (!files.waiting && !files.owner.empty()) continue;
      auto known = sd_.fileSession(f.name);
      if (known && !sd_.hasEntry(*known)) sd_.removeFile(f.name);
      if (!files.waiting && skipUnread(f, "format")) ++counts.skippedFiles;
    }
  }
  sd_.writeSupportDict();
}

// ------------------------------------------------------- the stores' unit

std::shared_ptr<const PreparedStores> ImportStores::prepareStores(const std::string& id,
                                                                  const SessionEntry& entry,
                                                                  const SessionFile& parsed,
                                                                  StoresPreparation&, std::size_t,
                                                                  const WholeSession& whole) {
  if (parsed.notHeld.count == 0) return prepareStores(id, entry, parsed);
  const SessionFile* all = whole ? whole() : nullptr;
  return all ? prepareStores(id, entry, *all) : nullptr;
}

ImportStores::Unit::Unit(ImportStores& stores, std::string id, const PreparedStores* prepared)
    : stores_(stores), id_(std::move(id)) {
  stores_.usePreparedStores(prepared);
}

ImportStores::Unit::~Unit() { stores_.usePreparedStores(nullptr); }

SessionStored ImportStores::Unit::writeSession(const SessionFile* parsed) {
  return stores_.updateSessionsDatabase(id_, parsed);
}

bool ImportStores::Unit::writeRecords(Records records) {
  // The record read back serves the writers below and goes with them.
  struct ReadBack {
    ImportStores& stores;
    ~ReadBack() { stores.releaseSessionsObject(); }
  } readBack{stores_};
  readBack_ = stores_.getAndRetainSessionsObjectFor(id_);
  if (!readBack_) return false;
  if (records == Records::Replace) {
    stores_.updateIndexDatabase(id_);
    stores_.updateStatisticsDatabase(id_);
  } else {
    stores_.addAnyNewPlayersToStatisticsDatabase(id_);
    stores_.addAnyNewPlayersToIndexDatabase(id_);
    stores_.regenerateStatisticsDataForCurrentSession();
  }
  return true;
}

void ImportStores::Unit::writeResults(const PlistValue& results) {
  stores_.updateResultsDatabase(results);
}

ImportStores::Unit::End ImportStores::Unit::commit() {
  // Without index and statistics writers a session is done once stored.
  if (readBack_ && stores_.holdsWriterCommits()) return End::Held;
  if (readBack_ || !stores_.writesRecords()) return End::Done;
  return End::Unfinished;
}

}  // namespace tarnwick
