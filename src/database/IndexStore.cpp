/*
 * Writes and removes the rows by which one session can be found: one per player and one in each
 * facet table that applies. A first import clears the session's old rows, inserts the new ones,
 * and either leaves the unit open for a shared commit or saves it at once. A session stored again
 * first commits whatever is held, then adds missing players, removes former ones and rewrites the
 * facets in a unit of its own. The row helpers only return false on failure; the two update
 * methods do the saving and rolling back.
 */
#include "database/IndexStore.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <time.h>

#include <cstdio>

#include "platform/log/Log.h"

namespace tarnwick {

// The zone is the offset in force at that moment, so two sessions in the same place can differ by
// daylight saving time.
LocalDateStrings localDateStrings(std::int64_t unixSeconds) {
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm tm {};
  localtime_r(&t, &tm);
  // The zone holds a sign and the hours and minutes of any offset a long
  // can hold, so that no offset is ever cut.
  char date[32], clock[32], zone[24];
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  std::snprintf(date, sizeof date, "%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  long off = tm.tm_gmtoff;
  // The sign is taken off before dividing, because both parts of a negative offset would otherwise
  // print their own minus. An offset of -12600 seconds becomes '-' and 12600, which gives 3 hours
  // and 30 minutes: "-0330".
  char sign = off < 0 ? '-' : '+';
  if (off < 0) off = -off;
  std::snprintf(zone, sizeof zone, "%c%02ld%02ld", sign, off / 3600, (off % 3600) / 60);
  return {date, clock, zone};
}

// Runs inside the unit the caller has begun and does not look for an existing row, so callers must
// delete or check first to avoid duplicates.
bool IndexStore::insertPlayer(sql::Connection& c, const std::string& sessionId,
                              const std::string& name, std::int64_t sessionDate,
                              std::string_view tag) {
  sql::CachedStatement s = c.cached(
      "INSERT INTO PlayerSessions (sessionName, playerName, sessionDate) VALUES (?, ?, ?)", tag);
  if (!s) return false;
  bool ok = s->bindAll(sessionId, name, sessionDate).run();
  s->reset();
  return ok;
}

bool IndexStore::writeFacetRows(sql::Connection& c, const std::string& sessionId,
                                const SessionRow& current, std::string_view tag) {
  const std::int64_t date = current.sessiondate;
  bool ok = true;
  // The first failure turns ok false and every later call returns at once, so the statements below
  // need no checks of their own and the final ok covers them all.
  auto run = [&](const char* text, auto... args) {
    if (!ok) return;
    sql::CachedStatement s = c.cached(text, tag);
    if (!s) {
      ok = false;
      return;
    }
    ok = s->bindAll(args...).run();
    s->reset();
  };
  // Rows written before (an earlier pass over the session, or the session
  // before it grew) go first, in the same unit.
  for (const char* text :
       {"DELETE FROM DateSessions WHERE sessionName = ?",
        "DELETE FROM SiteSessions WHERE sessionName = ?",
        "DELETE FROM TypeSessions WHERE sessionName = ?",
        "DELETE FROM GameSessions WHERE sessionName = ?",
        "DELETE FROM SeatMaxSessions WHERE sessionName = ?",
        "DELETE FROM TourneyBuyinSessions WHERE sessionName = ?",
        "DELETE FROM AnyBlindsSessions WHERE sessionName = ?",
        "DELETE FROM NoLimitBlindsSessions WHERE sessionName = ?",
        "DELETE FROM LimitStakesSessions WHERE sessionName = ?"})
    run(text, sessionId);

  // The strings follow the zone of the machine at the time of writing, while sessionDate keeps the
  // plain seconds.
  LocalDateStrings local = localDateStrings(date);
  run("INSERT INTO DateSessions (timeString, sessionName, dateString, timeZoneString, sessionDate)"
      " VALUES (?, ?, ?, ?, ?)",
      local.time, sessionId, local.date, local.zone, date);
  run("INSERT INTO SiteSessions (siteName, sessionDate, sessionName) VALUES (?, ?, ?)",
      current.site, date, sessionId);
  run("INSERT INTO TypeSessions (sessionName, sessionDate, sessionType) VALUES (?, ?, ?)",
      sessionId, date, current.type);
  run("INSERT INTO GameSessions (sessionName, sessionDate, sessionGame) VALUES (?, ?, ?)",
      sessionId, date, current.game);
  run("INSERT INTO SeatMaxSessions (sessionName, sessionSeats, sessionDate) VALUES (?, ?, ?)",
      sessionId, current.seats, date);
  // Without a buy-in no row is written here, and the delete above has already removed one left
  // from an earlier pass.
  if (current.buyin)
    run("INSERT INTO TourneyBuyinSessions (sessionDate, sessionName, tourneyFee, tourneyBuyin)"
        " VALUES (?, ?, ?, ?)",
        date, sessionId, current.fee, *current.buyin);
  // The game decides both the text and the second table: "LHE" files limitlimits under AnyBlinds
  // and LimitStakes, any other game files nolimitblinds under AnyBlinds and NoLimitBlinds.
  bool limit = current.game == "LHE";
  const std::optional<std::string>& blinds = limit ? current.limitlimits : current.nolimitblinds;
  run("INSERT INTO AnyBlindsSessions (sessionName, sessionBlinds, sessionDate) VALUES (?, ?, ?)",
      sessionId, blinds, date);
  if (limit)
    run("INSERT INTO LimitStakesSessions (sessionName, sessionLimits, sessionDate) VALUES (?, ?, ?)",
        sessionId, current.limitlimits, date);
  else
    run("INSERT INTO NoLimitBlindsSessions (sessionName, sessionBlinds, sessionDate)"
        " VALUES (?, ?, ?)",
        sessionId, current.nolimitblinds, date);
  return ok;
}

// Names are collected first and deleted afterwards, so the table is not changed while the select
// still walks it. With rows for A, B and C and current players A and C, only B is deleted; an
// empty player list removes them all.
bool IndexStore::removeFormerPlayers(sql::Connection& c, const std::string& sessionId,
                                     const SessionRow& current, std::string_view tag) {
  std::vector<std::string> former;
  {
    sql::CachedStatement s =
        c.cached("SELECT DISTINCT playerName FROM PlayerSessions WHERE sessionName = ?", tag);
    if (!s) return false;
    s->bindAll(sessionId);
    while (s->step()) {
      std::string name = s->text(0);
      if (std::none_of(current.players.begin(), current.players.end(),
                       [&](const PlayerRow& p) { return p.name == name; }))
        former.push_back(std::move(name));
    }
    // The loop ends the same way at the last row and on an error; this tells a complete list from
    // one cut short.
    const bool failed = s->failed();
    s->reset();
    if (failed) return false;
  }
  for (const std::string& name : former) {
    sql::CachedStatement s =
        c.cached("DELETE FROM PlayerSessions WHERE sessionName = ? AND playerName = ?", tag);
    if (!s) return false;
    const bool ok = s->bindAll(sessionId, name).run();
    s->reset();
    if (!ok) return false;
  }
  return true;
}

void IndexStore::updateIndexDatabase(const std::string& sessionId, const SessionRow& current) {
  StoreContext& ctx = writer_;
  sql::Connection* c = ctx.beginUnit();
  if (!c) {
    logMessage("detailedErrors I", "index records of " + sessionId + " not saved");
    held_.rolledBack();
    return;
  }
  constexpr std::string_view tag = "detailedErrors I";
  bool ok = true;
  // Rows an earlier pass over the session left (the program stopped before
  // the session's bookkeeping was saved) go first, in the same unit: the
  // session is filed once however often it is imported.
  {
    sql::CachedStatement s = c->cached("DELETE FROM PlayerSessions WHERE sessionName = ?", tag);
    ok = s && s->bindAll(sessionId).run();
    if (s) s->reset();
  }
  // Once ok is false, the remaining players and the facet rows are skipped.
  for (const auto& p : current.players)
    ok = ok && insertPlayer(*c, sessionId, p.name, current.sessiondate, tag);
  ok = ok && writeFacetRows(*c, sessionId, current, tag);

  // When keep() takes the unit, it stays open for commitHeld to save; otherwise this session is
  // saved on the next line.
  if (ok && held_.keep()) return;
  if (!ok || !ctx.save()) {
    logMessage(tag, "index records of " + sessionId + " not saved");
    // The rollback takes the sessions held for a shared commit along.
    held_.rolledBack();
    ctx.reset();
  }
}

void IndexStore::saveHeld() {
  if (held_.save()) return;
  logMessage("detailedErrors I", "index records of the last sessions not saved");
  writer_.reset();
}

// Saving comes first so that the answer also covers the unit still open.
bool IndexStore::commitHeld() {
  saveHeld();
  return held_.allSaved();
}

void IndexStore::addAnyNewPlayersToIndexDatabase(const std::string& sessionId,
                                                 const SessionRow& current) {
  // Held sessions are committed before this one starts, since a reset further down would otherwise
  // roll them back too.
  saveHeld();
  StoreContext& ctx = writer_;
  constexpr std::string_view tag = "detailedErrors A";
  for (const auto& p : current.players) {
    // Rows inserted earlier in this loop are seen as well, so a name listed twice gets one row.
    if (player(p.name, sessionId, ctx)) continue;
    sql::Connection* c = ctx.beginUnit();
    if (!c) return;
    if (!insertPlayer(*c, sessionId, p.name, current.sessiondate, tag)) {
      ctx.reset();
      return;
    }
  }
  // The session's facets follow it as it grew (a table whose later hands
  // show more seats than its first ones), as a fresh import files them.
  sql::Connection* c = ctx.beginUnit();
  if (!c) return;
  // The order matters: save() is reached only when both steps before it succeeded.
  if (!removeFormerPlayers(*c, sessionId, current, tag) ||
      !writeFacetRows(*c, sessionId, current, tag) || !ctx.save()) {
    logMessage(tag, "index records of " + sessionId + " not saved");
    ctx.reset();
  }
}

// False also covers a store that cannot be opened or queried, not just a missing row.
bool IndexStore::player(const std::string& playerName, const std::string& sessionId,
                        StoreContext& indexMOC) {
  sql::Connection* c = indexMOC.connection();
  if (!c) return false;
  sql::CachedStatement s = c->cached(
      "SELECT 1 FROM PlayerSessions WHERE playerName = ? AND sessionName = ? LIMIT 1",
      "detailedErrors ppis");
  if (!s) return false;
  s->bindAll(playerName, sessionId);
  bool found = s->step();
  s->reset();
  return found;
}

}  // namespace tarnwick
