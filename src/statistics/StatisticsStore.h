#pragma once

// The tables of the statistics store on one connection (see Schema.h for
// the layout and PackedCounters.h for the packing): names to ids, the
// records of players' sessions with their period sums, and the sums a
// query reads. The writer writes through it in its own transaction; the
// readers sum through it inside their read transactions.
//
// Every function returns false when a statement failed (the connection's
// error is then the reason); "not found" is a successful answer.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/Sql.h"
#include "statistics/PackedCounters.h"

namespace tarnwick::statistics {

struct SessionKey {
  std::int64_t id = 0;
  std::int64_t date = 0;  // the sessionDate of every record of the session
};

// One player's record of a session as stored.
struct StoredRecord {
  std::int64_t date = 0;
  // False while the record was only created: its counters were never
  // written (its hand counts read as empty, not 0).
  bool counted = false;
  CounterSet counters;
};

// The period a date falls in: floor(date / kStatisticsPeriodSeconds).
std::int64_t statisticsPeriodOf(std::int64_t date);

class StatisticsStore {
 public:
  StatisticsStore(sql::Connection& connection, std::string_view tag);
  StatisticsStore(const StatisticsStore&) = delete;
  StatisticsStore& operator=(const StatisticsStore&) = delete;

  sql::Connection& connection() { return c_; }

  // ---- names
  bool findPlayer(std::string_view name, std::optional<std::int64_t>& id);
  bool findSession(std::string_view name, std::optional<SessionKey>& key);
  // The id of a player, made when missing.
  bool playerForWriting(std::string_view name, std::int64_t& id);
  // The key of a session, made with `date` when missing. A session stored
  // with another date is moved to `date` with every record it has.
  bool sessionForWriting(std::string_view name, std::int64_t date, SessionKey& key);
  // Moves a session and every record of it to `date`.
  bool moveSession(SessionKey& key, std::int64_t date);

  // ---- records
  bool hasRecord(std::int64_t player, std::int64_t session, bool& found);
  bool readRecord(std::int64_t player, std::int64_t session, std::optional<StoredRecord>& out);

  enum class Write { CreateOrReplace, ReplaceOnly };
  enum class Outcome { Created, Replaced, Skipped };
  // Writes a player's counters for a session (every cell, the row counts
  // saying which entities have a row) and keeps the period sums; with
  // ReplaceOnly a missing record is left missing (Skipped), and a record
  // that would be written as it is stored is left as it is (Skipped).
  bool writeRecord(std::int64_t player, const SessionKey& session, const CounterSet& counters,
                   bool counted, Write mode, Outcome& outcome);
  // Creates the record with a row in every entity and nothing counted, when
  // it is missing.
  bool createRecord(std::int64_t player, const SessionKey& session, bool& created);
  // The players who have a record of the session.
  bool sessionPlayers(std::int64_t session, std::vector<std::int64_t>& players);
  // Deletes a player's record of a session, when there is one, and takes it
  // out of the player's period sums and totals; a player left without any
  // record loses his name too, as no import would have given him one.
  bool removeRecord(std::int64_t player, std::int64_t session);

  // ---- sums
  // Adds to `sums` (reset to `position` first) the player's rows of the
  // position dated in [lo, hi]: the sums of the whole periods inside it, and
  // the records outside them; for the whole int64 range, the player's
  // totals (or the records of a player without them).
  bool sumPosition(std::int64_t player, int position, std::int64_t lo, std::int64_t hi,
                   PositionSums& sums);
  // The date of the player's first record dated at or after `bound`
  // (earliest) or last one at or before it; nullopt when there is none.
  bool boundaryDate(std::int64_t player, std::int64_t bound, bool earliest,
                    std::optional<std::int64_t>& date);

  // Every record with its player's and session's names, in no set order;
  // false when a read failed or a record could not be unpacked.
  using RecordVisitor = std::function<void(const std::string& player, const std::string& session,
                                           const StoredRecord& record)>;
  bool forEachRecord(const RecordVisitor& visit);

 private:
  bool bindPacked(sql::Statement& s, int firstParam, const CounterSet& counters,
                  std::int64_t rowBase);
  bool unpackRow(sql::Statement& s, int firstColumn, std::int64_t rowBase, CounterSet& into);
  // Adds `plus` and subtracts `minus` (either may be null) to the sums of a
  // player's period, after the records were written; `sessions` is the
  // change in the number of records of the period.
  bool updatePeriod(std::int64_t player, std::int64_t period, const CounterSet* plus,
                    const CounterSet* minus, std::int64_t sessions);
  // The same for the player's totals.
  bool updateTotal(std::int64_t player, const CounterSet* plus, const CounterSet* minus,
                   std::int64_t sessions);
  // Adds `plus` and `minus` (subtracted) to the sums in period_ of row `id`,
  // which sum `count` records, and `sessions` to that count; writes them
  // with `update` (an UPDATE or INSERT binding id, count and the blobs), or
  // deletes the row with `remove` when no record is left.
  bool rewriteSums(const std::string& update, const std::string& remove, std::int64_t id,
                   std::int64_t count, const CounterSet* plus, const CounterSet* minus,
                   std::int64_t sessions);
  // With at least `minimum` records of the player dated in [lo, hi], sums
  // them into period_ and sets `count` to their number; else sets it to 0.
  bool sumNewRecords(std::int64_t player, std::int64_t lo, std::int64_t hi, std::int64_t minimum,
                     std::int64_t& count);
  bool scanRecords(std::int64_t player, int position, std::int64_t lo, std::int64_t hi,
                   PositionSums& sums);
  sql::CachedStatement statement(const std::string& text);

  sql::Connection& c_;
  std::string tag_;
  StoredRecord old_;
  CounterSet period_;
  CounterSet blank_;
};

}  // namespace tarnwick::statistics
