// The results pane's reader over the results store and the data folder's
// bankroll file.

#include "database/ResultsStore.h"
#include "panes/results/ResultsSource.h"

namespace tarnwick::panes {

namespace {

class StoreResultsSource : public ResultsSource {
 public:
  StoreResultsSource(StoreContexts& contexts, std::string dataFolder)
      : store_(contexts), dataFolder_(std::move(dataFolder)) {}

  std::vector<ResultsSessionRow> heroRows(std::int64_t start, std::int64_t end,
                                          const std::string& hero,
                                          const std::string& site) override {
    std::vector<ResultsSessionRow> out;
    store_.getSessionsResultsObjectArrayFromStartDate(start, end, hero, site, out);
    return out;
  }
  std::vector<ResultsSessionRow> playerRows(std::int64_t start, std::int64_t end,
                                            const std::string& player) override {
    std::vector<ResultsSessionRow> out;
    store_.getSessionsResultsObjectArrayFromStartDate(start, end, player, out);
    return out;
  }
  void allHeroes(std::vector<std::string>& names, std::vector<std::string>& sites) override {
    store_.getAllHeroes(names, sites);
  }
  std::vector<Adjustment> adjustments() override { return readBankrollAdjustments(dataFolder_); }

 private:
  ResultsStore store_;
  std::string dataFolder_;
};

}  // namespace

std::unique_ptr<ResultsSource> makeStoreResultsSource(StoreContexts& contexts,
                                                      std::string dataFolder) {
  return std::make_unique<StoreResultsSource>(contexts, std::move(dataFolder));
}

}  // namespace tarnwick::panes
