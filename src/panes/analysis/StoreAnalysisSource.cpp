// The analysis pane's reads from the sessions store, on its worker thread,
// through the analysis thread's sessions context: a session's record with
// its players and ranges, and its hands with only the analysis columns of
// the analysed player's seats.

#include "database/StoreContexts.h"
#include "panes/analysis/AnalysisEngine.h"
#include "panes/analysis/AnalysisSource.h"

namespace tarnwick::panes {

namespace {

constexpr std::string_view kTag = "analysis pane";

class StoreAnalysisSource final : public AnalysisSource {
 public:
  explicit StoreAnalysisSource(StoreContexts& contexts)
      : context_(contexts.analysisThreadSessionsReaderMOC()) {}

  std::optional<SessionRow> session(const std::string& sessionId) override {
    auto records = context_.fetchSessions(sessionId, kTag);
    if (records.empty()) return std::nullopt;
    return std::move(records.front());
  }

  std::vector<HandRow> hands(const std::string& sessionId, std::uint16_t seats) override {
    HandQuery query;
    query.fields = analysisHandFields();
    query.seats = seats;
    return context_.fetchHands(sessionId, query, kTag);
  }

 private:
  SessionsContext& context_;
};

}  // namespace

std::unique_ptr<AnalysisSource> makeStoreAnalysisSource(StoreContexts& contexts) {
  return std::make_unique<StoreAnalysisSource>(contexts);
}

}  // namespace tarnwick::panes
