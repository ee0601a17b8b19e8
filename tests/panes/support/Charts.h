#pragma once

// A published statistics chart made by hand: `players` players in popups
// 1..n named P1..Pn, the statistics chosen, laid out for a chart `width`
// wide; the counts are the test's to fill.

#include <string>

#include "panes/statistics/StatisticsModel.h"

namespace tarnwick::panes::testing {

inline StatisticsPublished chart(int players, std::array<int, kStatisticSlots> ids, int width) {
  StatisticsPublished p;
  for (int i = 0; i < players; ++i) {
    p.settings.playerIndex[static_cast<std::size_t>(i)] = i + 1;
    p.settings.playerNames[static_cast<std::size_t>(i)] = "P" + std::to_string(i + 1);
  }
  p.settings.statisticIds = ids;
  p.settings.sessionTotalCount = 1;
  StatisticsResult& r = p.result;
  r.graphcount = groupCodes(ids, r.graphids);
  r.groupwidth = r.graphcount ? width / r.graphcount : 0;
  layoutBars(r.groupwidth, players, r.groupgap, r.barwidth);
  r.complete = true;
  r.sessioncount = 1;
  return p;
}

}  // namespace tarnwick::panes::testing
