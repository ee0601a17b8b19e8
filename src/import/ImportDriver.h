#pragma once

// The import driver: scans the hand-history folders listed in SupportDict,
// reads new and grown files, groups their hands into sessions, has each
// session parsed into its session file and stored, and counts what it did.
// One import runs at a time, on a thread of its own; it reaches the stores
// through an ImportStores port and the user interface through an ImportUi,
// so the core runs (and is tested) without either.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "import/FolderChanges.h"
#include "import/ImportGuard.h"
#include "import/ImportThread.h"
#include "platform/text/Decode.h"
#include "model/LiveSession.h"
#include "model/SupportDict.h"
#include "platform/fs/WriteFault.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

class HandBuilder;
class RecordedFiles;
class SessionEntry;
class SessionFile;
class StagedFiles;
class LiveTables;
class LiveReading;
class ShownGrowth;
// What the stores can make of a parsed session before they store it (the
// stores' port defines it).
struct PreparedStores;
// What preparing a growing session's rows keeps from one preparation to the
// next (the stores' port defines it).
class StoresPreparation;

// The counts of the last import.
struct ImportCounts {
  int newSessions = 0;
  int updatedSessions = 0;
  int skippedSessions = 0;
  // Sessions of live files whose only hand is still being written: read
  // once it is.
  int waitingSessions = 0;
  int parsedSessions = 0;
  // Of the new sessions, those read from the demonstration sessions' folder.
  int newDemoSessions = 0;
  // New sessions by kind: real cash, real tournament, play cash, play tournament.
  int kinds[4] = {0, 0, 0, 0};
  bool summaryStored = false;
  bool ran = false;  // the per-session step ran (something was new or updated)
  // Files newly recorded under "skipped" with the word that says why: files
  // that yield nothing (an unknown layout, another encoding, a copy, ...)
  // and the files of skipped sessions, each once. They are the files the
  // skipped list names (listSkippedFiles) that it did not name before,
  // with those a launch import answered "Later" added to it untold.
  int skippedFiles = 0;
  // Files given up: the program crashed twice while it imported them
  // (skipped with "crash").
  int crashedFiles = 0;
  // Damaged hands left out of the sessions stored.
  int droppedHands = 0;
  // Hands of another game passed over in the sessions stored (a table that
  // deals hold'em and Omaha), by their game's word ("omaha", "stud", ...).
  std::map<std::string, int> otherGameHands;
  // Sessions that kept only their first maxSessionHands hands.
  int cutSessions = 0;
  // Sessions whose session file could not be written (a full disk, a folder
  // that cannot be made): nothing was recorded, the next scan tries again.
  int unwrittenSessions = 0;
  // The disk was full or the data folder could not be written: the import
  // stopped after the session it was storing; what it could not store is
  // neither skipped nor lost, but imported by a later import.
  WriteFault writeFault = WriteFault::None;
  // Stores the writers found damaged (each told in a sentence): the
  // sessions stored lack their records there and stay marked, to be done
  // again once the stores are rebuilt.
  std::vector<std::string> damagedStores;
};

// Whether the sessions store took a session: `ok` false when it refused it
// (the entry lacks what the store needs, the store cannot be written);
// `added` when the id was not stored before, `updated` when an older record
// was replaced; neither when there was nothing to store. `handsLeftOut`: the
// hands of a stored session the store could not take (a hand whose numbers
// contradict one another ends its hands).
struct SessionStored {
  bool ok = false;
  bool updated = false;
  bool added = false;
  int handsLeftOut = 0;
};

// The import's one way to the stores: sessions, index, statistics and
// results. A session is written through the unit `begin` opens for it, in
// the order the unit's methods give; the rest serves the import as a whole.
// Every method has a default that stores nothing, so a test double
// overrides only what it observes (a port that overrides nothing refuses
// every session).
class ImportStores {
 public:
  // The writes of one session, from its sessions record to its results.
  // The unit lends the session's prepared work to the stores and the
  // sessions record read back to the index and statistics writers, and
  // takes both back when it ends. Only commit() lets the import take the
  // session's "to be stored" mark away: a unit that ends without it (a
  // refused session, a stop in between) leaves the mark, and the next
  // import stores the session again.
  class Unit {
   public:
    // The writers of the session are done (their records are saved), wait
    // for the shared commit of the held writers, or could not run (the
    // sessions record was not read back): the session keeps its mark.
    enum class End { Done, Held, Unfinished };
    // The index and statistics records: replaced (a new session, or one
    // whose records may be missing), or grown (new players, counters
    // accumulated again).
    enum class Records { Replace, Grow };

    Unit(ImportStores& stores, std::string id, const PreparedStores* prepared);
    ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    // The sessions record, with its hands and players. `parsed` is the
    // session as its session file was just written (null: the store reads
    // the file).
    SessionStored writeSession(const SessionFile* parsed);
    // The index and statistics records from the sessions record read back;
    // false when it could not be read back (nothing was written).
    bool writeRecords(Records records);
    void writeResults(const PlistValue& results);
    End commit();

   private:
    ImportStores& stores_;
    std::string id_;
    bool readBack_ = false;
    bool committed_ = false;
  };

  virtual ~ImportStores() = default;

  Unit begin(const std::string& id, const PreparedStores* prepared) {
    return Unit(*this, id, prepared);
  }

  // Work of the stores done ahead on the import's worker threads (so it
  // must be safe on any thread and touch no store): made from a session as
  // parsed, with the entry the parser gave it; the unit of that session
  // lends it to the stores.
  virtual std::shared_ptr<const PreparedStores> prepareStores(const std::string& /*id*/,
                                                              const SessionEntry& /*entry*/,
                                                              const SessionFile& /*parsed*/) {
    return nullptr;
  }
  // As prepareStores, reusing what `reuse` kept of the previous preparation
  // of this session: its first `unchangedHands` hands are the same as then
  // (0 = prepare everything). `reuse` is updated for the next call. A
  // session that does not hold its first hands (a followed table's) is
  // prepared from `whole` when the preparation cannot go on from `reuse`;
  // null when `whole` gives no session.
  using WholeSession = std::function<const SessionFile*()>;
  virtual std::shared_ptr<const PreparedStores> prepareStores(const std::string& id,
                                                              const SessionEntry& entry,
                                                              const SessionFile& parsed,
                                                              StoresPreparation& /*reuse*/,
                                                              std::size_t /*unchangedHands*/,
                                                              const WholeSession& whole);
  // The statistics, index and results records of consecutive new sessions
  // share one commit: the session loop holds those writers' commits while
  // it runs (when the stores hold them at all), and commits what is held
  // (true when all of it was saved) before the writers of any other
  // session, every so many sessions and at its end.
  virtual bool holdsWriterCommits() const { return false; }
  // The stores the writers found damaged or of another database version,
  // each told in a sentence; empty when every store took its records.
  virtual std::vector<std::string> damagedStores() { return {}; }
  virtual void holdWriterCommits(bool /*hold*/) {}
  virtual bool commitHeldWriters() { return true; }
  // The end of an import that stored something, the import thread now
  // idle: the writers' logs are written back into their store files.
  virtual void writeBack() {}
  // Results of a cash session or of tournament summaries, replacing
  // earlier ones; whether a cash session's results are stored already.
  virtual void updateResultsDatabase(const PlistValue& /*results*/) {}
  virtual bool alreadyAddedToResultsDatabase(const std::string& /*id*/) { return true; }
  // Whether the sessions store holds a record of the session id.
  virtual bool holdsSession(const std::string& /*id*/) { return false; }

  // The stores' side of a unit, called only by it, in this order.
  virtual void usePreparedStores(const PreparedStores* /*prepared*/) {}
  virtual SessionStored updateSessionsDatabase(const std::string& /*id*/,
                                               const SessionFile* /*parsed*/) {
    return {};
  }
  // Whether the stores keep index and statistics records (read from the
  // sessions record): without them a session is done once stored.
  virtual bool writesRecords() const { return false; }
  // Reads the stored sessions record of `id` back for the writers below;
  // false when it is not there. Released before the unit goes on.
  virtual bool getAndRetainSessionsObjectFor(const std::string& /*id*/) { return false; }
  virtual void releaseSessionsObject() {}
  virtual void updateIndexDatabase(const std::string& /*id*/) {}
  virtual void updateStatisticsDatabase(const std::string& /*id*/) {}
  virtual void addAnyNewPlayersToStatisticsDatabase(const std::string& /*id*/) {}
  virtual void addAnyNewPlayersToIndexDatabase(const std::string& /*id*/) {}
  virtual void regenerateStatisticsDataForCurrentSession() {}
};

// A port that hands every call to another one: a test or benchmark derives
// from it to observe some calls of the real stores.
class ForwardingImportStores : public ImportStores {
 public:
  explicit ForwardingImportStores(ImportStores& inner) : inner_(inner) {}
  std::shared_ptr<const PreparedStores> prepareStores(const std::string& id,
                                                      const SessionEntry& entry,
                                                      const SessionFile& parsed) override {
    return inner_.prepareStores(id, entry, parsed);
  }
  std::shared_ptr<const PreparedStores> prepareStores(const std::string& id,
                                                      const SessionEntry& entry,
                                                      const SessionFile& parsed,
                                                      StoresPreparation& reuse,
                                                      std::size_t unchangedHands,
                                                      const WholeSession& whole) override {
    return inner_.prepareStores(id, entry, parsed, reuse, unchangedHands, whole);
  }
  bool holdsWriterCommits() const override { return inner_.holdsWriterCommits(); }
  std::vector<std::string> damagedStores() override { return inner_.damagedStores(); }
  void holdWriterCommits(bool hold) override { inner_.holdWriterCommits(hold); }
  bool commitHeldWriters() override { return inner_.commitHeldWriters(); }
  void writeBack() override { inner_.writeBack(); }
  void updateResultsDatabase(const PlistValue& results) override {
    inner_.updateResultsDatabase(results);
  }
  bool alreadyAddedToResultsDatabase(const std::string& id) override {
    return inner_.alreadyAddedToResultsDatabase(id);
  }
  bool holdsSession(const std::string& id) override { return inner_.holdsSession(id); }
  void usePreparedStores(const PreparedStores* prepared) override {
    inner_.usePreparedStores(prepared);
  }
  SessionStored updateSessionsDatabase(const std::string& id, const SessionFile* parsed) override {
    return inner_.updateSessionsDatabase(id, parsed);
  }
  bool writesRecords() const override { return inner_.writesRecords(); }
  bool getAndRetainSessionsObjectFor(const std::string& id) override {
    return inner_.getAndRetainSessionsObjectFor(id);
  }
  void releaseSessionsObject() override { inner_.releaseSessionsObject(); }
  void updateIndexDatabase(const std::string& id) override { inner_.updateIndexDatabase(id); }
  void updateStatisticsDatabase(const std::string& id) override {
    inner_.updateStatisticsDatabase(id);
  }
  void addAnyNewPlayersToStatisticsDatabase(const std::string& id) override {
    inner_.addAnyNewPlayersToStatisticsDatabase(id);
  }
  void addAnyNewPlayersToIndexDatabase(const std::string& id) override {
    inner_.addAnyNewPlayersToIndexDatabase(id);
  }
  void regenerateStatisticsDataForCurrentSession() override {
    inner_.regenerateStatisticsDataForCurrentSession();
  }

 protected:
  ImportStores& inner_;
};

// The import's questions and progress for the user interface: the session
// list, the message line, the launch import's windows, the progress of an
// import the user asked for. Called on the import thread; a user interface
// hands the work to its own thread. The defaults show nothing, count an
// empty session list and import at once.
class ImportUi {
 public:
  virtual ~ImportUi() = default;

  virtual void addNewSessionToAllSessionsDict(const std::string& /*id*/) {}
  virtual int sessionCount() { return 0; }
  virtual void setCurrentSession() {}
  virtual void setTableMessage(const std::string& /*text*/) {}
  // The session shown in the replayer (ImportDriver::setShownSession) was
  // stored again: the session as the import re-read it.
  virtual void updateCurrentSession(const std::string& /*id*/,
                                    std::shared_ptr<const SessionFile> /*session*/) {}

  // The import started at launch asks before it imports (true: now).
  // `seconds` estimates how long the import will take (0 when unknown).
  virtual bool promptUserToAddNewSessions(int /*total*/, double /*seconds*/) { return true; }
  // The first run's windows, shown by the launch import and waited for:
  // the welcome window before `total` sessions are imported into an empty
  // session list, the no-sessions window when nothing was found.
  virtual void showWelcomeWindow(int /*total*/, double /*seconds*/) {}
  virtual void showNoSessionsWindow() {}
  // Progress of an import asked for by the user: shown for more than one
  // session, advanced after each session, closed at the end.
  virtual void showAddingWindow(int /*total*/) {}
  virtual void addingProgress(int /*counted*/, int /*total*/, double /*seconds*/) {}
  virtual void endAdding() {}
  // The end of every import that ran (also after a cancel).
  virtual void importFinished(const ImportCounts& /*counts*/, const LiveSessions& /*live*/) {}
};

// Test hook: called with each table group's name as its parse begins, on
// the thread that parses it, so that a test can make the parse crash there;
// nullptr, as the program leaves it, calls nothing.
using ParseHookForTesting = void (*)(const std::string& name);
void setParseHookForTesting(ParseHookForTesting hook);

// The most hands one session keeps (the sessions store takes no more): a
// longer table keeps its first ones.
inline constexpr int kMaxSessionHands = 10000;
// The most damaged hands a session's parse steps over; past them the session
// keeps the hands before the next damaged one.
inline constexpr int kMaxDroppedHands = 64;

class ImportDriver {
 public:
  enum class Sender { Timer, Menu, UpdateKey, Launch };

  // The driver keeps `stores` and `ui`: they outlive it.
  ImportDriver(SupportDict& supportDict, std::string dataFolder, ImportStores& stores,
               ImportUi& ui);
  ~ImportDriver();
  ImportDriver(const ImportDriver&) = delete;
  ImportDriver& operator=(const ImportDriver&) = delete;

  // Starts an import on the import thread unless one is running. While one
  // runs, a timer tick is dropped and any other request gets the table
  // message "\nPlease wait for importing to finish". True when it started.
  bool newfiles(Sender sender);
  // The import itself, on the calling thread (the import thread's body; the
  // command-line import and tests call it directly). False when another
  // import was running.
  bool parseHistoryFiles(Sender sender);

  // Ends the per-session loop after the current session; the end of the
  // import still runs.
  void endadding() { thread_.cancel(); }
  // Waits for the import thread to end.
  void join();
  // From the request of an import until its end.
  bool running() const { return thread_.running(); }
  bool cancelled() const { return thread_.cancelled() || stop_requested; }
  // Set from any thread (the headless import's signal watcher): every
  // import from then on ends as a cancelled one does, after the session it
  // is storing (also in the middle of its scan).
  std::atomic<bool> stop_requested{false};

  // Launch and mode flags of the shell.
  std::atomic<bool> new_sessions_only{false};
  std::atomic<bool> new_session_limit{false};
  std::atomic<bool> mandatory_rebuild{false};
  // A rebuild was started in this run (at launch: `rebuild_just_called`).
  std::atomic<bool> user_clicked_rebuild{false};
  std::atomic<bool> rebuild_just_called{false};
  // Sessions whose files are newer than this many seconds are live (a file
  // dated ahead of the clock too); negative: none is.
  int liveWindowSeconds = 3600;
  // The most hands a session keeps.
  int maxSessionHands = kMaxSessionHands;
  // Threads that read and parse sessions ahead of the one storing them:
  // 0 one per core; 1 none ahead (each session is read when its turn comes,
  // as after a stop of the program in the middle of an import).
  int importThreads = 0;

  // From now on the update timer's imports look at what changed in the
  // hand-history folders since the last import (file notifications), not
  // at every file there is; every other import, and at every tick the
  // folders that cannot be followed (the limit of watches), walk in full as
  // before. Without it (the import without a user interface) every import
  // walks every folder. `unnotified` (may be empty) names folders to take as
  // ones whose changes made elsewhere are not notified, as a network
  // share's are not. A change no notification tells (a file written through
  // a link outside the folders, or from another machine) is found by a walk
  // of the folders every `walkPeriod` (FolderChanges). Called before the
  // first import.
  void followFolderChanges(std::function<bool(const std::string&)> unnotified = {},
                           std::chrono::milliseconds walkPeriod = kFolderWalkPeriod);

  ImportCounts lastCounts() const;
  LiveSessions liveSessions() const;
  // The replayer's current session: when an import stores it again, the
  // user interface gets it as re-read (ImportUi::updateCurrentSession).
  void setShownSession(const std::string& id);
  std::string shownSession() const;

 private:
  struct Slot {
    std::string file, hand;
  };
  struct WorkItem {
    std::string id;
    int site = 0;
    bool needsUpdate = true;
    std::vector<Slot> fileSlots;
    // A file read for it holds a hold'em hand written whole: the import
    // stores its session. Without one, only its parse tells.
    bool stores = false;
  };
  struct FileInfo {
    std::string path;
    std::string name;
    int64_t size = 0;
    int64_t mtime = 0;
  };
  struct ScanResult {
    std::vector<WorkItem> work;  // in the order sessions were found
    // The other sessions of files holding more than one (a file's first
    // session is its work item's).
    std::set<std::string> extraIds;
    // Of them, those of files holding a hold'em hand written whole.
    std::set<std::string> storedExtraIds;
    bool summaryStored = false;
    int skippedFiles = 0;
    int64_t bytesToRead = 0;  // sizes of the files of the work list
  };
  // A table group parsed, stepping over damaged hands.
  struct GroupParse;
  // One session of the work list as a worker thread makes it ready for the
  // import thread: read, grouped and parsed, session files staged, the
  // stores' work prepared.
  struct GroupWork;
  struct SessionWork;

  // The hand-history folders, expanded, in the order the scan takes them.
  std::vector<std::string> historyFolders() const;
  void scan(Sender sender, ScanResult& result);
  // Adds the ".txt" files of `folder` and of the folders inside it to
  // `paths`, telling the folders that cannot be read. `root`: a folder the
  // scan starts from, which may be missing; false when it cannot be listed.
  bool walkFolder(const std::string& folder, bool root, ScanResult& result,
                  std::vector<std::string>& paths);
  // The bookkeeping a scan needs, as it stands at its start: made anew from
  // the whole of SupportDict for a scan of every file, brought up to date
  // for a scan of what changed.
  void prepareBookkeeping(bool whole, const std::set<std::string, std::less<>>& changed);
  // A scan of what changed counts the files it skips anew from the words of
  // the files it may have changed, noted before it changed them.
  void noteSkipWord(const std::string& path);
  std::set<std::string> newlySkippedNoted() const;
  // A folder of the scan read (`error` empty) or not: one that cannot be
  // read is skipped with "unreadable" and told once.
  void folderRead(const std::string& folder, const std::string& error, ScanResult& result);
  // Files in progress at a stop that the work list does not hold lose
  // their mark.
  void clearInterruptedOutside(const std::vector<WorkItem>& work);
  // Whether a work item is a session of the demonstration sessions' folder.
  bool isDemoWork(const std::string& firstFile) const;
  // True when the scan passes the file over; otherwise its size and
  // modification time are read.
  bool skippedNow(FileInfo& info);
  void scanFile(Sender sender, const FileInfo& file, int64_t now, ScanResult& result);
  // The session a file is recorded under, if any; `byPath` tells whether
  // a record names this very path.
  std::optional<std::string> recordedSession(const FileInfo& file, bool* byPath = nullptr) const;
  // The file record of the session `id` that names a file of `file`'s name
  // and size elsewhere which is gone (deleted, or moved away): `file` is a
  // copy of it, or that file itself moved. nullopt when there is none.
  std::optional<int> goneRecordOf(const std::string& id, const FileInfo& file) const;
  // A session recorded from a file that is gone names `file` in its place,
  // as an import of the folders as they are would.
  void takeOverGoneRecord(const std::string& id, const FileInfo& file);
  bool fileChanged(const std::string& id, const std::string& name, bool recent) const;
  // `headOnly`: a known file read only as far as the scan needs it.
  void readFile(const FileInfo& file, ScanResult& result, bool headOnly = false);
  // Records a file that yields nothing under "skipped" with `word`, to be
  // read again once it changes; true when it is newly skipped (not the same
  // word again for a file that changed).
  bool skipUnread(const FileInfo& file, const std::string& word);
  // A file's lines are read up to the hand after the last one a session
  // keeps (the hands after it of a table too long are never stored).
  TitleLimit handLimit() const;
  void storeCashResults(const std::string& id);
  void runSessions(Sender sender, ScanResult& scan, int total, ImportCounts& counts);
  // The reading part of a session (any thread; no SupportDict access).
  // `foresee`: read and parsed only, to tell what the import will store
  // (nothing staged, no live table followed).
  SessionWork prepareSession(const WorkItem& item, int64_t now, bool foresee = false);
  // The sessions of the scan the import will store, new and known ones, as
  // the launch's question counts them: the sessions of files holding a
  // hold'em hand written whole, and of the other files those their parse
  // gives.
  struct Foreseen {
    int newSessions = 0;
    int knownSessions = 0;
  };
  Foreseen foreseeSessions(const ScanResult& scan, int64_t now);
  // The reading part of a live table followed since an earlier import (a
  // single file); false when the file must be read whole.
  bool prepareLiveTable(SessionWork& work, int64_t now);
  // Stages a parsed group's session file and prepares its stores' rows;
  // `live`: the followed table it was read from.
  void stageAndPrepare(GroupWork& g, LiveReading* live);
  // The rest, on the import thread, in work-list order.
  void storeSession(Sender sender, SessionWork& work, std::set<std::string>& done,
                    ImportCounts& counts);

  // The steps of storing a session, one table group (a session of its own)
  // after another. Each group's step ends in an outcome; the counts are
  // made from the outcomes alone.
  enum class SessionOutcome {
    Unchanged,   // known and not listed for an update: nothing to do
    Waiting,     // a live file cut inside its only hand, read again when it grows
    Failed,      // the parse failed: skipped
    Unwritten,   // its session file could not be written: left for the next scan
    Refused,     // the sessions store refused it for what it holds: skipped
    WriteFault,  // the stores could not be written: left for the next scan
    New,
    Updated,
  };
  struct FilesFate;
  struct GroupState;
  static void countOutcome(SessionOutcome outcome, const GroupWork& group, ImportCounts& counts);
  void skipCopies(const SessionWork& work, ImportCounts& counts);
  // Files the session's files under the first of its sessions recorded.
  void fileUnder(FilesFate& files, const std::string& name);
  SessionOutcome storeGroup(Sender sender, const SessionWork& work, GroupWork& group,
                            const std::set<std::string>& done, FilesFate& files);
  // For a stored session that is not the one its files are filed under:
  // whether the import read every file it was stored from (and they
  // changed), whether its session file changes with them, and its record
  // of the files as read now.
  bool readsEveryFileOf(const SessionWork& work, const SessionEntry& existing) const;
  static bool sessionFileChanges(const GroupWork& group);
  void recordFileSizes(const SessionWork& work, const std::string& name);
  SessionOutcome recordParseFailure(const GroupState& state, int code, FilesFate& files);
  // Moves the staged session file to its place; false when it cannot.
  bool commitSessionFile(GroupWork& group);
  // The session's entry in SupportDict, marked "to be stored" until its
  // writers are done; a new session adds to the count of its kind
  // (`countedKind`, -1: none).
  void recordEntry(const SessionWork& work, const GroupWork& group, SessionEntry& entry,
                   FilesFate& files, int countedKind);
  // Adds `change` to the game-type count "type<kind>" of SupportDict.
  void addToTypeCount(int kind, int change);
  SessionOutcome writeStores(Sender sender, const SessionWork& work, GroupWork& group,
                             const GroupState& state, const SessionEntry& entry,
                             FilesFate& files);
  SessionOutcome recordRefusal(const GroupState& state, const SessionEntry& entry, bool ok,
                               FilesFate& files);
  // The session list took a stored session (`added`: a session new to it).
  void showStored(const std::string& name, bool added);
  void recordLive(Sender sender, const SessionWork& work, const GroupWork& group);
  void storeSessionResults(ImportStores::Unit& unit, const std::string& name, int site,
                           const SessionFile* written);
  // What becomes of a session's mark once its unit committed.
  void endWriters(ImportStores::Unit::End end, const std::string& name, bool shareCommit);
  void showGrownSession(const std::string& name, GroupParse& parse);
  // The marks of the sessions of the files just stored go together (or stay).
  void releaseStoringMarks(bool unwritten);
  // The files of a session leave "skipped", or are skipped for yielding
  // nothing.
  void recordFiles(const FilesFate& files, ImportCounts& counts);
  // The files of the sessions being read or stored, kept in the guard's
  // mark so that a stop of the program names them all.
  void markInProgress(const std::vector<std::string>& paths, bool add);
  // A session the import thread will not store: its staged files go.
  void dropSession(SessionWork& work);
  // The work list reordered newest first by the dates the files are named by.
  static void newestFirst(std::vector<WorkItem>& order);
  // Commits the statistics, index and results records held for a shared
  // commit; the sessions they belong to are done once it succeeded
  // (otherwise the next import writes them again).
  void commitHeld();
  // `lastLineCut`: the live file's last line is not written whole yet.
  GroupParse parseGroup(int site, int gameType, std::vector<std::string> lines,
                        const std::string& name, bool live, bool lastLineCut, HandBuilder& hand);

  void runImport(Sender sender);
  // The end of an import: its counts become the last import's and the user
  // interface is told, with the live sessions as they are now.
  void publishCounts(const ImportCounts& counts);
  // What the import changed in SupportDict, brought into what is kept of it.
  void keepUpWithChanges();

  SupportDict& sd_;
  std::string dataFolder_;
  ImportStores& stores_;
  ImportUi& ui_;

  ImportGuard guard_;
  // The import thread and its state (idle, starting, running, cancelling).
  ImportThread thread_;

  mutable std::mutex stateMutex_;  // guards the members below
  ImportCounts lastCounts_;
  LiveSessions live_sessions_dict;
  std::string shownSession_;

  // Import thread only.
  std::map<std::string, int64_t> live_file_dict;  // name -> size seen
  // The word of each skipped file that the scan found changed and reads
  // again, so that the same word again does not count it twice.
  std::map<std::string, std::string> rereadWords_;
  // The scan moved a session's file record to a copy of its gone file.
  bool recordsMoved_ = false;
  int64_t bytesRead_ = 0;  // hand history read by the session loop
  // The temporary files that stopped writes left are removed by the first
  // import, those made before the driver was.
  bool sweptTemporaryFiles_ = false;
  std::filesystem::file_time_type created_ = std::filesystem::file_time_type::clock::now();
  std::chrono::steady_clock::time_point loopStart_{};  // of the session loop
  // The import rate SupportDict keeps, from what the session loop read so
  // far.
  void noteImportRate();
  // When the last import gave the memory it freed back to the system.
  std::chrono::steady_clock::time_point lastMemoryReturn_{};
  // Session files of the running session loop, committed in order.
  std::unique_ptr<StagedFiles> stagedFiles_;
  // The live tables followed from one import to the next.
  std::unique_ptr<LiveTables> liveTables_;
  // The replayer's session as a followed table grows.
  std::unique_ptr<ShownGrowth> shownGrowth_;
  std::mutex progressMutex_;  // guards inProgress_ and the guard's mark
  std::map<std::string, int> inProgress_;
  // New sessions whose statistics, index and results records wait for a
  // shared commit.
  std::vector<std::string> heldSessions_;
  // The files (paths) of sessions an import left unfinished (read again by
  // the scan), and every file recorded in a session entry (path -> session
  // id), as they stood when the scan began.
  std::set<std::string> unfinishedFiles_;
  std::map<std::string, std::string> recordedFiles_;
  // Following the folders' changes (followFolderChanges): what changed, the
  // files recorded in the session entries kept from one import to the
  // next, whether the running scan walks every folder, the files of the
  // last import's sessions (looked at again by the next one, which finds
  // them as the last left them), and the words of the skipped files a scan
  // of what changed may change.
  std::unique_ptr<FolderChanges> changes_;
  std::unique_ptr<RecordedFiles> recorded_;
  bool wholeScan_ = true;
  bool wholeNext_ = false;
  std::set<std::string> lookAgain_;
  std::optional<std::map<std::string, std::optional<std::string>>> skipWordsBefore_;
  // The files a launch import that imported nothing (answered "Later")
  // skipped: told in the count of the next import that ends with one.
  std::set<std::string> untoldSkipped_;
  // The sessions of the files being stored, and those of them whose writers
  // are done: their marks go once all of them are recorded.
  std::set<std::string> storing_;
  std::vector<std::string> finished_;
  // Write faults noted before this import began.
  std::uint64_t faultsBefore_ = 0;
  // New demonstration sessions of this import that the session list will
  // leave out, and that the counts the user reads leave out with it.
  int hiddenDemos_ = 0;
};

// Game type of a session's first hand title: 1 limit, 2 no-limit, 3 pot-limit
// hold'em; 11..14 other games; negative: stud, razz, unknown.
int importGameType(const std::string& title);
// The error word of a parser code, "" when the code has none.
const char* errorWordForCode(int code);

}  // namespace tarnwick
