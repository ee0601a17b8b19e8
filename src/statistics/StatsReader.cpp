#include "statistics/StatsReader.h"

#include <cassert>
#include <cstring>
#include <limits>

#include "database/Schema.h"
#include "platform/log/Log.h"
#include "platform/sql/Sql.h"

namespace tarnwick::statistics {

namespace {

constexpr std::string_view kTag = "statistics query";
// A run keeps at most this many table sums; beyond it the oldest pass's
// sums are simply dropped and read again when asked.
constexpr std::size_t kMemoLimit = 4096;

std::int32_t saturate(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

void appendBytes(std::string& key, const void* p, std::size_t n) {
  key.append(static_cast<const char*>(p), n);
}

// The memo key: table, class, predicate and the dates it uses, then the
// player name (last, so names of any bytes cannot collide with the rest).
std::string memoKey(const StatsInterval& interval, int table, std::string_view player) {
  IntervalPredicate pred = intervalPredicate(interval);
  std::string key;
  key.reserve(24 + player.size());
  key.push_back(static_cast<char>(table));
  key.push_back(static_cast<char>(classIndex(interval.tableClass)));
  key.push_back(static_cast<char>(pred));
  std::int64_t e = predicateUsesEarliest(pred) ? interval.earliest : 0;
  std::int64_t l = predicateUsesLatest(pred) ? interval.latest : 0;
  appendBytes(key, &e, sizeof e);
  appendBytes(key, &l, sizeof l);
  key.append(player);
  return key;
}

void bindInterval(sql::Statement& s, IntervalPredicate pred, const StatsInterval& interval,
                  std::string_view player) {
  s.bind(1, player);
  int next = 2;
  if (predicateUsesEarliest(pred)) s.bind(next++, interval.earliest);
  if (predicateUsesLatest(pred)) s.bind(next++, interval.latest);
}

}  // namespace

StatsReader::StatsReader(StoreContext& context, std::string name)
    : context_(context), name_(std::move(name)) {}

sql::Connection* StatsReader::connection() {
  sql::Connection* c = context_.connection();
  if (c && c->handle() != tuned_) {
    // A query scans a player's rows of a table: thousands of rows for a
    // heavy player's career. Reading the file through a memory map and a
    // larger page cache saves a read call per page on every scan.
    c->exec("PRAGMA mmap_size = 1073741824", kTag);
    c->exec("PRAGMA cache_size = -16384", kTag);
    tuned_ = c->handle();
  }
  return c;
}

void StatsReader::checkThread() {
  std::thread::id me = std::this_thread::get_id();
  std::thread::id expected{};
  owner_.compare_exchange_strong(expected, me);
  assert(owner_.load() == me && "a statistics reader is used by the thread that owns it");
}

void StatsReader::logFailure(std::string_view what) {
  if (failureLogged_) return;
  failureLogged_ = true;
  logMessage(kTag, name_ + ": " + std::string(what));
}

void StatsReader::beginRun(std::uint32_t kinds) {
  if (runDepth_++ == 0) {
    runKinds_ = kinds;
    memo_.clear();
    failureLogged_ = false;
  } else {
    runKinds_ |= kinds;
  }
}

void StatsReader::endRun() {
  if (runDepth_ == 0) return;
  if (--runDepth_ == 0) memo_.clear();
}

bool StatsReader::readSums(const StatsInterval& interval, int table, std::uint32_t kinds,
                           std::string_view player, TableSums& out) {
  const int streetIndex = table / kPosCount;
  const int cls = classIndex(interval.tableClass);
  const IntervalPredicate pred = intervalPredicate(interval);
  kinds &= kindsOfStreet(streetIndex);
  kinds &= ~kindBit(Kind::SSP);  // SSP's counter is the hand count, always summed

  // The statement text comes only from the compiled-in tables.
  std::string text = "SELECT COUNT(*), SUM(" + sql::quoteIdentifier(handCountColumn(cls)) + ")";
  for (int k = 0; k < kKindCount; ++k)
    if (kinds & (1u << k))
      text += ", SUM(" + sql::quoteIdentifier(kindColumn(static_cast<Kind>(k), cls)) + ")";
  text += " FROM ";
  text += sql::quoteIdentifier(statisticsTableName(streetIndex, table % kPosCount));
  text += " WHERE ";
  text += predicateSql(pred);

  sql::Connection* c = connection();
  if (!c) {
    logFailure("the statistics store cannot be opened");
    return false;
  }
  sql::Statement* s = c->cached(text, kTag);
  if (!s) {
    logFailure("a statistics table cannot be read");
    return false;
  }
  bindInterval(*s, pred, interval, player);
  ++selects_;
  bool row = s->step();
  if (!row) {
    s->reset();
    logFailure("a statistics query failed");
    return false;
  }
  out = TableSums{};
  out.rows = s->int64(0);
  out.hands = s->int64(1);
  out.kinds = kinds | kindBit(Kind::SSP);
  out.byKind[static_cast<std::size_t>(Kind::SSP)] = out.hands;
  int col = 2;
  for (int k = 0; k < kKindCount; ++k)
    if (kinds & (1u << k)) out.byKind[static_cast<std::size_t>(k)] = s->int64(col++);
  // Reset at once: a statement left on its row would hold the read snapshot
  // and hide the import's later commits from this reader.
  s->reset();
  failureLogged_ = false;
  return true;
}

const TableSums* StatsReader::tableSums(const StatsInterval& interval, int table,
                                        std::uint32_t needed, std::string_view player) {
  if (runDepth_ == 0) return readSums(interval, table, needed, player, scratch_) ? &scratch_ : nullptr;
  std::string key = memoKey(interval, table, player);
  auto it = memo_.find(key);
  if (it != memo_.end() && (it->second.kinds & needed) == needed) return &it->second;
  std::uint32_t kinds = runKinds_ | needed | (it != memo_.end() ? it->second.kinds : 0u);
  TableSums sums;
  if (!readSums(interval, table, kinds, player, sums)) return nullptr;
  if (memo_.size() >= kMemoLimit) memo_.clear();
  auto [pos, inserted] = memo_.insert_or_assign(std::move(key), sums);
  return &pos->second;
}

std::optional<std::int32_t> StatsReader::sum(const StatsInterval& interval, Kind kind, Pos pos,
                                             std::string_view player, std::int32_t street,
                                             std::int32_t& sessionCount,
                                             std::int32_t& totalHandCount) {
  checkThread();
  const bool wantHands = kind != Kind::SSP && totalHandCount == 0;
  const TableSums* sums = tableSums(interval, tableFor(kind, pos, street), kindBit(kind), player);
  if (!sums) return std::nullopt;
  if (sessionCount == 0) sessionCount = saturate(sums->rows);
  if (wantHands) totalHandCount = saturate(sums->hands);
  return saturate(sums->byKind[static_cast<std::size_t>(kind)]);
}

std::optional<std::int32_t> StatsReader::handsPlayed(const StatsInterval& interval, Pos pos,
                                                     std::string_view player) {
  checkThread();
  const TableSums* sums =
      tableSums(interval, 1 * kPosCount + posDef(pos).index, kindBit(Kind::SSP), player);
  if (!sums) return std::nullopt;
  return saturate(sums->hands);
}

std::optional<std::int64_t> StatsReader::countSessions(IntervalPredicate predicate,
                                                       const StatsInterval& interval,
                                                       std::string_view player) {
  checkThread();
  std::string text = "SELECT COUNT(*) FROM ";
  text += sql::quoteIdentifier(statisticsTableName(0, 0));
  text += " WHERE ";
  text += predicateSql(predicate);
  sql::Connection* c = connection();
  sql::Statement* s = c ? c->cached(text, kTag) : nullptr;
  if (!s) {
    logFailure("the statistics store cannot be read");
    return std::nullopt;
  }
  bindInterval(*s, predicate, interval, player);
  ++selects_;
  if (!s->step()) {
    s->reset();
    logFailure("a session count failed");
    return std::nullopt;
  }
  std::int64_t n = s->int64(0);
  s->reset();
  return n;
}

}  // namespace tarnwick::statistics
