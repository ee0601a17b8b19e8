#pragma once

// Sessions for the index store as the session-search benchmarks fill it:
// sites, types, games, table sizes, buy-ins and stakes drawn at random
// (seeded), six players each (the hero and five of a pool of 3,000 named
// "player<n>"), one session every 4,000 seconds from 2009/01/01.

#include <vector>

#include "database/Rows.h"

namespace tarnwick::bench {

std::vector<SessionRow> syntheticIndexSessions(int count);

}  // namespace tarnwick::bench
