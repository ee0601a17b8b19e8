#pragma once

// Where the results pane's worker reads: the results store's rows of a
// hero or a player between two dates (oldest first), the heroes of the
// store with their sites, and the bankroll adjustments file. The rows hold
// only the columns the pane reads. The store implementation reads through
// the results worker's own contexts; tests give their own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/ResultsStore.h"
#include "panes/results/BankrollStore.h"

namespace tarnwick {
class StoreContexts;
}

namespace tarnwick::panes {

inline constexpr const char* kAllHeroes = "all heroes";
inline constexpr const char* kAnySite = "any site";

class ResultsSource {
 public:
  virtual ~ResultsSource() = default;
  // Rows of a hero on a site ("" every site; hero "all heroes": every
  // hero's rows) whose start lies in [start, end), oldest first, in place
  // of what `out` held (its room is kept, so a run reuses it).
  virtual void heroRows(std::int64_t start, std::int64_t end, const std::string& hero,
                        const std::string& site, std::vector<ResultsPaneRow>& out) = 0;
  // Rows of a player by name ("all heroes": every hero's rows), likewise.
  virtual void playerRows(std::int64_t start, std::int64_t end, const std::string& player,
                          std::vector<ResultsPaneRow>& out) = 0;
  // The sessions whose rows the reads below leave out, with their heroes
  // when those sessions hold all their rows: the sessions the session list
  // leaves out. Set before the reads of a run, on the reading thread.
  virtual void leaveOut(const ResultsSessionKeys& sessions) { (void)sessions; }
  // Every hero of the store and its site ("FT", "PS", "FF"), pairwise.
  virtual void allHeroes(std::vector<std::string>& names, std::vector<std::string>& sites) = 0;
  // The bankroll adjustments file as it is now (nothing when missing or
  // refused).
  virtual std::vector<Adjustment> adjustments() = 0;
};

std::unique_ptr<ResultsSource> makeStoreResultsSource(StoreContexts& contexts,
                                                      std::string dataFolder);

}  // namespace tarnwick::panes
