#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/SessionEntry.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

// SupportDict: the import's bookkeeping of folders, files and sessions, kept
// in "sessions.plist" (binary) in the data folder. One object owns it and is
// passed to whoever needs it; every read, change and serialisation happens
// under one mutex, so the import thread and the main thread can share it.
class SupportDict {
 public:
  // Special keys; every other key is a session id.
  static constexpr const char* kFolders = "folders";
  static constexpr const char* kFiles = "files";
  static constexpr const char* kSkipped = "skipped";
  static constexpr const char* kSummaryFiles = "sfiles";
  static constexpr const char* kCurrent = "current";
  static constexpr const char* kDbVersion = "dbversion";
  static constexpr const char* kFfVersion = "ffversion";
  static constexpr const char* kRebuilding = "rebuilding";
  static constexpr const char* kAddingCancelled = "addingcancelled";
  // Why a file under "skipped" was not imported: full path -> {"w": word,
  // "s": size, "t": modification time} (size and time only for a file that
  // is read again once it changes). By path: two folders may hold files of
  // one name.
  static constexpr const char* kReasons = "reasons";
  // Files that were being imported when the program crashed: full path ->
  // "1" (a file name in files of earlier versions, which marked every
  // stop). A file found there at a second crash is skipped with "crash".
  // The key goes with its last file.
  static constexpr const char* kInterrupted = "interrupted";
  // Bytes of hand history read a second by the last import, for estimates.
  static constexpr const char* kImportRate = "importrate";
  static bool isSpecialKey(std::string_view key);

  using StringMap = std::map<std::string, std::string, std::less<>>;

  // `dataFolder` holds "sessions.plist", its backup "sessions.plist.bak",
  // its journal "sessions.plist.journal" and the journal's mark
  // "sessions.plist.mark".
  explicit SupportDict(std::string dataFolder);
  SupportDict(const SupportDict&) = delete;
  SupportDict& operator=(const SupportDict&) = delete;

  const std::string& dataFolder() const { return dataFolder_; }
  std::string filePath() const;
  std::string backupPath() const;
  std::string journalPath() const;
  std::string markPath() const;

  // ---- reading and writing the file

  enum class ReadStatus {
    Loaded,      // "sessions.plist" read
    Missing,     // no file and no backup: a first run, SupportDict empty
    FromBackup,  // "sessions.plist" missing or unreadable, the backup was read
    Unreadable,  // neither could be read: SupportDict empty
  };
  // Replaces the contents with the file's, and the changes its journal
  // holds (when the journal was begun after the file read: one left from
  // before the file was last written whole is passed over; a torn last
  // record too). A journal is read back only beside the stores it was
  // written for: its mark must be the one beside the file. A journal of a
  // copy of the data folder that went on importing, or one left beside a
  // list and stores put back from a backup, is passed over (and logged): the
  // file holds what the stores beside it hold, and the next import reads
  // what changed since. Every "ps" "S" (a store cut short) becomes "N". An
  // unreadable file falls back to the backup; the caller decides what an
  // empty SupportDict means when stores already exist.
  ReadStatus readSupportDict();

  struct WriteResult {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
  };
  // Brings the file up to date. One writer at a time, in order: the file
  // with its journal always ends up holding the state of the latest write.
  // A large file (see setJournalFrom) is not rewritten for a few changed
  // entries: the entries changed since the last write (and the keys
  // removed) are appended to the journal beside it and synced, at a cost
  // that follows what changed; the journal is folded into a whole write
  // once it grows past half the file's size, after a change that may touch
  // anything (modify, a read), and by writeWhole. A journal read back is
  // not gone on with: the next write folds it into the file, and the
  // journal begun after it is this object's, with a mark of its own. A
  // whole write is atomic and keeps the previous good file as
  // "sessions.plist.bak". A write with nothing changed since the last
  // successful one does nothing. Failures are logged and returned.
  WriteResult writeSupportDict();
  // The same, now, even within the coalescing interval: for changes the
  // next launch must find whatever happens next.
  WriteResult flushSupportDict();

  // While an import runs it rewrites the dictionary after every session; for
  // a first import of thousands of sessions those rewrites would cost more
  // than the import itself. With a coalescing interval, a write that comes
  // sooner than that after the last one only marks the dictionary for the
  // next write; the caller flushes at the end (0 turns coalescing off and
  // writes what is pending).
  WriteResult setWriteCoalescing(double seconds);

  // Writes the whole dictionary now and empties the journal, so that the
  // file alone holds everything (at quit, at the end of an import without a
  // window).
  WriteResult writeWhole();
  // Files smaller than this are always written whole: for them a whole
  // write costs no more than a journal record.
  static constexpr std::size_t kJournalFrom = 256 * 1024;
  void setJournalFrom(std::size_t bytes);
  // Bytes in the journal on disk (0 when there is none).
  std::uint64_t journalSize() const;

  // ---- launch upkeep, in this order after readSupportDict (none writes)

  // Moves flat session files of earlier versions into year/month folders,
  // unless a year folder from 2000 up to `now`'s year already exists.
  void rearrangeAppPrefFolder(time_t now);
  // Creates the index store's folder "s2" when it cannot be listed.
  bool updateAppPrefDatabaseFolders();
  // Removes the entries whose "error" is "euros". Returns how many.
  int clearEuroErrorSkippedFiles();
  // Sets the default hand-history folders (keys "1" to "5") over "folders";
  // folders the user added keep their keys.
  void addDefaultHHFolders(const std::map<std::string, std::string>& defaults);

  // Turns every "ps" "S" into "N" (a store that never finished must be
  // redone). Returns how many entries changed.
  int markUnfinishedStoresNew();

  // ---- session entries

  std::optional<SessionEntry> entry(std::string_view sessionId) const;
  bool hasEntry(std::string_view sessionId) const;
  // Replaces the entry; refused (false) for a special key or an empty id.
  bool setEntry(std::string_view sessionId, SessionEntry entry);
  bool removeEntry(std::string_view sessionId);
  // One value of an entry; "" when the entry or the key is missing.
  std::string entryValue(std::string_view sessionId, std::string_view key) const;
  // Changes an existing entry in place: runs `f(SessionEntry&)` under the
  // lock; false when there is no entry. `f` must not call back into this
  // object.
  template <class F>
  bool updateEntry(std::string_view sessionId, F&& f) {
    if (isSpecialKey(sessionId)) return false;
    std::lock_guard g(m_);
    PlistValue* e = root_.find(sessionId);
    if (!e || !e->isDict()) return false;
    changed(sessionId);
    SessionEntry entry(std::move(*e));
    f(entry);
    *e = std::move(entry).plist();
    return true;
  }
  // Sets one value of an existing entry; false when there is no entry.
  bool setEntryValue(std::string_view sessionId, std::string_view key, std::string value);
  bool eraseEntryValue(std::string_view sessionId, std::string_view key);
  // Ids of every session entry (special keys and non-dictionaries passed over).
  std::vector<std::string> sessionIds() const;
  std::vector<std::pair<std::string, SessionEntry>> entries() const;

  // ---- "files": file name -> session id

  std::optional<std::string> fileSession(std::string_view fileName) const;
  void setFileSession(std::string_view fileName, std::string_view sessionId);
  bool removeFile(std::string_view fileName);
  StringMap files() const;
  void clearFiles();

  // ---- "folders": key -> folder

  StringMap folders() const;
  void setFolder(std::string_view key, std::string_view path);
  bool removeFolder(std::string_view key);

  // ---- "skipped": file name -> full path

  StringMap skipped() const;
  bool isSkipped(std::string_view fileName) const;
  void addSkipped(std::string_view fileName, std::string_view path);
  // Removes the name from "skipped" and the reason of its file.
  bool removeSkipped(std::string_view fileName);
  void clearSkipped();

  // A file that yields nothing to import, under "skipped" with the word
  // that says why. With `size` and `mtime` the scan reads it again once
  // either changes (a file still being written, a new layout the file may
  // grow out of); without them it stays skipped until the skipped files are
  // read again.
  struct SkipReason {
    std::string word;
    std::optional<int64_t> size;
    std::optional<int64_t> mtime;
    bool rereadOnChange() const { return size || mtime; }
    bool operator==(const SkipReason&) const = default;
  };
  void addSkipped(std::string_view fileName, std::string_view path, const SkipReason& reason);
  // The reason recorded for the file at `path`.
  std::optional<SkipReason> skipReason(std::string_view path) const;
  // Every reason recorded, by path.
  std::vector<std::pair<std::string, SkipReason>> skipReasons() const;
  // The path recorded under the name in "skipped".
  std::optional<std::string> skippedPath(std::string_view fileName) const;
  // Forgets the reason of the file at `path`, and the name in "skipped"
  // when it is that file's.
  void removeSkippedFile(std::string_view fileName, std::string_view path);

  // ---- "interrupted": files in progress at one crash of the program

  bool isInterrupted(std::string_view file) const;
  void setInterrupted(std::string_view file);
  // False when the file was not there.
  bool clearInterrupted(std::string_view file);
  // The files there (paths, or names of earlier versions).
  std::vector<std::string> interrupted() const;

  // ---- "sfiles": tournament number -> summary file path

  StringMap summaryFiles() const;
  void setSummaryFile(std::string_view tournament, std::string_view path);
  bool removeSummaryFile(std::string_view tournament);
  void clearSummaryFiles();

  // ---- single values

  std::string current() const;  // "" when none
  void setCurrent(std::string_view sessionId);
  void clearCurrent();
  std::string dbVersion() const;
  void setDbVersion(std::string_view v);
  std::string ffVersion() const;
  void setFfVersion(std::string_view v);
  bool rebuilding() const;
  void setRebuilding(bool on);
  bool addingCancelled() const;
  void clearAddingCancelled();
  // "type0".."type3": real cash, real tournament, play cash, play
  // tournament session counts; nullopt when absent or `type` is out of range.
  std::optional<int> typeCount(int type) const;
  bool hasTypeCount(int type) const;
  void setTypeCount(int type, int count);
  void clearTypeCounts();
  // "importrate": bytes a second; nullopt when absent or not a positive number.
  std::optional<double> importRate() const;
  void setImportRate(double bytesPerSecond);

  // ---- compound changes

  // Runs `f(PlistValue& root)` under the lock, for changes that must happen
  // together. `f` must not call back into this object.
  template <class F>
  decltype(auto) modify(F&& f) {
    std::lock_guard g(m_);
    changedAll();
    return f(root_);
  }
  template <class F>
  decltype(auto) inspect(F&& f) const {
    std::lock_guard g(m_);
    return f(static_cast<const PlistValue&>(root_));
  }
  // A copy of the whole dictionary.
  PlistValue snapshot() const;

  // ---- what changed

  // The keys whose values changed: session ids, and the special keys of
  // the maps ("files", "skipped", ...) and single values. `all` when a
  // change may have touched any of them (the file read again, a compound
  // change).
  struct Changes {
    std::set<std::string, std::less<>> keys;
    bool all = false;
  };
  // From now on the dictionary keeps what changes, until it is taken; a
  // reader that keeps something made from the dictionary brings it up to
  // date with what changed rather than making it anew.
  void keepChanges();
  // What changed since the last call (or since keepChanges).
  Changes takeChanges();

 private:
  StringMap stringMap(std::string_view key) const;
  std::optional<std::string> stringInMap(std::string_view map, std::string_view key) const;
  void setInMap(std::string_view map, std::string_view key, std::string_view value);
  bool eraseInMap(std::string_view map, std::string_view key);
  std::string topString(std::string_view key) const;
  void setTopString(std::string_view key, std::string_view value);
  bool eraseTop(std::string_view key);
  int markUnfinishedStoresNewLocked();
  enum class WriteKind { Changes, Now, Whole };
  WriteResult write(WriteKind kind);
  WriteResult writeFile(std::string bytes, uint64_t gen);
  WriteResult appendJournal(const std::string& record, uint64_t gen);
  // With writeMutex_ held: a mark beside a file large enough to be
  // journaled; true when one is there (made now if need be).
  bool ensureMark();
  // With m_ held: a change of the value under `key`, of the value under
  // `sub` in the map under `map`, or of anything.
  void changed(std::string_view key);
  void changedIn(std::string_view map, std::string_view sub);
  void changedAll();

  const std::string dataFolder_;
  mutable std::mutex m_;  // guards root_ and generation_
  PlistValue root_;
  uint64_t generation_ = 0;  // bumped by every change
  bool keepChanges_ = false;  // guarded by m_, as changes_ is
  Changes changes_;

  mutable std::mutex writeMutex_;  // one writer at a time; taken before m_
  uint64_t writtenGeneration_ = UINT64_MAX;
  double coalesceSeconds_ = 0;      // guarded by writeMutex_
  double lastWriteTime_ = -1e18;    // steady-clock seconds, guarded by writeMutex_
  bool fileIsGood_ = false;  // the file on disk was read or written by us

  // What changed since the last write, for the next journal record: whole
  // top-level values, and single values of the maps ("files", "skipped",
  // ...) whose whole value did not change. `all` asks for a whole write.
  // Guarded by m_.
  struct Unwritten {
    std::set<std::string, std::less<>> keys;
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> inMaps;
    bool all = true;
  };
  Unwritten unwritten_;
  // The journal on disk, guarded by writeMutex_: the file it was begun on
  // (its size and digest; `base_` false when the file on disk is not one
  // this object read or wrote whole), its valid bytes (0: no journal), and
  // whether bytes after them (a torn record) are cut before the next.
  struct JournalBase {
    bool known = false;
    uint64_t size = 0;
    uint64_t digest = 0;
  } base_;
  uint64_t journalLength_ = 0;
  bool journalTorn_ = false;
  // A journal may be begun on the file on disk: a mark lay beside it when
  // this object read it (and no journal was read back with it) or before
  // this object wrote it. Guarded by writeMutex_.
  //
  // The mark ("sessions.plist.mark") is made anew for every journal begun,
  // and the journal's header names it. It stays in the data folder, so a
  // copy of the whole folder carries the mark of the journal it carries,
  // and a backup the mark of its time: a journal begun since (by a copy
  // that went on importing, or beside the list and stores the backup puts
  // back) names another.
  bool journalable_ = false;
  // With writeMutex_ and m_ held: the journal's records applied to root_,
  // when the journal was begun on the file `base` describes; its valid
  // length noted. Returns whether it applied.
  bool replayJournal(const JournalBase& base);
  std::size_t journalFrom_ = kJournalFrom;
};

}  // namespace tarnwick
