#pragma once

#include <cstdint>
#include <string>

#include "platform/plist/PlistValue.h"

namespace tarnwick {

class SessionFile;
struct HandsNotHeld;

// Cash-game results: each player's net result (cents) and hand count over a
// cash session, summed from the per-hand stack changes of its session file.
//
// Adds to `playerDict` one record {"pn", "rs", "hc"} (decimal texts) under
// each player key "p<n>" of the session file. Adds nothing when `entry` is
// missing, its "st" is not "Cash", or the session file cannot be read.
// Player numbers outside 0..999 and seats outside 0..9 are ignored.
void populateCashGamePlayerResultsDict(const std::string& dataFolder, const std::string& sessionId,
                                       const PlistValue* entry, PlistValue& playerDict);

// Adds to `tally` (its cashWon and cashHands) the results of the hands
// after the ones `file` does not hold, up to hand `upTo`.
void tallyCashResults(const SessionFile& file, std::int64_t upTo, HandsNotHeld& tally);

// The same from a session already read (or just parsed); the hands it does
// not hold count as its notHeld tallies say.
void populateCashGamePlayerResultsFromSessionFile(const SessionFile& session,
                                                  PlistValue& playerDict);

}  // namespace tarnwick
