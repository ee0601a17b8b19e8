#pragma once

// A sessions-store context: what one thread uses to read (and, for the
// import thread, write) the sessions store. It keeps its own connections to
// the shard files it touches, opened when first needed and at most
// kMaxOpenShards at a time (least recently used closed first; the import's
// writer keeps writerShardLimit() open, since reopening a shard costs it far
// more than a reader), and asks the shared ShardRegistry which shard holds a
// session.
//
// A context is used by one thread at a time.
//
// Writing a session (the import thread's context):
//
//   auto shard = shardForSessionDate(entry "dt");          // e.g. 2009/3/s12.qvdb
//   SessionsUnit* unit = context.beginUnit(*shard);        // creates the file if needed
//   if (!unit) return NO;                                  // the shard cannot be made
//   std::int64_t s = unit->insertSession(sessionRow);      // replaces an earlier record
//   std::int64_t p = unit->insertPlayer(s, playerRow);     //   of the id in this shard
//   unit->insertRange(p, rangeRow);
//   std::int64_t h = unit->insertHand(s, handRow);
//   unit->insertAction(h, actionRow);
//   ...
//   bool ok = context.save();    // COMMIT; or context.reset() to ROLLBACK
//
// The unit is one transaction (BEGIN IMMEDIATE) on the shard's connection:
// reads through the same context see its uncommitted rows. save() commits,
// then tells the registry and deletes records of the stored ids left in
// other shards (a session whose date moved), each in its own transaction.
// A unit with a failed insert is never committed: save() rolls it back and
// answers false. Inserts return the new row id, 0 on failure.
//
// The writer's connections do not have SQLite check foreign keys (a parent
// lookup and a statement journal for every row cost more than the row):
// a unit takes a child only of a parent inserted in the same unit, and
// deletes children before their parents.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "database/Rows.h"
#include "database/ShardRegistry.h"
#include "platform/sql/Sql.h"

namespace tarnwick {

class SessionsContext;

class SessionsUnit {
 public:
  const ShardKey& shard() const { return shard_; }

  std::int64_t insertSession(const SessionRow& session);
  // The record of the id this shard alone holds, with its hands 1 to
  // keptHands and nothing else, rewritten in place for a session that grew:
  // its players and ranges go (inserted again by the caller), its hands
  // stay, and the hands after them are inserted as under insertSession.
  // Returns its row id, or 0 when the store does not hold it so, or when
  // the shard was written by anything but this context since its last unit
  // there (another program or import, a hand edited): nothing written, the
  // caller inserts the session whole. 0 also when a write failed.
  std::int64_t reviseSession(const SessionRow& session, std::int64_t keptHands);
  std::int64_t insertPlayer(std::int64_t sessionRowid, const PlayerRow& player);
  std::int64_t insertRange(std::int64_t playerRowid, const RangeRow& range);
  std::int64_t insertHand(std::int64_t sessionRowid, const HandRow& hand);
  bool insertAction(std::int64_t handRowid, const ActionRow& action);
  // The actions of one hand, in order: the same rows (and row ids) as one
  // insertAction each, in a few statements of many rows.
  bool insertActions(std::int64_t handRowid, const ActionRow* actions, std::size_t count);
  // Deletes every record of the id in this shard, with its hands, actions,
  // players and ranges.
  bool deleteSession(const std::string& sessionId);

  bool failed() const { return failed_; }

 private:
  friend class SessionsContext;
  SessionsUnit(sql::Connection& connection, sql::Transaction txn, const ShardKey& shard,
               ShardRegistry& registry)
      : connection_(&connection), registry_(&registry), txn_(std::move(txn)), shard_(shard) {}
  std::int64_t finishInsert(sql::Statement* s);
  // The cached statement `text` with the columns of `session` bound to its
  // first parameters, in the order of the Sessions table; empty (and the
  // unit failed) when it cannot be made.
  sql::CachedStatement sessionStatement(const std::string& text, const SessionRow& session,
                                        std::string_view tag);
  // False (and the unit failed) unless `rowid` is among `parents`.
  bool hasParent(const std::unordered_set<std::int64_t>& parents, std::int64_t rowid,
                 std::string_view what);
  // The connection's cached statement for `sql`, looked up once per unit
  // (the hand loop inserts thousands of rows through the same two).
  sql::Statement* statement(sql::Statement*& held, const std::string& sql, std::string_view tag);

  sql::Connection* connection_;
  ShardRegistry* registry_;
  // The unit's transaction: committed by save, rolled back when the unit
  // ends otherwise.
  sql::Transaction txn_;
  sql::Statement* handInsert_ = nullptr;
  sql::Statement* actionInsert_ = nullptr;
  // Statements inserting 2^k actions at once (k = 0..kActionBatchBits).
  static constexpr int kActionBatchBits = 5;
  std::array<sql::Statement*, kActionBatchBits + 1> actionBatchInsert_{};
  ShardKey shard_;
  std::set<std::string> inserted_;
  std::set<std::string> deleted_;
  // Row ids of the parents inserted by this unit.
  std::unordered_set<std::int64_t> sessionRows_, playerRows_, handRows_;
  bool failed_ = false;
  // Another connection committed to the shard since this context's last
  // unit there, or this context has no unit there to go by.
  bool writtenElsewhere_ = true;
};

// A fingerprint of a hand's record and its actions as the writer stores
// them: two hands with the same fingerprint store the same rows (up to
// hash collisions of 64 bits).
std::uint64_t handRecordFingerprint(const HandRow& hand, const ActionRow* actions,
                                    std::size_t count);

class SessionsContext {
 public:
  static constexpr int kMaxOpenShards = 32;
  // The writer's bound: an import visits the shards of one client's
  // sessions, then the other's, and each reopened shard costs a schema read
  // and a WAL checkpoint when it closes.
  static constexpr int kMaxWriterShards = 256;
  // Descriptors an open shard connection holds (database, WAL, shared
  // memory) and those left to the rest of the program: the readers'
  // contexts at their bound, the single-file stores, session and history
  // files, the window system.
  static constexpr std::size_t kDescriptorsPerShard = 3;
  static constexpr std::size_t kDescriptorsReserved = 640;
  // How many shard connections the writer keeps open under a descriptor
  // limit of `fileLimit` (0: none): what the limit leaves after the
  // reserve, between kMaxOpenShards and kMaxWriterShards.
  static int writerShardLimit(std::size_t fileLimit);
  // The page cache of each of the writer's connections: its many open
  // shards together hold no more than the 32 connections at SQLite's
  // default did, and the inserts, which append, run no slower for it.
  static constexpr int kWriterPageCacheKib = 256;

  SessionsContext(ShardRegistry& registry, std::string name, bool writer,
                  int maxOpenShards = kMaxOpenShards);
  ~SessionsContext();
  SessionsContext(const SessionsContext&) = delete;
  SessionsContext& operator=(const SessionsContext&) = delete;

  const std::string& name() const { return name_; }
  // The page cache of each shard connection opened from now on, in KiB
  // (SQLite's default when 0): a context that reads each shard once, from
  // start to end, gains nothing from a large one.
  void setPageCacheKib(int kib) { pageCacheKib_ = kib; }
  bool isWriter() const { return writer_; }
  ShardRegistry& registry() { return registry_; }

  // --- reads (empty results on failure, logged under `tag`) ---
  // The Sessions records of the id, the most recently stored first, each
  // with its players (by player number) and their ranges (by rangeid).
  std::vector<SessionRow> fetchSessions(const std::string& sessionId, std::string_view tag);
  // The hands of the newest record of the id, ordered by handid.
  std::vector<HandRow> fetchHands(const std::string& sessionId, const HandQuery& query,
                                  std::string_view tag);
  // The same hands (without actions) read into `rows` from its start for a
  // caller that reads session after session: rows already there are reused
  // and keep the storage of their strings, so only the largest session
  // allocates. Answers the number of hands read; rows past it are left as
  // they were. Every field of the query is overwritten (the seats outside
  // query.seats come back absent); the other fields keep what the row held.
  std::size_t readHands(const std::string& sessionId, const HandQuery& query,
                        std::vector<HandRow>& rows, std::string_view tag);
  // The same read for a record already fetched (fetchSessions): its hands
  // are found by the record's own shard and row, without looking the id up
  // again. For the newest record of an id it reads what the read by id does.
  std::size_t readHands(const SessionRow& session, const HandQuery& query,
                        std::vector<HandRow>& rows, std::string_view tag);
  // The same hands handed to `each` one by one as they are read, for a
  // reader that keeps only part of each (no list of full rows is built);
  // false when the read failed (`each` may have seen some hands).
  bool forEachHand(const std::string& sessionId, const HandQuery& query, std::string_view tag,
                   const std::function<void(HandRow&)>& each);
  // The actions of a hand read through any context, by street and actionid.
  std::vector<ActionRow> fetchActions(const HandRow& hand, std::string_view tag);

  // One snapshot of a shard for a run of reads: the reads of this context on
  // that shard join the scope's read transaction until it ends. The shard's
  // connection stays open meanwhile. Inactive when the shard cannot be
  // opened (the reads then go on as they would without it).
  class ReadScope {
   public:
    ReadScope(ReadScope&& other) noexcept
        : context_(std::exchange(other.context_, nullptr)), txn_(std::move(other.txn_)) {}
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
    ReadScope& operator=(ReadScope&&) = delete;
    ~ReadScope();
    bool active() const { return txn_ && txn_->active(); }

   private:
    friend class SessionsContext;
    ReadScope(SessionsContext* context, std::optional<sql::Transaction> txn)
        : context_(context), txn_(std::move(txn)) {}
    SessionsContext* context_;
    std::optional<sql::Transaction> txn_;
  };
  ReadScope readScope(const ShardKey& shard, std::string_view tag);

  // --- the unit of work (writer contexts only) ---
  SessionsUnit* beginUnit(const ShardKey& shard);
  SessionsUnit* openUnit() { return unit_.get(); }
  bool hasOpenUnit() const { return unitOpen_.load(); }
  // The thread that began the open unit.
  std::thread::id unitThread() const { return unitThread_.load(); }
  bool save();
  void reset();
  // Test hook: the next save() fails as a failed COMMIT would.
  void failNextSaveForTesting() { failNextSave_ = true; }

  // Closes every connection (before the rebuild deletes the files). An open
  // unit is rolled back.
  void closeAll();
  // Writer: closes the connections (outside the open unit) whose shard file
  // was deleted or replaced since they opened it, so that nothing more is
  // written into a file no one sees again; the next unit on the shard makes
  // it anew. Each such file is remembered for replacedFiles(), until
  // closeAll(). Import thread.
  void closeReplacedFiles();
  const std::vector<std::string>& replacedFiles() const { return replaced_; }
  int openConnectionCount() const { return static_cast<int>(open_.size()); }

 private:
  struct OpenShard {
    ShardKey key;
    sql::Connection connection;
    // The connection's data_version after its last committed unit: another
    // connection's commit to the file changes it.
    std::optional<std::int64_t> ownVersion;
    std::optional<StoreFileIdentity> file;  // the file it opened
  };
  // The shard's data_version as its open connection sees it now.
  static std::optional<std::int64_t> dataVersion(sql::Connection& connection);
  sql::Connection* connection(const ShardKey& key, bool create, std::string_view tag);
  std::vector<ShardKey> candidateShards(const std::string& sessionId) const;
  // Calls f(connection, shard, session row id) for the newest record of the
  // id inside a read transaction on its shard; false when there is none.
  template <class F>
  bool withNewestSession(const std::string& sessionId, std::string_view tag, F&& f);
  bool onUnitThread(std::string_view what) const;
  void endUnit();

  ShardRegistry& registry_;
  std::string name_;
  bool writer_;
  int maxOpen_;
  int pageCacheKib_ = 0;
  std::optional<ShardKey> scoped_;  // the shard of an open read scope: never closed
  std::list<OpenShard> open_;  // most recently used first
  std::unique_ptr<SessionsUnit> unit_;
  std::atomic<bool> unitOpen_{false};
  std::atomic<std::thread::id> unitThread_{};
  bool failNextSave_ = false;
  std::vector<std::string> replaced_;
};

}  // namespace tarnwick
