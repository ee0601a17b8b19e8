#include "statistics/StatsReader.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <system_error>

#include "database/Schema.h"
#include "platform/log/Log.h"
#include "platform/sql/Sql.h"
#include "platform/threads/IdleProcessors.h"

namespace tarnwick::statistics {

namespace {

constexpr std::string_view kTag = "statistics query";
// At most this many table sums are kept; beyond it they are all dropped and
// read again when asked.
constexpr std::size_t kMemoLimit = 4096;
// At most this many position sums (6.6 KB each) are kept; beyond it they are
// all dropped. A HUD pass of 20 tables reads ahead about a segment of an
// older part per seated player and segment.
constexpr std::size_t kPositionLimit = 2048;
// At most this many changed dates are looked at one by one; a larger change
// marks every segment from the earliest of them on stale.
constexpr std::size_t kChangedDatesLimit = 4096;

// Every row of a player: read from the player's stored totals, never split
// or kept in parts.
bool everyRow(DateRange range) {
  return range.lo == std::numeric_limits<std::int64_t>::min() &&
         range.hi == std::numeric_limits<std::int64_t>::max();
}

std::int32_t saturate(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

void appendBytes(std::string& key, const void* p, std::size_t n) {
  key.append(static_cast<const char*>(p), n);
}

// A key of fixed-size fields, the player name last, so names of any bytes
// cannot collide with the rest.
std::string makeKey(int table, int cls, int pred, std::int64_t a, std::int64_t b,
                    std::string_view player) {
  std::string key;
  key.reserve(19 + player.size());
  key.push_back(static_cast<char>(table));
  key.push_back(static_cast<char>(cls));
  key.push_back(static_cast<char>(pred));
  appendBytes(key, &a, sizeof a);
  appendBytes(key, &b, sizeof b);
  key.append(player);
  return key;
}

// The key of a run's question: table, class, predicate and the dates it
// uses.
std::string passKey(const StatsInterval& interval, int table, std::string_view player) {
  IntervalPredicate pred = intervalPredicate(interval);
  return makeKey(table, classIndex(interval.tableClass), static_cast<int>(pred),
                 predicateUsesEarliest(pred) ? interval.earliest : 0,
                 predicateUsesLatest(pred) ? interval.latest : 0, player);
}

// The key of kept sums: table, class and the dates of the first and last
// row summed.
std::string cacheKey(int table, int cls, DateRange range, std::string_view player) {
  return makeKey(table, cls, 0xff, range.lo, range.hi, player);
}

// The key of a kept older part: table, class and the range's first date.
std::string olderKey(int table, int cls, std::int64_t lo, std::string_view player) {
  return makeKey(table, cls, 0xfe, lo, 0, player);
}

// The sums of two disjoint sets of rows, for the kinds both hold.
TableSums add(const TableSums& a, const TableSums& b) {
  TableSums out;
  out.rows = a.rows + b.rows;
  out.hands = a.hands + b.hands;
  out.kinds = a.kinds & b.kinds;
  for (int k = 0; k < kKindCount; ++k)
    if (out.kinds & (1u << k))
      out.byKind[static_cast<std::size_t>(k)] =
          a.byKind[static_cast<std::size_t>(k)] + b.byKind[static_cast<std::size_t>(k)];
  return out;
}

// Adds the kinds of `from` to `to`; both were read from the same rows in the
// same state.
void merge(TableSums& to, const TableSums& from) {
  for (int k = 0; k < kKindCount; ++k)
    if (from.kinds & (1u << k)) to.byKind[static_cast<std::size_t>(k)] = from.byKind[k];
  to.kinds |= from.kinds;
}

}  // namespace

StatsReader::StatsReader(StoreContext& context, std::string name)
    : context_(context), name_(std::move(name)) {}

sql::Connection* StatsReader::connection() {
  sql::Connection* c = context_.connection();
  if (c && c->handle() != tuned_) {
    // A page cache of 4 MB keeps a heavy player's period sums and index
    // pages between reads. Not larger: any commit empties it, and the
    // scans of a HUD pass then fill a larger one with pages read once,
    // which costs fresh memory every time. No memory map: the file grows with every
    // checkpoint of the import, and remapping it on the next read costs
    // more (about a millisecond) than a whole read of kept sums.
    c->exec("PRAGMA cache_size = -4096", kTag);
    tuned_ = c->handle();
    store_ = std::make_unique<StatisticsStore>(*c, kTag);
    // data_version numbers belong to one connection: sums kept from
    // another one cannot be checked against them.
    forgetSums();
    dataVersion_.reset();
    changeSeq_.reset();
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
    pass_.clear();
    failureLogged_ = false;
  } else {
    runKinds_ |= kinds;
  }
}

void StatsReader::endRun() {
  if (runDepth_ == 0) return;
  if (--runDepth_ == 0) pass_.clear();
}

std::optional<std::int64_t> StatsReader::changeSequence(sql::Connection& c) {
  sql::CachedStatement s = c.cached(
      "SELECT IFNULL(MAX(seq), 0) FROM " + sql::quoteIdentifier(kStatisticsChangesTable), kTag);
  std::optional<std::int64_t> seq;
  if (s && s->step()) seq = s->int64(0);
  if (s) s->reset();
  return seq;
}

void StatsReader::readAhead(const StatsInterval& interval, Pos pos,
                            const std::vector<std::string>& players, int threads) {
  checkThread();
  sql::Connection* c = connection();
  if (!c) return;
  const int position = posDef(pos).index;
  const int cls = classIndex(interval.tableClass);
  // The sums are read into their places among the kept ones (taken out
  // again when a read failed), so a pass allocates no more than it keeps.
  using Key = std::tuple<std::int64_t, int, std::int64_t, std::int64_t>;
  struct Job {
    Key key;
    PositionSums* sums;
    bool read = false;
  };
  std::vector<Job> jobs;
  auto failed = [&] {
    for (const Job& j : jobs) positions_.erase(j.key);
  };
  // The read transaction stays open while the threads read: its state is
  // the one they must see.
  sql::Transaction txn(*c, sql::Transaction::Kind::Read, kTag);
  if (!checkVersion(*c)) return;
  const std::optional<std::int64_t> seq = changeSequence(*c);
  if (!seq) return;
  for (const std::string& name : players) {
    std::optional<std::int64_t> id;
    if (!store_->findPlayer(name, id)) {
      failed();
      return;
    }
    if (!id) continue;
    const Player who{name, *id};
    DateRange range = dateRange(interval);
    if (!snap(who, range)) {
      failed();
      return;
    }
    if (range.empty()) continue;
    // The parts readRange sums before the recent rows: the stale segments
    // of the kept older parts of the position's tables; without any, all of
    // the range or the segments of its older part. The recent rows are few:
    // the queries read them.
    std::vector<DateRange> ranges;
    bool kept = false;
    for (int street = 0; street < kStatisticsStreetCount && !everyRow(range); ++street) {
      auto it = older_.find(olderKey(street * kPosCount + position, cls, range.lo, name));
      if (it == older_.end() || range.hi <= it->second.cutoff) continue;
      kept = true;
      for (const Segment& segment : it->second.segments)
        if (segment.stale) ranges.push_back(segment.range);
    }
    if (!kept) {
      std::optional<Split> parts;
      if (!split(who, range, parts)) {
        failed();
        return;
      }
      if (parts)
        ranges = parts->segments;
      else
        ranges.push_back(range);
    }
    for (const DateRange& r : ranges) {
      if (positions_.size() >= kPositionLimit) break;  // the queries read the rest
      const Key key{*id, position, r.lo, r.hi};
      auto [it, added] = positions_.try_emplace(key, position);
      if (added) jobs.push_back(Job{key, &it->second});
    }
  }
  // A single read gains nothing from another thread: the query reads it.
  if (jobs.size() < 2) {
    failed();
    return;
  }
  // The calling thread and up to three more, as many as there are idle
  // processors.
  int count = threads > 0 ? threads : 1 + std::clamp(idleProcessors(), 0, 3);
  count = std::min(count, static_cast<int>(jobs.size()));
  while (static_cast<int>(helpers_.size()) < count - 1)
    helpers_.push_back(std::make_unique<StoreContext>(context_.kind(), context_.path(),
                                                      name_ + " read-ahead", false));
  std::atomic<std::size_t> next{0};
  auto work = [&](StatisticsStore& store) {
    for (std::size_t i; (i = next.fetch_add(1)) < jobs.size();) {
      Job& j = jobs[i];
      j.read = store.sumPosition(std::get<0>(j.key), position, std::get<2>(j.key),
                                 std::get<3>(j.key), *j.sums);
    }
  };
  auto helper = [&](StoreContext& context) {
    sql::Connection* hc = context.connection();
    if (!hc) return;
    sql::Transaction helperTxn(*hc, sql::Transaction::Kind::Read, kTag);
    // Another commit since the reader's transaction began: this thread's
    // sums would be of another state, so it leaves the jobs to the others.
    if (changeSequence(*hc) != seq) return;
    StatisticsStore store(*hc, kTag);
    work(store);
  };
  std::vector<std::thread> pool;
  for (int h = 0; h + 1 < count; ++h) {
    try {
      pool.emplace_back(helper, std::ref(*helpers_[static_cast<std::size_t>(h)]));
    } catch (const std::system_error&) {
      break;  // no more threads: the others do the rest
    }
  }
  work(*store_);
  for (std::thread& t : pool) t.join();
  for (const Job& j : jobs) {
    if (j.read)
      ++readAhead_;
    else
      positions_.erase(j.key);  // the query reads it again (and reports a failure)
  }
}

void StatsReader::forgetSums() {
  cache_.clear();
  pass_.clear();
  older_.clear();
  positions_.clear();
}

bool StatsReader::checkVersion(sql::Connection& c) {
  sql::CachedStatement s = c.cached("PRAGMA data_version", kTag);
  if (!s || !s->step()) {
    if (s) s->reset();
    return false;
  }
  const std::int64_t version = s->int64(0);
  s->reset();
  if (dataVersion_ != version) {
    cache_.clear();
    positions_.clear();
    dataVersion_ = version;
    readChanges(c);
  }
  return true;
}

void StatsReader::readChanges(sql::Connection& c) {
  // Runs in the read transaction of the sums that follow, so the sequence
  // number noted belongs to the state they are read from.
  const std::string log = sql::quoteIdentifier(kStatisticsChangesTable);
  if (!changeSeq_) {
    older_.clear();
    sql::CachedStatement s = c.cached("SELECT IFNULL(MAX(seq), 0) FROM " + log, kTag);
    if (s && s->step()) changeSeq_ = s->int64(0);
    if (s) s->reset();
    return;
  }
  sql::CachedStatement s = c.cached("SELECT date, seq FROM " + log + " WHERE seq > ?1", kTag);
  if (!s) {
    older_.clear();
    changeSeq_.reset();
    return;
  }
  s->bind(1, *changeSeq_);
  std::vector<std::int64_t> dates;
  std::int64_t seq = *changeSeq_;
  std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
  while (s->step()) {
    const std::int64_t date = s->int64(0);
    seq = std::max(seq, s->int64(1));
    earliest = std::min(earliest, date);
    if (dates.size() <= kChangedDatesLimit) dates.push_back(date);
  }
  if (s->failed()) {
    s->reset();
    older_.clear();
    changeSeq_.reset();
    return;
  }
  s->reset();
  changeSeq_ = seq;
  if (dates.empty()) return;
  // The segments holding a date any commit since the last look touched are
  // stale; with very many dates, every segment from the earliest on.
  const bool many = dates.size() > kChangedDatesLimit;
  std::sort(dates.begin(), dates.end());
  auto touched = [&](DateRange r) {
    if (many) return r.hi >= earliest;
    auto it = std::lower_bound(dates.begin(), dates.end(), r.lo);
    return it != dates.end() && *it <= r.hi;
  };
  for (auto& entry : older_) {
    OlderPart& part = entry.second;
    if (part.cutoff < earliest) continue;
    for (Segment& segment : part.segments)
      if (!segment.stale && touched(segment.range)) segment.stale = true;
  }
}

bool StatsReader::snap(const Player& player, DateRange& range) {
  // Narrows the range to the dates of the player's first and last row in
  // it (two seeks on the player's dates), or empties it.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::optional<std::int64_t> date;
  if (range.lo != kMin) {
    if (!store_->boundaryDate(player.id, range.lo, true, date)) return false;
    if (!date) {
      range = {kMax, kMin};
      return true;
    }
    range.lo = *date;
  }
  if (range.hi != kMax) {
    if (!store_->boundaryDate(player.id, range.hi, false, date)) return false;
    if (!date) {
      range = {kMax, kMin};
      return true;
    }
    range.hi = *date;
  }
  return true;
}

bool StatsReader::readSums(int table, int cls, DateRange range, std::uint32_t kinds,
                           const Player& player, TableSums& out) {
  const int streetIndex = table / kPosCount;
  kinds &= kindsOfStreet(streetIndex);
  kinds &= ~kindBit(Kind::SSP);  // SSP's counter is the hand count, always summed
  const PositionSums* sums = positionSums(player, table % kPosCount, range);
  if (!sums) return false;
  out = TableSums{};
  out.rows = sums->rows(streetIndex);
  out.hands = sums->cell(streetIndex, handCountCell(cls));
  out.kinds = kinds | kindBit(Kind::SSP);
  out.byKind[static_cast<std::size_t>(Kind::SSP)] = out.hands;
  for (int k = 0; k < kKindCount; ++k)
    if (kinds & (1u << k))
      out.byKind[static_cast<std::size_t>(k)] =
          sums->cell(streetIndex, kindCell(static_cast<Kind>(k), cls, streetIndex));
  return true;
}

const PositionSums* StatsReader::positionSums(const Player& player, int position,
                                              DateRange range) {
  auto key = std::make_tuple(player.id, position, range.lo, range.hi);
  if (auto it = positions_.find(key); it != positions_.end()) return &it->second;
  if (positions_.size() >= kPositionLimit) positions_.clear();
  auto it = positions_.emplace(key, PositionSums(position)).first;
  if (!store_->sumPosition(player.id, position, range.lo, range.hi, it->second)) {
    positions_.erase(it);
    return nullptr;
  }
  return &it->second;
}

bool StatsReader::split(const Player& player, DateRange range, std::optional<Split>& out) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  out.reset();
  if (everyRow(range)) return true;
  std::optional<std::int64_t> latest = range.hi;
  if (range.hi == kMax && !store_->boundaryDate(player.id, range.hi, false, latest)) return false;
  if (!latest || *latest < kMin + kRecentSpan || *latest - kRecentSpan < range.lo) return true;
  Split split;
  split.cutoff = *latest - kRecentSpan;
  // Segments of whole periods, about as many periods each, from the
  // player's first row on (the first segment also holds the dates before
  // it, down to the range's start).
  std::optional<std::int64_t> first = range.lo;
  if (range.lo == kMin && !store_->boundaryDate(player.id, range.lo, true, first)) return false;
  using Wide = __int128;
  const Wide span = kStatisticsPeriodSeconds;
  const std::int64_t firstPeriod = statisticsPeriodOf(first.value_or(split.cutoff));
  const Wide periods = static_cast<Wide>(statisticsPeriodOf(split.cutoff)) - firstPeriod + 1;
  Wide start = range.lo;
  for (int i = 1; i < kSegments; ++i) {
    const Wide boundary = (firstPeriod + periods * i / kSegments) * span;
    if (boundary <= start || boundary > split.cutoff) continue;
    split.segments.push_back({static_cast<std::int64_t>(start), static_cast<std::int64_t>(boundary - 1)});
    start = boundary;
  }
  split.segments.push_back({static_cast<std::int64_t>(start), split.cutoff});
  out = std::move(split);
  return true;
}

bool StatsReader::readRange(int table, int cls, DateRange range, std::uint32_t kinds,
                            const Player& player, TableSums& out) {
  // Only the kinds of the table's street are ever summed.
  kinds &= kindsOfStreet(table / kPosCount);
  // Every row: the stored totals, whatever older part another range with
  // the same first date keeps.
  if (everyRow(range)) return readSums(table, cls, range, kinds, player, out);
  std::string key = olderKey(table, cls, range.lo, player.name);
  auto it = older_.find(key);
  if (it != older_.end() && range.hi > it->second.cutoff) {
    // The kept older part, its stale segments and the rows after it summed
    // now.
    OlderPart& part = it->second;
    TableSums older;
    bool first = true, resummed = false;
    for (Segment& segment : part.segments) {
      if (segment.stale) {
        TableSums fresh;
        if (!readSums(table, cls, segment.range, kinds | segment.sums.kinds, player, fresh))
          return false;
        segment.sums = fresh;
        segment.stale = false;
        resummed = true;
      } else if (const std::uint32_t lacking = kinds & ~segment.sums.kinds) {
        TableSums more;
        if (!readSums(table, cls, segment.range, lacking, player, more)) return false;
        merge(segment.sums, more);
      }
      older = first ? segment.sums : add(older, segment.sums);
      first = false;
    }
    TableSums recent;
    if (!readSums(table, cls, {part.cutoff + 1, range.hi}, kinds, player, recent))
      return false;
    out = add(older, recent);
    ++(resummed ? segmentReads_ : recentReads_);
    return true;
  }

  // All the rows: the older part in segments, and the rows after it.
  std::optional<Split> parts;
  if (!split(player, range, parts)) return false;
  if (!parts) return readSums(table, cls, range, kinds, player, out);
  OlderPart part{parts->cutoff, {}};
  TableSums older;
  for (const DateRange& r : parts->segments) {
    Segment segment{r, {}, false};
    if (!readSums(table, cls, r, kinds, player, segment.sums)) return false;
    older = part.segments.empty() ? segment.sums : add(older, segment.sums);
    part.segments.push_back(std::move(segment));
  }
  TableSums recent;
  if (!readSums(table, cls, {part.cutoff + 1, range.hi}, kinds, player, recent)) return false;
  out = add(older, recent);
  if (older_.size() >= kMemoLimit) older_.clear();
  older_.insert_or_assign(std::move(key), std::move(part));
  return true;
}

bool StatsReader::lookUp(const StatsInterval& interval, int table, std::uint32_t needed,
                         std::string_view player, TableSums& out) {
  sql::Connection* c = connection();
  if (!c) {
    logFailure("the statistics store cannot be opened");
    return false;
  }
  // One read transaction over the date lookups and the sums, so they see
  // one state of the store.
  sql::Transaction txn(*c, sql::Transaction::Kind::Read, kTag);
  if (!checkVersion(*c)) {
    logFailure("the statistics store cannot be read");
    return false;
  }
  std::optional<std::int64_t> id;
  if (!store_->findPlayer(player, id)) {
    logFailure("the statistics store cannot be read");
    return false;
  }
  DateRange range = id ? dateRange(interval) : DateRange{1, 0};
  const Player who{player, id.value_or(0)};
  if (!range.empty() && !snap(who, range)) {
    logFailure("a statistics table cannot be read");
    return false;
  }
  if (range.empty()) {
    // No row in the interval: every sum is 0.
    out = TableSums{};
    out.kinds = kAllKinds;
    return true;
  }
  const int cls = classIndex(interval.tableClass);
  std::string key = cacheKey(table, cls, range, player);
  auto it = cache_.find(key);
  if (it != cache_.end() && (it->second.kinds & needed) == needed) {
    out = it->second;
    return true;
  }
  // A run reads every kind it asks for at once; a lone query its own.
  std::uint32_t kinds = runDepth_ > 0 ? (runKinds_ | needed) : needed;
  if (it != cache_.end()) kinds &= ~it->second.kinds;
  TableSums sums;
  if (!readRange(table, cls, range, kinds | needed, who, sums)) {
    logFailure("a statistics query failed");
    return false;
  }
  ++selects_;
  failureLogged_ = false;
  if (it != cache_.end()) {
    merge(it->second, sums);
    out = it->second;
    return true;
  }
  if (cache_.size() >= kMemoLimit) cache_.clear();
  cache_.emplace(std::move(key), sums);
  out = sums;
  return true;
}

const TableSums* StatsReader::tableSums(const StatsInterval& interval, int table,
                                        std::uint32_t needed, std::string_view player) {
  if (runDepth_ == 0) return lookUp(interval, table, needed, player, scratch_) ? &scratch_ : nullptr;
  std::string key = passKey(interval, table, player);
  auto it = pass_.find(key);
  if (it != pass_.end() && (it->second.kinds & needed) == needed) return &it->second;
  TableSums sums;
  if (!lookUp(interval, table, needed, player, sums)) return nullptr;
  if (pass_.size() >= kMemoLimit) pass_.clear();
  auto [pos, inserted] = pass_.insert_or_assign(std::move(key), sums);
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
  sql::Connection* c = connection();
  if (!c) {
    logFailure("the statistics store cannot be read");
    return std::nullopt;
  }
  // One read transaction over the date lookups and the sums, so they see
  // one state of the store.
  sql::Transaction txn(*c, sql::Transaction::Kind::Read, kTag);
  std::optional<std::int64_t> id;
  if (!store_->findPlayer(player, id)) {
    logFailure("the statistics store cannot be read");
    return std::nullopt;
  }
  ++selects_;
  if (!id) return 0;
  const DateRange range = predicateRange(predicate, interval);
  if (!store_->sumPosition(*id, 0, range.lo, range.hi, count_)) {
    logFailure("a session count failed");
    return std::nullopt;
  }
  return count_.rows(0);
}

}  // namespace tarnwick::statistics
