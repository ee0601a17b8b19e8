/*
 * Keeps packed counters for one player and session as a record, and keeps sums of those records
 * per player and period and per player overall. A write first changes the record and then its
 * sums, because sums that do not exist yet are built by reading the records back. Existing sums
 * are adjusted by adding the new counters and subtracting the old ones. Range queries take the
 * sums of whole periods and scan records for the remaining dates. The members old_, period_ and
 * blank_ are scratch space shared between calls, so one store must not be used by two threads at
 * once.
 */
#include "statistics/StatisticsStore.h"

#include <limits>
#include <vector>

#include "database/Schema.h"
#include "platform/log/Log.h"

namespace tarnwick::statistics {

namespace {

using sql::quoteIdentifier;
using Wide = __int128;

// Period length in seconds. Stored period numbers are quotients by this value, so rows written
// with one length cannot be read with another.
constexpr std::int64_t kSpan = kStatisticsPeriodSeconds;
// The two extreme dates together mean "no date limit": sumPosition recognises exactly this pair
// and answers from the totals.
constexpr std::int64_t kMinDate = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxDate = std::numeric_limits<std::int64_t>::max();

// Division rounding towards minus infinity, for positive b. C++ truncates towards zero, which
// would put dates just before 0 into period 0: with b = 100, a = -1 gives q = 0 and remainder -1,
// so q is lowered to -1. The 128-bit dividend lets callers negate or increment an extreme date
// without overflow.
std::int64_t floorDiv(Wide a, std::int64_t b) {
  Wide q = a / b;
  if (a % b != 0 && a < 0) --q;
  return static_cast<std::int64_t>(q);
}

// The first date of a period, kept in 128 bits because the period holding the smallest int64 date
// can start below that date.
Wide periodStart(std::int64_t period) { return static_cast<Wide>(period) * kSpan; }

// The quoted table names are function-local statics, built on first use, so they do not depend on
// the initialisation order of other globals.
const std::string& players() {
  static const std::string t = quoteIdentifier(kStatisticsPlayersTable);
  return t;
}
const std::string& sessions() {
  static const std::string t = quoteIdentifier(kStatisticsSessionsTable);
  return t;
}
const std::string& records() {
  static const std::string t = quoteIdentifier(kStatisticsRecordsTable);
  return t;
}
const std::string& periods() {
  static const std::string t = quoteIdentifier(kStatisticsPeriodsTable);
  return t;
}
const std::string& totals() {
  static const std::string t = quoteIdentifier(kStatisticsTotalsTable);
  return t;
}

// The position must be in 0..kStatisticsPositionCount-1, as the index is not checked.
std::string positionColumn(int position) {
  return quoteIdentifier(kStatisticsPositions[static_cast<std::size_t>(position)]);
}

// The ten position columns: "AnyPosition", "SB", ... ("" prefix) or as
// assignments to parameters from `first` on ("AnyPosition" = ?3, ...).
std::string blobColumns() {
  // The column order is the position order, which bindPacked and unpackRow rely on when they add p
  // to a first index.
  std::string out;
  for (int p = 0; p < kStatisticsPositionCount; ++p) out += (p ? ", " : "") + positionColumn(p);
  return out;
}
// Numbered placeholders, one per position: with ten positions, first = 5 gives "?5, ?6, ..., ?14".
std::string blobParameters(int first) {
  std::string out;
  for (int p = 0; p < kStatisticsPositionCount; ++p)
    out += (p ? ", ?" : "?") + std::to_string(first + p);
  return out;
}
std::string blobAssignments(int first) {
  std::string out;
  for (int p = 0; p < kStatisticsPositionCount; ++p)
    out += (p ? ", " : "") + positionColumn(p) + " = ?" + std::to_string(first + p);
  return out;
}

// The SQL of the store. The parameter numbers and column orders chosen in texts() are a contract
// with the bind calls and column indexes in the methods below, so both sides change together.
struct Texts {
  std::string findPlayer, insertPlayer, findSession, insertSession, setSessionDate;
  std::string hasRecord, readRecord, insertRecord, updateRecord, sessionRecords, moveRecord;
  std::string sessionPlayers, deleteRecord, anyRecordOf, deletePlayer;
  std::string readPeriod, insertPeriod, updatePeriod, deletePeriod, periodRecords, countRecords;
  std::string readTotal, insertTotal, updateTotal, deleteTotal;
  std::string earliest, latest, allRecords;
  std::array<std::string, kStatisticsPositionCount> sumPeriods, sumRecords, sumTotal;
};

// Built once, on the first call, and constant afterwards, so references to the texts stay valid
// for the rest of the program.
const Texts& texts() {
  static const Texts t = [] {
    Texts x;
    const std::string blobs = blobColumns();
    x.findPlayer = "SELECT id FROM " + players() + " WHERE name = ?1";
    x.insertPlayer = "INSERT INTO " + players() + " (name) VALUES (?1)";
    x.findSession = "SELECT id, date FROM " + sessions() + " WHERE name = ?1";
    x.insertSession = "INSERT INTO " + sessions() + " (name, date) VALUES (?1, ?2)";
    x.setSessionDate = "UPDATE " + sessions() + " SET date = ?2 WHERE id = ?1";
    // Session is ?1 and player ?2, the reverse of the argument order of hasRecord and readRecord.
    x.hasRecord = "SELECT 1 FROM " + records() + " WHERE session = ?1 AND player = ?2";
    x.readRecord = "SELECT id, date, counted, " + blobs + " FROM " + records() +
                   " WHERE session = ?1 AND player = ?2";
    // The blobs start at ?5 here but at ?4 in updateRecord, which has the row id in place of
    // player and session. writeRecord picks the first blob parameter to match.
    x.insertRecord = "INSERT INTO " + records() + " (player, session, date, counted, " + blobs +
                     ") VALUES (?1, ?2, ?3, ?4, " + blobParameters(5) + ")";
    x.updateRecord = "UPDATE " + records() + " SET date = ?2, counted = ?3, " +
                     blobAssignments(4) + " WHERE id = ?1";
    x.sessionRecords =
        "SELECT id, player, date, counted, " + blobs + " FROM " + records() + " WHERE session = ?1";
    x.moveRecord = "UPDATE " + records() + " SET date = ?2 WHERE id = ?1";
    x.sessionPlayers = "SELECT player FROM " + records() + " WHERE session = ?1";
    x.deleteRecord = "DELETE FROM " + records() + " WHERE id = ?1";
    x.anyRecordOf = "SELECT 1 FROM " + records() + " WHERE player = ?1 LIMIT 1";
    x.deletePlayer = "DELETE FROM " + players() + " WHERE id = ?1";
    x.readPeriod = "SELECT id, sessions, " + blobs + " FROM " + periods() +
                   " WHERE player = ?1 AND period = ?2";
    x.insertPeriod = "INSERT INTO " + periods() + " (player, period, sessions, " + blobs +
                     ") VALUES (?1, ?2, ?3, " + blobParameters(4) + ")";
    x.updatePeriod =
        "UPDATE " + periods() + " SET sessions = ?2, " + blobAssignments(3) + " WHERE id = ?1";
    x.deletePeriod = "DELETE FROM " + periods() + " WHERE id = ?1";
    // The id of a totals row is the player's id itself, so there is no separate player column to
    // look up.
    x.readTotal = "SELECT id, sessions, " + blobs + " FROM " + totals() + " WHERE id = ?1";
    x.insertTotal = "INSERT INTO " + totals() + " (id, sessions, " + blobs + ") VALUES (?1, ?2, " +
                    blobParameters(3) + ")";
    x.updateTotal =
        "UPDATE " + totals() + " SET sessions = ?2, " + blobAssignments(3) + " WHERE id = ?1";
    x.deleteTotal = "DELETE FROM " + totals() + " WHERE id = ?1";
    // BETWEEN includes both ends, so callers pass the last date wanted and not the first date
    // after it.
    const std::string playerDates = " WHERE player = ?1 AND date BETWEEN ?2 AND ?3";
    x.periodRecords = "SELECT " + blobs + " FROM " + records() + playerDates;
    x.countRecords = "SELECT COUNT(*) FROM " + records() + playerDates;
    x.earliest = "SELECT date FROM " + records() +
                 " WHERE player = ?1 AND date >= ?2 ORDER BY date LIMIT 1";
    x.latest = "SELECT date FROM " + records() +
               " WHERE player = ?1 AND date <= ?2 ORDER BY date DESC LIMIT 1";
    // Four columns come before the blobs, hence first column 4 in forEachRecord.
    x.allRecords = "SELECT p.name, s.name, r.date, r.counted, r." + positionColumn(0);
    for (int p = 1; p < kStatisticsPositionCount; ++p) x.allRecords += ", r." + positionColumn(p);
    x.allRecords += " FROM " + records() + " r JOIN " + players() + " p ON p.id = r.player JOIN " +
                    sessions() + " s ON s.id = r.session";
    // A column name cannot be bound as a parameter, so there is one text per position. A query
    // then reads the blob of the one position it needs instead of ten.
    for (int p = 0; p < kStatisticsPositionCount; ++p) {
      // The order by period is required: sumPosition walks the periods upwards to find the gaps
      // between them.
      x.sumPeriods[static_cast<std::size_t>(p)] =
          "SELECT period, sessions, " + positionColumn(p) + " FROM " + periods() +
          " WHERE player = ?1 AND period BETWEEN ?2 AND ?3 ORDER BY period";
      x.sumRecords[static_cast<std::size_t>(p)] =
          "SELECT " + positionColumn(p) + " FROM " + records() + playerDates;
      x.sumTotal[static_cast<std::size_t>(p)] =
          "SELECT sessions, " + positionColumn(p) + " FROM " + totals() + " WHERE id = ?1";
    }
    return x;
  }();
  return t;
}

}  // namespace

std::int64_t statisticsPeriodOf(std::int64_t date) { return floorDiv(date, kSpan); }

StatisticsStore::StatisticsStore(sql::Connection& connection, std::string_view tag)
    : c_(connection), tag_(tag) {}

sql::CachedStatement StatisticsStore::statement(const std::string& text) {
  return c_.cached(text, tag_);
}

// A step that gives no row means either "not found" or an error, and failed() tells them apart. An
// unknown name therefore returns true with an empty id.
bool StatisticsStore::findPlayer(std::string_view name, std::optional<std::int64_t>& id) {
  sql::CachedStatement s = statement(texts().findPlayer);
  if (!s) return false;
  s->bind(1, name);
  id.reset();
  if (s->step()) id = s->int64(0);
  return !s->failed();
}

bool StatisticsStore::findSession(std::string_view name, std::optional<SessionKey>& key) {
  sql::CachedStatement s = statement(texts().findSession);
  if (!s) return false;
  s->bind(1, name);
  key.reset();
  if (s->step()) key = SessionKey{s->int64(0), s->int64(1)};
  return !s->failed();
}

// Looks the name up first and inserts it only when it is missing. The new id is read right after
// the insert, before another insert on the connection can replace it.
bool StatisticsStore::playerForWriting(std::string_view name, std::int64_t& id) {
  std::optional<std::int64_t> found;
  if (!findPlayer(name, found)) return false;
  if (found) {
    id = *found;
    return true;
  }
  sql::CachedStatement s = statement(texts().insertPlayer);
  if (!s || !s->bind(1, name).run()) return false;
  id = c_.lastInsertRowid();
  return true;
}

bool StatisticsStore::sessionForWriting(std::string_view name, std::int64_t date,
                                        SessionKey& key) {
  std::optional<SessionKey> found;
  if (!findSession(name, found)) return false;
  if (found) {
    key = *found;
    // Records carry their own copy of the session's date, so a changed date has to go through
    // moveSession and not just into the session row.
    return key.date == date || moveSession(key, date);
  }
  sql::CachedStatement s = statement(texts().insertSession);
  if (!s || !s->bindAll(name, date).run()) return false;
  key = SessionKey{c_.lastInsertRowid(), date};
  return true;
}

// Changes the date of the session's records, moves their counters between period sums and then
// updates the session row. Totals are left alone, since they do not depend on dates. A failure
// midway leaves the earlier updates done, so the caller's transaction has to undo them.
bool StatisticsStore::moveSession(SessionKey& key, std::int64_t date) {
  struct Moved {
    std::int64_t id, player, date;
    CounterSet counters;
  };
  // The rows are collected before anything is changed, so the loop below does not update the table
  // while a query is still reading it.
  std::vector<Moved> moved;
  {
    sql::CachedStatement s = statement(texts().sessionRecords);
    if (!s) return false;
    s->bind(1, key.id);
    while (s->step()) {
      Moved m{s->int64(0), s->int64(1), s->int64(2), {}};
      if (!unpackRow(*s, 4, 1, m.counters)) return false;
      moved.push_back(std::move(m));
    }
    if (s->failed()) return false;
  }
  // The record moves before its sums do: a target period without sums may be built from the
  // records now, and must find this one there.
  for (const Moved& m : moved) {
    {
      sql::CachedStatement s = statement(texts().moveRecord);
      if (!s || !s->bindAll(m.id, date).run()) return false;
    }
    // Uses the record's own stored date for the old period. If both dates fall in one period, the
    // two calls cancel out: a sum over 5 records goes to 4 and back to 5.
    if (!updatePeriod(m.player, statisticsPeriodOf(m.date), nullptr, &m.counters, -1) ||
        !updatePeriod(m.player, statisticsPeriodOf(date), &m.counters, nullptr, 1))
      return false;
  }
  sql::CachedStatement s = statement(texts().setSessionDate);
  if (!s || !s->bindAll(key.id, date).run()) return false;
  // Set only after the last statement succeeded, so on failure the caller's key still has the old
  // date.
  key.date = date;
  return true;
}

bool StatisticsStore::hasRecord(std::int64_t player, std::int64_t session, bool& found) {
  sql::CachedStatement s = statement(texts().hasRecord);
  if (!s) return false;
  found = s->bindAll(session, player).step();
  return !s->failed();
}

// Reads one blob per position from firstColumn on. rowBase must be the value the row was packed
// with: 1 for a record, the stored session count for sums. On failure `into` may be partly filled
// and must not be used.
bool StatisticsStore::unpackRow(sql::Statement& s, int firstColumn, std::int64_t rowBase,
                                CounterSet& into) {
  // The sets passed in are often reused members and unpackAdd adds to what is there, so old values
  // would otherwise leak into the result.
  into.clear();
  for (int p = 0; p < kStatisticsPositionCount; ++p)
    if (!into.unpackAdd(p, s.blob(firstColumn + p), rowBase)) {
      logMessage(tag_, "a statistics row of the store cannot be unpacked");
      return false;
    }
  return true;
}

bool StatisticsStore::readRecord(std::int64_t player, std::int64_t session,
                                 std::optional<StoredRecord>& out) {
  out.reset();
  sql::CachedStatement s = statement(texts().readRecord);
  if (!s) return false;
  s->bindAll(session, player);
  // No row leaves `out` empty and still counts as success.
  if (!s->step()) return !s->failed();
  StoredRecord r;
  r.date = s->int64(1);
  r.counted = s->int64(2) != 0;
  if (!unpackRow(*s, 3, 1, r.counters)) return false;
  out = std::move(r);
  return true;
}

// The counterpart of unpackRow. A position for which pack returns nothing is stored as NULL, which
// also overwrites a blob the row held before.
bool StatisticsStore::bindPacked(sql::Statement& s, int firstParam, const CounterSet& counters,
                                 std::int64_t rowBase) {
  for (int p = 0; p < kStatisticsPositionCount; ++p) {
    if (auto blob = counters.pack(p, rowBase))
      s.bindBlob(firstParam + p, *blob);
    else
      s.bindNull(firstParam + p);
  }
  return !s.failed();
}

// Reads the stored record into old_, writes the new one, then corrects totals and period sums by
// the difference. Replacing a record leaves the session counts unchanged, while creating one adds
// 1.
bool StatisticsStore::writeRecord(std::int64_t player, const SessionKey& session,
                                  const CounterSet& counters, bool counted, Write mode,
                                  Outcome& outcome) {
  std::int64_t id = 0;
  bool exists = false;
  {
    sql::CachedStatement s = statement(texts().readRecord);
    if (!s) return false;
    s->bindAll(session.id, player);
    if (s->step()) {
      exists = true;
      id = s->int64(0);
      // The old values have to be kept before the update overwrites them, as they are what the
      // sums must lose.
      old_.date = s->int64(1);
      old_.counted = s->int64(2) != 0;
      if (!unpackRow(*s, 3, 1, old_.counters)) return false;
    } else if (s->failed()) {
      return false;
    }
  }
  if (!exists && mode == Write::ReplaceOnly) {
    outcome = Outcome::Skipped;
    return true;
  }
  // A record written again as it is stored (a player of a live table who
  // sat out its new hands) is left as it is, with its totals and period.
  if (exists && old_.date == session.date && old_.counted == counted && old_.counters == counters) {
    outcome = Outcome::Skipped;
    return true;
  }
  {
    sql::CachedStatement s = statement(exists ? texts().updateRecord : texts().insertRecord);
    if (!s) return false;
    if (exists)
      s->bindAll(id, session.date, counted ? 1 : 0);
    else
      s->bindAll(player, session.id, session.date, counted ? 1 : 0);
    // The record must be written before the sums below are touched, since sums made for the first
    // time are read from the records.
    if (!bindPacked(*s, exists ? 4 : 5, counters, 1) || !s->run()) return false;
  }
  outcome = exists ? Outcome::Replaced : Outcome::Created;
  if (!updateTotal(player, &counters, exists ? &old_.counters : nullptr, exists ? 0 : 1))
    return false;
  const std::int64_t period = statisticsPeriodOf(session.date);
  // A new record has nothing to subtract and adds one session to its period.
  if (!exists) return updatePeriod(player, period, &counters, nullptr, 1);
  const std::int64_t oldPeriod = statisticsPeriodOf(old_.date);
  // Within one period a single rewrite swaps old for new counters with the count unchanged. Across
  // periods the old one loses a session and the new one gains it.
  if (oldPeriod == period) return updatePeriod(player, period, &counters, &old_.counters, 0);
  return updatePeriod(player, oldPeriod, nullptr, &old_.counters, -1) &&
         updatePeriod(player, period, &counters, nullptr, 1);
}

bool StatisticsStore::createRecord(std::int64_t player, const SessionKey& session,
                                   bool& created) {
  created = false;
  bool found = false;
  // This check protects existing counters: the write below uses CreateOrReplace and would
  // otherwise overwrite a counted record with a blank one.
  if (!hasRecord(player, session.id, found)) return false;
  if (found) return true;
  // Marks the rows as present although nothing is counted, and the record is stored with counted =
  // false to tell it from a real count.
  blank_.setAllPresent();
  Outcome outcome{};
  if (!writeRecord(player, session, blank_, false, Write::CreateOrReplace, outcome))
    return false;
  created = outcome == Outcome::Created;
  return true;
}

bool StatisticsStore::sessionPlayers(std::int64_t session, std::vector<std::int64_t>& players) {
  players.clear();
  sql::CachedStatement s = statement(texts().sessionPlayers);
  if (!s) return false;
  s->bind(1, session);
  while (s->step()) players.push_back(s->int64(0));
  return !s->failed();
}

// A missing record is a success and returns early, so the player's name is then left as it is.
bool StatisticsStore::removeRecord(std::int64_t player, std::int64_t session) {
  std::int64_t id = 0;
  {
    sql::CachedStatement s = statement(texts().readRecord);
    if (!s) return false;
    s->bindAll(session, player);
    if (!s->step()) return !s->failed();
    // The counters are read as well as the id, because existing sums are corrected by subtraction
    // and need the deleted values.
    id = s->int64(0);
    old_.date = s->int64(1);
    old_.counted = s->int64(2) != 0;
    if (!unpackRow(*s, 3, 1, old_.counters)) return false;
  }
  {
    sql::CachedStatement s = statement(texts().deleteRecord);
    if (!s || !s->bind(1, id).run()) return false;
  }
  // The sums read the records left, so the record goes first.
  if (!updateTotal(player, nullptr, &old_.counters, -1) ||
      !updatePeriod(player, statisticsPeriodOf(old_.date), nullptr, &old_.counters, -1))
    return false;
  bool more = false;
  {
    sql::CachedStatement s = statement(texts().anyRecordOf);
    if (!s) return false;
    more = s->bind(1, player).step();
    if (s->failed()) return false;
  }
  if (more) return true;
  sql::CachedStatement s = statement(texts().deletePlayer);
  return s && s->bind(1, player).run();
}

// Works in period_, so `plus` and `minus` must not point to it. They apply only to sums that
// already exist; sums built here come from records that include the change already, and adding it
// again would count it twice.
bool StatisticsStore::updatePeriod(std::int64_t player, std::int64_t period,
                                   const CounterSet* plus, const CounterSet* minus,
                                   std::int64_t sessions) {
  std::int64_t id = 0, count = 0;
  bool exists = false;
  {
    sql::CachedStatement s = statement(texts().readPeriod);
    if (!s) return false;
    s->bindAll(player, period);
    if (s->step()) {
      exists = true;
      id = s->int64(0);
      count = s->int64(1);
      // Unpacks with the old count as row base; rewriteSums packs again with the new one, and the
      // stored sessions column keeps the two in step.
      if (!unpackRow(*s, 2, count, period_)) return false;
    } else if (s->failed()) {
      return false;
    }
  }
  const Wide start = periodStart(period);
  const auto first = static_cast<std::int64_t>(start);
  // The last date inside the period, as the range is inclusive: with a span of 100, period 2 runs
  // from 200 to 299.
  const auto last = static_cast<std::int64_t>(start + kSpan - 1);
  if (exists)
    return rewriteSums(texts().updatePeriod, texts().deletePeriod, id, count, plus, minus,
                       sessions);
  // No sums yet: made from the period's records once there are enough.
  if (!sumNewRecords(player, first, last, kStatisticsPeriodMinimum, count)) return false;
  // Too few records: the period stays without a row, and sumPosition reads its records one by one.
  if (count == 0) return true;
  sql::CachedStatement s = statement(texts().insertPeriod);
  if (!s) return false;
  s->bindAll(player, period, count);
  return bindPacked(*s, 4, period_, count) && s->run();
}

// When the count comes back as 0, period_ has not been filled and may hold values of an earlier
// call, so callers must test the count first.
bool StatisticsStore::sumNewRecords(std::int64_t player, std::int64_t lo, std::int64_t hi,
                                    std::int64_t minimum, std::int64_t& count) {
  {
    sql::CachedStatement s = statement(texts().countRecords);
    // COUNT(*) gives a row even when nothing matches, so a step without a row is a failure here.
    if (!s || !s->bindAll(player, lo, hi).step()) return false;
    count = s->int64(0);
  }
  if (count < minimum) {
    count = 0;
    return true;
  }
  period_.clear();
  sql::CachedStatement s = statement(texts().periodRecords);
  if (!s) return false;
  s->bindAll(player, lo, hi);
  // Counted again while summing, so that the count always matches the records in period_.
  count = 0;
  while (s->step()) {
    for (int p = 0; p < kStatisticsPositionCount; ++p)
      if (!period_.unpackAdd(p, s->blob(p), 1)) {
        logMessage(tag_, "a statistics row of the store cannot be unpacked");
        return false;
      }
    ++count;
  }
  return !s->failed();
}

// Expects period_ to hold the sums of row `id` unpacked with `count`. Sums that fall below the
// creation minimum are kept and corrected further; the row goes only when the count reaches 0, as
// with count 1 and sessions -1.
bool StatisticsStore::rewriteSums(const std::string& update, const std::string& remove,
                                  std::int64_t id, std::int64_t count, const CounterSet* plus,
                                  const CounterSet* minus, std::int64_t sessions) {
  if (plus) period_.add(*plus);
  if (minus) period_.add(*minus, -1);
  count += sessions;
  if (count <= 0) {
    sql::CachedStatement s = statement(remove);
    return s && s->bind(1, id).run();
  }
  sql::CachedStatement s = statement(update);
  if (!s) return false;
  s->bindAll(id, count);
  return bindPacked(*s, 3, period_, count) && s->run();
}

// Follows the same steps as updatePeriod, over the player's whole date range and with the player's
// id as row id.
bool StatisticsStore::updateTotal(std::int64_t player, const CounterSet* plus,
                                  const CounterSet* minus, std::int64_t sessions) {
  std::int64_t count = 0;
  bool exists = false;
  {
    sql::CachedStatement s = statement(texts().readTotal);
    if (!s) return false;
    s->bind(1, player);
    if (s->step()) {
      exists = true;
      count = s->int64(1);
      if (!unpackRow(*s, 2, count, period_)) return false;
    } else if (s->failed()) {
      return false;
    }
  }
  // This has to be decided before sumNewRecords runs, because that overwrites both period_ and
  // count.
  if (exists)
    return rewriteSums(texts().updateTotal, texts().deleteTotal, player, count, plus, minus,
                       sessions);
  // No totals yet: made from the player's records once there are enough.
  if (!sumNewRecords(player, kMinDate, kMaxDate, kStatisticsTotalsMinimum, count)) return false;
  // The insert binds the same parameters as the update.
  return count == 0 || rewriteSums(texts().insertTotal, texts().deleteTotal, player, 0, nullptr,
                                   nullptr, count);
}

// Adds one position's blobs from single records, each with row base 1. It does not reset `sums`,
// so sumPosition can call it for several gaps in turn.
bool StatisticsStore::scanRecords(std::int64_t player, int position, std::int64_t lo,
                                  std::int64_t hi, PositionSums& sums) {
  sql::CachedStatement s = statement(texts().sumRecords[static_cast<std::size_t>(position)]);
  if (!s) return false;
  s->bindAll(player, lo, hi);
  while (s->step())
    if (!sums.add(s->blob(0), 1)) return false;
  return !s->failed();
}

// Covers each date in [lo, hi] exactly once, by a period's sums or by a record scan. On failure
// `sums` may hold part of the result.
bool StatisticsStore::sumPosition(std::int64_t player, int position, std::int64_t lo,
                                  std::int64_t hi, PositionSums& sums) {
  sums.reset(position);
  // An empty range is a success with nothing added.
  if (lo > hi) return true;
  if (lo == kMinDate && hi == kMaxDate) {
    // Every record: the player's totals, or the few records of a player
    // without them.
    bool found = false;
    {
      sql::CachedStatement s = statement(texts().sumTotal[static_cast<std::size_t>(position)]);
      if (!s) return false;
      s->bind(1, player);
      if (s->step()) {
        found = true;
        if (!sums.add(s->blob(1), s->int64(0))) return false;
      }
      if (s->failed()) return false;
    }
    // Without a totals row the player has too few records for one, so scanning them is cheap and
    // complete.
    return found || scanRecords(player, position, lo, hi, sums);
  }
  // The whole periods inside [lo, hi]: from the first starting at or after
  // lo to the last ending at or before hi.
  const std::int64_t firstPeriod = -floorDiv(-static_cast<Wide>(lo), kSpan);
  // With hi = 420, floor(421 / 100) - 1 = 3, the period ending at 399; hi = 399 also gives 3, as
  // that period just fits. The records of 400..420 are then left to the final scan.
  const std::int64_t lastPeriod = floorDiv(static_cast<Wide>(hi) + 1, kSpan) - 1;
  // Held in 128 bits, since the date after a summed period can lie beyond the int64 range.
  Wide next = lo;  // the first date not yet summed
  if (firstPeriod <= lastPeriod) {
    // Lists only the periods that have a row. The others must be scanned, and the list lets this
    // query end before those scans start.
    std::vector<std::int64_t> covered;
    {
      sql::CachedStatement s = statement(texts().sumPeriods[static_cast<std::size_t>(position)]);
      if (!s) return false;
      s->bindAll(player, firstPeriod, lastPeriod);
      while (s->step()) {
        covered.push_back(s->int64(0));
        if (!sums.add(s->blob(2), s->int64(1))) return false;
      }
      if (s->failed()) return false;
    }
    // The records outside the periods summed.
    for (std::int64_t period : covered) {
      const Wide start = periodStart(period);
      // A jump past `next` means dates not summed yet. With lo = 150 and only period 3 stored,
      // 150..299 is scanned, which includes period 2, and `next` becomes 400.
      if (start > next &&
          !scanRecords(player, position, static_cast<std::int64_t>(next),
                       static_cast<std::int64_t>(start - 1), sums))
        return false;
      next = start + kSpan;
    }
  }
  // Scans the tail after the last summed period, or the whole range when no period was summed.
  return next > hi ||
         scanRecords(player, position, static_cast<std::int64_t>(next), hi, sums);
}

// The bound itself counts as a match in both directions. No matching record gives an empty date
// and true.
bool StatisticsStore::boundaryDate(std::int64_t player, std::int64_t bound, bool earliest,
                                   std::optional<std::int64_t>& date) {
  sql::CachedStatement s = statement(earliest ? texts().earliest : texts().latest);
  if (!s) return false;
  s->bindAll(player, bound);
  date.reset();
  if (s->step()) date = s->int64(0);
  return !s->failed();
}

bool StatisticsStore::forEachRecord(const RecordVisitor& visit) {
  sql::CachedStatement s = statement(texts().allRecords);
  if (!s) return false;
  // One record is reused for all rows, so a visitor must copy what it wants to keep after it
  // returns.
  StoredRecord r;
  while (s->step()) {
    r.date = s->int64(2);
    r.counted = s->int64(3) != 0;
    if (!unpackRow(*s, 4, 1, r.counters)) return false;
    // The visitor runs while the query is still open, and it may already have seen some records
    // when a later one makes the function return false.
    visit(s->text(0), s->text(1), r);
  }
  return !s->failed();
}

}  // namespace tarnwick::statistics
