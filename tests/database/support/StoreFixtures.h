#pragma once

// Small builders of session rows for the database tests, and raw SQL access
// to check what landed in a file.

#include <cstdint>
#include <string>
#include <vector>

#include "database/Rows.h"
#include "database/SessionsContext.h"
#include "database/StoreContexts.h"

namespace tarnwick::testing {

// The threads of the shared reads: all of them, and the readers (all but
// the import thread).
inline constexpr ThreadCode kAllThreads[] = {ThreadCode::Import, ThreadCode::Hud,
                                             ThreadCode::Graph, ThreadCode::StatisticsPane,
                                             ThreadCode::Analysis};
inline constexpr ThreadCode kReaderThreads[] = {ThreadCode::Hud, ThreadCode::Graph,
                                                ThreadCode::StatisticsPane, ThreadCode::Analysis};

struct SampleSession {
  std::string dt;      // the session entry's "dt"
  SessionRow session;  // players with their ranges
  std::vector<HandRow> hands;
  std::vector<std::vector<ActionRow>> actions;  // per hand
};

// A cash session of `handCount` hands at a table of `seats`, every seat
// holding a player "p<seat>" named `namePrefix` + seat.
SampleSession makeSampleSession(const std::string& sessionId, const std::string& dt,
                                int handCount, int seats = 6,
                                const std::string& namePrefix = "player");

// Stores the sample through the writer context in one unit; true when saved.
bool storeSample(SessionsContext& writer, const SampleSession& sample);

// Runs a query returning one integer on the file (its own connection).
std::int64_t queryInt(const std::string& path, const std::string& sql);

}  // namespace tarnwick::testing
