// The results pane's reader over the results store (its narrow reads, which
// fill only the columns the pane reads) and the data folder's bankroll file.

#include "database/ResultsStore.h"
#include "panes/results/ResultsSource.h"

namespace tarnwick::panes {

namespace {

class StoreResultsSource : public ResultsSource {
 public:
  StoreResultsSource(StoreContexts& contexts, std::string dataFolder)
      : store_(contexts), dataFolder_(std::move(dataFolder)) {}

  // `out` is emptied first because the caller passes the same buffer run after run.
  // vector::clear() keeps the capacity, so the rows of the last run go while their room is used
  // again.
  void heroRows(std::int64_t start, std::int64_t end, const std::string& hero,
                const std::string& site, std::vector<ResultsPaneRow>& out) override {
    out.clear();
    store_.paneRowsOfHero(start, end, hero, site, out);
  }
  void playerRows(std::int64_t start, std::int64_t end, const std::string& player,
                  std::vector<ResultsPaneRow>& out) override {
    out.clear();
    store_.paneRowsOfPlayer(start, end, player, out);
  }
  void leaveOut(const ResultsSessionKeys& sessions) override { store_.leaveOut(sessions); }
  void allHeroes(std::vector<std::string>& names, std::vector<std::string>& sites) override {
    store_.getAllHeroes(names, sites);
  }
  // Reads from the data folder at each call and keeps nothing between calls, so a caller that
  // needs the list several times in one run should hold on to it.
  std::vector<Adjustment> adjustments() override { return readBankrollAdjustments(dataFolder_); }

 private:
  ResultsStore store_;
  std::string dataFolder_;
};

}  // namespace

// The class is local to this source, so callers hold it through the interface alone and own it.
std::unique_ptr<ResultsSource> makeStoreResultsSource(StoreContexts& contexts,
                                                      std::string dataFolder) {
  return std::make_unique<StoreResultsSource>(contexts, std::move(dataFolder));
}

}  // namespace tarnwick::panes
