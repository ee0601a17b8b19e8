#pragma once

// The import driver: scans the hand-history folders listed in SupportDict,
// reads new and grown files, groups their hands into sessions, has each
// session parsed into its session file and stored, and counts what it did.
// One import runs at a time, on a thread of its own; everything it needs of
// the rest of the program reaches it through ImportHooks, so the core runs
// (and is tested) without a user interface.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "import/ImportGuard.h"
#include "import/ImportThread.h"
#include "platform/text/Decode.h"
#include "model/LiveSession.h"
#include "model/SupportDict.h"
#include "platform/fs/WriteFault.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

class HandBuilder;
class SessionEntry;
class SessionFile;
class StagedFiles;
// What the stores can make of a parsed session before they store it (the
// hooks' owner defines it).
struct PreparedStores;

// The counts of the last import.
struct ImportCounts {
  int newSessions = 0;
  int updatedSessions = 0;
  int skippedSessions = 0;
  int parsedSessions = 0;
  // New sessions by kind: real cash, real tournament, play cash, play tournament.
  int kinds[4] = {0, 0, 0, 0};
  bool summaryStored = false;
  bool ran = false;  // the per-session step ran (something was new or updated)
  // Files newly recorded under "skipped" with the word that says why they
  // yield nothing (an unknown layout, another encoding, a copy, ...).
  int skippedFiles = 0;
  // Files skipped because the import was in progress on them at two stops.
  int crashedFiles = 0;
  // Damaged hands left out of the sessions stored.
  int droppedHands = 0;
  // Sessions that kept only their first maxSessionHands hands.
  int cutSessions = 0;
  // Sessions whose session file could not be written (a full disk, a folder
  // that cannot be made): nothing was recorded, the next scan tries again.
  int unwrittenSessions = 0;
  // The disk was full or the data folder could not be written: the import
  // stopped after the session it was storing; what it could not store is
  // neither skipped nor lost, but imported by a later import.
  WriteFault writeFault = WriteFault::None;
};

// What the import asks of the other subsystems. Every hook may be left
// empty: the import then goes on without that service (a test double need
// only fill what it observes).
struct ImportHooks {
  // Sessions, index, statistics and results stores (import thread).
  // updateSessionsDatabase gets the session as the parser just wrote it to
  // its session file (null: read the file).
  std::function<bool(const std::string& id, bool* updated, bool* added,
                     const SessionFile* parsed)>
      updateSessionsDatabase;
  std::function<bool(const std::string& id)> getAndRetainSessionsObjectFor;
  std::function<void()> releaseSessionsObject;
  std::function<void(const std::string& id)> updateIndexDatabase;
  std::function<void(const std::string& id)> updateStatisticsDatabase;
  std::function<void(const std::string& id)> addAnyNewPlayersToIndexDatabase;
  std::function<void(const std::string& id)> addAnyNewPlayersToStatisticsDatabase;
  std::function<void()> regenerateStatisticsDataForCurrentSession;
  std::function<void(const PlistValue& results)> updateResultsDatabase;
  std::function<bool(const std::string& id)> alreadyAddedToResultsDatabase;
  // Work of the stores done ahead on the import's worker threads (so it
  // must be safe on any thread and touch no store): made from a session as
  // parsed, with the entry the parser gave it. The import hands it back
  // through usePreparedStores before it calls the writers of that session,
  // and null after them.
  std::function<std::shared_ptr<const PreparedStores>(const std::string& id,
                                                      const SessionEntry& entry,
                                                      const SessionFile& parsed)>
      prepareStores;
  std::function<void(const PreparedStores*)> usePreparedStores;
  // The statistics and index records of consecutive new sessions share one
  // commit: the session loop holds those writers' commits while it runs,
  // and commits what is held (true when all of it was saved) before the
  // writers of any other session, every so many sessions and at its end.
  std::function<void(bool hold)> holdWriterCommits;
  std::function<bool()> commitHeldWriters;

  // The session list and the messages of the shell; called on the import
  // thread, the shell hands them to its own thread.
  std::function<void(const std::string& id)> addNewSessionToAllSessionsDict;
  std::function<int()> sessionCount;
  std::function<void()> setCurrentSession;
  std::function<void(const std::string& text)> setTableMessage;
  // The session shown in the replayer (setShownSession) was stored again:
  // the session as the import re-read it.
  std::function<void(const std::string& id, std::shared_ptr<const SessionFile> session)>
      updateCurrentSession;

  // The import started at launch asks before it imports (true: now). With
  // no hook it imports.
  // `seconds` estimates how long the import will take (0 when unknown).
  std::function<bool(int total, double seconds)> promptUserToAddNewSessions;
  // The first run's windows, shown by the launch import and waited for:
  // the welcome window before `total` sessions are imported into an empty
  // session list, the no-sessions window when nothing was found.
  std::function<void(int total, double seconds)> showWelcomeWindow;
  std::function<void()> showNoSessionsWindow;
  // Progress of an import asked for by the user: shown for more than one
  // session, advanced after each session, closed at the end.
  std::function<void(int total)> showAddingWindow;
  std::function<void(int counted, int total, double seconds)> addingProgress;
  std::function<void()> endAdding;
  // The end of every import that ran (also after a cancel).
  std::function<void(const ImportCounts& counts, const LiveSessions& live)> importFinished;
};

// The most hands one session keeps (the sessions store takes no more): a
// longer table keeps its first ones.
inline constexpr int kMaxSessionHands = 10000;
// The most damaged hands a session's parse steps over; past them the session
// keeps the hands before the next damaged one.
inline constexpr int kMaxDroppedHands = 64;

class ImportDriver {
 public:
  enum class Sender { Timer, Menu, UpdateKey, Launch };

  ImportDriver(SupportDict& supportDict, std::string dataFolder, ImportHooks hooks = {});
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
  bool cancelled() const { return thread_.cancelled(); }

  // Launch and mode flags of the shell.
  std::atomic<bool> new_sessions_only{false};
  std::atomic<bool> new_session_limit{false};
  std::atomic<bool> relaunched_after_parsing{false};
  std::atomic<bool> mandatory_rebuild{false};
  // A rebuild was started in this run (at launch: `rebuild_just_called`).
  std::atomic<bool> user_clicked_rebuild{false};
  std::atomic<bool> rebuild_just_called{false};
  // Sessions whose files are newer than this many seconds are live.
  int liveWindowSeconds = 3600;
  // The most hands a session keeps.
  int maxSessionHands = kMaxSessionHands;
  // Threads that read and parse sessions ahead of the one storing them:
  // 0 one per core; 1 none ahead (each session is read when its turn comes,
  // as after a stop of the program in the middle of an import).
  int importThreads = 0;

  ImportCounts lastCounts() const;
  LiveSessions liveSessions() const;
  // The replayer's current session: when an import stores it again, the
  // updateCurrentSession hook gets it as re-read.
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
  };
  struct FileInfo {
    std::string path;
    std::string name;
    int64_t size = 0;
    int64_t mtime = 0;
  };
  struct ScanResult {
    std::vector<WorkItem> work;  // in the order sessions were found
    int extraSessions = 0;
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

  void scan(Sender sender, ScanResult& result);
  // True when the scan passes the file over; otherwise its size and
  // modification time are read.
  bool skippedNow(FileInfo& info);
  void scanFile(Sender sender, const FileInfo& file, int64_t now, ScanResult& result);
  bool fileChanged(const std::string& name, bool recent) const;
  void readFile(const FileInfo& file, ScanResult& result);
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
  SessionWork prepareSession(const WorkItem& item, int64_t now);
  // The rest, on the import thread, in work-list order.
  void storeSession(Sender sender, SessionWork& work, std::set<std::string>& done,
                    ImportCounts& counts);
  // The files of the sessions being read or stored, kept in the guard's
  // mark so that a stop of the program names them all.
  void markInProgress(const std::vector<std::string>& paths, bool add);
  // A session the import thread will not store: its staged files go.
  void dropSession(SessionWork& work);
  // Commits the statistics and index records held for a shared commit; the
  // sessions they belong to are done once it succeeded (otherwise the next
  // import writes them again).
  void commitHeld();
  GroupParse parseGroup(int site, int gameType, std::vector<std::string> lines,
                        const std::string& name, bool live, HandBuilder& hand);

  void runImport(Sender sender);

  SupportDict& sd_;
  std::string dataFolder_;
  ImportHooks hooks_;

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
  int64_t bytesRead_ = 0;  // hand history read by the session loop
  // Session files of the running session loop, committed in order.
  std::unique_ptr<StagedFiles> stagedFiles_;
  std::mutex progressMutex_;  // guards inProgress_ and the guard's mark
  std::map<std::string, int> inProgress_;
  // New sessions whose statistics and index records wait for a shared commit.
  std::vector<std::string> heldSessions_;
  // The files of sessions an import left unfinished (read again by the scan).
  std::set<std::string> unfinishedFiles_;
  // The sessions of the files being stored, and those of them whose writers
  // are done: their marks go once all of them are recorded.
  std::set<std::string> storing_;
  std::vector<std::string> finished_;
  // Write faults noted before this import began.
  std::uint64_t faultsBefore_ = 0;
};

// Game type of a session's first hand title: 1 limit, 2 no-limit, 3 pot-limit
// hold'em; 11..14 other games; negative: stud, razz, unknown.
int importGameType(const std::string& title);
// The error word of a parser code, "" when the code has none.
const char* errorWordForCode(int code);

}  // namespace tarnwick
