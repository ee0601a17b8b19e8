// The storing of a parsed session: its session file committed, its records
// written to the sessions, index, statistics and results stores in one unit,
// its files recorded in SupportDict, and what became of them counted.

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
#include "import/ImportDriverWork.h"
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
#include "platform/fs/DataFolderLock.h"
#include "platform/log/Log.h"
#include "platform/mem/FreedMemory.h"
#include "platform/threads/OrderedPipeline.h"
#include "platform/text/Decode.h"

namespace tarnwick {
namespace fs = std::filesystem;

using namespace import_files;

namespace {

// New sessions whose statistics, index and results records share one commit,
// at most.
constexpr std::size_t kSessionsPerHeldCommit = 64;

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

  FilesFate files{work.infos, {}};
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
  // Refused for want of room or of the right to write, or because a store
  // is damaged (told, with the rebuild offered), not for what the session
  // holds: it is not skipped, and the next scan reads its files again.
  const bool machine = !ok && (writeFaultSince(faultsBefore_) != WriteFault::None ||
                               !stores_.damagedStores().empty());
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
    if (!path.empty() && !leavesLockedFolder(path)) fs::remove(path, ec);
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
  if (!work.live) return;
  const std::string& name = group.name;
  // A tournament being played keeps the table it was last seen at in its
  // entry, whichever import stores it (the command-line one too), so that
  // a data folder holds the same entries whoever imported it; the live
  // record takes it from there.
  if (!group.cash && !group.parse.hud.empty())
    sd_.updateEntry(name, [&](SessionEntry& e) { e.setLiveTable(group.parse.hud); });
  // Live records are kept by the timer and launch imports.
  if (sender != Sender::Timer && sender != Sender::Launch) return;
  const int site = work.site;
  LiveSession rec;
  rec.fullTilt = site == kSiteFullTilt || site == kSiteFullTiltFr;
  rec.tournament = !group.cash;
  if (auto e = sd_.entry(name)) {
    rec.heroName = e->heroName();
    rec.seats = e->seats();
    rec.date = e->date();
    rec.heroIndex = e->heroSeat();
    rec.table = e->liveTable();
    // The HUD shows the table's amounts in it.
    rec.currency = e->currency();
  }
  // The newest hand stored, which tells the HUD the session being played
  // from an older one of the same table read again meanwhile.
  const auto& hands = group.parse.session.hands;
  rec.newestHand = hands.empty() ? std::string() : hands.back().header.hn;
  // A record is written once; only a tournament moved to another table
  // (its table differs from the one the parser reported) gets a new one.
  // Its newest hand follows every store.
  std::lock_guard g(stateMutex_);
  auto old = live_sessions_dict.find(name);
  if (old == live_sessions_dict.end() ||
      (old->second.table && *old->second.table != group.parse.hud))
    live_sessions_dict[name] = rec;
  else if (!rec.newestHand.empty())
    old->second.newestHand = rec.newestHand;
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
