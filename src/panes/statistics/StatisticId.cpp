/*
 * Describes each statistic as one constant table row and answers lookups on it by statistic ID or
 * by chart code. The ID path indexes the table directly, while the chart-code path searches it,
 * because the codes do not follow the row order. Raw chooser numbers are range-checked into IDs
 * first; the drawing code then takes a row's shape and asks the shape helpers how many street bars
 * to draw, from which street, and whether a mark goes over them. Nothing here changes after
 * start-up, so references and pointers to rows stay valid for the program's run.
 */
#include "panes/statistics/StatisticId.h"

namespace tarnwick::panes {

namespace {

using statistics::Kind;
using S = std::array<std::int8_t, 5>;

// Uses all five places, so it has no -1 at its end: a reader must stop at the array's size as well
// as at -1.
constexpr S kAllFive = {1, 2, 3, 4, 0};
constexpr S kPreflopOnly = {1, -1, -1, -1, -1};
// Preflop is left out but the all-streets entry 0 stays, so that total still has its own query.
constexpr S kFlopOn = {2, 3, 4, 0, -1};
constexpr S kShowdown = {5, -1, -1, -1, -1};

// Both flags default to off, so a row names them just for the showdown counters, which go into
// entry 0.
constexpr Fill fill(Counts into, Kind kind, S streets, bool added = false, bool unlessSDP = false) {
  return Fill{into, kind, streets, added, unlessSDP};
}

// Row order must equal the enum's values, since statisticDef uses the ID as the index: a row
// inserted out of place would shift every later statistic. SWP's second fill reads the same
// showdown counter as SDP's and adds it to the same entry; without its last flag, choosing both
// would turn 40 showdowns into 80.
const std::array<StatisticDef, kStatisticIdCount> kDefs = {{
    {StatisticId::None, "(none)", 0, "", "", "", "", ChartShape::Single, {}, false, 1},
    {StatisticId::VPP, "VPP", 90, "Chips in pot", "preflop", " VPP",
     "Percentage of total hands in which player voluntarily put chips in preflop",
     ChartShape::Single, {fill(Counts::VPP, Kind::VCP, kAllFive)}, false, 1},
    {StatisticId::PRP, "PRP", 91, "Preflop", "raises", " PRP",
     "Percentage of hands played in which player raised preflop", ChartShape::Single,
     {fill(Counts::PRP, Kind::RA, kPreflopOnly)}, false, 1},
    {StatisticId::AF, "AF", 92, "Aggression", "factor", " AF",
     "Number of bets + raises divided by number of calls", ChartShape::Streets4Mark,
     {fill(Counts::BetRaise, Kind::BRC, kAllFive), fill(Counts::Call, Kind::CC, kAllFive)}, false,
     1},
    {StatisticId::SSP, "SSP", 107, "Streets seen", "percentage", " streets seen",
     "Percentage of flop, turn, and river seen", ChartShape::FlopShowdown, {}, true, -1},
    {StatisticId::CBets, "C-bets", 97, "Continuation bet", "percentage", " c-bet",
     "Percentage of hands on which the player made a continuation bet", ChartShape::Flop3,
     {fill(Counts::BCP, Kind::BCP, kAllFive)}, true, 1},
    {StatisticId::OneBets, "1-bets", 98, "Open-bet", "percentage", " open-bet",
     "Percentage of hands on which the player made the first bet", ChartShape::Flop3Mark,
     {fill(Counts::B1P, Kind::B1P, kAllFive)}, true, 1},
    {StatisticId::TwoBets, "2-bets", 99, "2-bet", "percentage", " 2-bet",
     "Percentage of hands on which the player 2-bet (raised)", ChartShape::Streets4Mark,
     {fill(Counts::B2P, Kind::B2P, kAllFive)}, true, 1},
    {StatisticId::ThreeBets, "3-bets", 100, "3-bet", "percentage", " 3-bet",
     "Percentage of hands on which the player 3-bet (reraised)", ChartShape::Streets4Mark,
     {fill(Counts::B3P, Kind::B3P, kAllFive)}, true, 1},
    {StatisticId::FourBets, "4+bets", 101, "4+bet", "percentage", " 4+bet",
     "Percentage of hands on which the player 4-bet (re-reraised) or more",
     ChartShape::Streets4Mark, {fill(Counts::B4P, Kind::B4P, kAllFive)}, true, 1},
    {StatisticId::SDP, "SDP", 93, "Showdowns", "played", " SDP",
     "Percentage of showdowns played after having seen a flop", ChartShape::Single,
     {fill(Counts::SD, Kind::SDS, kShowdown, true)}, false, 5},
    {StatisticId::SWP, "SWP", 94, "Showdowns", "won", " SWP", "Percentage of showdowns won",
     ChartShape::Single,
     {fill(Counts::SWP, Kind::SDW, kShowdown, true),
      fill(Counts::SD, Kind::SDS, kShowdown, true, true)},
     false, 5},
    {StatisticId::UBP, "UBP", 95, "Uncalled", "bets", " uncalled",
     "Percentage of bets that won the pot with no call", ChartShape::Streets4Mark,
     {fill(Counts::UBP, Kind::UBP, kAllFive)}, false, 1},
    {StatisticId::AIP, "AIP", 96, "All-in", "percentage", " all-in",
     "Percentage of hands on which the player bet, called, or raised all-in",
     ChartShape::Streets4Mark, {fill(Counts::AI, Kind::AIP, kAllFive)}, false, 1},
    {StatisticId::FCP, "FCP", 102, "Fold to c-bet", "percentage", " fold to c-bet",
     "Percentage of continuation bets faced that the player folded to", ChartShape::Flop3,
     {fill(Counts::FCP, Kind::FCP, kFlopOn), fill(Counts::BCFaced, Kind::SCB, kFlopOn)}, true, 0},
    {StatisticId::F1P, "F1P", 103, "Fold to 1-bet", "percentage", " fold to 1-bet",
     "Percentage of hands on which the player folded to an open bet", ChartShape::Flop3Mark,
     {fill(Counts::F1P, Kind::F1P, kAllFive), fill(Counts::B1Faced, Kind::S1B, kAllFive)}, true,
     0},
    {StatisticId::F2P, "F2P", 104, "Fold to 2-bet", "percentage", " fold to 2-bet",
     "Percentage of hands on which the player folded to 2 bets", ChartShape::Streets4Mark,
     {fill(Counts::F2P, Kind::F2P, kAllFive), fill(Counts::B2Faced, Kind::S2B, kAllFive)}, true,
     0},
    {StatisticId::F3P, "F3P", 105, "Fold to 3-bet", "percentage", " fold to 3-bet",
     "Percentage of hands on which the player folded to a 3-bet (reraise)",
     ChartShape::Streets4Mark,
     {fill(Counts::F3P, Kind::F3P, kAllFive), fill(Counts::B3Faced, Kind::S3B, kAllFive)}, true,
     0},
    {StatisticId::F4P, "F4P", 106, "Fold to 4+bet", "percentage", " fold to 4+bet",
     "Percentage of hands on which the player folded to a 4+bet (re-reraise or more)",
     ChartShape::Streets4Mark,
     {fill(Counts::F4P, Kind::F4P, kAllFive), fill(Counts::B4Faced, Kind::S4B, kAllFive)}, true,
     0},
}};

}  // namespace

const StatisticDef& statisticDef(StatisticId id) {
  const int i = static_cast<int>(id);
  // An enum value cast from a bad number, such as 25 or -1, gets row 0, so the reference is valid
  // for any input.
  return kDefs[static_cast<std::size_t>(i >= 0 && i < kStatisticIdCount ? i : 0)];
}

// Codes 97 to 101 belong to IDs 5 to 9 but 93 to IDs 10, so no fixed offset would do. The test for
// 0 keeps the "(none)" row from matching; callers must handle nullptr.
const StatisticDef* statisticForChart(int chartCode) {
  for (const StatisticDef& d : kDefs)
    if (d.chartCode != 0 && d.chartCode == chartCode) return &d;
  return nullptr;
}

StatisticId statisticIdFromInt(int id) {
  return isStatistic(id) ? static_cast<StatisticId>(id) : StatisticId::None;
}

// The bar's width is divided by this count in whole pixels: 47 pixels give four bars of 11 or
// three of 15. Single's 0 means no street bars, so a caller must check before dividing.
int streetBarCount(ChartShape shape) {
  switch (shape) {
    case ChartShape::Single: return 0;
    case ChartShape::Flop3:
    case ChartShape::Flop3Mark: return 3;
    default: return 4;
  }
}

// Goes together with streetBarCount: the last street is first + count - 1, which is 2 + 4 - 1 = 5
// for FlopShowdown and 2 + 3 - 1 = 4 for Flop3. A change to one must keep that sum below kStreets.
int firstStreetBar(ChartShape shape) {
  switch (shape) {
    case ChartShape::Flop3:
    case ChartShape::Flop3Mark:
    case ChartShape::FlopShowdown: return 2;
    default: return 1;
  }
}

bool hasMark(ChartShape shape) {
  return shape == ChartShape::Streets4Mark || shape == ChartShape::Flop3Mark;
}

// Compares raw numbers without a range check. An empty slot holds 0, so asking for None is true
// when any slot is empty.
bool chosen(const std::array<int, kStatisticSlots>& ids, StatisticId id) {
  for (int v : ids)
    if (v == static_cast<int>(id)) return true;
  return false;
}

// Positions follow kComputeFlagOrder, not the IDs: slots {4, 1, 0, 0, 0} set flag 16 (SSP) and
// flag 0 (VPP). A statistic chosen twice sets its one flag, and FCP alone leaves all flags false.
std::array<bool, 17> computeFlags(const std::array<int, kStatisticSlots>& ids) {
  std::array<bool, 17> out{};
  for (std::size_t i = 0; i < kComputeFlagOrder.size(); ++i)
    out[i] = chosen(ids, kComputeFlagOrder[i]);
  return out;
}

}  // namespace tarnwick::panes
