#include "database/StoreContext.h"

#include <sqlite3.h>

#include "platform/log/Log.h"

namespace tarnwick {

StoreContext::StoreContext(StoreKind kind, std::string path, std::string name, bool writer)
    : kind_(kind), path_(std::move(path)), name_(std::move(name)), writer_(writer) {}

StoreContext::~StoreContext() { close(); }

sql::Connection* StoreContext::connection() {
  if (connection_) return &connection_;
  StoreOpenResult r = openStoreFile(path_, kind_, writer_, name_);
  status_ = r.status;
  found_version_ = r.version;
  if (r.status != StoreStatus::Ok) {
    logMessage(name_, path_ + ": " + std::string(storeStatusText(r.status)));
    return nullptr;
  }
  connection_ = std::move(r.connection);
  file_ = storeFileIdentity(path_);
  // The results pane's reader goes over every row of a career at each run
  // (each shown player's rows from the results store's index): a page
  // cache that holds a long career's index spares reading it from the file
  // each time. SQLite takes the room as pages are read, so a small store
  // costs little.
  if (kind_ == StoreKind::Results && !writer_) connection_.exec("PRAGMA cache_size=-16384", name_);
  // The import's writers of the index and results stores insert each
  // session's players among all the players stored, all over the players'
  // indexes: a page cache that holds those indexes and rarer checkpoints
  // (every 32 MB of log) keep a page rewritten by many sessions in memory
  // and write it to the file once, as the statistics writer does.
  if (writer_ && (kind_ == StoreKind::Index || kind_ == StoreKind::Results)) {
    connection_.exec("PRAGMA cache_size=-32768", name_);
    connection_.exec("PRAGMA wal_autocheckpoint=8192", name_);
    connection_.exec("PRAGMA journal_size_limit=33554432", name_);
  }
  return &connection_;
}

bool StoreContext::onUnitThread(std::string_view what) const {
  if (unitThread_.load() == std::this_thread::get_id()) return true;
  logMessage(name_, std::string(what) + " refused: the unit belongs to another thread");
  return false;
}

sql::Connection* StoreContext::beginUnit() {
  if (!writer_) return nullptr;
  if (unitOpen_.load()) return onUnitThread("begin") ? &connection_ : nullptr;
  closeIfReplaced();
  sql::Connection* c = connection();
  if (!c) return nullptr;
  unit_.emplace(*c, sql::Transaction::Kind::Immediate, name_);
  if (!unit_->active()) {
    unit_.reset();
    return nullptr;
  }
  unitThread_.store(std::this_thread::get_id());
  unitOpen_.store(true);
  return c;
}

void StoreContext::endUnit() {
  unit_.reset();  // rolls back unless committed
  unitOpen_.store(false);
  unitThread_.store(std::thread::id());
}

bool StoreContext::save() {
  if (!unitOpen_.load()) return true;
  if (!onUnitThread("save")) return false;
  const bool ok = unit_->commit();
  endUnit();
  return ok;
}

void StoreContext::reset() {
  // A writer resets after a failure: one that found the file damaged marks
  // the store unusable until it is made again.
  if (connection_ && connection_.lastErrorDamaged()) status_ = StoreStatus::Damaged;
  if (!unitOpen_.load()) return;
  if (!onUnitThread("reset")) return;
  endUnit();
}

void StoreContext::writeBack() {
  if (!writer_ || unitOpen_.load()) return;
  sqlite3* db = connection_.handle();
  if (!db) return;
  if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) !=
      SQLITE_OK)
    logMessage(name_, std::string("log not written back: ") + sqlite3_errmsg(db));
}

void StoreContext::close() {
  if (unitOpen_.load()) endUnit();
  connection_.close();
  replaced_ = false;
}

void StoreContext::closeIfReplaced() {
  if (!writer_ || !connection_ || unitOpen_.load() || storeFileIdentity(path_) == file_) return;
  logMessage(name_, path_ + ": deleted or replaced while open; closed");
  connection_.close();
  replaced_ = true;
}

}  // namespace tarnwick
