#pragma once

// Every statistic kind of a player at any position over an interval, read
// as a HUD pass reads them (inside one run): for each street argument in
// turn and each kind, the sum (-1 when the read failed), the session count
// and the hand total it filled. Tests compare these lists between readers,
// store states and paths through the store.

#include <cstdint>
#include <string_view>
#include <vector>

#include "statistics/StatsReader.h"

namespace tarnwick::testing {

inline std::vector<std::int32_t> readEveryKind(statistics::StatsReader& reader,
                                               const statistics::StatsInterval& interval,
                                               std::string_view player, int streets = 6) {
  std::vector<std::int32_t> out;
  statistics::StatsRun run(reader);
  for (int street = 0; street < streets; ++street)
    for (int k = 0; k < statistics::kKindCount; ++k) {
      std::int32_t sessions = 0, hands = 0;
      out.push_back(reader
                        .sum(interval, static_cast<statistics::Kind>(k), statistics::Pos::AP,
                             player, street, sessions, hands)
                        .value_or(-1));
      out.push_back(sessions);
      out.push_back(hands);
    }
  return out;
}

}  // namespace tarnwick::testing
