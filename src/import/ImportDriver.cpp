#include "import/ImportDriver.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "import/CashResultsDict.h"
#include "model/SessionFile.h"
#include "import/SessionGrouping.h"
#include "import/SummaryFiles.h"
#include "parsers/HandBuilder.h"
#include "parsers/ParseFullTilt.h"
#include "parsers/ParseOmaha.h"
#include "parsers/ParsePokerStars.h"
#include "parsers/ParseUtils.h"
#include "platform/log/Log.h"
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

int64_t nowSeconds() { return static_cast<int64_t>(::time(nullptr)); }

}  // namespace

const char* errorWordForCode(int code) {
  switch (code) {
    case -1: return "truncated";
    case -2: return "corrupted";
    case -6: return "summary";
    case -10: return "site";
    case -11: return "pokerstars";
    case -12: return "party";
    case -13: return "doyles";
    case -14: return "ultimate";
    case -20: return "session";
    case -30: return "game";
    case -31: return "stud";
    case -32: return "razz";
    case -33: return "omaha";
    case -50: return "parser";
    default: return "";
  }
}

int importGameType(const std::string& title) { return ParseUtils::getGameType(title); }

ImportDriver::ImportDriver(SupportDict& supportDict, std::string dataFolder, ImportHooks hooks)
    : sd_(supportDict), dataFolder_(std::move(dataFolder)), hooks_(std::move(hooks)) {}

ImportDriver::~ImportDriver() {
  adding_cancelled = true;
  join();
}

void ImportDriver::join() {
  std::lock_guard g(threadMutex_);
  if (thread_.joinable()) thread_.join();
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

bool ImportDriver::newfiles(Sender sender) {
  bool expected = false;
  if (!parser_is_running.compare_exchange_strong(expected, true)) {
    if (sender != Sender::Timer && hooks_.setTableMessage)
      hooks_.setTableMessage("\nPlease wait for importing to finish");
    return false;
  }
  std::lock_guard g(threadMutex_);
  // The previous import thread has ended (it cleared the flag as its last act).
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread([this, sender] {
    // The flag is already ours: run the body, which clears it at the end.
    parser_is_running = false;
    parseHistoryFiles(sender);
  });
  return true;
}

bool ImportDriver::parseHistoryFiles(Sender sender) {
  bool expected = false;
  if (!parser_is_running.compare_exchange_strong(expected, true)) return false;
  struct Clear {
    std::atomic<bool>& flag;
    ~Clear() { flag = false; }
  } clear{parser_is_running};

  adding_cancelled = false;
  if (new_session_limit && sender == Sender::Timer) return true;
  // A store cut short by a crash is redone.
  sd_.markUnfinishedStoresNew();

  ScanResult result;
  scan(sender, result);

  // Counts.
  int known = 0;
  for (const auto& w : result.work)
    if (sd_.hasEntry(w.id)) ++known;
  int newCount = result.extraSessions + static_cast<int>(result.work.size()) - known;
  if (new_session_limit) newCount = std::min(newCount, 500);
  int total = newCount + known;

  ImportCounts counts;
  counts.summaryStored = result.summaryStored;

  // The import started at launch may ask first, or greet a first run.
  if (sender == Sender::Launch && !mandatory_rebuild && !user_clicked_rebuild &&
      !relaunched_after_parsing) {
    const bool listEmpty = !hooks_.sessionCount || hooks_.sessionCount() == 0;
    bool addNow = true;
    if (total > 0) {
      if (sd_.addingCancelled()) {
        sd_.clearAddingCancelled();
        sd_.writeSupportDict();
        return true;
      }
      if (sd_.rebuilding()) {
        sd_.setRebuilding(false);
      } else if (!listEmpty) {
        if (hooks_.promptUserToAddNewSessions) addNow = hooks_.promptUserToAddNewSessions(total);
      } else if (!rebuild_just_called && !sd_.typeCount(0) && hooks_.showWelcomeWindow) {
        hooks_.showWelcomeWindow(total);
      }
    } else if (listEmpty && hooks_.showNoSessionsWindow) {
      hooks_.showNoSessionsWindow();
    }
    if (!addNow) {
      // Later: nothing of the scan is kept; this run reads recent files only.
      new_sessions_only = true;
      return true;
    }
  }

  if (total > 0) {
    // Bookkeeping is written at most once a second while sessions are
    // stored, and whole at the end.
    sd_.setWriteCoalescing(1.0);
    runSessions(sender, result, total, counts);
    sd_.setWriteCoalescing(0);
  }

  if (adding_cancelled) sd_.writeSupportDict();
  if (hooks_.endAdding) hooks_.endAdding();
  LiveSessions live;
  {
    std::lock_guard g(stateMutex_);
    lastCounts_ = counts;
    live = live_sessions_dict;
  }
  if (hooks_.importFinished) hooks_.importFinished(counts, live);
  return true;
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
    if (ec) continue;
    std::vector<std::string> paths;
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      const fs::directory_entry& e = *it;
      std::error_code fec;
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
      if (sd_.isSkipped(info.name)) continue;
      statFile(info.path, info.size, info.mtime);
      scanFile(sender, info, now, result);
    }
  }
}

bool ImportDriver::fileChanged(const std::string& name, bool recent) const {
  auto id = sd_.fileSession(name);
  if (!id) return false;
  auto entry = sd_.entry(*id);
  if (!entry || entry->hasError()) return false;
  for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
    std::string path = entry->filePath(n);
    if (path.empty()) return true;  // the session's file, not recorded yet
    if (endsWith(path, name)) {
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
  if (unusable_.count({file.path, file.size, file.mtime})) return;

  auto id = sd_.fileSession(file.name);
  bool known = id.has_value();
  // Known files: unchanged when the recorded size of this file is its size.
  auto recordedSize = [&]() -> std::optional<int64_t> {
    if (!id) return std::nullopt;
    auto entry = sd_.entry(*id);
    if (!entry) return std::nullopt;
    for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
      std::string path = entry->filePath(n);
      if (path.empty()) break;
      if (endsWith(path, file.name)) {
        std::string s = entry->fileSize(n);
        if (s.empty()) return std::nullopt;
        return sessionFileNumber(s);
      }
    }
    return std::nullopt;
  };
  auto changed = [&]() {
    auto entry = id ? sd_.entry(*id) : std::nullopt;
    if (!entry || entry->hasError()) return false;
    auto size = recordedSize();
    if (size) return *size != file.size;
    return fileChanged(file.name, recent);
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
  } else if (known) {
    storeCashResults(*id);
    if (!changed()) return;
  } else if (endsWith(file.name, "ummary.txt") && file.size < 10) {
    return;
  }
  readFile(file, result);
}

void ImportDriver::storeCashResults(const std::string& id) {
  if (!hooks_.updateResultsDatabase || !hooks_.alreadyAddedToResultsDatabase) return;
  auto entry = sd_.entry(id);
  if (!entry || entry->get("st") != "Cash" || entry->hasError()) return;
  if (hooks_.alreadyAddedToResultsDatabase(id)) return;
  std::string path = sessionFilePath(dataFolder_, entry->get("dt"), id);
  auto file = path.empty() ? std::nullopt : PlistValue::readFile(path);
  bool fullTilt = entry->get("sn") == "FT" || entry->get("sn") == "FF";
  int duration = file ? sessionDuration(*file, fullTilt) : -1;
  PlistValue results = PlistValue::dict();
  results.set("pd", PlistValue::dict());
  createResultsDictForCashSession(id, entry->plist(), file ? &*file : nullptr, duration, results);
  hooks_.updateResultsDatabase(results);
}

void ImportDriver::readFile(const FileInfo& file, ScanResult& result) {
  live_file_dict[file.name] = file.size;
  auto unusable = [&] { unusable_.insert({file.path, file.size, file.mtime}); };
  auto lines = readHandHistoryLines(file.path);
  if (!lines || lines->size() <= 1) return unusable();
  int site = ParseUtils::getSite(*lines);
  if (site == kSiteNone) return unusable();
  bool summary = (site == kSiteFullTilt || site == kSitePokerStars || site == kSiteFullTiltFr) &&
                 endsWith(file.path, "Summary.txt");
  std::vector<std::string> ids;
  getSessionIds(ids, *lines, site, file.name, summary);
  if (ids.empty()) return unusable();
  const std::string first = ids.front();
  result.extraSessions += static_cast<int>(ids.size()) - 1;

  if (summary) {
    if (sd_.fileSession(file.name)) return;
    std::function<void(const PlistValue&)> store = [&](const PlistValue& d) {
      if (hooks_.updateResultsDatabase) hooks_.updateResultsDatabase(d);
    };
    if (parseAllSummaryFiles(sd_, {{file.path, first, site}}, store)) result.summaryStored = true;
    return;
  }

  auto hand = ParseUtils::getHandIdIn(*lines, site);
  if (!hand) return unusable();
  // A copy of a file the session already holds (another name, the same first
  // hand) adds nothing.
  if (auto stored = sd_.entry(first)) {
    for (int n = 0; n < SessionEntry::kMaxFiles; ++n) {
      std::string path = stored->filePath(n);
      if (path.empty()) break;
      if (stored->fileHand(n) == *hand && fileNameOf(path) != file.name) return unusable();
    }
  }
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

void ImportDriver::runSessions(Sender sender, ScanResult& scan, int total, ImportCounts& counts) {
  counts.ran = true;
  bool userImport = sender != Sender::Timer;
  if (userImport && total > 1 && hooks_.showAddingWindow) hooks_.showAddingWindow(total);
  std::set<std::string> done;
  auto start = std::chrono::steady_clock::now();
  int64_t now = nowSeconds();
  // Sessions are taken from the end of the list.
  while (!scan.work.empty() && !adding_cancelled) {
    WorkItem item = std::move(scan.work.back());
    scan.work.pop_back();
    runSession(sender, item, done, counts, now);
    if (userImport && total > 1 && hooks_.addingProgress) {
      double secs =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      hooks_.addingProgress(counts.newSessions + counts.updatedSessions, total, secs);
    }
  }
}

void ImportDriver::runSession(Sender sender, WorkItem& item, std::set<std::string>& done,
                              ImportCounts& counts, int64_t now) {
  const std::string id = item.id;
  if (item.needsUpdate) done.insert(id);

  // Files in hand order; summaries filed with the session are not hand text.
  std::vector<SessionFileSlot> slots;
  for (const auto& s : item.fileSlots) slots.push_back({s.file, s.hand});
  std::vector<SessionFileSlot> listed = slots;
  slots = sortArrayByHandNumber(std::move(slots));
  // A second file starting with a hand already listed (a copy of a file) is
  // not read; remember it so that later scans of this run pass it over.
  for (const auto& s : listed) {
    bool kept = std::any_of(slots.begin(), slots.end(),
                            [&](const SessionFileSlot& k) { return k.file == s.file; });
    int64_t size = 0, mtime = 0;
    if (!kept && statFile(s.file, size, mtime)) unusable_.insert({s.file, size, mtime});
  }
  std::vector<SessionFileSlot> handFiles;
  for (const auto& s : slots)
    if (!s.hand.empty()) handFiles.push_back(s);
  for (const auto& s : handFiles) {
    sd_.addSkipped(fileNameOf(s.file), s.file);
    sd_.setFileSession(fileNameOf(s.file), id);
  }
  sd_.writeSupportDict();

  // Read and join.
  std::vector<std::string> joined;
  std::vector<int64_t> sizes;
  int64_t newest = 0;
  auto leaveSkipped = [&] {
    for (const auto& s : handFiles) {
      sd_.removeSkipped(fileNameOf(s.file));
      if (!sd_.hasEntry(id)) sd_.removeFile(fileNameOf(s.file));
    }
    sd_.writeSupportDict();
  };
  for (const auto& s : handFiles) {
    int64_t size = 0, mtime = 0;
    statFile(s.file, size, mtime);
    auto lines = readHandHistoryLines(s.file);
    if (!lines || lines->size() <= 1) {
      // Unreadable now: forget the names so the files are found again.
      leaveSkipped();
      return;
    }
    sizes.push_back(size);
    newest = std::max(newest, mtime);
    joined.insert(joined.end(), std::make_move_iterator(lines->begin()),
                  std::make_move_iterator(lines->end()));
  }
  if (handFiles.empty()) return;
  bool live = now - newest <= liveWindowSeconds;

  int site = ParseUtils::getSite(joined);
  if (site != kSiteFullTilt && site != kSitePokerStars && site != kSiteFullTiltFr &&
      site != kSiteTheta)
    return;
  if (handFiles.size() > 1 && (site == kSiteFullTilt || site == kSiteFullTiltFr || site == kSiteTheta))
    orderFullTiltHands(joined, site);
  std::string_view prefix = handTitlePrefix(site);
  auto title = std::find_if(joined.begin(), joined.end(), [&](const std::string& l) {
    return l.compare(0, prefix.size(), prefix) == 0;
  });
  if (title == joined.end()) return;
  int gameType = importGameType(*title);
  std::vector<TableGroup> groups =
      tableGroups(std::move(joined), site, fileNameOf(handFiles.back().file));

  for (auto& group : groups) {
    const std::string& name = group.name;
    bool update = done.count(name) > 0;
    auto existing = sd_.entry(name);
    bool isNew = !existing;
    bool stored = existing && !existing->hasError();
    if (!isNew && !update) continue;  // known and not listed: nothing to do
    if (update && existing) sd_.setEntryValue(name, "ps", "N");

    std::string hud;
    int code = 0;
    HandBuilder hand;
    PlistValue scratch = PlistValue::dict();
    // The session as the parser wrote it to its session file: the stores
    // take it from here instead of reading the file back.
    SessionFile parsed;
    if (site == kSiteTheta) {
      code = -10;
    } else if (gameType >= 1 && gameType <= 3) {
      if (site == kSitePokerStars) {
        ParsePokerStars ps;
        ps.setHandBuilder(&hand);
        ps.setLiveFile(live);
        ps.parsePokerStars(group.lines, name, dataFolder_, scratch, hud, code);
        if (code == 0) parsed = ps.takeSession();
      } else {
        ParseFullTilt ft(hand);
        ft.setLocaleFromSite(site);
        ft.parseFullTilt(std::move(group.lines), name, dataFolder_, scratch, hud, code, live,
                         &parsed);
      }
    } else if (gameType >= 11 && gameType <= 14) {
      if (site == kSitePokerStars)
        ParsePSOmaha().parsePSOmaha(group.lines, name, dataFolder_, scratch, hud, code);
      else
        ParseFTOmaha().parseFTOmaha(group.lines, name, dataFolder_, scratch, hud, code);
    } else if (gameType < 0) {
      code = gameType;
    } else {
      code = -50;
    }

    // A live file cut inside its only hand: found again when it grows.
    if (code == -1 && live) {
      leaveSkipped();
      continue;
    }

    SessionEntry entry;
    bool haveEntry = false;
    if (code == 0) {
      if (const PlistValue* e = scratch.find(name)) {
        entry = SessionEntry(*e);
        haveEntry = true;
      } else {
        code = -50;
      }
    }
    const char* word = errorWordForCode(code);
    if (code != 0) {
      ++counts.skippedSessions;
      // A session already stored keeps its entry, file and place in the list.
      if (*word && !stored) {
        SessionEntry failed = existing ? *existing : SessionEntry();
        failed.set("error", word);
        sd_.setEntry(name, failed);
        sd_.writeSupportDict();
      }
      continue;
    }

    if (isNew)
      ++counts.newSessions;
    else
      ++counts.updatedSessions;
    ++counts.parsedSessions;
    for (size_t n = 0; n < handFiles.size(); ++n)
      entry.setFileRecord(static_cast<int>(n), handFiles[n].file, std::to_string(sizes[n]),
                          handFiles[n].hand);
    int gt = hand.session_game_type;
    entry.set("gt", gt == 4 ? "mh" : gt == 2 ? "nl" : gt == 3 ? "ph" : "lh");
    if (!entry.has("ps")) entry.set("ps", "N");
    sd_.setEntry(name, entry);
    sd_.writeSupportDict();

    bool updatedFlag = false, addedFlag = false;
    const SessionFile* written = parsed.hands.empty() ? nullptr : &parsed;
    bool ok = hooks_.updateSessionsDatabase &&
              hooks_.updateSessionsDatabase(name, &updatedFlag, &addedFlag, written);
    if (!ok || (!updatedFlag && !addedFlag)) {
      if (!stored) sd_.removeEntry(name);
      sd_.writeSupportDict();
      --counts.parsedSessions;
      ++counts.skippedSessions;
      if (isNew)
        --counts.newSessions;
      else
        --counts.updatedSessions;
      continue;
    }
    if (addedFlag && hooks_.addNewSessionToAllSessionsDict)
      hooks_.addNewSessionToAllSessionsDict(name);
    for (const auto& s : handFiles) sd_.removeSkipped(fileNameOf(s.file));
    sd_.writeSupportDict();
    if (hooks_.sessionCount && hooks_.sessionCount() == 1) {
      if (sd_.current().empty()) {
        sd_.setCurrent(name);
        sd_.writeSupportDict();
      }
      if (hooks_.setCurrentSession) hooks_.setCurrentSession();
    }

    // Live record (timer and launch imports).
    bool liveRecord = (sender == Sender::Timer || sender == Sender::Launch) && live;
    if (liveRecord) {
      std::map<std::string, std::string> rec;
      rec["site"] = (site == kSiteFullTilt || site == kSiteFullTiltFr) ? "ft" : "ps";
      rec["stype"] = group.cash ? "c" : "t";
      if (!group.cash && !hud.empty()) sd_.setEntryValue(name, "table", hud);
      auto e = sd_.entry(name);
      auto put = [&](const char* key, const char* from) {
        if (e && e->has(from)) rec[key] = e->get(from);
      };
      put("hname", "pn");
      put("seats", "sc");
      put("date", "dt");
      put("hindex", "hs");
      put("table", "table");
      std::lock_guard g(stateMutex_);
      auto old = live_sessions_dict.find(name);
      if (old == live_sessions_dict.end() || !old->second.count("table") ||
          old->second["table"] == hud)
        live_sessions_dict[name] = rec;
    }

    if (isNew) {
      int kind = (hand.session_type == 1 ? 0 : 1) + (hand.real_money ? 0 : 2);
      ++counts.kinds[kind];
    }

    bool current = hooks_.getAndRetainSessionsObjectFor &&
                   hooks_.getAndRetainSessionsObjectFor(name);
    if (current) {
      if (isNew) {
        if (hooks_.updateIndexDatabase) hooks_.updateIndexDatabase(name);
        if (hooks_.updateStatisticsDatabase) hooks_.updateStatisticsDatabase(name);
      } else {
        // Players who joined a grown session get their records before the
        // counters are accumulated again.
        if (hooks_.addAnyNewPlayersToStatisticsDatabase)
          hooks_.addAnyNewPlayersToStatisticsDatabase(name);
        if (hooks_.addAnyNewPlayersToIndexDatabase) hooks_.addAnyNewPlayersToIndexDatabase(name);
        if (hooks_.regenerateStatisticsDataForCurrentSession)
          hooks_.regenerateStatisticsDataForCurrentSession();
      }
      std::lock_guard g(stateMutex_);
      auto rec = live_sessions_dict.find(name);
      if (rec != live_sessions_dict.end()) rec->second["updated"] = "1";
    }
    if (hooks_.releaseSessionsObject) hooks_.releaseSessionsObject();

    // Cash results from the new session file, replacing earlier ones.
    if (group.cash && hooks_.updateResultsDatabase) {
      auto e = sd_.entry(name);
      if (e && e->get("st") == "Cash") {
        bool fullTilt = site == kSiteFullTilt || site == kSiteFullTiltFr;
        PlistValue results = PlistValue::dict();
        results.set("pd", PlistValue::dict());
        if (written) {
          createResultsDictForCashSession(name, e->plist(), written,
                                          sessionDuration(*written, fullTilt), results);
        } else {
          auto file = PlistValue::readFile(sessionFilePath(dataFolder_, e->get("dt"), name));
          int duration = file ? sessionDuration(*file, fullTilt) : -1;
          createResultsDictForCashSession(name, e->plist(), file ? &*file : nullptr, duration,
                                          results);
        }
        hooks_.updateResultsDatabase(results);
      }
    }

    if (new_session_limit && counts.parsedSessions >= 500) {
      adding_cancelled = true;
      break;
    }
  }
}

}  // namespace tarnwick
