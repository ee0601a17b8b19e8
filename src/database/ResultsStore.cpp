#include "database/ResultsStore.h"

#include <algorithm>
#include <charconv>
#include <type_traits>

#include "database/Schema.h"
#include "model/CashCurrency.h"
#include "platform/log/Log.h"

namespace tarnwick {
namespace {

constexpr const char* kColumns =
    "sessionID, sessionName, sessionSite, sessionPlayer, sessionPlayerIsHero, sessionDateStart, "
    "sessionDateEnd, sessionTOD, sessionType, sessionGame, sessionSeats, sessionMod1, "
    "sessionMod2, sessionMod3, sessionBB, sessionCurrency, sessionBuyin, sessionCost, "
    "sessionResult, sessionFinish, sessionPrizePool, sessionHandCount";

// Integers of a results dictionary: numbers or decimal strings; 0 when absent.
std::int64_t dictInt(const PlistValue& d, std::string_view key) {
  const PlistValue* v = d.find(key);
  if (!v) return 0;
  switch (v->type()) {
    case PlistValue::Type::Integer:
    case PlistValue::Type::Real:
      return v->asInteger();
    case PlistValue::Type::String: {
      const std::string& s = v->asString();
      std::int64_t out = 0;
      std::from_chars(s.data(), s.data() + s.size(), out);
      return out;
    }
    default:
      return 0;
  }
}

std::optional<std::int64_t> dictDate(const PlistValue& d, std::string_view key) {
  const PlistValue* v = d.find(key);
  if (!v || v->type() != PlistValue::Type::Date) return std::nullopt;
  return static_cast<std::int64_t>(v->asDate());
}

ResultsSessionRow readRow(sql::Statement& s) {
  ResultsSessionRow r;
  int c = 0;
  r.sessionID = s.text(c++);
  r.sessionName = s.text(c++);
  r.sessionSite = s.text(c++);
  r.sessionPlayer = s.text(c++);
  r.sessionPlayerIsHero = s.int64(c++);
  r.sessionDateStart = s.optInt64(c++);
  r.sessionDateEnd = s.optInt64(c++);
  r.sessionTOD = s.int64(c++);
  r.sessionType = s.int64(c++);
  r.sessionGame = s.int64(c++);
  r.sessionSeats = s.int64(c++);
  r.sessionMod1 = s.int64(c++);
  r.sessionMod2 = s.int64(c++);
  r.sessionMod3 = s.int64(c++);
  r.sessionBB = s.int64(c++);
  r.sessionCurrency = s.int64(c++);
  r.sessionBuyin = s.int64(c++);
  r.sessionCost = s.int64(c++);
  r.sessionResult = s.int64(c++);
  r.sessionFinish = s.int64(c++);
  r.sessionPrizePool = s.int64(c++);
  r.sessionHandCount = s.int64(c++);
  return r;
}

// The columns of the results pane's reads (kResultsPaneColumns), in order.
const std::string& paneColumns() {
  static const std::string text = [] {
    std::string t;
    for (std::string_view c : kResultsPaneColumns) {
      if (!t.empty()) t += ", ";
      t += c;
    }
    return t;
  }();
  return text;
}

// A pane row read in place (a long career's rows are read into the room of
// the run before: no row is built and then copied), the site as its code
// (read as text without a copy; an expression in the query would cost the
// query more than the text).
void readPaneRow(sql::Statement& s, ResultsPaneRow& r) {
  int c = 0;
  r.sessionDateStart = s.int64(c++);
  r.siteCode = resultsSiteCode(s.textView(c++));
  r.sessionTOD = s.int64(c++);
  r.sessionType = s.int64(c++);
  r.sessionGame = s.int64(c++);
  r.sessionSeats = s.int64(c++);
  r.sessionMod1 = s.int64(c++);
  r.sessionMod2 = s.int64(c++);
  r.sessionMod3 = s.int64(c++);
  r.sessionBB = s.int64(c++);
  r.sessionCurrency = s.int64(c++);
  r.sessionBuyin = s.int64(c++);
  r.sessionCost = s.int64(c++);
  r.sessionResult = s.int64(c++);
}

void readRow(sql::Statement& s, ResultsSessionRow& r) { r = readRow(s); }
void readRow(sql::Statement& s, ResultsPaneRow& r) { readPaneRow(s, r); }

// The first parameter of the left-out sessions' ids and sites, after those
// of the selections (?1 to ?4).
constexpr int kFirstLeftOutParameter = 10;

// "rowid IN (...)" of the rows of `count` left-out sessions, whose ids and
// sites are bound from kFirstLeftOutParameter on, id then site. The rowid
// is in every index, so a read answered from an index alone stays so.
std::string rowsOfSessions(std::size_t count, bool in) {
  std::string t = in ? "rowid IN (" : "rowid NOT IN (";
  t += "SELECT rowid FROM ResultsSessions WHERE ";
  for (std::size_t k = 0; k < count; ++k) {
    const int id = kFirstLeftOutParameter + 2 * static_cast<int>(k);
    if (k) t += " OR ";
    t += "(sessionID = ?" + std::to_string(id) + " AND sessionSite = ?" + std::to_string(id + 1) +
         ")";
  }
  return t + ")";
}

void bindSessions(sql::Statement& s, const ResultsSessionKeys& sessions) {
  int p = kFirstLeftOutParameter;
  for (const ResultsSessionKey& k : sessions) {
    s.bind(p++, k.id);
    s.bind(p++, k.site);
  }
}

// Runs a select of ResultsSessions rows (every column for whole rows, the
// pane's for pane rows), sorted oldest first, appending to `out`, without
// the rows of the sessions `leftOut`. False on a failed query, with `out`
// as it was.
template <class Row, class... Args>
bool fetchRows(StoreContext& ctx, const std::string& where, std::string_view tag,
               std::vector<Row>& out, const ResultsSessionKeys& leftOut, const Args&... args) {
  sql::Connection* c = ctx.connection();
  if (!c) return false;
  // The pane's reads keep sessions of one start in the order of their
  // index, so that its order is the whole order (no sort after the read).
  constexpr bool pane = std::is_same_v<Row, ResultsPaneRow>;
  std::string text = "SELECT " + (pane ? paneColumns() : std::string(kColumns)) +
                     " FROM ResultsSessions WHERE " + where +
                     (leftOut.empty() ? "" : " AND " + rowsOfSessions(leftOut.size(), false)) +
                     " ORDER BY sessionDateStart" + (pane ? "" : ", rowid");
  sql::CachedStatement s = c->cached(text, tag);
  if (!s) return false;
  s->bindAll(args...);
  bindSessions(*s, leftOut);
  const std::size_t before = out.size();
  while (s->step()) readRow(*s, out.emplace_back());
  bool ok = !s->failed();
  s->reset();
  if (!ok) out.resize(before);
  return ok;
}

// The named statements of the results pane; each selects ResultsSessions
// rows whose start lies in [INTERVAL_START, INTERVAL_END).
const std::string kByHeroAndDate =
    "sessionPlayerIsHero = 1 AND sessionDateStart >= ?1 AND sessionDateStart < ?2";
const std::string kByDateAndPlayer =
    "sessionPlayer = ?3 AND sessionDateStart >= ?1 AND sessionDateStart < ?2";
const std::string kByNameAndSiteAndDate =
    "sessionPlayer = ?3 AND sessionSite = ?4 AND sessionDateStart >= ?1 AND sessionDateStart < ?2";

}  // namespace

int resultsSiteCode(std::string_view site) {
  if (site == "FT") return 1;
  if (site == "FF") return 3;
  return 2;
}

ResultsPaneRow paneColumnsOf(const ResultsSessionRow& row) {
  return {row.sessionDateStart.value_or(0), resultsSiteCode(row.sessionSite), row.sessionTOD, row.sessionType,
          row.sessionGame, row.sessionSeats, row.sessionMod1, row.sessionMod2, row.sessionMod3,
          row.sessionBB, row.sessionCurrency, row.sessionBuyin, row.sessionCost,
          row.sessionResult};
}

namespace {
// What a tournament cost the player: the buy-in and fee, or what the player
// record says the player paid in all (rebuys and add-ons too) when it says so.
std::int64_t tournamentCost(const PlistValue& d, const PlistValue& record) {
  if (record.contains("co")) return dictInt(record, "co");
  return dictInt(d, "bi") + dictInt(d, "fe");
}
}  // namespace

void ResultsStore::updateResultsDatabase(const PlistValue* dict) {
  if (!dict) return;
  const PlistValue& d = *dict;
  std::int64_t currency = dictInt(d, "ci");
  // Only dollars and euros are stored: play money (0) and other currencies
  // would be summed as one of them. Such a dictionary still takes away the
  // rows an earlier store left for its id.
  const bool storable = resultsStoreKeeps(currency);
  if (!storable && !d.contains("id")) return;
  const PlistValue* players = d.find("pd");
  if (storable && (!players || !players->isDict())) return;
  if (!storable && !alreadyAddedToResultsDatabase(d.str("id"))) return;

  StoreContext& ctx = writer_;
  sql::Connection* c = ctx.beginUnit();
  if (!c) {
    logMessage("detailedErrors S4", "results of " + d.str("id") + " not saved");
    held_.rolledBack();
    return;
  }

  const std::string& id = d.str("id");
  const std::string& site = d.str("ss");
  const std::string& hero = d.str("hn");
  bool hasHero = d.contains("hn");
  std::int64_t type = dictInt(d, "st");
  std::int64_t buyin = dictInt(d, "bi");

  // A second store of the same session or tournament replaces the first.
  sql::CachedStatement del = c->cached(
      "DELETE FROM ResultsSessions WHERE sessionID = ? AND sessionSite = ?", "detailedErrors S4");
  bool deleted = del && del->bindAll(id, site).run();
  if (del) del->reset();
  if (!deleted) {
    rollBack();
    return;
  }

  if (!storable) {
    if (held_.keep()) return;
    if (!ctx.save()) {
      logMessage("detailedErrors S4", "results of " + id + " not removed");
      rollBack();
    }
    return;
  }

  sql::CachedStatement ins = c->cached(
      std::string("INSERT INTO ResultsSessions (") + kColumns +
          ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, NULL, NULL, ?14, "
          "?15, ?16, ?17, ?18, ?19, ?20)",
      "detailedErrors S4");
  if (!ins) {
    rollBack();
    return;
  }
  for (const auto& [key, record] : players->dictItems()) {
    if (!record.isDict() || !record.contains("pn")) continue;
    const std::string& name = record.str("pn");
    bool isCash = type == 4;
    std::int64_t handCount = isCash ? (record.contains("hc") ? dictInt(record, "hc") : 1) : 0;
    ins->bind(1, id)
        .bind(2, d.str("sn"))
        .bind(3, site)
        .bind(4, name)
        .bind(5, std::int64_t(hasHero && hero == name ? 1 : 0))
        .bind(6, dictDate(d, "ds"))
        .bind(7, dictDate(d, "de"))
        .bind(8, dictInt(d, "td"))
        .bind(9, type)
        .bind(10, dictInt(d, "gt"))
        .bind(11, dictInt(d, "sc"))
        .bind(12, dictInt(d, "m1"))
        .bind(13, dictInt(d, "m2"))
        .bind(14, currency)
        .bind(15, buyin)
        .bind(16, isCash ? buyin : tournamentCost(d, record))
        .bind(17, isCash ? dictInt(record, "rs") : dictInt(record, "pw") + dictInt(record, "kb"))
        .bind(18, isCash ? 0 : dictInt(record, "fp"))
        .bind(19, isCash ? 0 : dictInt(d, "pp"))
        .bind(20, handCount);
    bool inserted = ins->run();
    ins->reset();
    if (!inserted) {
      rollBack();
      return;
    }
  }
  if (hasHero) addHero(hero, site);
  if (held_.keep()) return;
  if (!ctx.save()) {
    logMessage("detailedErrors S4", "results of " + id + " not saved");
    rollBack();
  }
}

void ResultsStore::rollBack() {
  held_.rolledBack();
  writer_.reset();
}

void ResultsStore::saveHeld() {
  if (held_.save()) return;
  logMessage("detailedErrors S4", "results of the last sessions not saved");
  writer_.reset();
}

bool ResultsStore::commitHeld() {
  saveHeld();
  return held_.allSaved();
}

void ResultsStore::addHero(const std::string& heroName, const std::string& site) {
  StoreContext& ctx = writer_;
  sql::Connection* c = ctx.beginUnit();
  if (!c) return;
  sql::CachedStatement find = c->cached(
      "SELECT 1 FROM ResultsHeroes WHERE heroName = ? AND heroSite = ? LIMIT 1",
      "detailedErrors aH");
  if (!find) return;
  find->bindAll(heroName, site);
  bool exists = find->step();
  bool failed = find->failed();
  find->reset();
  if (failed || exists) return;
  sql::CachedStatement ins = c->cached(
      "INSERT INTO ResultsHeroes (heroName, heroBankroll, heroSite) VALUES (?, 0, ?)",
      "detailedErrors aH");
  if (!ins) return;
  ins->bindAll(heroName, site).run();
  ins->reset();
}

bool ResultsStore::alreadyAddedToResultsDatabase(const std::string& sessionId) {
  StoreContext& ctx = writer_;
  sql::Connection* c = ctx.connection();
  if (!c) return false;
  sql::CachedStatement s =
      c->cached("SELECT 1 FROM ResultsSessions WHERE sessionID = ? LIMIT 1", "session id error");
  if (!s) return false;
  s->bind(1, sessionId);
  bool found = s->step();
  s->reset();
  return found;
}

namespace {

template <class Row>
bool fetchPlayerRows(StoreContext& ctx, std::int64_t start, std::int64_t end,
                     const std::string& player, std::vector<Row>& out,
                     const ResultsSessionKeys& leftOut) {
  return player == "all heroes"
             ? fetchRows(ctx, kByHeroAndDate, "start/end/player error", out, leftOut, start, end)
             : fetchRows(ctx, kByDateAndPlayer, "start/end/player error", out, leftOut, start, end,
                         player);
}

template <class Row>
bool fetchHeroRows(StoreContext& ctx, std::int64_t start, std::int64_t end,
                   const std::string& hero, const std::string& site, std::vector<Row>& out,
                   const ResultsSessionKeys& leftOut) {
  if (hero == "all heroes")
    return fetchRows(ctx, kByHeroAndDate, "start/end/hero error", out, leftOut, start, end);
  if (site.empty() || site == "all sites")
    return fetchRows(ctx, kByDateAndPlayer, "start/end/hero error", out, leftOut, start, end,
                     hero);
  return fetchRows(ctx, kByNameAndSiteAndDate, "start/end/hero error", out, leftOut, start, end,
                   hero, site);
}

const ResultsSessionKeys kNoSessions;

}  // namespace

void ResultsStore::getSessionsResultsObjectArrayFromStartDate(std::int64_t start,
                                                              std::int64_t end,
                                                              const std::string& player,
                                                              std::vector<ResultsSessionRow>& out) {
  if (!fetchPlayerRows(reader_, start, end, player, out, kNoSessions))
    logMessage("results", "start/end/player error");
}

void ResultsStore::getSessionsResultsObjectArrayFromStartDate(std::int64_t start,
                                                              std::int64_t end,
                                                              const std::string& hero,
                                                              const std::string& site,
                                                              std::vector<ResultsSessionRow>& out) {
  if (!fetchHeroRows(reader_, start, end, hero, site, out, kNoSessions))
    logMessage("results", "start/end/hero error");
}

void ResultsStore::paneRowsOfPlayer(std::int64_t start, std::int64_t end,
                                    const std::string& player, std::vector<ResultsPaneRow>& out) {
  if (!fetchPlayerRows(reader_, start, end, player, out, leftOut_))
    logMessage("results", "start/end/player error");
}

void ResultsStore::paneRowsOfHero(std::int64_t start, std::int64_t end, const std::string& hero,
                                  const std::string& site, std::vector<ResultsPaneRow>& out) {
  if (!fetchHeroRows(reader_, start, end, hero, site, out, leftOut_))
    logMessage("results", "start/end/hero error");
}

void ResultsStore::getSessionsResultsObjectArrayFromStartDate(std::int64_t start,
                                                              std::int64_t end,
                                                              std::vector<ResultsSessionRow>& out) {
  out.clear();
  StoreContext& ctx = reader_;
  if (!fetchRows(ctx, "sessionDateStart >= ?1 AND sessionDateStart < ?2", "start/end error", out,
                 kNoSessions, start, end))
    logMessage("results", "start/end error");
}

void ResultsStore::getAllHeroes(std::vector<std::string>& names, std::vector<std::string>& sites) {
  names.clear();
  sites.clear();
  sql::Connection* c = heroReader_.connection();
  if (!c) return;
  // With sessions left out, a hero who has rows in them and none elsewhere
  // is left out with them.
  std::string text = "SELECT heroName, heroSite FROM ResultsHeroes";
  if (!leftOut_.empty()) {
    const std::string rowsOfHero =
        "SELECT 1 FROM ResultsSessions WHERE sessionPlayer = heroName AND sessionSite = heroSite "
        "AND sessionPlayerIsHero = 1 AND ";
    text += " WHERE NOT EXISTS (" + rowsOfHero + rowsOfSessions(leftOut_.size(), true) +
            ") OR EXISTS (" + rowsOfHero + rowsOfSessions(leftOut_.size(), false) + ")";
  }
  sql::CachedStatement s = c->cached(text + " ORDER BY rowid", "heroes");
  if (!s) return;
  bindSessions(*s, leftOut_);
  while (s->step()) {
    names.push_back(s->text(0));
    sites.push_back(s->text(1));
  }
  if (s->failed()) {
    names.clear();
    sites.clear();
  }
  s->reset();
}

}  // namespace tarnwick
