#pragma once

// The results store ("s4/s4.qvdb"): one ResultsSessions row per player of a
// stored results dictionary (a tournament summary or a cash session) and one
// ResultsHeroes row per hero and site. Written on the import thread through
// the results writer context; read by the results pane's worker.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/StoreContexts.h"
#include "platform/plist/PlistValue.h"

namespace tarnwick {

// One ResultsSessions row. Dates are Unix seconds; absent values are nullopt.
struct ResultsSessionRow {
  std::string sessionID;
  std::string sessionName;
  std::string sessionSite;
  std::string sessionPlayer;
  std::int64_t sessionPlayerIsHero = 0;
  std::optional<std::int64_t> sessionDateStart;
  std::optional<std::int64_t> sessionDateEnd;
  std::int64_t sessionTOD = 0;
  std::int64_t sessionType = 0;  // 1 sit-and-go, 2 multi-table, 3 shootout, 4 cash
  std::int64_t sessionGame = 0;  // 1 no-limit, 2 limit, 3 pot-limit, 4 mixed
  std::int64_t sessionSeats = 0;
  std::int64_t sessionMod1 = 0;  // stack depth
  std::int64_t sessionMod2 = 0;  // speed
  std::int64_t sessionMod3 = 0;  // never written: reads 0
  std::int64_t sessionBB = 0;    // never written: reads 0
  std::int64_t sessionCurrency = 0;
  std::int64_t sessionBuyin = 0;
  std::int64_t sessionCost = 0;
  std::int64_t sessionResult = 0;
  std::int64_t sessionFinish = 0;
  std::int64_t sessionPrizePool = 0;
  std::int64_t sessionHandCount = 0;
};

// A session or tournament as the results rows name it: its id and its
// site ("PS", "FT", "FF").
struct ResultsSessionKey {
  std::string id;
  std::string site;
  bool operator==(const ResultsSessionKey&) const = default;
};
using ResultsSessionKeys = std::vector<ResultsSessionKey>;

// The code of a results row's site: "FT" 1, "FF" 3, any other text 2
// (the sites of the results pane's filter and of the bankroll file).
int resultsSiteCode(std::string_view site);

// The columns of a ResultsSessions row that the results pane reads (its
// dots, filters and bankroll lines; kResultsPaneColumns), as its narrow
// reads return them, the site as its code. The start is never absent: the
// reads select by it.
struct ResultsPaneRow {
  std::int64_t sessionDateStart = 0;
  int siteCode = 2;  // resultsSiteCode of sessionSite
  std::int64_t sessionTOD = 0;
  std::int64_t sessionType = 0;
  std::int64_t sessionGame = 0;
  std::int64_t sessionSeats = 0;
  std::int64_t sessionMod1 = 0;
  std::int64_t sessionMod2 = 0;
  std::int64_t sessionMod3 = 0;
  std::int64_t sessionBB = 0;
  std::int64_t sessionCurrency = 0;
  std::int64_t sessionBuyin = 0;
  std::int64_t sessionCost = 0;
  std::int64_t sessionResult = 0;
};

// The pane's columns of a whole row.
ResultsPaneRow paneColumnsOf(const ResultsSessionRow& row);

class ResultsStore {
 public:
  // Writes through the import thread's results context; reads rows through
  // the results worker's reader and the heroes through the main thread's.
  explicit ResultsStore(StoreContexts& contexts)
      : ResultsStore(contexts, contexts.mainThreadResultsReaderMOC()) {}
  // As above, reading the heroes through `heroReader` (a reader context of
  // the results store used by the thread that asks for them).
  ResultsStore(StoreContexts& contexts, StoreContext& heroReader)
      : writer_(contexts.parserThreadResultsWriterMOC()),
        reader_(contexts.resultsThreadResultsReaderMOC()),
        heroReader_(heroReader) {}

  // Stores a results dictionary's player entries and records its hero, in
  // one unit of work. Nothing for an absent dictionary or one without "pd".
  // Storing a session or tournament again replaces its earlier rows on that
  // site rather than adding to them. Only dollars and euros ("ci" 1 or 2)
  // are stored: a dictionary in play money (0) or another currency stores
  // nothing, and removes the rows stored earlier under its id and site.
  void updateResultsDatabase(const PlistValue* resultsDict);
  // Adds a ResultsHeroes row for (name, site) unless one exists, saved or
  // not. Called inside updateResultsDatabase's unit; does not save.
  void addHero(const std::string& heroName, const std::string& site);
  // True when at least one row of that session or tournament id is stored.
  bool alreadyAddedToResultsDatabase(const std::string& sessionId);
  // While held, updateResultsDatabase leaves its unit open and the results
  // stored meanwhile share one commit, made by commitHeld: true when
  // everything held since the last call was saved (a failure rolls back
  // every session held with it).
  void holdCommits(bool hold) { held_.hold(hold); }
  bool commitHeld();

  // The sessions whose rows the pane's reads (paneRowsOfPlayer,
  // paneRowsOfHero) leave out, and whose heroes getAllHeroes leaves out
  // when those sessions hold all their rows: the sessions the session list
  // leaves out. None until set.
  void leaveOut(ResultsSessionKeys sessions) { leftOut_ = std::move(sessions); }

  // Rows whose start lies in [start, end), oldest first, appended to `out`.
  // `player` "all heroes" selects every hero row.
  void getSessionsResultsObjectArrayFromStartDate(std::int64_t start, std::int64_t end,
                                                  const std::string& player,
                                                  std::vector<ResultsSessionRow>& out);
  // As above for a hero ("all heroes" for every hero) on a site ("" or
  // "all sites" for every site).
  void getSessionsResultsObjectArrayFromStartDate(std::int64_t start, std::int64_t end,
                                                  const std::string& hero,
                                                  const std::string& site,
                                                  std::vector<ResultsSessionRow>& out);
  // The results pane's reads: the rows of the two selections above with
  // only the columns the pane reads, answered from an index alone. Rows of
  // one start come in the index's order rather than the order of storing.
  void paneRowsOfPlayer(std::int64_t start, std::int64_t end, const std::string& player,
                        std::vector<ResultsPaneRow>& out);
  void paneRowsOfHero(std::int64_t start, std::int64_t end, const std::string& hero,
                      const std::string& site, std::vector<ResultsPaneRow>& out);
  // Every row in [start, end): `out` is emptied first.
  void getSessionsResultsObjectArrayFromStartDate(std::int64_t start, std::int64_t end,
                                                  std::vector<ResultsSessionRow>& out);
  // Every hero and its site, pairwise; both lists emptied first. A hero
  // whose rows all lie in sessions left out is left out.
  void getAllHeroes(std::vector<std::string>& names, std::vector<std::string>& sites);

 private:
  // Commits a held unit; a failure stays for commitHeld to report.
  void saveHeld();
  // Rolls the unit back, and with it any results held for a shared commit.
  void rollBack();

  StoreContext& writer_;
  StoreContext& reader_;
  StoreContext& heroReader_;
  HeldCommit held_{writer_};
  ResultsSessionKeys leftOut_;
};

}  // namespace tarnwick
