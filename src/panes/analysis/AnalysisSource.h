#pragma once

// Where the analysis pane's worker reads: a session's record (hero, type,
// money, its players and their stretches of hands) and its hands, sorted
// by handid, with only the columns the analyzers need and, of the per-seat
// columns, only those of the seats asked for. The store implementation
// reads through the analysis thread's sessions context (ThreadCode::Analysis) on
// the worker thread, and reads a run's sessions ahead on reader threads of
// its own; tests give their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "database/Rows.h"

namespace tarnwick {
class StoreContexts;
}

namespace tarnwick::panes {

// A session of a run as read: its record (none when it is not stored) and,
// when hands were wanted, its hands (the first handCount rows; the rows
// beyond are storage kept for reuse).
struct SessionHands {
  std::optional<SessionRow> record;
  std::vector<HandRow> rows;
  std::size_t handCount = 0;
  std::span<const HandRow> hands() const { return {rows.data(), handCount}; }
};

// The hand seats a run wants of a session record (bit per seat; 0: no
// hands). Called on the reading threads: it reads only what does not change
// during the run.
using HandSeatsFor = std::function<std::uint16_t(const SessionRow&)>;

// The sessions of a run, in the order asked for.
class SessionStream {
 public:
  virtual ~SessionStream() = default;
  // The next session; nullptr after the last. Valid until the next call.
  virtual const SessionHands* next() = 0;
};

class AnalysisSource {
 public:
  virtual ~AnalysisSource() = default;
  // The session's record with its players and ranges; nullopt when none.
  virtual std::optional<SessionRow> session(const std::string& sessionId) = 0;
  // The session's hands ordered by handid (analysisHandFields(); per-seat
  // columns of the seats in the mask).
  virtual std::vector<HandRow> hands(const std::string& sessionId, std::uint16_t seats) = 0;
  // The same hands read into `rows` from its start, reusing the rows there;
  // answers how many were read.
  virtual std::size_t readHands(const std::string& sessionId, std::uint16_t seats,
                                std::vector<HandRow>& rows);
  // The records of the sessions in order, each with the hands of the seats
  // seatsFor answers for it, with at least the columns in `fields` (those
  // of analysisHandFields() when empty). Stopping early (destroying the
  // stream) is cheap. Reads one session at a time through session() and
  // readHands() (every analysis column).
  virtual std::unique_ptr<SessionStream> readSessions(std::vector<std::string> ids,
                                                      HandSeatsFor seatsFor,
                                                      HandFieldSet fields = {});
};

std::unique_ptr<AnalysisSource> makeStoreAnalysisSource(StoreContexts& contexts);

}  // namespace tarnwick::panes
