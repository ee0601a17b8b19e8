#pragma once

// A click in the statistics chart: which group, player bar, street bar or
// all-streets mark it hit, the info line that explains it (the statistic,
// the player, the street and the numbers behind the value), and, when the
// chart shows the current session, the hands behind the bar as a hand list
// with its label. Reads only the published chart and the bar heights drawn
// from it.

#include <optional>
#include <string>
#include <vector>

#include "database/Rows.h"
#include "panes/statistics/StatisticsChart.h"
#include "panes/statistics/StatisticsModel.h"
#include "panes/statistics/StatisticsSource.h"

namespace tarnwick::panes {

struct StatisticsClick {
  // false: nothing on screen to click (no group or no player); nothing
  // changes.
  bool acted = false;
  int chartCode = 0;
  std::optional<int> player;  // the player popup (0-3) of the bar under the click
  bool barHit = false;
  bool markHit = false;
  int street = 0;          // statistics street of the text (0 for the mark)
  int streetClicked = -1;  // Hands coding: 0 preflop .. 3 river, 99 showdown, -1 all
  std::string infoText;
  // The hands behind the bar go to the hand list (a hit while the chart
  // shows the current session).
  bool listHands = false;
};

// The hit test and the info text (mouseDown:). x, y in the chart's y-up
// coordinates; `playerClicked` keeps the player of the last bar clicked.
StatisticsClick statisticsClick(const StatisticsPublished& shown, const BarHeights& heights,
                                double ypixelsize, double x, double y, int& playerClicked);

// The text of a hit on chart `chartCode`, player p, street s (0 with `mark`).
std::string statisticsClickText(const StatisticsPublished& shown, int chartCode, int p, int s,
                                bool mark);

// The hands of a session behind a clicked bar: their numbers (1-based
// positions among `hands` sorted by handid) for the player named, whose
// seat ranges say which seat to test in which hand. Empty for AF, and when
// the player is not in the session.
std::vector<int> handsForStatistic(int chartCode, int streetClicked, const std::string& player,
                                   int position, int playersleft, const SessionRow& session,
                                   const std::vector<HandRow>& hands);

// The label of a hand list: "P1 2-bet: preflop, BT, short".
std::string handListLabel(const std::string& player, int chartCode, int streetClicked,
                          int position, int playersleft);

// The hand columns a hand list reads.
HandFieldSet handListFields();

}  // namespace tarnwick::panes
