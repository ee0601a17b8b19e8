// The analysis source's reads one session at a time: the hands of a session
// copied into reused rows, and a stream that reads each session when asked.

#include "panes/analysis/AnalysisSource.h"

#include <algorithm>

namespace tarnwick::panes {

// Reads a run's sessions on demand for a source that supplies only single sessions and their
// hands. Each next() of the stream fetches a record, asks seatsFor which seats matter, and calls
// back into readHands only when the mask is not 0. The stream keeps a reference to its source,
// which must outlive it, and overwrites one SessionHands on each call.
std::size_t AnalysisSource::readHands(const std::string& sessionId, std::uint16_t seats,
                                      std::vector<HandRow>& rows) {
  std::vector<HandRow> read = hands(sessionId, seats);
  // The rows only grow, so the count must be used: after 200 hands, a session of 50 leaves rows
  // 50-199 from the earlier one.
  if (rows.size() < read.size()) rows.resize(read.size());
  std::move(read.begin(), read.end(), rows.begin());
  return read.size();
}

namespace {

class OneByOneStream final : public SessionStream {
 public:
  OneByOneStream(AnalysisSource& source, std::vector<std::string> ids, HandSeatsFor seatsFor)
      : source_(source), ids_(std::move(ids)), seatsFor_(std::move(seatsFor)) {}

  const SessionHands* next() override {
    if (next_ >= ids_.size()) return nullptr;
    const std::string& id = ids_[next_++];
    current_.record = source_.session(id);
    current_.handCount = 0;
    // A session without a record is still returned, with no hands, so the caller gets an answer
    // for each id.
    const std::uint16_t seats = current_.record ? seatsFor_(*current_.record) : 0;
    if (seats != 0) current_.handCount = source_.readHands(id, seats, current_.rows);
    return &current_;
  }

 private:
  AnalysisSource& source_;
  std::vector<std::string> ids_;
  HandSeatsFor seatsFor_;
  std::size_t next_ = 0;
  SessionHands current_;
};

}  // namespace

std::unique_ptr<SessionStream> AnalysisSource::readSessions(std::vector<std::string> ids,
                                                            HandSeatsFor seatsFor,
                                                            HandFieldSet /*fields*/) {
  return std::make_unique<OneByOneStream>(*this, std::move(ids), std::move(seatsFor));
}

}  // namespace tarnwick::panes
