#pragma once

// The texts of the HUD's data panels: the player panel dictionary (one
// player of one table, average and per-street keys) and the table panel
// dictionary (pots, showdowns, hands, hours and rake of one table), made
// from a published table, and the rows and columns the data panel windows
// show them in. Every value is a ready-made string; "-" marks a statistic
// without data, "n/a" a table value without hands, "inf." an unbounded one.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "hud/HudSnapshot.h"

namespace tarnwick::hud {

using PanelDict = std::map<std::string, std::string>;

// The player panel dictionary of seat `seat` of a table.
PanelDict playerPanelDict(const HudTable& table, int seat, const HudSettings& settings);
// The table panel dictionary of a table (its totals, when the pass made
// them; without them "n/a" and 0 hands).
PanelDict tablePanelDict(const HudTable& table, const HudSettings& settings);

// A data panel window's columns, row by row.
struct PanelColumns {
  std::string title;
  std::vector<std::string> labels, values, percents;
  // The per-street form: preflop, flop, turn, river, showdown; each column
  // begins at the "AF" row (the third).
  std::array<std::vector<std::string>, 5> streets, streetPercents;
};
PanelColumns playerPanelColumns(const PanelDict& dict);
PanelColumns tablePanelColumns(const PanelDict& dict);

}  // namespace tarnwick::hud
