#pragma once

// A thin typed layer over SQLite.
//
// - Connection: one open database file (RAII). Opening applies the settings
//   every store uses: WAL journal, synchronous=NORMAL, a busy timeout,
//   foreign keys, trusted_schema=OFF, defensive mode, extension loading off.
// - Statement: a prepared statement. Every value is bound (bind / bindAll);
//   SQL text is built only from compiled-in table and column names.
// - CachedStatement: a statement the connection keeps for reuse, lent out
//   for one use; it is reset when the loan ends, so a half-read query never
//   holds on to its snapshot.
// - Transaction: the one unit of work for every write (and for reads that
//   must see one snapshot): BEGIN on construction; commit() or ROLLBACK when
//   it dies.
//
// Failures come back as values (false, 0, an empty optional) and are logged
// with the short tag the caller passes, so each call site can be found.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tarnwick::sql {

class Connection;

class Statement {
 public:
  Statement() = default;
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  bool valid() const { return stmt_ != nullptr; }
  explicit operator bool() const { return valid(); }

  // Parameters are numbered from 1, as in SQLite.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::optional<std::int64_t>& value);
  Statement& bind(int index, const std::optional<std::string>& value);
  Statement& bindNull(int index);
  // Binds bytes as a BLOB (an empty view binds a zero-length blob).
  Statement& bindBlob(int index, std::string_view bytes);

  // Binds the arguments to parameters 1, 2, ... in order.
  template <class... Args>
  Statement& bindAll(const Args&... args) {
    int i = 1;
    (bind(i++, args), ...);
    return *this;
  }

  // Advances to the next row: true while a row is available. false at the
  // end or on an error; failed() tells the two apart.
  bool step();
  // Runs a statement that returns no rows; true when it completed.
  bool run();
  // Rewinds the statement and clears its bindings for the next use.
  void reset();
  bool failed() const { return failed_; }

  int columnCount() const;
  bool isNull(int column) const;
  std::int64_t int64(int column) const;  // NULL reads as 0
  std::string text(int column) const;    // NULL reads as ""
  std::optional<std::int64_t> optInt64(int column) const;
  std::optional<std::string> optText(int column) const;
  // The bytes of a BLOB (or any) column, valid until the next step, reset or
  // column read of the statement; empty for NULL.
  std::string_view blob(int column) const;
  // The text of a column as UTF-8 bytes without a copy, valid until the next
  // step, reset or column read of the statement; empty for NULL.
  std::string_view textView(int column) const;

 private:
  friend class Connection;
  Statement(sqlite3_stmt* stmt, sqlite3* db, std::string_view tag);
  void logError(std::string_view what) const;

  sqlite3_stmt* stmt_ = nullptr;
  sqlite3* db_ = nullptr;
  std::string tag_;
  bool failed_ = false;
};

// A cached statement lent out by Connection::cached: use it like a pointer;
// when the loan ends the statement is rewound and its bindings cleared.
class CachedStatement {
 public:
  CachedStatement() = default;
  explicit CachedStatement(Statement* statement) : s_(statement) {}
  CachedStatement(CachedStatement&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
  CachedStatement& operator=(CachedStatement&& other) noexcept {
    if (this != &other) {
      release();
      s_ = std::exchange(other.s_, nullptr);
    }
    return *this;
  }
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;
  ~CachedStatement() { release(); }

  Statement* operator->() const { return s_; }
  Statement& operator*() const { return *s_; }
  Statement* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }
  // Ends the loan now (the statement is reset).
  void release() {
    if (s_) s_->reset();
    s_ = nullptr;
  }

 private:
  Statement* s_ = nullptr;
};

struct OpenOptions {
  bool create = false;     // create the file when it does not exist
  bool readOnly = false;   // open for reading only
};

class Connection {
 public:
  Connection() = default;
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Opens `path` with the store settings. An invalid Connection on failure
  // (logged under `tag`).
  static Connection open(const std::string& path, const OpenOptions& options,
                         std::string_view tag);

  bool valid() const { return db_ != nullptr; }
  explicit operator bool() const { return valid(); }
  const std::string& path() const { return path_; }
  void close();

  // Runs SQL text without parameters (schema, pragmas). Only for compiled-in
  // text: never pass values through it.
  bool exec(std::string_view sqlText, std::string_view tag);

  // A new prepared statement, owned by the caller.
  Statement prepare(std::string_view sqlText, std::string_view tag);
  // A prepared statement kept by the connection for reuse, keyed by its SQL
  // text, lent out rewound with cleared bindings and reset again when the
  // loan ends. Empty on failure. The connection must outlive the loan.
  CachedStatement cached(const std::string& sqlText, std::string_view tag);

  std::int64_t lastInsertRowid() const;
  int changes() const;
  bool inTransaction() const;
  // The last failure said the file is no database, or a damaged one.
  bool lastErrorDamaged() const;

  // PRAGMA user_version: the database version stamp of the file.
  std::optional<std::int64_t> userVersion(std::string_view tag);
  bool setUserVersion(std::int64_t version, std::string_view tag);
  // True when the file holds a table of that name.
  bool hasTable(std::string_view table, std::string_view tag);

  sqlite3* handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
  std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

// One transaction on a connection. BEGIN (IMMEDIATE for writers, so a second
// writer waits at the start rather than failing at commit) on construction;
// ROLLBACK when destroyed without a successful commit().
//
// Kind::Read is for a group of reads that must see one snapshot: it joins a
// transaction already open on the connection (a writer reading its own
// unsaved rows) and then neither commits nor rolls back; otherwise it begins
// a deferred one and ends it when it dies.
class Transaction {
 public:
  enum class Kind { Deferred, Immediate, Read };
  Transaction(Connection& connection, Kind kind, std::string_view tag);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  Transaction(Transaction&& other) noexcept
      : connection_(other.connection_), tag_(std::move(other.tag_)),
        active_(std::exchange(other.active_, false)), joined_(other.joined_) {}
  Transaction& operator=(Transaction&&) = delete;

  // True while the transaction is open (for a joined read: while the
  // connection's own one is).
  bool active() const;
  bool commit();
  void rollback();

 private:
  Connection* connection_;
  std::string tag_;
  bool active_ = false;  // begun here and not yet ended
  bool joined_ = false;  // a read scope inside a transaction begun elsewhere
};

// Quotes a compiled-in identifier for SQL text ("Group" is a keyword).
std::string quoteIdentifier(std::string_view name);

// A statement that SQLite refuses because its file is malformed (damaged
// pages, or no database at all) calls the handler set here with the file's
// path, on the thread that met it, after logging it: the program tells the
// user and offers the rebuild. None is set at first; setting an empty one
// removes it.
void setMalformedStoreHandler(std::function<void(const std::string& path)> handler);

}  // namespace tarnwick::sql
