#pragma once

// Small PokerStars cash tables written as hand-history files and imported
// headless into a data folder, for the tests of the main window's
// navigation and searches.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/support/ControllerFixture.h"

namespace tarnwick::testing {

struct HistoryTable {
  std::string table;  // table name
  std::string start;  // first hand, "2010/01/31 12:00:00" (ET)
  std::string hero;   // dealt in, big blind; wins each hand when the small blind folds
  std::string villain;
  // The hero's cards of each hand, as the client writes them ("Ah Kd").
  // The first hand sees a flop that the villain bets and the hero folds to.
  std::vector<std::string> heroCards;
};

// One hand of the table as the client writes it: hand `hand` (0 the first,
// `heroCards[hand]` the hero's cards) with game number `gameId`, `hand`
// minutes after the table's start.
std::string historyTableHand(const HistoryTable& t, long long gameId, int hand);
// The name the client gives the table's hand-history file.
std::string historyTableFileName(const HistoryTable& t);

// Writes each table into `historyFolder` and imports them into `dataFolder`;
// the session id of each table, in the order given. Failures are test
// failures.
std::vector<std::string> importHistoryTables(const std::string& dataFolder,
                                             const std::string& historyFolder,
                                             const std::vector<HistoryTable>& tables);

// A launched controller on the real stores with six tables, in UTC:
//   Tegmen  2011/02/10 Bob     Rigel  2010/03/15 Carl    Pollux 2010/03/02 Bob
//   Mizar   2010/02/01 Bob     Lyra   2010/01/31 Bob     Kochab 2010/01/30 Bob
// Lyra's hands give Bob 7c 2d, Ah Kd, Qs Qh, Ah Ks; the others Ah Kd.
struct SixTables {
  SixTables();
  ~SixTables();
  ControllerRig rig;
  std::map<std::string, std::string> ids;  // table name -> session id
  WickController* c = nullptr;

  // The table of the session shown in the replayer ("" none).
  std::string shownTable() const;
  // Makes the table's session the shown one, as a click on its row does.
  void choose(const std::string& table);

 private:
  std::optional<std::string> oldTz_;
};

}  // namespace tarnwick::testing
