#pragma once

// Seats of a cash hand whose seat line says "is sitting out" and that play
// the hand all the same: the client wrote the seat line before the player
// came back, and the player then folds, checks, calls, bets or raises. Such
// a seat was dealt in. Its sit-out records written before its first
// decision are read as plain lines by the parsers (which then keep no
// sitting-out flag for the seat) and by the replayer (for session files
// stored before).

#include <cstdint>
#include <vector>

#include "model/SessionFile.h"

namespace tarnwick {

struct SittingOutSeatsThatPlay {
  uint16_t seats = 0;                 // bit i: seat i plays although listed as out
  std::vector<std::size_t> records;   // the first street's sit-out records to read as text
};

// `streets`: the hand's streets, first street first.
SittingOutSeatsThatPlay sittingOutSeatsThatPlay(
    const std::vector<std::vector<SessionAction>>& streets);

}  // namespace tarnwick
