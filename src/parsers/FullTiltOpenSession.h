#pragma once

// The parse of one Full Tilt session held open between reads, for the live
// following of a growing file (FullTiltLive): the hands read so far stay in
// the state, and more lines are read on top of them. The state itself is the
// whole parse's, kept inside ParseFullTilt.cpp; this is the part of it the
// following uses.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "parsers/HandBuilder.h"
#include "parsers/HandParser.h"

namespace tarnwick {

// A player who sat down or added chips before he had a seat: the hand and
// the code of his records, fixed up with his seat once his seat line comes.
struct WaitingPlayer {
  std::string name;
  int hand = 0;
  int code = ac::kText;
};

// A stored hand's records given a seat when the waiting player's seat line
// came: the hand, the player, the seat, and whether a held hand changed.
struct FullTiltFixUp {
  int hand = 0;
  std::string name;
  int seat = -1;
  bool changed = false;
  int by = 0;  // the hand whose seat line made it
  bool operator==(const FullTiltFixUp& o) const {
    return hand == o.hand && name == o.name && seat == o.seat;
  }
};

class FullTiltSession;

class FullTiltOpenSession {
 public:
  FullTiltOpenSession(HandBuilder& hand, const std::string& locale, std::string_view sessionId,
                      ParseResult& result);
  // A copy of the state, still bound to the original's hand and result.
  FullTiltOpenSession(const FullTiltOpenSession& other);
  FullTiltOpenSession& operator=(const FullTiltOpenSession&) = delete;
  ~FullTiltOpenSession();

  // The set-up and the hands of a whole parse without the session's end:
  // `input` holds the first complete hands.
  int begin(std::vector<std::string>& input);
  // The hands of more lines (marks and blank lines removed, from a title on)
  // on top of those read.
  int more(std::vector<std::string>& cleaned);
  // The session's end (its header, entry and table name) for the hands read.
  int finish();
  bool ranOut() const;
  // The lines of the last begin() or more(), partial hands rebuilt.
  const std::vector<std::string>& lines() const;
  void dropLines();
  // Goes on with another hand builder and result.
  void rebind(HandBuilder& hand, ParseResult& result);
  std::vector<FullTiltFixUp>& fixUps();
  const std::vector<WaitingPlayer>& waiting() const;
  // After a failure: the title of the hand it happened in.
  const std::string& failedTitle() const;

 private:
  std::unique_ptr<FullTiltSession> session_;
};

}  // namespace tarnwick
