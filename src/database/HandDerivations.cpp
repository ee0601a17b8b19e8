#include "database/HandDerivations.h"

namespace tarnwick {

// The derived values are not computed yet: every hook keeps the hand's facts
// and leaves the derived columns of the row unset (NULL).

HandDerivations::HandDerivations() = default;
HandDerivations::~HandDerivations() = default;

void HandDerivations::startSession(bool) {}

void HandDerivations::startHand(const HandFacts& facts) { facts_ = facts; }

void HandDerivations::startStreet(int) {}

void HandDerivations::action(int, int, int, std::int64_t) {}

void HandDerivations::endStreet(int, HandRow&) {}

void HandDerivations::endHand(HandRow&) {}

}  // namespace tarnwick
