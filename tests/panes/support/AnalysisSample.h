#pragma once

// A made-up evening of one player for the analysis pane's pictures: a few
// hundred hands dealt from a shuffled deck (seeded), with the boards, folds,
// made-hand codes of the evaluator, bet ratios and plays that the stores
// keep, so that every analysis type has bars to draw.

#include <cstdint>
#include <string>
#include <vector>

#include "database/Rows.h"

namespace tarnwick::panes::testing {

struct SampleSession {
  SessionRow session;
  std::vector<HandRow> hands;
};

// `player` sits in `seat` for every hand of a session of `hands` hands.
SampleSession sampleSession(const std::string& id, const std::string& player, int seat, int hands,
                            std::uint64_t seed);

}  // namespace tarnwick::panes::testing
