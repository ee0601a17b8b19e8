// The import's scan of the hand-history folders: every ".txt" file of the
// folders SupportDict lists and of the folders inside them is looked at, and
// the files that are new, grown or changed since their records were kept are
// read and grouped into the sessions the session loop then parses.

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
#include <span>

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
#include "platform/log/Log.h"
#include "platform/mem/FreedMemory.h"
#include "platform/threads/OrderedPipeline.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace fs = std::filesystem;

using namespace import_files;

namespace {

std::string expandHome(const std::string& folder) {
  if (folder.empty() || folder[0] != '~') return folder;
  const char* home = std::getenv("HOME");
  if (!home || !*home || home[0] != '/') return {};
  return std::string(home) + folder.substr(1);
}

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

bool openable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// The site a hand-history title names before its number ("Run It Once
// Poker Hand #30266126: ...", "PokerMaster Hand #...", "PokerStars Home Game
// Hand #..."), or "" when the line is no such title.
std::string_view siteOfTitle(std::string_view line) {
  for (std::string_view mark : {" Hand #", " Game #", " Tournament #"}) {
    const size_t at = line.find(mark);
    if (at == std::string_view::npos || at == 0 || at > 40) continue;
    const size_t digit = at + mark.size();
    if (digit >= line.size() || line[digit] < '0' || line[digit] > '9') continue;
    std::string_view site = line.substr(0, at);
    // A stray mark may stand before the title.
    while (!site.empty() && static_cast<unsigned char>(site.front()) >= 0x80) site.remove_prefix(1);
    if (site.find(':') != std::string_view::npos) continue;
    return site;
  }
  return {};
}

// Whether a site's name is one of the two whose files this program reads
// (however a later client or another program writes it: "POKERSTARS",
// "PokerStars Home Game", "Full Tilt Rush", "FullTiltPoker").
bool readSite(std::string_view site) {
  std::string letters;
  for (char c : site)
    if (c != ' ') letters += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return letters.starts_with("pokerstars") || letters.starts_with("fulltilt");
}

// Why lines that give no session give none: "encoding" for text with NUL
// characters (UTF-16 without a byte-order mark, or bytes that are no text),
// "empty" for blanks only, "summary" for a tournament summary of a layout
// that gives no results, "site" for the hands of another site, else
// "format" (a hand layout of its sites this program does not read).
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
    const std::string_view site = siteOfTitle(l);
    if (!site.empty() && !readSite(site)) return "site";
    break;
  }
  return "format";
}

// Whether `lines` hold a hold'em hand written whole (its summary's seat
// lines came) that deals the player his cards, of a site whose hands are
// parsed: the session of such a file is one the import stores. A file
// without one (its hands are of another game, its only hand is cut short,
// or it is a table watched) gives a session only when its parse says so.
bool holdsWholeHoldemHand(const std::vector<std::string>& lines, int site) {
  if (site != kSiteFullTilt && site != kSitePokerStars && site != kSiteFullTiltFr) return false;
  const std::string_view prefix = handTitlePrefix(site);
  auto isTitle = [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; };
  for (auto title = std::find_if(lines.begin(), lines.end(), isTitle); title != lines.end();) {
    const auto next = std::find_if(title + 1, lines.end(), isTitle);
    const int game = importGameType(*title);
    const std::span<const std::string> hand(&*title, static_cast<std::size_t>(next - title));
    if (game >= 1 && game <= 3 && ParseUtils::handWrittenWhole(hand) &&
        std::any_of(hand.begin(), hand.end(),
                    [](const std::string& l) { return l.compare(0, 9, "Dealt to ") == 0; }))
      return true;
    title = next;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- the scan

std::vector<std::string> ImportDriver::historyFolders() const {
  std::vector<std::string> folders;
  for (const auto& [key, folderText] : sd_.folders()) {
    std::string folder = expandHome(folderText);
    if (folder.empty()) continue;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    folders.push_back(std::move(folder));
  }
  // A folder listed twice, or inside another listed one, would have its
  // files listed, asked and looked at twice by every scan and walk.
  return foldersToScan(folders);
}

bool ImportDriver::walkFolder(const std::string& folder, bool root, ScanResult& result,
                              std::vector<std::string>& paths) {
  if (!root) {
    // A folder inside a root, as the walk of the root meets it: only a
    // folder of its own (not a link to one), told when it cannot be read.
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) return false;
    DIR* d = ::opendir(folder.c_str());
    folderRead(folder, d ? std::string() : std::strerror(errno), result);
    if (!d) return false;
    ::closedir(d);
  }
  // Followed from before it is listed: nothing made in it meanwhile is
  // missed.
  if (changes_) changes_->met(folder);
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  // A folder that is not there is no folder of this machine's clients;
  // one that cannot be read is told.
  if (ec) {
    if (root && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
      folderRead(folder, ec.message(), result);
    return false;
  }
  if (root) folderRead(folder, {}, result);
  for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::directory_entry& e = *it;
    std::error_code fec;
    if (e.is_directory(fec) && !e.is_symlink(fec)) {
      // The enumeration passes over a folder it cannot enter.
      DIR* d = ::opendir(e.path().c_str());
      folderRead(e.path().string(), d ? std::string() : std::strerror(errno), result);
      if (d) ::closedir(d);
      if (changes_ && d) changes_->met(e.path().string());
      continue;
    }
    if (!e.is_regular_file(fec)) continue;
    if (e.path().extension() != ".txt") continue;
    paths.push_back(e.path().string());
  }
  return true;
}

namespace {

// Whether `path` lies inside `folder`.
bool inside(const std::string& path, const std::string& folder) {
  const std::string prefix = folder.back() == '/' ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

// Whether the scan takes the file at `path`, as the walk of a folder does:
// a ".txt" file, or a link to one.
bool historyFile(const std::string& path) {
  if (fs::path(path).extension() != ".txt") return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void ImportDriver::scan(Sender sender, ScanResult& result) {
  int64_t now = nowSeconds();
  for (const std::string& folder : historyFolders()) {
    std::vector<std::string> paths;
    FolderChanges::Plan plan;
    plan.whole = wholeScan_ || !changes_;
    if (!plan.whole) plan = changes_->plan(folder);
    if (plan.whole) {
      if (!walkFolder(folder, true, result, paths)) continue;
    } else {
      // What changed: the files made, written or moved in, the folders
      // that came and those that cannot be followed, what a walk found
      // changed, the files written lately in folders whose changes made
      // elsewhere are not notified that changed since the last scan, and
      // the files of the last import's sessions and of
      // the sessions left unfinished (read again as a walk of every file
      // would).
      for (const std::string& f : plan.folders) walkFolder(f, false, result, paths);
      std::vector<std::string> look = std::move(plan.files);
      for (const std::set<std::string>* more : {&lookAgain_, &unfinishedFiles_})
        for (const std::string& p : *more)
          if (inside(p, folder)) look.push_back(p);
      for (std::string& p : look)
        if (historyFile(p)) paths.push_back(std::move(p));
      std::sort(paths.begin(), paths.end());
      paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    }
    // In name order: the clients name their files by date first, so the
    // sessions are stored date by date and the writer keeps few store
    // files open at a time.
    std::sort(paths.begin(), paths.end());
    for (std::string& path : paths) {
      // A cancel (a quit, a stop asked for) need not wait for the scan.
      if (cancelled()) return;
      FileInfo info;
      info.name = fileNameOf(path);
      info.path = std::move(path);
      noteSkipWord(info.path);
      const bool skipped = skippedNow(info);
      // A file of a folder whose changes made elsewhere are not notified
      // that changed lately is asked at every tick from now on.
      if (changes_ && info.mtime > 0) changes_->lookedAt(info.path, info.size, info.mtime);
      if (skipped) continue;
      scanFile(sender, info, now, result);
    }
  }
}

namespace {

// The word the skipped list gives the file or folder at `path`, as
// listSkippedFiles tells it; nullopt when it is not skipped.
std::optional<std::string> skipWordOf(const SupportDict& sd, const std::string& path) {
  const std::string name = fileNameOf(path);
  if (auto listed = sd.skippedPath(name); listed && *listed == path) {
    std::string word;
    if (auto why = sd.skipReason(path)) word = why->word;
    if (word.empty())
      if (auto id = sd.fileSession(name))
        if (auto entry = sd.entry(*id)) word = entry->error();
    return word.empty() ? "unfinished" : word;
  }
  if (auto why = sd.skipReason(path)) return why->word;
  return std::nullopt;
}

}  // namespace

void ImportDriver::noteSkipWord(const std::string& path) {
  if (!skipWordsBefore_ || skipWordsBefore_->count(path)) return;
  skipWordsBefore_->emplace(path, skipWordOf(sd_, path));
}

std::set<std::string> ImportDriver::newlySkippedNoted() const {
  std::set<std::string> paths;
  if (!skipWordsBefore_) return paths;
  for (const auto& [path, before] : *skipWordsBefore_) {
    const std::optional<std::string> now = skipWordOf(sd_, path);
    // A file gone since (a temporary file renamed over its table) is no
    // longer listed, and not counted.
    if (now && now != before && !skippedFileGone(path)) paths.insert(path);
  }
  return paths;
}

void ImportDriver::folderRead(const std::string& folder, const std::string& error,
                              ScanResult& result) {
  noteSkipWord(folder);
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
    // A copy skipped beside the file its session was read from takes that
    // file's place once it is gone (a scan of every file tells).
    const bool copyOfGone = why->word == "duplicate" && wholeScan_ && [&] {
      const auto id = sd_.fileSession(info.name);
      return id && goneRecordOf(*id, info);
    }();
    if (why->size == info.size && why->mtime == info.mtime &&
        (why->word != "unreadable" || !openable(info.path)) && !copyOfGone)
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

std::optional<std::string> ImportDriver::recordedSession(const FileInfo& file,
                                                         bool* byPath) const {
  if (byPath) *byPath = true;
  if (recorded_) {
    if (auto id = recorded_->sessionOf(sd_, file.path)) return id;
  } else if (auto it = recordedFiles_.find(file.path); it != recordedFiles_.end()) {
    return it->second;
  }
  if (byPath) *byPath = false;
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

std::optional<int> ImportDriver::goneRecordOf(const std::string& id, const FileInfo& file) const {
  // Asked of every copy a scan of every file passes over: the entry is read
  // where it stands, and only a record of the copy's name and size is
  // looked for on disk.
  std::vector<std::pair<int, std::string>> candidates;
  sd_.inspect([&](const PlistValue& root) {
    const PlistValue* value = SupportDict::isSpecialKey(id) ? nullptr : root.find(id);
    if (!value || !value->isDict()) return;
    const SessionEntryView entry(*value);
    if (entry.hasError()) return;
    const std::string size = std::to_string(file.size);
    for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
      const std::string path = entry.filePath(n);
      if (path.empty()) break;
      if (path == file.path) {  // recorded as itself
        candidates.clear();
        return;
      }
      if (fileNameOf(path) == file.name && entry.fileSize(n) == size)
        candidates.emplace_back(n, path);
    }
  });
  for (const auto& [n, path] : candidates) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return n;
  }
  return std::nullopt;
}

void ImportDriver::takeOverGoneRecord(const std::string& id, const FileInfo& file) {
  const std::optional<int> n = goneRecordOf(id, file);
  if (!n) return;
  sd_.updateEntry(id, [&](SessionEntry& e) {
    e.setFileRecord(*n, file.path, e.fileSize(*n), e.fileHand(*n));
  });
  recordsMoved_ = true;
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

  bool byPath = false;
  auto id = recordedSession(file, &byPath);
  bool known = id.has_value();
  // Known by its name only: a copy of a file recorded elsewhere, or that
  // file moved. When the file recorded is gone, this one is recorded.
  if (known && !byPath && sender != Sender::Timer) takeOverGoneRecord(*id, file);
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
  // A file read to its first hand only is a known file that grew.
  const bool stores = headOnly || holdsWholeHoldemHand(*lines, site);
  // A summary makes no session of its own.
  if (!summary) {
    result.extraIds.insert(ids.begin() + 1, ids.end());
    if (stores) result.storedExtraIds.insert(ids.begin() + 1, ids.end());
  }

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
  item.stores = item.stores || stores;
  auto entry = sd_.entry(first);
  bool listed = false;
  for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
    if (entry && !entry->filePath(n).empty()) {
      if (static_cast<int>(item.fileSlots.size()) <= n)
        item.fileSlots.push_back({entry->filePath(n), entry->fileHand(n)});
      continue;
    }
    if (static_cast<int>(item.fileSlots.size()) > n) continue;
    item.fileSlots.push_back({file.path, *hand});
    listed = true;
    break;
  }
  // A copy of a file listed already (the same first hand: a backup, the
  // same files in another folder) adds no file to the session, however
  // many copies there are: it is listed beside that file, so that the
  // fullest is read and the others are skipped as copies rather than found
  // again by every scan.
  if (!listed && std::any_of(item.fileSlots.begin(), item.fileSlots.end(),
                             [&](const auto& s) { return s.hand == *hand; }))
    item.fileSlots.push_back({file.path, *hand});
}

}  // namespace tarnwick
