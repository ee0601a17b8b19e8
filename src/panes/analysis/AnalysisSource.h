#pragma once

// Where the analysis pane's worker reads: a session's record (hero, type,
// money, its players and their stretches of hands) and its hands, sorted
// by handid, with only the columns the analyzers need and, of the per-seat
// columns, only those of the seats asked for. The store implementation
// reads through the analysis thread's sessions context (thread code 5) on
// the worker thread; tests give their own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/Rows.h"

namespace tarnwick {
class StoreContexts;
}

namespace tarnwick::panes {

class AnalysisSource {
 public:
  virtual ~AnalysisSource() = default;
  // The session's record with its players and ranges; nullopt when none.
  virtual std::optional<SessionRow> session(const std::string& sessionId) = 0;
  // The session's hands ordered by handid (analysisHandFields(); per-seat
  // columns of the seats in the mask).
  virtual std::vector<HandRow> hands(const std::string& sessionId, std::uint16_t seats) = 0;
};

std::unique_ptr<AnalysisSource> makeStoreAnalysisSource(StoreContexts& contexts);

}  // namespace tarnwick::panes
