#pragma once

// Walks a hand step by step through the replayer's controls, as a user
// clicking the next action button would, and checks the money at every
// step: the chips on the table (stacks, and what is in the middle and not
// yet paid out) stay the hand's starting stacks; at the end every seat holds
// its starting stack plus the net result recorded for it, the pot is the
// recorded pot and what stays in the middle is the rake. Then walks back
// and checks that every step back shows the state the forward walk showed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "replayer/Replayer.h"

namespace tarnwick::testing {

// What the stores (or the session file) record of a hand.
struct HandRecorded {
  std::array<std::optional<int64_t>, 10> change;  // net result per seat, absent = 0
  std::optional<int64_t> totalPot;
  std::optional<int64_t> totalRake;
};

struct WalkResult {
  // Empty when the hand replayed to its end with its chips conserved and
  // every step back equal; else names the hand and step.
  std::string failure;
  // Empty when the end of the hand matches what was recorded.
  std::string resultDiffers;
  // Set instead when the difference is one that the session file itself
  // explains (the replay follows the file; the file misses part of the
  // history):
  //  - "uncalled bet not returned": the history has no "Uncalled bet" line
  //    and the file no return record; every seat ends as recorded and the
  //    pot exceeds the recorded pot by exactly the uncalled chips (a
  //    street's highest bet over the next highest);
  //  - "no pot recorded": the file has no total pot record (its summary
  //    was not read); every seat ends as recorded.
  std::string fileFault;
  int steps = 0;
};

// `replayer` holds the session. Walks hand `hand` from its first step.
// The results of a partial hand (rebuilt from its summary) are not
// compared: the table warns that they may be wrong.
WalkResult walkHand(replayer::Replayer& replayer, int hand, const HandRecorded& recorded);

}  // namespace tarnwick::testing
