#pragma once

// The index store ("s2/s2.qvdb"): small records by which the session search
// finds sessions by player, date, site, type, game, table size, buy-in and
// blinds without opening the sessions store. Written on the import thread
// right after the sessions-store writer stored a session.

#include <string>

#include "database/Rows.h"
#include "database/StoreContexts.h"

namespace tarnwick {

class IndexStore {
 public:
  // Writes through the import thread's index context.
  explicit IndexStore(StoreContexts& contexts) : writer_(contexts.parserThreadIndexWriterMOC()) {}

  // A session imported for the first time: one PlayerSessions row per player
  // of `current` (its players filled) and the facet rows, in one unit.
  void updateIndexDatabase(const std::string& sessionId, const SessionRow& current);
  // While held, updateIndexDatabase leaves its unit open and the sessions
  // written meanwhile share one commit, made by commitHeld: true when
  // everything held since the last call was saved (a failure rolls back
  // every session held with it).
  void holdCommits(bool hold) { held_.hold(hold); }
  bool commitHeld();
  // A known session stored again: PlayerSessions rows for players not yet
  // recorded, none left for players it no longer has, and its facet rows
  // written again as they now are.
  void addAnyNewPlayersToIndexDatabase(const std::string& sessionId, const SessionRow& current);
  // True when the context's store holds a PlayerSessions row of that exact
  // player name for that session (unsaved rows of the same context count).
  bool player(const std::string& playerName, const std::string& sessionId,
              StoreContext& indexMOC);

 private:
  // The session's one row in each facet (date, site, type, game, table
  // size, buy-in, blinds), replacing any it had.
  bool writeFacetRows(sql::Connection& c, const std::string& sessionId, const SessionRow& current,
                      std::string_view tag);
  // Deletes the session's PlayerSessions rows of players it no longer has
  // (its file rewritten shorter): a search by their names no longer finds it.
  bool removeFormerPlayers(sql::Connection& c, const std::string& sessionId,
                           const SessionRow& current, std::string_view tag);
  bool insertPlayer(sql::Connection& c, const std::string& sessionId, const std::string& name,
                    std::int64_t sessionDate, std::string_view tag);
  // Commits a held unit; a failure stays for commitHeld to report.
  void saveHeld();

  StoreContext& writer_;
  HeldCommit held_{writer_};
};

// The local date, time and zone of a session start, as the date facet keeps
// them: "YYYY/MM/DD", "HH:MM:SS", "+HHMM".
struct LocalDateStrings {
  std::string date, time, zone;
};
LocalDateStrings localDateStrings(std::int64_t unixSeconds);

}  // namespace tarnwick
