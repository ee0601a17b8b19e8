#pragma once

// The statistics pane's settings (requested by the controls, displayed with
// the chart they made), the bar data of a run, and what the drawing, the
// info line and the bar click make of them: the value of every statistic
// per player and street, and the info line's text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/ShownNames.h"
#include "panes/PaneWorker.h"
#include "panes/statistics/StatisticId.h"

namespace tarnwick::panes {

struct StatisticsSettings {
  int interval = 0;     // 0 current session, 1 day, 2 week, 3 month, 4 year, 5 career
  int position = 0;     // position code; 40 and codes of no position: any
  int playersleft = 0;  // table-size class 0 all, 1 full ring, 2 short-handed, 3 heads-up
  int gametype = 0;     // 0 all, 1 cash, 2 tournaments
  int moneytype = 0;    // 0 any, 1 play money, other real money
  std::string heroname;
  // Player slots 1-4: the menu index chosen (0 none) and the name.
  std::array<int, kPlayerSlots> playerIndex{};
  std::array<std::optional<std::string>, kPlayerSlots> playerNames;
  // Statistic slots 1-5: statistic ID 0-18.
  std::array<int, kStatisticSlots> statisticIds{};
  bool afIncludesPreflop = false;
  // Captured from the session list by the main thread whenever they change.
  int sessionTotalCount = 0;
  std::string currentSessionId;
  std::int64_t intervalFirstDate = 0;  // date of the interval's earliest session
  std::int64_t intervalLastDate = 0;   // date of its latest session

  // How many player indices are above 0.
  int playercount() const;
  // How many statistic IDs are above 0.
  int statisticscount() const;
  bool on(StatisticId id) const { return chosen(statisticIds, id); }

  bool operator==(const StatisticsSettings&) const = default;
};

using StreetCounts = std::array<std::int64_t, kStreets>;

// One player's bar data.
struct PlayerBars {
  std::array<StreetCounts, kCountsKinds> counts{};
  std::int64_t thp = 0;       // hands played
  std::int64_t sessions = 0;  // sessions with hands (playersessioncount)

  StreetCounts& operator[](Counts c) { return counts[static_cast<std::size_t>(c)]; }
  const StreetCounts& operator[](Counts c) const { return counts[static_cast<std::size_t>(c)]; }
  std::int64_t sd() const { return (*this)[Counts::SD][0]; }
  std::int64_t swp() const { return (*this)[Counts::SWP][0]; }
  bool operator==(const PlayerBars&) const = default;
};

struct StatisticsResult {
  // The info line of a run that computed nothing ("No sessions found",
  // "Please choose some players", "Please choose at least one statistic").
  std::string message;
  // false for the emptied data published at the start of a run.
  bool complete = false;
  int graphcount = 0;
  std::array<int, kStatisticSlots> graphids{};  // chart code of each group
  int groupwidth = 0, groupgap = 10, barwidth = 70;
  std::array<PlayerBars, kPlayerSlots> players;
  int sessioncount = 0;
  int maxSeatcount = 0;
  std::string sessionName;  // the session of a current-session run
  bool operator==(const StatisticsResult&) const = default;
};

using StatisticsWorker = PaneWorker<StatisticsSettings, StatisticsResult>;
using StatisticsPublished = StatisticsWorker::Published;
using StatisticsPublishedPtr = StatisticsWorker::PublishedPtr;

// Pending flag of the statistics pane: the interval moved (or the session
// shown grew).
inline constexpr std::uint32_t kPrevNextInterval = 1;

// The groups of five statistic IDs, in slot order, skipping IDs outside
// 1-18: their chart codes and how many.
int groupCodes(const std::array<int, kStatisticSlots>& ids,
               std::array<int, kStatisticSlots>& codes);

// Layout of a group's bars: gap 10 and (group width - 20) / players, or,
// when that is above 70, bars of 70 centred in the group.
void layoutBars(int groupwidth, int playercount, int& groupgap, int& barwidth);
// The groups of a result in a chart `width` wide: width / groups each (0
// without a group), their bars laid out for `playercount` players.
void layoutGroups(StatisticsResult& r, double width, int playercount);

// Special per-street values.
inline constexpr float kInfinite = -1.0f;  // shown "inf"
inline constexpr float kNotAvailable = -2.0f;  // shown "n/a"

// A single bar's fraction and caption ("%.1f%%", or "n/a" with 0).
struct SingleBar {
  float fraction = 0;
  std::string caption;
};
SingleBar singleBarValue(const PlayerBars& bars, int chartCode);
// The street values of a per-street chart, entry 0 the all-streets mark:
// fractions (the aggression factor a ratio), kInfinite or kNotAvailable.
std::array<float, kStreets> perStreetValues(const PlayerBars& bars, int chartCode);

// "%.1f%%" of fraction x 100, and "%0.2f" (the aggression factor).
std::string percentText(double fraction);
std::string ratioText(double value);

// The statistics position index (0 any .. 9 BT) of a position code.
int positionIndexForCode(int code);
// Whether a position code stands for a position or group (11-16, 20-22);
// every other code means any position.
bool isPositionCode(int code);

// The info line of a displayed chart (startInfoText, then finishInfoText
// with the player last clicked, popup 1 before any click).
std::string startInfoText(const StatisticsPublished& shown);
std::string finishInfoText(const StatisticsPublished& shown, int playerClicked);
std::string statisticsInfoText(const StatisticsPublished& shown, int playerClicked);
// `shown` with its players named as `names` shows them: the copy the texts
// of the pane are made from while names are hidden.
StatisticsPublished withShownNames(const StatisticsPublished& shown, const ShownNames& names);

// The game and money test of a session record (nothing sends it; kept as
// described: with game type 0 a cash session fails).
bool sessionHasCorrectGameAndMoneyTypes(const std::string& type, bool real, int gametype,
                                        int moneytype);

}  // namespace tarnwick::panes
