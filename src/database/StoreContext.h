#pragma once

// A context of a single-file store (index "s2/s2.qvdb", statistics
// "s3/s3.qvdb", results "s4/s4.qvdb"): one connection, opened when first
// needed, used by one thread at a time.
//
// A writer's unit of work is one transaction on that connection:
//
//   StoreContext& ctx = delegate.parserThreadStatisticsWriterMOC();
//   sql::Connection* c = ctx.beginUnit();   // BEGIN IMMEDIATE (once per unit)
//   ... prepared inserts and updates on *c (c->cached(sql, tag)) ...
//   ctx.save();                             // COMMIT; ctx.reset() = ROLLBACK
//
// Rows inserted and not yet saved are visible to reads on the same
// connection. Readers take connection() and read.

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "database/StoreFile.h"
#include "platform/sql/Sql.h"

namespace tarnwick {

class StoreContext {
 public:
  StoreContext(StoreKind kind, std::string path, std::string name, bool writer);
  ~StoreContext();
  StoreContext(const StoreContext&) = delete;
  StoreContext& operator=(const StoreContext&) = delete;

  StoreKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  bool isWriter() const { return writer_; }

  // The connection, opened on first use (a writer creates the file with its
  // schema; a reader opens an existing file only). nullptr on failure.
  sql::Connection* connection();
  StoreStatus status() const { return status_; }
  // The version of a store file of another version (0 otherwise).
  std::int64_t foundVersion() const { return found_version_; }

  // The unit of work (writer contexts only): begins a transaction unless one
  // is open; nullptr when the store cannot be used.
  sql::Connection* beginUnit();
  bool hasOpenUnit() const { return unitOpen_.load(); }
  std::thread::id unitThread() const { return unitThread_.load(); }
  bool save();   // COMMIT; true when there was nothing to save
  void reset();  // ROLLBACK

  // Closes the connection (rolling back an open unit), e.g. before the
  // rebuild deletes the file.
  void close();
  // Writer: closes the connection (without an open unit) when its file was
  // deleted or replaced since it was opened, so that nothing more is
  // written into a file no one sees again; the next unit makes the file
  // anew. replaced() then stays true until close(). Import thread.
  void closeIfReplaced();
  bool replaced() const { return replaced_; }
  // Between imports (writer contexts without an open unit): writes the log
  // back into the store file, as far as no reader still uses its older
  // pages (a passive checkpoint: it waits for no one), so that the file
  // holds what was committed even when the log is lost.
  void writeBack();

 private:
  bool onUnitThread(std::string_view what) const;
  void endUnit();

  StoreKind kind_;
  std::string path_;
  std::string name_;
  bool writer_;
  sql::Connection connection_;
  StoreStatus status_ = StoreStatus::Missing;
  std::int64_t found_version_ = 0;
  std::optional<StoreFileIdentity> file_;  // the file the connection opened
  bool replaced_ = false;
  // The open unit's transaction (declared after the connection, so it ends
  // first).
  std::optional<sql::Transaction> unit_;
  std::atomic<bool> unitOpen_{false};
  std::atomic<std::thread::id> unitThread_{};
};

// A writer's unit of work kept open across sessions, so that they share one
// commit. While commits are held, a write that succeeded leaves the unit
// open (keep); save() commits what is held, and allSaved() tells whether
// everything held since it was last asked reached the store. A rollback
// takes what is held along: the writer tells it with rolledBack().
class HeldCommit {
 public:
  explicit HeldCommit(StoreContext& ctx) : ctx_(ctx) {}

  void hold(bool on) { hold_ = on; }
  // After a write in the open unit: true when the unit stays open for the
  // shared commit, false when the writer saves it itself.
  bool keep() {
    if (hold_) open_ = true;
    return hold_;
  }
  // A write failed: the unit was (or is about to be) rolled back, or the
  // store could not be used at all. While commits are held, what the
  // session wrote is lost either way.
  void rolledBack() {
    if (open_ || hold_) failed_ = true;
    open_ = false;
  }
  // Commits a held unit; false when it could not be saved (the writer then
  // logs it and rolls the unit back).
  bool save() {
    if (!open_) return true;
    open_ = false;
    if (ctx_.save()) return true;
    failed_ = true;
    return false;
  }
  bool allSaved() { return !std::exchange(failed_, false); }

 private:
  StoreContext& ctx_;
  bool hold_ = false;
  bool open_ = false;    // the unit holds writes not yet committed
  bool failed_ = false;  // held writes were lost since allSaved() was last asked
};

}  // namespace tarnwick
