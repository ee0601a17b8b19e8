// The graph pane's reads from the sessions store, on its worker thread,
// through the graph's own sessions context.

#include "database/StoreContexts.h"
#include "panes/graph/GraphSource.h"

namespace tarnwick::panes {

// Matches what graphHandOf copies into a GraphHand; a column it starts to read has to be added
// here too, since hands() requests only these.
HandFieldSet graphHandFields() {
  return {HandField::handid,     HandField::pcount,        HandField::anamount,
          HandField::sbamount,   HandField::bbamount,      HandField::totalpot,
          HandField::totalrake,  HandField::winstreet,     HandField::stack,
          HandField::change,     HandField::sittingout,    HandField::fold,
          HandField::position,   HandField::positionrange, HandField::positionother,
          HandField::winpot,     HandField::tiepot};
}

namespace {

class StoreGraphSource final : public GraphSource {
 public:
  explicit StoreGraphSource(StoreContexts& contexts)
      : context_(contexts.graphThreadSessionsReaderMOC()) {}

  std::optional<SessionRow> session(const std::string& sessionId) override {
    auto records = context_.fetchSessions(sessionId, "graph");
    // With nullopt, readSession fails and the graph is published without hands.
    if (records.empty()) return std::nullopt;
    return std::move(records.front());
  }

  bool hands(const std::string& sessionId,
             const std::function<void(const HandRow&)>& each) override {
    HandQuery query;
    query.fields = graphHandFields();
    // Rows reach the callback during the read, so some may have been delivered before a false
    // return; readSession then leaves its cache marked invalid.
    return context_.forEachHand(sessionId, query, "graph hands",
                                [&each](HandRow& h) { each(h); });
  }

  Stacks stacksAfterHand(const HandRow& hand) override {
    // WickGraph passes a row rebuilt by replayRowOf, with only handid, ref, stack and change set,
    // so the replay must not depend on other columns.
    return stacksAfterActions(hand, context_.fetchActions(hand, "graph actions"));
  }

 private:
  // Held by reference, so it must outlive this source.
  SessionsContext& context_;  // the graph worker's own
};

}  // namespace

std::unique_ptr<GraphSource> makeStoreGraphSource(StoreContexts& contexts) {
  return std::make_unique<StoreGraphSource>(contexts);
}

}  // namespace tarnwick::panes
