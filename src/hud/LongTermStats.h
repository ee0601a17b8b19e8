#pragma once

// The HUD's long-term statistics (a day, a week, 30 days, a year, the
// career): a player's counts summed over his statistics records through the
// statistic queries, on the HUD reader with its own interval settings. Live
// tables look back from now and include the session being played (live HUD
// calculation); the program's replayer table looks back from the replayed
// session's date and ends before it (playback calculation).

#include <cstdint>
#include <string>

#include "hud/HudStatistics.h"
#include "statistics/StatisticQueries.h"

namespace tarnwick::hud {

statistics::StatsInterval liveInterval(int interval, std::int64_t now, int tableClass);
statistics::StatsInterval replayerInterval(int interval, std::int64_t sessionDate, int tableClass);

// The statistic kinds the queries of the shown statistics read (all of
// them when `everything`).
std::uint32_t longTermKinds(std::uint32_t showFlags, bool everything);

struct LongTermPlayer {
  SeatCounts counts;
  std::int32_t sessions = 0;  // the player's sessions in the interval (`everything` only)
};

// One player's long-term counts over the interval set on the HUD reader:
// the any-position queries of the statistics shown, or of every statistic
// when `everything` (the player of the open data panel), and the hands he
// played in the interval. Without the preflop option the all-streets bets,
// raises and calls leave out the preflop ones.
LongTermPlayer longTermCounts(statistics::StatisticQueries& queries, const std::string& player,
                              std::uint32_t showFlags, bool everything, bool afIncludesPreflop);

}  // namespace tarnwick::hud
