#pragma once

// Where the graph pane's worker reads a session: its record (with the
// players and their seat stretches), its hands in hand order, and the
// stacks after a hand replayed from its actions. The store implementation
// reads through the graph worker's own sessions context (ThreadCode::Graph);
// tests give their own.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/Rows.h"
#include "database/SessionReadHelpers.h"

namespace tarnwick {
class StoreContexts;
}

namespace tarnwick::panes {

class GraphSource {
 public:
  virtual ~GraphSource() = default;
  // The session's record with its players (by player number) and their
  // stretches; nullopt when there is none.
  virtual std::optional<SessionRow> session(const std::string& sessionId) = 0;
  // The session's hands ordered by handid, with the columns the graph
  // reads, handed to `each` one by one as they are read; false when the
  // read failed.
  virtual bool hands(const std::string& sessionId,
                     const std::function<void(const HandRow&)>& each) = 0;
  // The stacks after the hand (its actions replayed on its starting stacks).
  virtual Stacks stacksAfterHand(const HandRow& hand) = 0;
};

// The columns of a hand the graph reads.
HandFieldSet graphHandFields();

std::unique_ptr<GraphSource> makeStoreGraphSource(StoreContexts& contexts);

}  // namespace tarnwick::panes
