#include "database/SessionsContext.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <utility>

#include "database/Schema.h"
#include "platform/log/Log.h"

namespace tarnwick {

namespace {

using sql::quoteIdentifier;

// Where each hand field lives in HandRow, in HandField order. handid is the
// one plain member and is handled apart.
struct HandMember {
  std::optional<std::int64_t> HandRow::*optInt = nullptr;
  std::optional<std::string> HandRow::*optText = nullptr;
  SeatInts HandRow::*seatInt = nullptr;
  SeatTexts HandRow::*seatText = nullptr;
};

const std::array<HandMember, kHandFieldCount>& handMembers() {
  static const std::array<HandMember, kHandFieldCount> members = {{
      {},  // handid
      {.optText = &HandRow::handname},
      {.optInt = &HandRow::anamount},
      {.optInt = &HandRow::sbamount},
      {.optInt = &HandRow::bbamount},
      {.optText = &HandRow::sbplayer},
      {.optText = &HandRow::bbplayer},
      {.optText = &HandRow::btplayer},
      {.optInt = &HandRow::pcount},
      {.optText = &HandRow::board},
      {.optText = &HandRow::madehandspreflop},
      {.optText = &HandRow::madehandsflop},
      {.optText = &HandRow::madehandsturn},
      {.optText = &HandRow::madehandsriver},
      {.optInt = &HandRow::winstreet},
      {.optInt = &HandRow::totalpot},
      {.optInt = &HandRow::mainpot},
      {.optInt = &HandRow::mainpotwinnerseat},
      {.optText = &HandRow::mainpotwinnername},
      {.optInt = &HandRow::sidepotcount},
      {.optInt = &HandRow::tiepotcount},
      {.optInt = &HandRow::uncalled},
      {.optInt = &HandRow::totalrake},
      {.optText = &HandRow::plays},
      {.optText = &HandRow::allins},
      {.seatInt = &HandRow::stack},
      {.seatText = &HandRow::cards},
      {.seatInt = &HandRow::change},
      {.seatInt = &HandRow::rake},
      {.seatInt = &HandRow::fold},
      {.seatInt = &HandRow::sittingout},
      {.seatInt = &HandRow::position},
      {.seatInt = &HandRow::positionrange},
      {.seatInt = &HandRow::positionother},
      {.seatText = &HandRow::flagp},
      {.seatText = &HandRow::flagf},
      {.seatText = &HandRow::flagt},
      {.seatText = &HandRow::flagr},
      {.seatInt = &HandRow::betsp},
      {.seatInt = &HandRow::betsf},
      {.seatInt = &HandRow::betst},
      {.seatInt = &HandRow::betsr},
      {.seatInt = &HandRow::betsa},
      {.seatInt = &HandRow::callsp},
      {.seatInt = &HandRow::callsf},
      {.seatInt = &HandRow::callst},
      {.seatInt = &HandRow::callsr},
      {.seatInt = &HandRow::callsa},
      {.seatInt = &HandRow::raisesp},
      {.seatInt = &HandRow::raisesf},
      {.seatInt = &HandRow::raisest},
      {.seatInt = &HandRow::raisesr},
      {.seatInt = &HandRow::raisesa},
      {.seatText = &HandRow::betratio},
      {.seatInt = &HandRow::winpot},
      {.seatInt = &HandRow::tiepot},
      {.seatInt = &HandRow::sidepot},
  }};
  return members;
}

const TableDef& table(std::string_view name) {
  for (const TableDef& t : storeSchema(StoreKind::Sessions).tables)
    if (t.name == name) return t;
  return storeSchema(StoreKind::Sessions).tables.front();
}

// "INSERT INTO T (c1, c2, ...) VALUES (?, ?, ...)" over every column but "id".
std::string insertSql(std::string_view tableName) {
  const TableDef& t = table(tableName);
  std::string cols, marks;
  for (std::size_t i = 0; i < t.columns.size(); ++i) {
    if (i) {
      cols += ", ";
      marks += ", ";
    }
    cols += quoteIdentifier(t.columns[i].name);
    marks += "?";
  }
  return "INSERT INTO " + quoteIdentifier(t.name) + " (" + cols + ") VALUES (" + marks + ")";
}

// "UPDATE Sessions SET c1 = ?, ... WHERE id = ?" over every column but
// "id", in the order of insertSql.
const std::string& reviseSessionSql() {
  static const std::string s = [] {
    const TableDef& t = table("Sessions");
    std::string out = "UPDATE Sessions SET ";
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
      if (i) out += ", ";
      out += quoteIdentifier(t.columns[i].name) + " = ?";
    }
    return out + " WHERE id = ?";
  }();
  return s;
}

const std::string& insertSessionSql() {
  static const std::string s = insertSql("Sessions");
  return s;
}
const std::string& insertPlayerSql() {
  static const std::string s = insertSql("Players");
  return s;
}
const std::string& insertRangeSql() {
  static const std::string s = insertSql("Ranges");
  return s;
}
const std::string& insertHandSql() {
  static const std::string s = insertSql("Hands");
  return s;
}
const std::string& insertActionSql() {
  static const std::string s = insertSql("Actions");
  return s;
}

// "INSERT INTO Actions (...) VALUES (?, ...), (?, ...), ..." for `rows` rows.
std::string insertActionsSql(std::size_t rows) {
  const std::string& one = insertActionSql();
  const std::size_t values = one.rfind(" (");
  std::string out = one;
  const std::string tuple = one.substr(values + 1);
  for (std::size_t r = 1; r < rows; ++r) out += ", " + tuple;
  return out;
}

// The number in a player key "p12" (a large value for anything else, so
// such keys sort last).
long pxkeyNumber(const std::string& key) {
  long n = 0;
  if (key.size() < 2 || key[0] != 'p') return 1L << 30;
  auto [p, ec] = std::from_chars(key.data() + 1, key.data() + key.size(), n);
  if (ec != std::errc() || p != key.data() + key.size()) return 1L << 30;
  return n;
}


// The columns of a hand read, in HandField order.
std::string handSelectColumns(const HandFieldSet& fields, std::uint16_t seats) {
  std::string cols = "\"id\", \"handid\"";
  for (const HandFieldInfo& f : handFields()) {
    if (f.field == HandField::handid || !fields.has(f.field)) continue;
    if (!f.perSeat) {
      cols += ", " + quoteIdentifier(handColumnName(f.field));
    } else {
      for (int n = 0; n < kSeatCount; ++n)
        if ((seats >> n) & 1u) cols += ", " + quoteIdentifier(handColumnName(f.field, n));
    }
  }
  return cols;
}

// The hands of a session record (bound: its row id and the handid to read
// after), with the query's columns.
std::string handReadSql(const HandQuery& query) {
  return "SELECT " + handSelectColumns(query.fields, query.seats) +
         " FROM Hands WHERE session_fk = ? AND handid > ? ORDER BY handid, id";
}

// The hands in a stretch of row ids (bound: the first and the last), in row
// id order, with the query's columns.
std::string handStretchSql(const HandQuery& query) {
  return "SELECT " + handSelectColumns(query.fields, query.seats) +
         " FROM Hands WHERE id BETWEEN ? AND ? ORDER BY id";
}

// One column of a hand read, in select order, and where it goes; seat -1
// for a single attribute.
struct HandColumn {
  const HandMember* member;
  int seat;
  int column;
};

// The columns of a read, and the per-seat families it reads (whose seats
// outside the read a reused row loses).
struct HandReadPlan {
  std::vector<HandColumn> columns;
  std::vector<const HandMember*> families;
  std::uint16_t seats = 0;
};

HandReadPlan handReadPlan(const HandFieldSet& fields, std::uint16_t seats) {
  HandReadPlan plan;
  plan.seats = seats;
  int col = 2;
  const auto& members = handMembers();
  for (const HandFieldInfo& f : handFields()) {
    if (f.field == HandField::handid || !fields.has(f.field)) continue;
    const HandMember* m = &members[static_cast<std::size_t>(f.field)];
    if (!f.perSeat) {
      plan.columns.push_back({m, -1, col++});
      continue;
    }
    plan.families.push_back(m);
    for (int n = 0; n < kSeatCount; ++n)
      if ((seats >> n) & 1u) plan.columns.push_back({m, n, col++});
  }
  return plan;
}

template <class T>
void keepSeats(PerSeat<T>& v, std::uint16_t seats) {
  const std::uint16_t stale = v.mask() & static_cast<std::uint16_t>(~seats);
  if (stale == 0) return;
  for (int n = 0; n < kSeatCount; ++n)
    if ((stale >> n) & 1u) v.clear(n);
}

// Reads the row's columns into `h` in place: a row read before keeps the
// storage of its strings, and every field of the plan is overwritten.
void readHand(const sql::Statement& s, const HandReadPlan& plan, HandRow& h) {
  for (const HandMember* m : plan.families) {
    if (m->seatInt) keepSeats(h.*m->seatInt, plan.seats);
    if (m->seatText) keepSeats(h.*m->seatText, plan.seats);
  }
  for (const HandColumn& c : plan.columns) {
    const HandMember& m = *c.member;
    const bool null = s.isNull(c.column);
    if (m.optInt) {
      auto& v = h.*m.optInt;
      if (null) v.reset(); else v = s.int64(c.column);
    } else if (m.optText) {
      auto& v = h.*m.optText;
      if (null) v.reset(); else if (v) *v = s.textView(c.column); else v.emplace(s.textView(c.column));
    } else if (m.seatInt) {
      SeatInts& v = h.*m.seatInt;
      if (!null) v.set(c.seat, s.int64(c.column));
      else if (v.has(c.seat)) v.clear(c.seat);
    } else if (m.seatText) {
      SeatTexts& v = h.*m.seatText;
      if (!null) v.setFrom(c.seat, s.textView(c.column));
      else if (v.has(c.seat)) v.clear(c.seat);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// SessionsUnit

std::int64_t SessionsUnit::finishInsert(sql::Statement* s) {
  if (!s || !s->run()) {
    failed_ = true;
    return 0;
  }
  return connection_->lastInsertRowid();
}

bool SessionsUnit::hasParent(const std::unordered_set<std::int64_t>& parents, std::int64_t rowid,
                             std::string_view what) {
  if (parents.count(rowid)) return true;
  logMessage("sessions unit", std::string(what) + " refused: its parent is not one of the unit's");
  failed_ = true;
  return false;
}

sql::CachedStatement SessionsUnit::sessionStatement(const std::string& text, const SessionRow& r,
                                                   std::string_view tag) {
  sql::CachedStatement s = connection_->cached(text, tag);
  if (!s) {
    failed_ = true;
    return s;
  }
  s->bindAll(r.sessionid, r.hero, r.site, r.type, r.real, r.sessiondate, r.lasthand, r.seats,
             r.twinner, r.buyin, r.fee, r.game, r.limitlimits, r.nolimitblinds);
  for (int n = 0; n < kSeatCount; ++n) s->bind(15 + n, r.bust.opt(n));
  return s;
}

std::int64_t SessionsUnit::insertSession(const SessionRow& r) {
  // One record per id in a shard: an earlier one goes in the same
  // transaction, so a rollback brings it back. The registry knows every
  // committed record; one inserted by this unit is known here.
  const std::vector<ShardKey> holders = registry_->shardsOfSession(r.sessionid);
  if (inserted_.count(r.sessionid) ||
      std::find(holders.begin(), holders.end(), shard_) != holders.end()) {
    if (!deleteSession(r.sessionid)) return 0;
    deleted_.erase(r.sessionid);
  }
  sql::CachedStatement s = sessionStatement(insertSessionSql(), r, "insert Sessions");
  if (!s) return 0;
  std::int64_t id = finishInsert(s.get());
  if (id) {
    inserted_.insert(r.sessionid);
    sessionRows_.insert(id);
  }
  return id;
}

std::int64_t SessionsUnit::reviseSession(const SessionRow& r, std::int64_t keptHands) {
  // Only the record this shard holds of the id, with exactly hands 1 to
  // keptHands: anything else is replaced whole by the caller.
  const std::vector<ShardKey> holders = registry_->shardsOfSession(r.sessionid);
  if (writtenElsewhere_ || holders.size() != 1 || holders.front() != shard_ ||
      inserted_.count(r.sessionid))
    return 0;
  std::int64_t rowid = 0;
  {
    sql::CachedStatement find =
        connection_->cached("SELECT id FROM Sessions WHERE sessionid = ?", "revise Sessions");
    if (!find || !find->bind(1, r.sessionid).step()) return 0;
    rowid = find->int64(0);
    const bool single = !find->step();
    find->reset();
    if (!single) return 0;
  }
  {
    // The first and last hand ids, each one look-up in the index on
    // (session_fk, handid): a count of the hands would read every one of a
    // long session at each of its imports. The hands in between are the
    // ones this connection stored, hands 1 to keptHands, unless another
    // connection committed to the shard (writtenElsewhere_), and this one
    // deletes a session's hands only all together.
    sql::CachedStatement ends = connection_->cached(
        "SELECT IFNULL((SELECT MIN(handid) FROM Hands WHERE session_fk = ?1), 0), "
        "IFNULL((SELECT MAX(handid) FROM Hands WHERE session_fk = ?1), 0)",
        "revise Sessions");
    if (!ends || !ends->bind(1, rowid).step()) return 0;
    const bool asKept = ends->int64(1) == keptHands && (keptHands == 0 || ends->int64(0) == 1);
    ends->reset();
    if (!asKept) return 0;
  }
  // The record in place, its players and ranges anew.
  sql::CachedStatement s = sessionStatement(reviseSessionSql(), r, "revise Sessions");
  if (!s) return 0;
  s->bind(15 + kSeatCount, rowid);
  const bool updated = s->run();
  s->reset();
  if (!updated) {
    failed_ = true;
    return 0;
  }
  for (const char* text :
       {"DELETE FROM Ranges WHERE player_fk IN (SELECT id FROM Players WHERE session_fk = ?)",
        "DELETE FROM Players WHERE session_fk = ?"}) {
    sql::CachedStatement d = connection_->cached(text, "revise Sessions");
    if (!d || !d->bind(1, rowid).run()) {
      failed_ = true;
      return 0;
    }
  }
  inserted_.insert(r.sessionid);
  sessionRows_.insert(rowid);
  return rowid;
}

std::uint64_t handRecordFingerprint(const HandRow& h, const ActionRow* actions,
                                    std::size_t count) {
  std::uint64_t f = 1469598103934665603ull;
  auto mix = [&f](const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) f = (f ^ p[i]) * 1099511628211ull;
  };
  auto mixInt = [&](std::int64_t v) { mix(&v, sizeof v); };
  auto mixText = [&](const std::string& t) {
    mixInt(static_cast<std::int64_t>(t.size()));
    mix(t.data(), t.size());
  };
  mixInt(h.handid);
  for (const HandMember& m : handMembers()) {
    if (m.optInt) {
      const auto& v = h.*m.optInt;
      mixInt(v ? 1 : 0);
      if (v) mixInt(*v);
    } else if (m.optText) {
      const auto& v = h.*m.optText;
      mixInt(v ? 1 : 0);
      if (v) mixText(*v);
    } else if (m.seatInt) {
      const SeatInts& v = h.*m.seatInt;
      mixInt(v.mask());
      for (int n = 0; n < kSeatCount; ++n)
        if (v.has(n)) mixInt(v[n]);
    } else if (m.seatText) {
      const SeatTexts& v = h.*m.seatText;
      mixInt(v.mask());
      for (int n = 0; n < kSeatCount; ++n)
        if (v.has(n)) mixText(v[n]);
    }
  }
  mixInt(static_cast<std::int64_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const ActionRow& a = actions[i];
    for (std::int64_t v : {a.actionid, a.street, a.action, a.amount, a.seat}) mixInt(v);
  }
  return f;
}

std::int64_t SessionsUnit::insertPlayer(std::int64_t sessionRowid, const PlayerRow& r) {
  if (!hasParent(sessionRows_, sessionRowid, "insert Players")) return 0;
  sql::CachedStatement s = connection_->cached(insertPlayerSql(), "insert Players");
  if (s) s->bindAll(r.pxkey, r.name, r.site, r.busthand, sessionRowid);
  const std::int64_t id = finishInsert(s.get());
  if (id) playerRows_.insert(id);
  return id;
}

std::int64_t SessionsUnit::insertRange(std::int64_t playerRowid, const RangeRow& r) {
  if (!hasParent(playerRows_, playerRowid, "insert Ranges")) return 0;
  sql::CachedStatement s = connection_->cached(insertRangeSql(), "insert Ranges");
  if (s)
    s->bindAll(r.rangeid, r.firsthand, r.lasthand, r.seatind, r.stack, r.tablename, playerRowid);
  return finishInsert(s.get());
}

sql::Statement* SessionsUnit::statement(sql::Statement*& held, const std::string& sql,
                                        std::string_view tag) {
  if (held) {
    held->reset();
    return held;
  }
  // The unit keeps the statement for its whole life and rewinds it before
  // each use.
  held = connection_->cached(sql, tag).get();
  return held;
}

std::int64_t SessionsUnit::insertHand(std::int64_t sessionRowid, const HandRow& h) {
  if (!hasParent(sessionRows_, sessionRowid, "insert Hands")) return 0;
  sql::Statement* s = statement(handInsert_, insertHandSql(), "insert Hands");
  if (!s) {
    failed_ = true;
    return 0;
  }
  int i = 1;
  s->bind(i++, h.handid);
  const auto& members = handMembers();
  for (int f = 1; f < kHandFieldCount; ++f) {
    const HandMember& m = members[static_cast<std::size_t>(f)];
    if (m.optInt) {
      s->bind(i++, h.*m.optInt);
    } else if (m.optText) {
      s->bind(i++, h.*m.optText);
    } else if (m.seatInt) {
      const SeatInts& v = h.*m.seatInt;
      for (int n = 0; n < kSeatCount; ++n, ++i)
        if (v.has(n)) s->bind(i, v[n]);
    } else if (m.seatText) {
      const SeatTexts& v = h.*m.seatText;
      for (int n = 0; n < kSeatCount; ++n, ++i)
        if (v.has(n)) s->bind(i, v[n]);
    }
  }
  s->bind(i, sessionRowid);  // bindings left alone are NULL
  const std::int64_t id = finishInsert(s);
  if (id) handRows_.insert(id);
  return id;
}

bool SessionsUnit::insertAction(std::int64_t handRowid, const ActionRow& r) {
  if (!hasParent(handRows_, handRowid, "insert Actions")) return false;
  sql::Statement* s = statement(actionInsert_, insertActionSql(), "insert Actions");
  if (s) s->bindAll(r.actionid, r.street, r.action, r.amount, r.seat, handRowid);
  return finishInsert(s) != 0;
}

bool SessionsUnit::insertActions(std::int64_t handRowid, const ActionRow* actions,
                                 std::size_t count) {
  if (!hasParent(handRows_, handRowid, "insert Actions")) return false;
  // The widest statements first: rows keep their order, so their row ids
  // are those of one insert per row.
  for (int k = kActionBatchBits; k >= 0 && count > 0;) {
    const std::size_t rows = std::size_t{1} << k;
    if (count < rows) {
      --k;
      continue;
    }
    static const std::array<std::string, kActionBatchBits + 1> texts = [] {
      std::array<std::string, kActionBatchBits + 1> t;
      for (int b = 0; b <= kActionBatchBits; ++b) t[b] = insertActionsSql(std::size_t{1} << b);
      return t;
    }();
    sql::Statement* s = statement(actionBatchInsert_[k], texts[k], "insert Actions");
    if (!s) {
      failed_ = true;
      return false;
    }
    for (std::size_t r = 0; r < rows; ++r) {
      const ActionRow& a = actions[r];
      const int i = static_cast<int>(6 * r) + 1;
      s->bind(i, a.actionid);
      s->bind(i + 1, a.street);
      s->bind(i + 2, a.action);
      s->bind(i + 3, a.amount);
      s->bind(i + 4, a.seat);
      s->bind(i + 5, handRowid);
    }
    if (!s->run()) {
      failed_ = true;
      return false;
    }
    actions += rows;
    count -= rows;
  }
  return true;
}

namespace {

// Deletes every record of the id in the connection's shard, children first,
// each table in one statement: faster than letting foreign keys cascade row
// by row, and right on the writer's connections, which do not enforce them.
bool deleteSessionRecords(sql::Connection& c, const std::string& sessionId,
                          std::string_view tag) {
  static const char* const kDeletes[] = {
      "DELETE FROM Actions WHERE hand_fk IN (SELECT h.id FROM Hands h JOIN Sessions s ON "
      "h.session_fk = s.id WHERE s.sessionid = ?)",
      "DELETE FROM Hands WHERE session_fk IN (SELECT id FROM Sessions WHERE sessionid = ?)",
      "DELETE FROM Ranges WHERE player_fk IN (SELECT p.id FROM Players p JOIN Sessions s ON "
      "p.session_fk = s.id WHERE s.sessionid = ?)",
      "DELETE FROM Players WHERE session_fk IN (SELECT id FROM Sessions WHERE sessionid = ?)",
      "DELETE FROM Sessions WHERE sessionid = ?",
  };
  for (const char* text : kDeletes) {
    sql::CachedStatement s = c.cached(text, tag);
    if (!s || !s->bind(1, sessionId).run()) return false;
  }
  return true;
}

}  // namespace

bool SessionsUnit::deleteSession(const std::string& sessionId) {
  if (!deleteSessionRecords(*connection_, sessionId, "delete Sessions")) {
    failed_ = true;
    return false;
  }
  if (connection_->changes() > 0) deleted_.insert(sessionId);
  return true;
}

// ---------------------------------------------------------------------------
// SessionsContext

SessionsContext::SessionsContext(ShardRegistry& registry, std::string name, bool writer,
                                 int maxOpenShards)
    : registry_(registry), name_(std::move(name)), writer_(writer), maxOpen_(maxOpenShards) {}

SessionsContext::~SessionsContext() { closeAll(); }

int SessionsContext::writerShardLimit(std::size_t fileLimit) {
  if (fileLimit == 0) return kMaxWriterShards;
  const std::size_t spare =
      fileLimit > kDescriptorsReserved ? (fileLimit - kDescriptorsReserved) / kDescriptorsPerShard
                                       : 0;
  return static_cast<int>(std::clamp<std::size_t>(spare, kMaxOpenShards, kMaxWriterShards));
}

sql::Connection* SessionsContext::connection(const ShardKey& key, bool create,
                                             std::string_view tag) {
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (it->key == key) {
      open_.splice(open_.begin(), open_, it);
      return &open_.front().connection;
    }
  }
  // A reader opens only shards the registry lists: a file being made by the
  // writer is listed once its schema exists.
  if (!create && !registry_.knows(key)) return nullptr;
  StoreOpenResult r = openStoreFile(registry_.pathOf(key), StoreKind::Sessions, create, tag);
  if (r.status != StoreStatus::Ok) {
    logMessage(tag, registry_.pathOf(key) + ": " + std::string(storeStatusText(r.status)));
    return nullptr;
  }
  if (pageCacheKib_ > 0)
    r.connection.exec("PRAGMA cache_size=-" + std::to_string(pageCacheKib_), tag);
  if (writer_ && !r.connection.exec("PRAGMA foreign_keys=OFF", tag)) return nullptr;
  open_.push_front({key, std::move(r.connection), std::nullopt, storeFileIdentity(registry_.pathOf(key))});
  // Close the least recently used, never the shard of the open unit.
  while (static_cast<int>(open_.size()) > maxOpen_) {
    auto victim = open_.end();
    for (auto it = std::prev(open_.end()); it != open_.begin(); --it) {
      if (!(unit_ && it->key == unit_->shard()) && !(scoped_ && it->key == *scoped_)) {
        victim = it;
        break;
      }
    }
    if (victim == open_.end()) break;
    open_.erase(victim);
  }
  return &open_.front().connection;
}

std::vector<ShardKey> SessionsContext::candidateShards(const std::string& sessionId) const {
  std::vector<ShardKey> shards = registry_.shardsOfSession(sessionId);
  if (unit_ && unit_->inserted_.count(sessionId)) {
    // Uncommitted in this context's unit: that record is the newest.
    shards.erase(std::remove(shards.begin(), shards.end(), unit_->shard()), shards.end());
    shards.insert(shards.begin(), unit_->shard());
  }
  return shards;
}

std::vector<SessionRow> SessionsContext::fetchSessions(const std::string& sessionId,
                                                       std::string_view tag) {
  std::vector<SessionRow> out;
  for (const ShardKey& key : candidateShards(sessionId)) {
    sql::Connection* c = connection(key, false, tag);
    if (!c) continue;
    // One snapshot for the session and its players; inside the writer's unit
    // the unit's own transaction serves.
    sql::Transaction scope(*c, sql::Transaction::Kind::Read, tag);
    sql::CachedStatement s = c->cached(
        "SELECT id, sessionid, hero, site, type, real, sessiondate, lasthand, seats, twinner, "
        "buyin, fee, game, limitlimits, nolimitblinds, bust0, bust1, bust2, bust3, bust4, bust5, "
        "bust6, bust7, bust8, bust9 FROM Sessions WHERE sessionid = ? ORDER BY id DESC",
        tag);
    if (!s) continue;
    s->bind(1, sessionId);
    std::size_t first = out.size();
    while (s->step()) {
      SessionRow r;
      r.ref = {key, s->int64(0)};
      r.sessionid = s->text(1);
      r.hero = s->text(2);
      r.site = s->text(3);
      r.type = s->text(4);
      r.real = s->optText(5);
      r.sessiondate = s->int64(6);
      r.lasthand = s->int64(7);
      r.seats = s->int64(8);
      r.twinner = s->optText(9);
      r.buyin = s->optInt64(10);
      r.fee = s->optInt64(11);
      r.game = s->text(12);
      r.limitlimits = s->optText(13);
      r.nolimitblinds = s->optText(14);
      for (int n = 0; n < kSeatCount; ++n) r.bust.assign(n, s->optInt64(15 + n));
      out.push_back(std::move(r));
    }
    for (std::size_t i = first; i < out.size(); ++i) {
      SessionRow& session = out[i];
      sql::CachedStatement p = c->cached(
          "SELECT id, pxkey, name, site, busthand FROM Players WHERE session_fk = ?", tag);
      if (!p) continue;
      p->bind(1, session.ref.rowid);
      std::unordered_map<std::int64_t, std::size_t> byRowid;
      while (p->step()) {
        PlayerRow pr;
        pr.ref = {key, p->int64(0)};
        pr.pxkey = p->text(1);
        pr.name = p->text(2);
        pr.site = p->text(3);
        pr.busthand = p->isNull(4) ? -1 : p->int64(4);
        session.players.push_back(std::move(pr));
      }
      std::stable_sort(session.players.begin(), session.players.end(),
                       [](const PlayerRow& a, const PlayerRow& b) {
                         return pxkeyNumber(a.pxkey) < pxkeyNumber(b.pxkey);
                       });
      for (std::size_t k = 0; k < session.players.size(); ++k)
        byRowid[session.players[k].ref.rowid] = k;
      sql::CachedStatement r = c->cached(
          "SELECT r.id, r.player_fk, r.rangeid, r.firsthand, r.lasthand, r.seatind, r.stack, "
          "r.tablename FROM Ranges r JOIN Players p ON r.player_fk = p.id "
          "WHERE p.session_fk = ? ORDER BY r.player_fk, r.rangeid",
          tag);
      if (!r) continue;
      r->bind(1, session.ref.rowid);
      while (r->step()) {
        auto it = byRowid.find(r->int64(1));
        if (it == byRowid.end()) continue;
        RangeRow rr;
        rr.ref = {key, r->int64(0)};
        rr.rangeid = r->int64(2);
        rr.firsthand = r->int64(3);
        rr.lasthand = r->int64(4);
        rr.seatind = r->int64(5);
        rr.stack = r->int64(6);
        rr.tablename = r->text(7);
        session.players[it->second].ranges.push_back(std::move(rr));
      }
    }
  }
  return out;
}

SessionsContext::ReadScope SessionsContext::readScope(const ShardKey& shard, std::string_view tag) {
  if (scoped_) return ReadScope(nullptr, std::nullopt);  // one scope at a time
  sql::Connection* c = connection(shard, false, tag);
  if (!c) return ReadScope(nullptr, std::nullopt);
  scoped_ = shard;
  return ReadScope(this, std::optional<sql::Transaction>(std::in_place, *c,
                                                         sql::Transaction::Kind::Read, tag));
}

SessionsContext::ReadScope::~ReadScope() {
  txn_.reset();  // ends the read before the shard may close
  if (context_) context_->scoped_.reset();
}

template <class F>
bool SessionsContext::withNewestSession(const std::string& sessionId, std::string_view tag, F&& f) {
  for (const ShardKey& key : candidateShards(sessionId)) {
    sql::Connection* c = connection(key, false, tag);
    if (!c) continue;
    // One snapshot for the session and its hands; inside the writer's unit
    // the unit's own transaction serves.
    sql::Transaction scope(*c, sql::Transaction::Kind::Read, tag);
    sql::CachedStatement sid =
        c->cached("SELECT id FROM Sessions WHERE sessionid = ? ORDER BY id DESC LIMIT 1", tag);
    if (!sid) continue;
    sid->bind(1, sessionId);
    if (!sid->step()) continue;
    const std::int64_t sessionRowid = sid->int64(0);
    sid->reset();
    f(*c, key, sessionRowid);
    return true;  // the newest record only
  }
  return false;
}

namespace {

// The rows of a hands statement read into `rows` from its start (reused rows
// keep their storage); nullopt when the read fails. Given outOfOrder, it
// stops at a row whose handid is below the one before it, sets
// *outOfOrder and answers nullopt.
std::optional<std::size_t> stepHandRows(sql::Statement& s, const ShardKey& key,
                                        const HandReadPlan& plan, std::vector<HandRow>& rows,
                                        bool* outOfOrder) {
  std::size_t count = 0;
  while (s.step()) {
    const std::int64_t handid = s.int64(1);
    if (outOfOrder && count > 0 && handid < rows[count - 1].handid) {
      *outOfOrder = true;
      return std::nullopt;
    }
    if (count == rows.size()) rows.emplace_back();
    HandRow& h = rows[count++];
    h.ref = {key, s.int64(0)};
    h.handid = handid;
    readHand(s, plan, h);
    h.actions.clear();
    h.actionsLoaded = false;
  }
  if (s.failed()) return std::nullopt;
  return count;
}

// The hands of a session record read into `rows` from its start; nullopt
// when the read fails.
//
// A session's hands are written one after another, so their rows normally
// fill one stretch of row ids in handid order: those are read straight from
// the table, one seek and then row after row, instead of one table lookup
// per index entry. When other rows lie inside the stretch or the handids are
// not in row order, the hands are read through the index in handid order.
std::optional<std::size_t> readHandRows(sql::Connection& c, const ShardKey& key,
                                        std::int64_t sessionRowid, const HandQuery& query,
                                        std::vector<HandRow>& rows, std::string_view tag) {
  const HandReadPlan plan = handReadPlan(query.fields, query.seats);
  {
    sql::CachedStatement span = c.cached(
        "SELECT min(id), max(id), count(*) FROM Hands WHERE session_fk = ? AND handid > ?", tag);
    if (!span) return std::nullopt;
    span->bindAll(sessionRowid, query.afterHandId);
    if (!span->step()) return std::nullopt;
    const std::int64_t count = span->int64(2);
    if (count == 0) return 0;
    const std::int64_t first = span->int64(0), last = span->int64(1);
    // Rows are large: grown once to the session's size, not by doubling.
    if (rows.capacity() < static_cast<std::size_t>(count))
      rows.reserve(static_cast<std::size_t>(count));
    if (last - first + 1 == count) {
      sql::CachedStatement s = c.cached(handStretchSql(query), tag);
      if (!s) return std::nullopt;
      s->bindAll(first, last);
      bool outOfOrder = false;
      const auto read = stepHandRows(*s, key, plan, rows, &outOfOrder);
      if (!outOfOrder) return read;
    }
  }
  sql::CachedStatement s = c.cached(handReadSql(query), tag);
  if (!s) return std::nullopt;
  s->bindAll(sessionRowid, query.afterHandId);
  return stepHandRows(*s, key, plan, rows, nullptr);
}

}  // namespace

std::size_t SessionsContext::readHands(const std::string& sessionId, const HandQuery& query,
                                       std::vector<HandRow>& rows, std::string_view tag) {
  std::size_t count = 0;
  withNewestSession(sessionId, tag, [&](sql::Connection& c, const ShardKey& key,
                                        std::int64_t sessionRowid) {
    count = readHandRows(c, key, sessionRowid, query, rows, tag).value_or(0);
  });
  return count;
}

std::size_t SessionsContext::readHands(const SessionRow& session, const HandQuery& query,
                                       std::vector<HandRow>& rows, std::string_view tag) {
  if (!session.ref.shard.valid() || session.ref.rowid == 0) return 0;
  sql::Connection* c = connection(session.ref.shard, false, tag);
  if (!c) return 0;
  // Inside a read scope on the shard its transaction serves.
  sql::Transaction scope(*c, sql::Transaction::Kind::Read, tag);
  return readHandRows(*c, session.ref.shard, session.ref.rowid, query, rows, tag).value_or(0);
}

bool SessionsContext::forEachHand(const std::string& sessionId, const HandQuery& query,
                                  std::string_view tag,
                                  const std::function<void(HandRow&)>& each) {
  bool ok = true;
  withNewestSession(sessionId, tag, [&](sql::Connection& c, const ShardKey& key,
                                        std::int64_t sessionRowid) {
    sql::CachedStatement s = c.cached(handReadSql(query), tag);
    if (!s) {
      ok = false;
      return;
    }
    const HandReadPlan plan = handReadPlan(query.fields, query.seats);
    s->bindAll(sessionRowid, query.afterHandId);
    while (s->step()) {
      HandRow h;
      h.ref = {key, s->int64(0)};
      h.handid = s->int64(1);
      readHand(*s, plan, h);
      each(h);
    }
    if (s->failed()) ok = false;
  });
  return ok;
}

std::vector<HandRow> SessionsContext::fetchHands(const std::string& sessionId,
                                                 const HandQuery& query, std::string_view tag) {
  std::vector<HandRow> out;
  withNewestSession(sessionId, tag, [&](sql::Connection& c, const ShardKey& key,
                                        std::int64_t sessionRowid) {
    if (!readHandRows(c, key, sessionRowid, query, out, tag)) {
      out.clear();
      return;
    }
    if (!query.withActions) return;
    std::unordered_map<std::int64_t, std::size_t> byRowid;
    for (std::size_t k = 0; k < out.size(); ++k) byRowid[out[k].ref.rowid] = k;
    // All actions of the session in one statement, handed out by hand.
    sql::CachedStatement a = c.cached(
        "SELECT a.hand_fk, a.actionid, a.street, a.action, a.amount, a.seat FROM Actions a "
        "JOIN Hands h ON a.hand_fk = h.id WHERE h.session_fk = ? AND h.handid > ? "
        "ORDER BY a.hand_fk, a.street, a.actionid",
        tag);
    if (!a) {
      out.clear();
      return;
    }
    a->bindAll(sessionRowid, query.afterHandId);
    while (a->step()) {
      auto it = byRowid.find(a->int64(0));
      if (it == byRowid.end()) continue;
      out[it->second].actions.push_back(
          {a->int64(1), a->int64(2), a->int64(3), a->int64(4), a->int64(5)});
    }
    if (a->failed()) {
      out.clear();
      return;
    }
    for (HandRow& h : out) h.actionsLoaded = true;
  });
  return out;
}

std::vector<ActionRow> SessionsContext::fetchActions(const HandRow& hand, std::string_view tag) {
  std::vector<ActionRow> out;
  if (!hand.ref.shard.valid() || hand.ref.rowid == 0) return out;
  sql::Connection* c = connection(hand.ref.shard, false, tag);
  if (!c) return out;
  sql::CachedStatement s = c->cached(
      "SELECT actionid, street, action, amount, seat FROM Actions WHERE hand_fk = ? "
      "ORDER BY street, actionid",
      tag);
  if (!s) return out;
  s->bind(1, hand.ref.rowid);
  while (s->step())
    out.push_back({s->int64(0), s->int64(1), s->int64(2), s->int64(3), s->int64(4)});
  if (s->failed()) return {};
  return out;
}

bool SessionsContext::onUnitThread(std::string_view what) const {
  if (unitThread_.load() == std::this_thread::get_id()) return true;
  logMessage("sessions unit", std::string(what) + " refused: the unit belongs to another thread");
  return false;
}

void SessionsContext::closeReplacedFiles() {
  if (!writer_) return;
  for (auto it = open_.begin(); it != open_.end();) {
    const std::string path = registry_.pathOf(it->key);
    const bool held = (unit_ && it->key == unit_->shard()) || (scoped_ && it->key == *scoped_);
    if (held || storeFileIdentity(path) == it->file) {
      ++it;
      continue;
    }
    logMessage(name_, path + ": deleted or replaced while open; closed");
    if (std::find(replaced_.begin(), replaced_.end(), path) == replaced_.end())
      replaced_.push_back(path);
    it = open_.erase(it);
  }
}

SessionsUnit* SessionsContext::beginUnit(const ShardKey& shard) {
  if (!writer_ || !shard.valid()) return nullptr;
  if (unit_) {
    if (unit_->shard() == shard && unitThread_.load() == std::this_thread::get_id())
      return unit_.get();
    logMessage("sessions unit", "a unit is already open on " + unit_->shard().relativePath());
    return nullptr;
  }
  closeReplacedFiles();
  sql::Connection* c = connection(shard, true, "sessions unit");
  if (!c) return nullptr;
  registry_.registerShard(shard);
  sql::Transaction txn(*c, sql::Transaction::Kind::Immediate, "sessions unit");
  if (!txn.active()) return nullptr;
  unit_.reset(new SessionsUnit(*c, std::move(txn), shard, registry_));
  // The records this context left there stand as it left them only while no
  // other connection committed to the shard: a second program or import, or
  // a hand changed by hand.
  const std::optional<std::int64_t> version = dataVersion(*c);
  const OpenShard& open = open_.front();  // connection() put it first
  unit_->writtenElsewhere_ = !version || !open.ownVersion || *open.ownVersion != *version;
  unitThread_.store(std::this_thread::get_id());
  unitOpen_.store(true);
  return unit_.get();
}

void SessionsContext::endUnit() {
  unit_.reset();
  unitOpen_.store(false);
  unitThread_.store(std::thread::id());
}

bool SessionsContext::save() {
  if (!unit_) return true;  // nothing to save
  if (!onUnitThread("save")) return false;
  bool failNow = std::exchange(failNextSave_, false);
  if (unit_->failed_ || failNow || !unit_->txn_.commit()) {
    endUnit();  // rolls back
    return false;
  }
  ShardKey shard = unit_->shard();
  for (OpenShard& open : open_)
    if (open.key == shard) open.ownVersion = dataVersion(open.connection);
  std::set<std::string> inserted = std::move(unit_->inserted_);
  std::set<std::string> deleted = std::move(unit_->deleted_);
  endUnit();
  for (const std::string& id : deleted)
    if (!inserted.count(id)) registry_.sessionRemoved(id, shard);
  for (const std::string& id : inserted) {
    registry_.sessionStored(id, shard);
    // A record of the id in another shard (its date moved) is older: the
    // new one is committed, so remove the old one now.
    for (const ShardKey& other : registry_.shardsOfSession(id)) {
      if (other == shard) continue;
      sql::Connection* oc = connection(other, false, "sessions save");
      if (!oc) continue;
      sql::Transaction t(*oc, sql::Transaction::Kind::Immediate, "sessions save");
      if (t.active() && deleteSessionRecords(*oc, id, "sessions save") && t.commit())
        registry_.sessionRemoved(id, other);
    }
  }
  return true;
}

std::optional<std::int64_t> SessionsContext::dataVersion(sql::Connection& connection) {
  sql::CachedStatement s = connection.cached("PRAGMA data_version", "sessions unit");
  if (!s || !s->step()) return std::nullopt;
  return s->int64(0);
}

void SessionsContext::reset() {
  if (!unit_) return;
  if (!onUnitThread("reset")) return;
  endUnit();  // rolls back
}

void SessionsContext::closeAll() {
  if (unit_) endUnit();  // rolls back
  open_.clear();
  replaced_.clear();
}

}  // namespace tarnwick
