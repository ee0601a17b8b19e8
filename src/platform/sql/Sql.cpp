/*
 * Opens SQLite files and runs bound statements and transactions on them, turning failures into
 * return values plus a log line. A Connection owns the handle and a cache of statements keyed by
 * SQL text. A Statement remembers a failed bind or step and refuses to go on until it is reset, so
 * a chain of binds needs one check at the end. Transactions run BEGIN, COMMIT and ROLLBACK through
 * that same cache. Statement errors pass through one logging function, which also notes write
 * faults and reports a malformed file to a process-wide handler. Loans must end before their
 * connection closes, since closing destroys the cached statements.
 */
#include "platform/sql/Sql.h"

#include "platform/sql/TextMatcher.h"

#include <cerrno>
#include <mutex>
#include <utility>

#include "platform/fs/WriteFault.h"
#include "platform/log/Log.h"

namespace tarnwick::sql {

namespace {

// A full disk or a file or folder that cannot be written, told by SQLite's
// result code (and, for a failed system call, its errno).
WriteFault writeFaultOf(sqlite3* db) {
  if (!db) return WriteFault::None;
  // The low byte is the primary code: SQLITE_IOERR_WRITE is 778, and 778 & 0xff is 10,
  // SQLITE_IOERR.
  switch (sqlite3_extended_errcode(db) & 0xff) {
    case SQLITE_FULL: return WriteFault::DiskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM: return WriteFault::ReadOnly;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: return writeFaultOfErrno(sqlite3_system_errno(db));
    default: return WriteFault::None;
  }
}

std::mutex malformedMutex;
std::function<void(const std::string&)> malformedHandler;

// The file of a connection whose last statement found it malformed; "" for
// any other failure.
std::string malformedFile(sqlite3* db) {
  if (!db) return {};
  const int code = sqlite3_extended_errcode(db) & 0xff;
  if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) return {};
  // A database without a file, such as one in memory, yields null or an empty name, so it is not
  // reported.
  const char* file = sqlite3_db_filename(db, "main");
  return file ? file : "";
}

void logDbError(std::string_view tag, sqlite3* db, std::string_view what) {
  noteWriteFault(writeFaultOf(db));
  std::string message(what);
  if (db) {
    message += ": ";
    message += sqlite3_errmsg(db);
  }
  logMessage(tag, message);
  if (const std::string file = malformedFile(db); !file.empty()) {
    // The handler is copied under the lock and called outside it, so it may itself set another
    // handler without deadlock.
    std::function<void(const std::string&)> handler;
    {
      std::lock_guard lock(malformedMutex);
      handler = malformedHandler;
    }
    if (handler) handler(file);
  }
}

// The test hook of WriteFault.h: a commit, or a write outside a transaction,
// fails as SQLite fails it when the disk is full or the file read-only (the
// transaction is then rolled back as after a real failure).
bool failedForTesting(sqlite3_stmt* stmt, sqlite3* db, std::string_view tag) {
  const int err = writeFailureForTesting();
  if (!err) return false;
  // Matches the exact text that Transaction runs. COMMIT needs its own test because SQLite counts
  // it as read-only and autocommit is still off at that point, so the next line would let it pass.
  const bool commit = std::string_view(sqlite3_sql(stmt)) == "COMMIT";
  if (!commit && (sqlite3_stmt_readonly(stmt) || !sqlite3_get_autocommit(db))) return false;
  const bool full = err == ENOSPC;
  noteWriteFault(full ? WriteFault::DiskFull : WriteFault::ReadOnly);
  logMessage(tag, full ? "step: database or disk is full"
                       : "step: attempt to write a readonly database");
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Statement

Statement::Statement(sqlite3_stmt* stmt, sqlite3* db, std::string_view tag)
    : stmt_(stmt), db_(db), tag_(tag) {}

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      db_(other.db_),
      tag_(std::move(other.tag_)),
      failed_(other.failed_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
    db_ = other.db_;
    tag_ = std::move(other.tag_);
    failed_ = other.failed_;
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

void Statement::logError(std::string_view what) const { logDbError(tag_, db_, what); }

// A failed bind is remembered rather than returned, so that calls can be chained; step() and run()
// then refuse to execute with a parameter missing.
Statement& Statement::bind(int index, std::int64_t value) {
  if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
    failed_ = true;
    logError("bind");
  }
  return *this;
}

// SQLITE_TRANSIENT has SQLite copy the bytes during the call, so the caller's text may die before
// the statement runs.
Statement& Statement::bind(int index, std::string_view text) {
  if (stmt_ && sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8) != SQLITE_OK) {
    failed_ = true;
    logError("bind");
  }
  return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
  // A non-null pointer even for no bytes, so SQLite stores a zero-length
  // blob rather than NULL.
  static const char kNone = 0;
  if (stmt_ && sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &kNone : bytes.data(),
                                   bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
    failed_ = true;
    logError("bind");
  }
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value) {
  return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
  return value ? bind(index, std::string_view(*value)) : bindNull(index);
}

Statement& Statement::bindNull(int index) {
  if (stmt_ && sqlite3_bind_null(stmt_, index) != SQLITE_OK) {
    failed_ = true;
    logError("bind");
  }
  return *this;
}

// After an error it returns false until reset(). After a normal end failed_ stays clear, and a
// further call would start the query again, as SQLite rewinds a finished statement by itself.
bool Statement::step() {
  if (!stmt_ || failed_) return false;
  if (failedForTesting(stmt_, db_, tag_)) {
    failed_ = true;
    return false;
  }
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    failed_ = true;
    logError("step");
  }
  return false;
}

bool Statement::run() {
  if (!stmt_ || failed_) return false;
  if (failedForTesting(stmt_, db_, tag_)) {
    failed_ = true;
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    failed_ = true;
    logError("step");
    return false;
  }
  return true;
}

// sqlite3_reset keeps the bound values, so they are cleared separately; otherwise a parameter left
// unbound on the next use would carry the old one. Its result only repeats the last step's error
// and is ignored.
void Statement::reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  failed_ = false;
}

int Statement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

bool Statement::isNull(int column) const {
  return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t Statement::int64(int column) const {
  return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

std::string_view Statement::blob(int column) const {
  if (!stmt_) return {};
  // The pointer is fetched before the size, because reading the column may convert it. SQLite
  // gives a null pointer for a zero-length blob as well as for NULL, so only isNull() tells them
  // apart.
  const void* p = sqlite3_column_blob(stmt_, column);
  if (!p) return {};
  return {static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::string_view Statement::textView(int column) const {
  if (!stmt_) return {};
  // Asking for text first makes SQLite convert, say, the integer 42 to "42"; the byte count of 2
  // then belongs to that UTF-8 form, without the terminator.
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  if (!p) return {};
  return {reinterpret_cast<const char*>(p),
          static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

std::string Statement::text(int column) const { return std::string(textView(column)); }

std::optional<std::int64_t> Statement::optInt64(int column) const {
  if (isNull(column)) return std::nullopt;
  return int64(column);
}

std::optional<std::string> Statement::optText(int column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

// ---------------------------------------------------------------------------
// Connection

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      path_(std::move(other.path_)),
      cache_(std::move(other.cache_)) {}

// The handle held so far is closed before the other is taken. Cached statements sit behind
// unique_ptr and refer to the handle, not to the Connection object, so loans from the source stay
// good after the move.
Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    db_ = std::exchange(other.db_, nullptr);
    path_ = std::move(other.path_);
    cache_ = std::move(other.cache_);
  }
  return *this;
}

Connection::~Connection() { close(); }

void Connection::close() {
  cache_.clear();  // statements first: they belong to the handle
  if (db_) {
    // close_v2 accepts statements that callers still own: the handle lives on, out of reach, until
    // the last of them is finalized.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

namespace {

// SQLite's allocation counters take one process-wide lock on every
// allocation, where readers on several threads queue; nothing here reads
// them. They are turned off before SQLite starts (a no-op when something
// started it first).
void configureSqliteOnce() {
  static const bool configured = [] {
    return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  }();
  (void)configured;
}

}  // namespace

Connection Connection::open(const std::string& path, const OpenOptions& options,
                            std::string_view tag) {
  configureSqliteOnce();
  Connection c;
  int flags = SQLITE_OPEN_NOMUTEX;  // a connection is used by one thread at a time
  if (options.readOnly)
    flags |= SQLITE_OPEN_READONLY;
  else
    flags |= SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0);
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    logDbError(tag, db, "open " + path);
    // SQLite usually hands back a handle even when opening fails; it carries the error text logged
    // above and still has to be closed.
    if (db) sqlite3_close_v2(db);
    return c;
  }
  c.db_ = db;
  c.path_ = path;
  sqlite3_extended_result_codes(db, 1);
  // A file from the user's folder may have been tampered with: no extension
  // loading, no schema-defined functions with side effects, defensive mode.
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_busy_timeout(db, 5000);
  registerTextMatcher(db);
  const char* settings =
      "PRAGMA trusted_schema=OFF;"
      "PRAGMA foreign_keys=ON;"
      "PRAGMA synchronous=NORMAL;";
  if (!c.exec(settings, tag)) {
    c.close();
    return c;
  }
  if (!options.readOnly) {
    // journal_mode returns a row; read it to check that WAL took effect.
    Statement wal = c.prepare("PRAGMA journal_mode=WAL", tag);
    // SQLite can answer a refused switch with the mode still in force rather than an error, so the
    // row's text is compared.
    if (!wal.step() || wal.text(0) != "wal") {
      logDbError(tag, db, "journal_mode=WAL " + path);
      // Finalized before the close, so that the handle is released at once instead of waiting for
      // this statement.
      wal = Statement();
      c.close();
      return c;
    }
  }
  return c;
}

bool Connection::exec(std::string_view sqlText, std::string_view tag) {
  if (!db_) return false;
  std::string text(sqlText);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    noteWriteFault(writeFaultOf(db_));
    logMessage(tag, std::string("exec: ") + (err ? err : sqlite3_errmsg(db_)));
    sqlite3_free(err);
    return false;
  }
  return true;
}

Statement Connection::prepare(std::string_view sqlText, std::string_view tag) {
  if (!db_) return Statement();
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement of the text is compiled, as the tail is not asked for. Empty text or
  // a lone comment succeeds with a null statement, so the caller gets an invalid Statement without
  // a log line.
  int rc = sqlite3_prepare_v3(db_, sqlText.data(), static_cast<int>(sqlText.size()),
                              SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    logDbError(tag, db_, "prepare");
    if (stmt) sqlite3_finalize(stmt);
    return Statement();
  }
  return Statement(stmt, db_, tag);
}

CachedStatement Connection::cached(const std::string& sqlText, std::string_view tag) {
  if (!db_) return CachedStatement();
  auto it = cache_.find(sqlText);
  if (it != cache_.end()) {
    // The same text yields the same Statement, so a second loan while the first is still out would
    // rewind it under its user: hold one loan per text at a time. The tag follows the latest
    // caller.
    it->second->reset();
    it->second->tag_ = std::string(tag);
    return CachedStatement(it->second.get());
  }
  Statement s = prepare(sqlText, tag);
  if (!s) return CachedStatement();
  // Held by pointer so that the address lent out survives growth of the map.
  auto owned = std::make_unique<Statement>(std::move(s));
  Statement* p = owned.get();
  cache_.emplace(sqlText, std::move(owned));
  return CachedStatement(p);
}

std::int64_t Connection::lastInsertRowid() const {
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int Connection::changes() const { return db_ ? sqlite3_changes(db_) : 0; }

bool Connection::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

// Reads the connection's latest error code, so ask right after the failure, before another call
// replaces it.
bool Connection::lastErrorDamaged() const {
  if (!db_) return false;
  const int code = sqlite3_extended_errcode(db_) & 0xff;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

std::optional<std::int64_t> Connection::userVersion(std::string_view tag) {
  Statement s = prepare("PRAGMA user_version", tag);
  if (!s.step()) return std::nullopt;
  return s.int64(0);
}

bool Connection::setUserVersion(std::int64_t version, std::string_view tag) {
  // PRAGMA takes no parameters; the value is a compiled-in integer.
  return exec("PRAGMA user_version=" + std::to_string(version), tag);
}

// False also when the query itself fails; the name is compared case-sensitively.
bool Connection::hasTable(std::string_view table, std::string_view tag) {
  Statement s = prepare("SELECT 1 FROM sqlite_schema WHERE type='table' AND name=?", tag);
  s.bind(1, table);
  return s.step();
}

// ---------------------------------------------------------------------------
// Transaction

namespace {

// BEGIN, COMMIT and ROLLBACK run as cached statements: a unit per session or
// per query should not prepare its SQL every time.
bool runCached(Connection& c, const char* sqlText, std::string_view tag) {
  CachedStatement s = c.cached(sqlText, tag);
  return s && s->run();
}

}  // namespace

Transaction::Transaction(Connection& connection, Kind kind, std::string_view tag)
    : connection_(&connection), tag_(tag) {
  if (kind == Kind::Read && connection.inTransaction()) {
    joined_ = true;
    return;
  }
  // SQLite has no nested BEGIN, so a Deferred or Immediate one inside an open transaction fails.
  // The constructor cannot return that; active() tells it.
  active_ = runCached(connection, kind == Kind::Immediate ? "BEGIN IMMEDIATE" : "BEGIN", tag);
}

Transaction::~Transaction() { rollback(); }

bool Transaction::active() const {
  return active_ || (joined_ && connection_->inTransaction());
}

bool Transaction::commit() {
  // A joined read ends nothing: its success only says that the outer transaction is still open.
  if (joined_) return connection_->inTransaction();
  if (!active_) return false;
  // A failed COMMIT, for instance on a busy file, can leave the transaction open, so it is rolled
  // back rather than left holding its locks.
  if (!runCached(*connection_, "COMMIT", tag_)) {
    rollback();
    return false;
  }
  active_ = false;
  return true;
}

void Transaction::rollback() {
  if (!active_) return;
  active_ = false;
  // SQLite may have rolled back by itself after an error such as a full disk; another ROLLBACK
  // would then fail and be logged.
  if (connection_->inTransaction()) runCached(*connection_, "ROLLBACK", tag_);
}

// ---------------------------------------------------------------------------

std::string quoteIdentifier(std::string_view name) {
  // An inner quote is doubled: a"b becomes "a""b".
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

void setMalformedStoreHandler(std::function<void(const std::string& path)> handler) {
  // A thread that copied the old handler just before may still call it after this returns, so what
  // it uses must outlive that call.
  std::lock_guard lock(malformedMutex);
  malformedHandler = std::move(handler);
}

}  // namespace tarnwick::sql
