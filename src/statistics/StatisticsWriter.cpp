#include "statistics/StatisticsWriter.h"

#include <array>

#include "database/Schema.h"
#include "platform/log/Log.h"
#include "platform/sql/Sql.h"

namespace tarnwick::statistics {

namespace {

constexpr int kTableCount = kStatisticsStreetCount * kStatisticsPositionCount;
constexpr std::string_view kTagUpdate = "detailedErrors S1";
constexpr std::string_view kTagNewPlayers = "detailedErrors B";
constexpr std::string_view kTagRegenerate = "detailedErrors S2";
constexpr std::string_view kTagLookup = "detailedErrors gPSOFPsp";
// First parameter of the written columns: ?1 player, ?2 session, ?3 date.
constexpr int kFirstValueParameter = 4;

using sql::quoteIdentifier;

// The columns the writer writes: the hand counts, then every counter of the
// table's key set in column order. SSS is kept in its table but never
// written.
std::vector<std::string> writtenColumns(int street) {
  std::vector<std::string> cols;
  for (auto h : kStatisticsHandCounts) cols.emplace_back(h);
  auto add = [&](const auto& stems) {
    for (const CounterStem& s : stems)
      for (auto suffix : kStatisticsSuffixes) cols.push_back(std::string(s.stem) + std::string(suffix));
  };
  if (street == 5)
    add(showdownCounterStems());
  else
    add(streetCounterStems());
  return cols;
}

// The statement texts of every table, built once from the compiled-in names.
struct TableStatements {
  std::string create;  // identity only, nothing when the row exists
  std::string upsert;  // identity and every written column; rewrites an existing row
  std::string update;  // every written column of an existing row
};

const std::array<TableStatements, kTableCount>& tableStatements() {
  static const auto statements = [] {
    std::array<TableStatements, kTableCount> out;
    for (int s = 0; s < kStatisticsStreetCount; ++s) {
      const std::vector<std::string> cols = writtenColumns(s);
      for (int p = 0; p < kStatisticsPositionCount; ++p) {
        TableStatements& t = out[static_cast<std::size_t>(s * kStatisticsPositionCount + p)];
        const std::string table = quoteIdentifier(statisticsTableName(s, p));
        const std::string conflict = " ON CONFLICT (\"playerName\", \"sessionName\") ";
        t.create = "INSERT INTO " + table +
                   " (\"playerName\", \"sessionName\", \"sessionDate\") VALUES (?1, ?2, ?3)" +
                   conflict + "DO NOTHING";
        std::string names, values, sets, updates;
        for (std::size_t i = 0; i < cols.size(); ++i) {
          const std::string q = quoteIdentifier(cols[i]);
          const std::string param = "?" + std::to_string(kFirstValueParameter + i);
          if (i) {
            names += ", ";
            values += ", ";
            sets += ", ";
            updates += ", ";
          }
          names += q;
          values += param;
          sets += q + " = excluded." + q;
          updates += q + " = " + param;
        }
        t.upsert = "INSERT INTO " + table + " (\"playerName\", \"sessionName\", \"sessionDate\", " +
                   names + ") VALUES (?1, ?2, ?3, " + values + ")" + conflict + "DO UPDATE SET " +
                   sets;
        t.update = "UPDATE " + table + " SET " + updates +
                   " WHERE \"playerName\" = ?1 AND \"sessionName\" = ?2";
      }
    }
    return out;
  }();
  return statements;
}

std::string errorText(sql::Connection& c) {
  const char* msg = c.handle() ? sqlite3_errmsg(c.handle()) : nullptr;
  return msg ? msg : "no connection";
}

}  // namespace

const std::vector<std::string>& statisticsRecordColumns(int street, int position) {
  static const auto columns = [] {
    std::array<std::vector<std::string>, kTableCount> out;
    for (int s = 0; s < kStatisticsStreetCount; ++s)
      for (int p = 0; p < kStatisticsPositionCount; ++p) {
        auto& cols = out[static_cast<std::size_t>(s * kStatisticsPositionCount + p)];
        for (auto h : kStatisticsHandCounts) cols.emplace_back(h);
        for (const auto& c : statisticsCounterColumns(s, p)) cols.push_back(c);
      }
    return out;
  }();
  static const std::vector<std::string> none;
  if (street < 0 || street >= kStatisticsStreetCount || position < 0 ||
      position >= kStatisticsPositionCount)
    return none;
  return columns[static_cast<std::size_t>(street * kStatisticsPositionCount + position)];
}

std::optional<std::int64_t> StatisticsRecord::value(std::string_view key) const {
  const auto& cols = statisticsRecordColumns(street, position);
  for (std::size_t i = 0; i < cols.size() && i < values.size(); ++i)
    if (cols[i] == key) return values[i];
  return std::nullopt;
}

StatisticsWriter::StatisticsWriter(StoreContexts& contexts, SessionReadHelpers& readers)
    : contexts_(contexts), readers_(readers), acc_(std::make_unique<StatisticsAccumulator>()) {}

StatisticsWriter::~StatisticsWriter() = default;

bool StatisticsWriter::fail(StoreContext& ctx, std::string_view tag, const std::string& what) {
  sql::Connection* c = ctx.connection();
  logMessage(tag, what + ": " + (c ? errorText(*c) : std::string("no statistics store")));
  ctx.reset();
  return false;
}

sql::Connection* StatisticsWriter::begin(StoreContext& ctx) {
  sql::Connection* c = ctx.connection();
  if (c && c->handle() != tuned_) {
    // A session writes one row per player into each of the sixty tables,
    // scattered over the players' key ranges: a large page cache keeps those
    // pages (and their unique index) in memory across sessions, and rarer
    // checkpoints (every 128 MB of log) write a page rewritten by many
    // sessions once and sync less often. The log file is cut back to 32 MB
    // once a checkpoint has emptied it.
    c->exec("PRAGMA cache_size = -65536", "statistics writer");
    c->exec("PRAGMA wal_autocheckpoint = 32768", "statistics writer");
    c->exec("PRAGMA journal_size_limit = 33554432", "statistics writer");
    tuned_ = c->handle();
  }
  return c ? ctx.beginUnit() : nullptr;
}

bool StatisticsWriter::addNewPlayerToStatisticsDatabase(sql::Connection& c,
                                                        const std::string& playerName,
                                                        const SessionRow& current,
                                                        std::string_view tag) {
  const auto& statements = tableStatements();
  for (int t = 0; t < kTableCount; ++t) {
    sql::Statement* s = c.cached(statements[static_cast<std::size_t>(t)].create, tag);
    if (!s) return false;
    const bool ok = s->bindAll(playerName, current.sessionid, current.sessiondate).run();
    s->reset();
    if (!ok) return false;
    counts_.rowsCreated += c.changes();
  }
  return true;
}

bool StatisticsWriter::prepareWrites(sql::Connection& c, Mode mode, std::string_view tag) {
  const auto& statements = tableStatements();
  for (int t = 0; t < kTableCount; ++t) {
    const TableStatements& text = statements[static_cast<std::size_t>(t)];
    sql::Statement* s = c.cached(mode == Mode::CreateAndWrite ? text.upsert : text.update, tag);
    if (!s) return false;
    writes_[static_cast<std::size_t>(t)] = s;
  }
  writeConnection_ = &c;
  return true;
}

bool StatisticsWriter::addStatisticsDataForPlayer(const std::string& playerName,
                                                  const SessionRow& current, Mode mode) {
  const StatisticsAccumulator& acc = *acc_;
  for (int st = 0; st < kStatisticsStreetCount; ++st) {
    const bool showdown = st == 5;
    for (int pos = 0; pos < kStatisticsPositionCount; ++pos) {
      sql::Statement* s = writes_[static_cast<std::size_t>(st * kStatisticsPositionCount + pos)];
      s->bind(1, playerName).bind(2, current.sessionid);
      if (mode == Mode::CreateAndWrite) s->bind(3, current.sessiondate);
      int param = kFirstValueParameter;
      for (int cls = 0; cls < kAccClasses; ++cls) s->bind(param++, acc.handCount(st, pos, cls));
      auto bindStems = [&](const auto& stems) {
        for (const CounterStem& stem : stems)
          for (int cls = 0; cls < kAccClasses; ++cls) {
            // A counter of 0 (or below) is stored empty; every reader takes
            // it as 0, and a count that fell to 0 clears the old value.
            const std::int32_t v = acc.counterValue(stem, st, pos, cls);
            if (v > 0)
              s->bind(param++, static_cast<std::int64_t>(v));
            else
              s->bindNull(param++);
          }
      };
      if (showdown)
        bindStems(showdownCounterStems());
      else
        bindStems(streetCounterStems());
      const bool ok = s->run();
      const int changed = ok ? writeConnection_->changes() : 0;
      s->reset();
      if (!ok) return false;
      counts_.rowsWritten += changed;
    }
  }
  return true;
}

HandQuery StatisticsWriter::countingQuery() {
  HandQuery query;
  query.fields = HandFieldSet{HandField::pcount,   HandField::winstreet,  HandField::uncalled,
                              HandField::stack,    HandField::sittingout, HandField::position,
                              HandField::positionrange, HandField::fold,  HandField::winpot,
                              HandField::tiepot,   HandField::flagp,      HandField::flagf,
                              HandField::flagt,    HandField::flagr};
  return query;
}

bool StatisticsWriter::populatePlayerStatisticsDatabase(sql::Connection& c,
                                                        const SessionRow& current, Mode mode,
                                                        std::string_view tag) {
  // The session's hands, once for all players, with only the values the
  // counting reads.
  hands_ = readers_.getAllHandsForSession(current.sessionid,
                                          static_cast<int>(ThreadCode::Import), countingQuery());
  index_.assign(hands_);
  if (index_.empty()) {
    // No hands (none stored, or the read failed): no player is counted or
    // written, so the rows keep what they hold. New players still get rows.
    if (mode == Mode::CreateAndWrite)
      for (const PlayerRow& p : current.players)
        if (!addNewPlayerToStatisticsDatabase(c, p.name, current, tag)) return false;
    return true;
  }
  if (!prepareWrites(c, mode, tag)) return false;
  // Every player of the session, in key order (the reads order them so).
  for (const PlayerRow& p : current.players) {
    const PlayerRow* player = &p;
    acc_->clearStatisticsData();
    const int skipped = acc_->countPlayer(index_, *player);
    if (skipped > 0) {
      counts_.rangesSkipped += skipped;
      logMessage(tag, "session " + current.sessionid + ", player " + p.pxkey + ": " +
                          std::to_string(skipped) + " range(s) with a hand number below 1 or a "
                          "seat outside 0-9 skipped");
    }
    if (!addStatisticsDataForPlayer(player->name, current, mode)) return false;
  }
  return true;
}

bool StatisticsWriter::updateStatisticsDatabase(const std::string& sessionId,
                                                const SessionRow& current) {
  counts_ = {};
  StoreContext& ctx = contexts_.parserThreadStatisticsWriterMOC();
  sql::Connection* c = begin(ctx);
  if (!c) return fail(ctx, kTagUpdate, "statistics of " + sessionId + " not saved");
  if (!populatePlayerStatisticsDatabase(*c, current, Mode::CreateAndWrite, kTagUpdate) ||
      !ctx.save())
    return fail(ctx, kTagUpdate, "statistics of " + sessionId + " not saved");
  return true;
}

bool StatisticsWriter::addAnyNewPlayersToStatisticsDatabase(const std::string& sessionId,
                                                            const SessionRow& current) {
  counts_ = {};
  StoreContext& ctx = contexts_.parserThreadStatisticsWriterMOC();
  sql::Connection* c = ctx.connection();
  if (!c) return fail(ctx, kTagNewPlayers, "statistics rows of " + sessionId + " not saved");
  // A player needs rows when the statistics store itself has none of the
  // player for the session, whatever the index store says: rows lost to a
  // failed commit earlier come back with this update.
  const std::string exists = "SELECT 1 FROM " + quoteIdentifier(statisticsTableName(0, 0)) +
                             " WHERE \"playerName\" = ?1 AND \"sessionName\" = ?2 LIMIT 1";
  std::vector<const PlayerRow*> missing;
  for (const PlayerRow& p : current.players) {
    sql::Statement* s = c->cached(exists, kTagNewPlayers);
    if (!s) return fail(ctx, kTagNewPlayers, "statistics rows of " + sessionId + " not read");
    s->bindAll(p.name, sessionId);
    const bool found = s->step();
    const bool failed = s->failed();
    s->reset();
    if (failed) return fail(ctx, kTagNewPlayers, "statistics rows of " + sessionId + " not read");
    if (!found) missing.push_back(&p);
  }
  if (missing.empty()) return true;
  c = begin(ctx);
  if (!c) return fail(ctx, kTagNewPlayers, "statistics rows of " + sessionId + " not saved");
  SessionRow session;
  session.sessionid = sessionId;
  session.sessiondate = current.sessiondate;
  for (const PlayerRow* p : missing)
    if (!addNewPlayerToStatisticsDatabase(*c, p->name, session, kTagNewPlayers))
      return fail(ctx, kTagNewPlayers, "statistics rows of " + sessionId + " not saved");
  if (!ctx.save())
    return fail(ctx, kTagNewPlayers, "statistics rows of " + sessionId + " not saved");
  return true;
}

bool StatisticsWriter::regenerateStatisticsDataForCurrentSession(const SessionRow& current) {
  counts_ = {};
  StoreContext& ctx = contexts_.parserThreadStatisticsWriterMOC();
  sql::Connection* c = begin(ctx);
  const std::string what = "statistics of " + current.sessionid + " not regenerated";
  if (!c) return fail(ctx, kTagRegenerate, what);
  if (!populatePlayerStatisticsDatabase(*c, current, Mode::WriteExisting, kTagRegenerate) ||
      !ctx.save())
    return fail(ctx, kTagRegenerate, what);
  return true;
}

std::optional<StatisticsRecord> getPlayerStatisticsObjectForPlayer(
    StoreContexts& contexts, const std::string& playerName, const std::string& sessionId,
    int street, int position, int threadCode) {
  StoreContext* ctx = nullptr;
  if (threadCode == static_cast<int>(ThreadCode::Import))
    ctx = &contexts.parserThreadStatisticsWriterMOC();
  else if (threadCode == static_cast<int>(ThreadCode::StatisticsPane))
    ctx = &contexts.statisticsThreadStatisticsReaderMOC();
  if (!ctx) return std::nullopt;
  if (street < 0 || street >= kStatisticsStreetCount) street = 0;
  if (position < 0 || position >= kStatisticsPositionCount) position = 0;
  sql::Connection* c = ctx->connection();
  if (!c) return std::nullopt;

  const auto& cols = statisticsRecordColumns(street, position);
  std::string text = "SELECT \"sessionDate\"";
  for (const auto& col : cols) text += ", " + quoteIdentifier(col);
  text += " FROM " + quoteIdentifier(statisticsTableName(street, position)) +
          " WHERE \"playerName\" = ?1 AND \"sessionName\" = ?2 LIMIT 1";
  sql::Statement* s = c->cached(text, kTagLookup);
  if (!s) return std::nullopt;
  s->bindAll(playerName, sessionId);
  if (!s->step()) {
    s->reset();
    return std::nullopt;
  }
  StatisticsRecord r;
  r.street = street;
  r.position = position;
  r.playerName = playerName;
  r.sessionName = sessionId;
  r.sessionDate = s->int64(0);
  r.values.reserve(cols.size());
  for (std::size_t i = 0; i < cols.size(); ++i) r.values.push_back(s->optInt64(static_cast<int>(i) + 1));
  s->reset();
  return r;
}

}  // namespace tarnwick::statistics
