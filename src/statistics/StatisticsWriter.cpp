/*
 * Counts hands per player, street and position and keeps the results in the statistics store. Hand
 * rows run through HandIndex and StatisticsAccumulator into one CounterSet per player, which
 * populatePlayerStatisticsDatabase writes as a record; the lookups at the end turn a record back
 * into values by column. Counting needs no store, so it can be done ahead and handed to the
 * writer, or brought up to date from packed counts as a session grows. The write operations share
 * one context, one cached StatisticsStore and the held commit. Regenerating rewrites existing rows
 * only, so new players' rows have to be added before it.
 */
#include "statistics/StatisticsWriter.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "database/Schema.h"
#include "platform/log/Log.h"
#include "platform/sql/Sql.h"

namespace tarnwick::statistics {

namespace {

// Rows that one packed record stands for: 6 streets by 10 positions make 60. The write counts go
// up in steps of this.
constexpr int kTableCount = kStatisticsStreetCount * kStatisticsPositionCount;
constexpr std::string_view kTagUpdate = "detailedErrors S1";
constexpr std::string_view kTagNewPlayers = "detailedErrors B";
constexpr std::string_view kTagRegenerate = "detailedErrors S2";
constexpr std::string_view kTagLookup = "detailedErrors gPSOFPsp";

// Copies the message at once, because SQLite may overwrite its buffer on the next call on the
// connection. The fallback text also keeps a null pointer from reaching the std::string
// constructor.
std::string errorText(sql::Connection& c) {
  const char* msg = c.handle() ? sqlite3_errmsg(c.handle()) : nullptr;
  return msg ? msg : "no connection";
}

// A player's counters of a session as the rows hold them: a row in every
// entity, the hand counts as counted, and every counter above 0 (a count of
// 0 or below is stored empty, read as 0).
void fillCounters(const StatisticsAccumulator& acc, CounterSet& out) {
  // Each call writes the same cells of an entity, whatever the player, so a CounterSet can be
  // filled again without values of the previous player showing through.
  out.setAllPresent();
  for (int st = 0; st < kStatisticsStreetCount; ++st)
    for (int pos = 0; pos < kStatisticsPositionCount; ++pos) {
      std::int64_t* cells = out.entity(entityOf(st, pos));
      for (int cls = 0; cls < kAccClasses; ++cls)
        cells[kFirstHandCountCell + cls] = acc.handCount(st, pos, cls);
      // Counters lie stem by stem, with the classes of a stem side by side: stem 2, class 1 (both
      // from 0) lands at kFirstCounterCell + 2 * kAccClasses + 1. statisticsRowValues pairs cells
      // with column names by place alone, so this order has to stay that of
      // statisticsCounterColumns.
      int cell = kFirstCounterCell;
      auto fill = [&](const auto& stems) {
        for (const CounterStem& stem : stems)
          for (int cls = 0; cls < kAccClasses; ++cls) {
            const std::int32_t v = acc.counterValue(stem, st, pos, cls);
            cells[cell++] = v > 0 ? v : 0;
          }
      };
      // Showdown has a stem list of its own; the other streets, AllStreets included, share one.
      if (st == 5)
        fill(showdownCounterStems());
      else
        fill(streetCounterStems());
    }
}

}  // namespace

const std::vector<std::string>& statisticsRecordColumns(int street, int position) {
  // Built on the first call and kept for the life of the program, so the references handed out
  // stay valid. The language makes this initialization run once even when threads arrive together.
  static const auto columns = [] {
    std::array<std::vector<std::string>, kTableCount> out;
    for (int s = 0; s < kStatisticsStreetCount; ++s)
      for (int p = 0; p < kStatisticsPositionCount; ++p) {
        // Tables are numbered street by street: with 10 positions, street 2 and position 3 give 2
        // * 10 + 3 = 23. The return below has to use the same formula.
        auto& cols = out[static_cast<std::size_t>(s * kStatisticsPositionCount + p)];
        for (auto h : kStatisticsHandCounts) cols.emplace_back(h);
        for (const auto& c : statisticsCounterColumns(s, p)) cols.push_back(c);
      }
    return out;
  }();
  // A street or position out of range gets an empty list, so a lookup by key on it finds nothing
  // instead of reading past the array.
  static const std::vector<std::string> none;
  if (street < 0 || street >= kStatisticsStreetCount || position < 0 ||
      position >= kStatisticsPositionCount)
    return none;
  return columns[static_cast<std::size_t>(street * kStatisticsPositionCount + position)];
}

std::optional<std::int64_t> StatisticsRecord::value(std::string_view key) const {
  const auto& cols = statisticsRecordColumns(street, position);
  // Stops at the shorter of the two lists, so a record whose values were never filled answers
  // nullopt for each key.
  for (std::size_t i = 0; i < cols.size() && i < values.size(); ++i)
    if (cols[i] == key) return values[i];
  return std::nullopt;
}

SessionCounts countSessionHands(const std::string& sessionId, const std::vector<HandRow>& hands,
                                const std::vector<PlayerRow>& players) {
  SessionCounts out;
  out.sessionId = sessionId;
  const HandIndex index(hands);
  // With no hands the result leaves here with its player lists empty; countedSession never accepts
  // such a count and reads the stored hands instead.
  out.noHands = index.empty();
  if (out.noHands) return out;
  auto acc = std::make_unique<StatisticsAccumulator>();
  out.players.reserve(players.size());
  out.counters.resize(players.size());
  out.skippedRanges.reserve(players.size());
  for (std::size_t i = 0; i < players.size(); ++i) {
    // One accumulator serves all players in turn. Without the clearing, a player's counters would
    // include those of the players before.
    acc->clearStatisticsData();
    // The three lists grow in step, so index i means the same player in `players`, `counters` and
    // `skippedRanges`. The writer relies on this when it pairs them with the session's players.
    out.skippedRanges.push_back(acc->countPlayer(index, players[i]));
    out.players.push_back(players[i].name);
    fillCounters(*acc, out.counters[i]);
  }
  return out;
}

namespace {

// One player's counters packed position by position.
std::array<std::optional<std::string>, kStatisticsPositionCount> packed(const CounterSet& c) {
  // A position for which pack gives nothing stays an empty optional, and recountGrownSession
  // passes over it when it adds the blobs up again.
  std::array<std::optional<std::string>, kStatisticsPositionCount> out;
  for (int pos = 0; pos < kStatisticsPositionCount; ++pos)
    out[static_cast<std::size_t>(pos)] = c.pack(pos, 0);
  return out;
}

}  // namespace

PackedSessionCounts packCounts(const SessionCounts& counts) {
  PackedSessionCounts out;
  // The session id is not carried over: whoever keeps the packed counts has to know which session
  // they belong to, and recountGrownSession is given the id again.
  out.players = counts.players;
  out.skippedRanges = counts.skippedRanges;
  out.noHands = counts.noHands;
  out.counters.reserve(counts.counters.size());
  for (const CounterSet& c : counts.counters) out.counters.push_back(packed(c));
  return out;
}

namespace {

// Whether a range of a player can count any hand of `hands`, whose hands
// are those after `from`.
bool reaches(const RangeRow& r, std::int64_t from, const HandIndex& hands) {
  // With `from` 100 and last hand 120, range 90-110 reaches, while 1-100 ends too early and
  // 121-130 starts too late. The third test drops a reversed range such as 115-105, which passes
  // the other two.
  return r.firsthand <= hands.last() && r.lasthand > from && r.lasthand >= r.firsthand;
}

}  // namespace

GrownCounts recountGrownSession(const std::string& sessionId, const PackedSessionCounts& last,
                                const std::vector<PlayerRow>& lastPlayers,
                                std::span<const HandRow> before, std::int64_t from,
                                std::span<const HandRow> after,
                                const std::vector<PlayerRow>& players) {
  GrownCounts out;
  SessionCounts& counts = out.counts;
  counts.sessionId = sessionId;
  const HandIndex beforeIndex(before), afterIndex(after);
  // A session that had no hands at the last counting but has some now goes on below: `last` then
  // holds no counters, and each player is counted from `after` alone.
  counts.noHands = last.noHands && afterIndex.empty();
  if (counts.noHands) {
    out.packed = packCounts(counts);
    return out;
  }
  // A player's place in the last counting: the same place while the players
  // are those of then and more, found by name otherwise.
  std::unordered_map<std::string_view, std::size_t> lastByName;
  // With last players A, B and present players A, C, B, A is found by place, C not at all, and B
  // by name at place 1. The name map is built only at the first mismatch, so a session that merely
  // gained players at the end needs it for the new ones alone. Its keys view the strings in
  // `last.players`, which outlive it.
  auto lastOf = [&](std::size_t i) -> std::optional<std::size_t> {
    const std::string& name = players[i].name;
    if (i < last.players.size() && last.players[i] == name) return i;
    if (lastByName.empty())
      for (std::size_t k = 0; k < last.players.size(); ++k) lastByName.emplace(last.players[k], k);
    auto it = lastByName.find(name);
    if (it == lastByName.end()) return std::nullopt;
    return it->second;
  };
  auto reachesAny = [&](const PlayerRow& p, const HandIndex& hands) {
    return std::any_of(p.ranges.begin(), p.ranges.end(),
                       [&](const RangeRow& r) { return reaches(r, from, hands); });
  };

  // Created by addCounted on first use, so a recount in which no player's ranges reach the changed
  // hands never builds one.
  std::unique_ptr<StatisticsAccumulator> acc;
  CounterSet these;
  auto addCounted = [&](const HandIndex& hands, const PlayerRow& p, CounterSet& to,
                        std::int64_t sign) {
    if (!acc) acc = std::make_unique<StatisticsAccumulator>();
    // Both index and player have to belong to the same counting: the old rows with the old ranges
    // to take away, the new rows with the new ranges to add.
    acc->clearStatisticsData();
    acc->countPlayer(hands, p);
    fillCounters(*acc, these);
    to.add(these, sign);
  };

  const std::size_t n = players.size();
  counts.players.reserve(n);
  counts.counters.resize(n);
  counts.skippedRanges.reserve(n);
  out.packed.players.reserve(n);
  out.packed.counters.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    counts.players.push_back(players[i].name);
    // Worked out from the ranges themselves, because countPlayer may run for this player twice,
    // once or not at all, and over part of the hands only.
    counts.skippedRanges.push_back(StatisticsAccumulator::skippedRanges(players[i]));
    CounterSet& c = counts.counters[i];
    const std::optional<std::size_t> j = lastOf(i);
    // True from the start for a player without earlier counters, who begins with an empty set.
    // Later it tells whether the old blobs can be kept.
    bool changed = !j || *j >= last.counters.size();
    if (!changed) {
      // Starts from the last totals, then corrects them. If a player had 50 hands, 10 of them
      // after `from`, and the new rows give 25 there, the result is 50 - 10 + 25 = 65.
      for (int pos = 0; pos < kStatisticsPositionCount; ++pos)
        if (const auto& blob = last.counters[*j][static_cast<std::size_t>(pos)])
          c.unpackAdd(pos, *blob, 0);
      // The ranges of the last counting decide what is taken away. The present ones may have grown
      // since, and would subtract hands that were never added. `lastPlayers` has to be in the
      // order of `last.players`, as one index serves both.
      if (*j < lastPlayers.size() && reachesAny(lastPlayers[*j], beforeIndex)) {
        addCounted(beforeIndex, lastPlayers[*j], c, -1);
        changed = true;
      }
    }
    if (reachesAny(players[i], afterIndex)) {
      addCounted(afterIndex, players[i], c, 1);
      changed = true;
    }
    // Every counted player's rows are present, once.
    for (int e = 0; e < kEntityCount; ++e) c.at(e, kRowCell) = 1;
    // An unchanged player keeps the old blobs, which saves packing them again. `changed` can only
    // be false when `j` points at existing counters, so the access is in range.
    out.packed.counters[i] = changed ? packed(c) : last.counters[*j];
  }
  out.packed.players = counts.players;
  out.packed.skippedRanges = counts.skippedRanges;
  out.packed.noHands = counts.noHands;
  return out;
}

// The in-class initializer of held_ takes writer_, and members are initialized in the order of
// declaration, so writer_ has to stay declared before held_.
StatisticsWriter::StatisticsWriter(StoreContexts& contexts, SessionReadHelpers& readers)
    : contexts_(contexts),
      writer_(contexts.parserThreadStatisticsWriterMOC()),
      hands_(readers.readerForThread(ThreadCode::Import)) {}

StatisticsWriter::~StatisticsWriter() = default;

bool StatisticsWriter::fail(StoreContext& ctx, std::string_view tag, const std::string& what) {
  // The message is put together before the rollback and reset below, which could replace the
  // connection's last error. The result is always false, so callers can log, roll back and return
  // in one statement.
  sql::Connection* c = ctx.connection();
  logMessage(tag, what + ": " + (c ? errorText(*c) : std::string("no statistics store")));
  // The rollback takes the sessions held for a shared commit along.
  held_.rolledBack();
  ctx.reset();
  return false;
}

void StatisticsWriter::saveHeld() {
  // The failure is not returned, because the callers go on with their own unit. The message names
  // no session, as several may have shared the commit.
  if (!held_.save()) fail(writer_, kTagUpdate, "statistics of the last sessions not saved");
}

bool StatisticsWriter::commitHeld() {
  saveHeld();
  // Asks for more than the last save: when a session in the middle fails, fail also discards those
  // held before it, while the ones after it may still be committed.
  return held_.allSaved();
}

// The returned pointer belongs to store_ and is good until a connection with another handle turns
// up. Callers that only read pass `begin` as false and so open no unit.
StatisticsStore* StatisticsWriter::store(StoreContext& ctx, bool begin) {
  sql::Connection* c = ctx.connection();
  if (!c) return nullptr;
  // These settings belong to a connection, not to the database file, so a connection with a new
  // handle needs them again.
  if (c->handle() != tuned_) {
    // Each session adds one record per player and rewrites the player's
    // period sums: a large page cache keeps the players' index pages and
    // period rows in memory across sessions, and rarer checkpoints (every
    // 128 MB of log) write a page rewritten by many sessions once and sync
    // less often. The log file is cut back to 32 MB once a checkpoint has
    // emptied it.
    c->exec("PRAGMA cache_size = -65536", "statistics writer");
    c->exec("PRAGMA wal_autocheckpoint = 32768", "statistics writer");
    c->exec("PRAGMA journal_size_limit = 33554432", "statistics writer");
    tuned_ = c->handle();
    store_ = std::make_unique<StatisticsStore>(*c, "statistics writer");
  }
  if (begin && !ctx.beginUnit()) return nullptr;
  return store_.get();
}

const SessionCounts& StatisticsWriter::countedSession(const SessionRow& current,
                                                      const SessionCounts* counted) {
  // Counted ahead only serves for the same session and the same players in
  // the same order; an empty count serves only when the store has no hand
  // either, which the read below tells.
  bool matches = counted && counted->sessionId == current.sessionid && !counted->noHands &&
                 counted->players.size() == current.players.size();
  for (std::size_t i = 0; matches && i < current.players.size(); ++i)
    matches = counted->players[i] == current.players[i].name;
  const SessionCounts* use = counted;
  if (!matches) {
    // The session's hands, once for all players, with only the values the
    // counting reads.
    const std::vector<HandRow> hands =
        hands_.getAllHandsForSession(current.sessionid, countingQuery());
    // Kept in the member because a reference is returned; the next session counted here overwrites
    // it.
    counted_ = countSessionHands(current.sessionid, hands, current.players);
    use = &counted_;
  }
  return *use;
}

void StatisticsWriter::logSkippedRanges(const SessionRow& current, const SessionCounts& counts,
                                        std::string_view tag) {
  // The list is empty when the session had no hands. Skipped ranges of 2, 0 and 1 give two log
  // lines and add 3 to rangesSkipped.
  for (std::size_t i = 0; i < counts.skippedRanges.size() && i < current.players.size(); ++i) {
    const int skipped = counts.skippedRanges[i];
    if (skipped <= 0) continue;
    counts_.rangesSkipped += skipped;
    logMessage(tag, "session " + current.sessionid + ", player " + current.players[i].pxkey +
                        ": " + std::to_string(skipped) +
                        " range(s) with a hand number below 1 or a seat outside 0-9 skipped");
  }
}

HandQuery StatisticsWriter::countingQuery() {
  HandQuery query;
  // The query asks for these fields alone. A hand value that the accumulator begins to read has to
  // be added here, or the counting of stored hands goes without it.
  query.fields = HandFieldSet{HandField::pcount,   HandField::winstreet,  HandField::uncalled,
                              HandField::stack,    HandField::sittingout, HandField::position,
                              HandField::positionrange, HandField::fold,  HandField::winpot,
                              HandField::tiepot,   HandField::flagp,      HandField::flagf,
                              HandField::flagt,    HandField::flagr};
  return query;
}

bool StatisticsWriter::populatePlayerStatisticsDatabase(StatisticsStore& store,
                                                        const SessionRow& current, Mode mode,
                                                        std::string_view tag,
                                                        const SessionCounts* counted) {
  // Whichever source it comes from, the result is either marked noHands or holds one CounterSet
  // for each entry of `current.players`, which the indexing by `i` below depends on.
  const SessionCounts& counts = countedSession(current, counted);
  SessionKey session;
  if (mode == Mode::CreateAndWrite) {
    if (!store.sessionForWriting(current.sessionid, current.sessiondate, session)) return false;
  } else {
    // Only rows that exist are rewritten: a session without rows has none.
    std::optional<SessionKey> found;
    if (!store.findSession(current.sessionid, found)) return false;
    // Leaves before the date is compared, so without hands a regeneration does not move the
    // session either.
    if (!found || counts.noHands) return true;
    session = *found;
    if (session.date != current.sessiondate && !store.moveSession(session, current.sessiondate))
      return false;
  }
  if (counts.noHands) {
    // No hands (none stored, or the read failed): no player is counted or
    // written, so the rows keep what they hold. New players still get rows.
    for (const PlayerRow& p : current.players) {
      std::int64_t player = 0;
      bool created = false;
      if (!store.playerForWriting(p.name, player) || !store.createRecord(player, session, created))
        return false;
      // Rows that exist already are not counted, and rowsWritten stays as it is because no
      // counters are written.
      if (created) counts_.rowsCreated += kTableCount;
    }
    // Returns ahead of removeFormerPlayers, so a failed read of the hands deletes no records.
    return true;
  }
  // Every player of the session, in key order (the reads order them so).
  logSkippedRanges(current, counts, tag);
  std::vector<std::int64_t> seated;
  seated.reserve(current.players.size());
  for (std::size_t i = 0; i < current.players.size(); ++i) {
    const std::string& name = current.players[i].name;
    std::int64_t player = 0;
    if (mode == Mode::CreateAndWrite) {
      if (!store.playerForWriting(name, player)) return false;
    } else {
      std::optional<std::int64_t> found;
      if (!store.findPlayer(name, found)) return false;
      // A player unknown to the store can have no record to rewrite, so leaving the id out of
      // `seated` loses nothing.
      if (!found) continue;
      player = *found;
    }
    // Noted before the write and whatever its outcome, so that removeFormerPlayers spares every
    // player of the session with an id.
    seated.push_back(player);
    StatisticsStore::Outcome outcome{};
    if (!store.writeRecord(player, session, counts.counters[i], true,
                           mode == Mode::CreateAndWrite ? StatisticsStore::Write::CreateOrReplace
                                                        : StatisticsStore::Write::ReplaceOnly,
                           outcome))
      return false;
    // A created record counts in both totals, a replaced one only as written and a skipped one in
    // neither: 8 players of whom 2 are new give 120 rows created and 480 written.
    if (outcome == StatisticsStore::Outcome::Created) counts_.rowsCreated += kTableCount;
    if (outcome != StatisticsStore::Outcome::Skipped) counts_.rowsWritten += kTableCount;
  }
  return removeFormerPlayers(store, session, seated);
}

bool StatisticsWriter::removeFormerPlayers(StatisticsStore& store, const SessionKey& session,
                                           std::vector<std::int64_t> seated) {
  // A session stored again with fewer players (its file rewritten shorter)
  // keeps no record of those who sat only in the hands it lost: the store
  // holds what an import of the session as it now stands makes.
  std::vector<std::int64_t> recorded;
  if (!store.sessionPlayers(session.id, recorded)) return false;
  // binary_search needs sorted ids, and sorting is why `seated` is taken by value. With 7 and 3
  // seated and 3, 5 and 7 recorded, only 5 is removed.
  std::sort(seated.begin(), seated.end());
  for (std::int64_t player : recorded)
    if (!std::binary_search(seated.begin(), seated.end(), player) &&
        !store.removeRecord(player, session.id))
      return false;
  return true;
}

bool StatisticsWriter::updateStatisticsDatabase(const std::string& sessionId,
                                                const SessionRow& current,
                                                const SessionCounts* counted) {
  counts_ = {};
  StoreContext& ctx = writer_;
  const std::string what = "statistics of " + sessionId + " not saved";
  StatisticsStore* s = store(ctx, true);
  if (!s) return fail(ctx, kTagUpdate, what);
  if (!populatePlayerStatisticsDatabase(*s, current, Mode::CreateAndWrite, kTagUpdate, counted))
    return fail(ctx, kTagUpdate, what);
  // While commits are held, true means written but not yet committed. A later failure can still
  // take this session along, so only commitHeld tells whether it was saved.
  if (held_.keep()) return true;
  if (!ctx.save()) return fail(ctx, kTagUpdate, what);
  return true;
}

bool StatisticsWriter::addAnyNewPlayersToStatisticsDatabase(const std::string& sessionId,
                                                            const SessionRow& current) {
  counts_ = {};
  // Commits the held sessions first, since a failure below rolls back the open unit and would
  // discard them too.
  saveHeld();
  StoreContext& ctx = writer_;
  // Looks without opening a unit, so a session in which nobody lacks rows causes no write.
  StatisticsStore* s = store(ctx, false);
  if (!s) return fail(ctx, kTagNewPlayers, "statistics rows of " + sessionId + " not saved");
  // A player needs rows when the statistics store itself has none of the
  // player for the session, whatever the index store says: rows lost to a
  // failed commit earlier come back with this update.
  std::optional<SessionKey> session;
  if (!s->findSession(sessionId, session))
    return fail(ctx, kTagNewPlayers, "statistics rows of " + sessionId + " not read");
  std::vector<const PlayerRow*> missing;
  for (const PlayerRow& p : current.players) {
    std::optional<std::int64_t> player;
    bool found = false;
    // hasRecord is asked only when both session and player are known. Otherwise `found` stays
    // false and the player counts as missing, which is right for a new session or name.
    if (!s->findPlayer(p.name, player) ||
        (session && player && !s->hasRecord(*player, session->id, found)))
      return fail(ctx, kTagNewPlayers, "statistics rows of " + sessionId + " not read");
    // The pointers refer to entries of `current.players`, which has to stay unchanged until the
    // rows are created.
    if (!found) missing.push_back(&p);
  }
  if (missing.empty()) return true;
  const std::string what = "statistics rows of " + sessionId + " not saved";
  SessionKey key;
  // Going on with `s` relies on store replacing store_ only when the connection's handle changes.
  if (!store(ctx, true) || !s->sessionForWriting(sessionId, current.sessiondate, key))
    return fail(ctx, kTagNewPlayers, what);
  for (const PlayerRow* p : missing) {
    std::int64_t player = 0;
    bool created = false;
    // Creates the record without counters; its hand counts read as NULL until a later update or
    // regeneration fills them.
    if (!s->playerForWriting(p->name, player) || !s->createRecord(player, key, created))
      return fail(ctx, kTagNewPlayers, what);
    if (created) counts_.rowsCreated += kTableCount;
  }
  if (!ctx.save()) return fail(ctx, kTagNewPlayers, what);
  return true;
}

bool StatisticsWriter::regenerateStatisticsDataForCurrentSession(const SessionRow& current,
                                                                 const SessionCounts* counted) {
  counts_ = {};
  saveHeld();
  StoreContext& ctx = writer_;
  const std::string what = "statistics of " + current.sessionid + " not regenerated";
  StatisticsStore* s = store(ctx, true);
  if (!s) return fail(ctx, kTagRegenerate, what);
  // The save runs only after all players were written. A session the store does not know passes as
  // success with nothing changed.
  if (!populatePlayerStatisticsDatabase(*s, current, Mode::WriteExisting, kTagRegenerate,
                                        counted) ||
      !ctx.save())
    return fail(ctx, kTagRegenerate, what);
  return true;
}

std::optional<StatisticsRecord> getPlayerStatisticsObjectForPlayer(
    StoreContexts& contexts, const std::string& playerName, const std::string& sessionId,
    int street, int position, ThreadCode thread) {
  // The value is taken at its word: nothing here compares it with the thread that is running, so
  // the caller has to pass its own.
  if (thread != ThreadCode::Import && thread != ThreadCode::StatisticsPane) return std::nullopt;
  StoreContext* ctx = contexts.statisticsContextForThread(thread);
  if (!ctx) return std::nullopt;
  return getPlayerStatisticsObjectForPlayer(*ctx, playerName, sessionId, street, position);
}

std::optional<StatisticsRecord> getPlayerStatisticsObjectForPlayer(
    StoreContext& context, const std::string& playerName, const std::string& sessionId,
    int street, int position) {
  // Out-of-range values fall back to the totals: street 7 with position 12 reads AllStreets and
  // AnyPosition. The returned record carries the corrected numbers, not those asked for.
  if (street < 0 || street >= kStatisticsStreetCount) street = 0;
  if (position < 0 || position >= kStatisticsPositionCount) position = 0;
  sql::Connection* c = context.connection();
  if (!c) return std::nullopt;

  StatisticsStore store(*c, kTagLookup);
  std::optional<std::int64_t> player;
  std::optional<SessionKey> session;
  std::optional<StoredRecord> stored;
  // An unknown player or session is no error: `stored` then stays empty and the result is nullopt
  // without a log line. Only a failed read is logged.
  if (!store.findPlayer(playerName, player) || !store.findSession(sessionId, session) ||
      (player && session && !store.readRecord(*player, session->id, stored))) {
    logMessage(kTagLookup, "statistics row of " + sessionId + " not read: " + errorText(*c));
    return std::nullopt;
  }
  const int entity = entityOf(street, position);
  // A record can exist without holding this entity, which also counts as having no row.
  if (!stored || !stored->counters.present(entity)) return std::nullopt;
  StatisticsRecord r;
  r.street = street;
  r.position = position;
  r.playerName = playerName;
  r.sessionName = sessionId;
  r.sessionDate = stored->date;
  r.values = statisticsRowValues(*stored, street, position);
  return r;
}

std::vector<std::optional<std::int64_t>> statisticsRowValues(const StoredRecord& record,
                                                             int street, int position) {
  const int entity = entityOf(street, position);
  const auto& cols = statisticsRecordColumns(street, position);
  std::vector<std::optional<std::int64_t>> values;
  values.reserve(cols.size());
  for (std::size_t i = 0; i < cols.size(); ++i) {
    // Column i sits i cells after the first hand count, which holds because fillCounters lays the
    // cells out in column order.
    const int cell = static_cast<int>(i) + kFirstHandCountCell;
    const std::int64_t v = record.counters.at(entity, cell);
    // For hand counts the record's state decides, for counters the value: in a counted record a
    // hand count of 0 comes back as 0 and a counter of 0 as nullopt. In a record that was only
    // created, the hand counts are nullopt as well.
    const bool set = cell < kFirstCounterCell ? record.counted : v != 0;
    values.push_back(set ? std::optional<std::int64_t>(v) : std::nullopt);
  }
  return values;
}

}  // namespace tarnwick::statistics
