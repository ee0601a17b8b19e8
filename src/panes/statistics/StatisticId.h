#pragma once

// The statistics of the statistics pane and every coding of them in one
// table: the statistic ID of the five choosers (0 none, 1-18), the item
// text, the chart code 90-107 of a bar group, the two caption lines of the
// x axis, the words of a hand-list label, the click description, the street
// bars a group draws and the counters its bars are made of (which bar-data
// array, which statistic query kind, which streets).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "statistics/StatisticKinds.h"

namespace tarnwick::panes {

enum class StatisticId : int {
  None = 0,
  VPP = 1,
  PRP = 2,
  AF = 3,
  SSP = 4,
  CBets = 5,
  OneBets = 6,
  TwoBets = 7,
  ThreeBets = 8,
  FourBets = 9,
  SDP = 10,
  SWP = 11,
  UBP = 12,
  AIP = 13,
  FCP = 14,
  F1P = 15,
  F2P = 16,
  F3P = 17,
  F4P = 18,
};
inline constexpr int kStatisticIdCount = 19;  // 0 .. 18
inline constexpr int kStatisticSlots = 5;
inline constexpr int kPlayerSlots = 4;
inline constexpr int kStreets = 6;  // 0 all, 1 preflop .. 4 river, 5 showdown

// The per-street bar-data arrays of a player ([street 0-5]).
enum class Counts : int {
  VPP, PRP, BetRaise, Call, UBP, AI, BCP, B1P, B2P, B3P, B4P,
  BCFaced, B1Faced, B2Faced, B3Faced, B4Faced, FCP, F1P, F2P, F3P, F4P, SSP,
  SD,   // showdowns seen, kept at street 0
  SWP,  // showdowns won, kept at street 0
};
inline constexpr int kCountsKinds = 24;

// How a bar group is drawn.
enum class ChartShape : std::uint8_t {
  Single,        // one bar per player (VPP, PRP, SDP, SWP)
  Streets4Mark,  // preflop .. river bars and the all-streets mark
  Flop3,         // flop .. river bars, no mark (C-bets, FCP)
  Flop3Mark,     // flop .. river bars and the mark (1-bets, F1P)
  FlopShowdown,  // flop, turn, river, showdown bars, no mark (streets seen)
};

// One query (interval step) or counter read (current-session step) that
// fills a bar-data array: for every street of `streets` in order (5 = the
// showdown rows; the streets-seen and showdown kinds), the kind's counter
// goes into `into` at that street, or is added into entry 0 when `added`.
struct Fill {
  Counts into;
  statistics::Kind kind;
  std::array<std::int8_t, 5> streets;  // -1 ends the list
  bool added = false;
  // Only when SDP is not also chosen (SWP's showdowns seen).
  bool unlessSDP = false;
};

struct StatisticDef {
  StatisticId id;
  std::string_view item;        // chooser item text
  int chartCode;                // 90-107; 0 for none
  std::string_view caption1, caption2;
  std::string_view listWord;    // hand-list label word (with its leading blank)
  std::string_view description; // the click text when no bar is hit
  ChartShape shape;
  // The counters of the bars, at most two fills.
  std::array<std::optional<Fill>, 2> fills;
  // Needs the streets-seen counts (SSP itself and the per-street bet and
  // fold statistics).
  bool needsStreetsSeen;
  // The street whose count pair gives the slot's session and hand counts in
  // the interval step: 1 preflop, 0 all streets, 5 showdown (session count
  // only), -1 the streets-seen preflop query (session count only).
  int referenceStreet;
};

const StatisticDef& statisticDef(StatisticId id);
// The definition of a chart code 90-107; nullptr for any other.
const StatisticDef* statisticForChart(int chartCode);
// IDs outside 0-18 read as none.
StatisticId statisticIdFromInt(int id);
inline bool isStatistic(int id) { return id >= 1 && id <= 18; }

// Number of street bars and the street index of the first (SSP: flop ..
// showdown; three-bar shapes: flop .. river; the others preflop .. river).
int streetBarCount(ChartShape shape);
int firstStreetBar(ChartShape shape);
bool hasMark(ChartShape shape);

// The seventeen compute flags in the order they are sent (VPP, PRP, AF,
// SDP, SWP, UBP, AIP, C-bets, 1-bets .. 4+bets, F1P .. F4P, SSP) and the
// statistic each stands for; FCP has none.
inline constexpr std::array<StatisticId, 17> kComputeFlagOrder = {
    StatisticId::VPP,     StatisticId::PRP,      StatisticId::AF,       StatisticId::SDP,
    StatisticId::SWP,     StatisticId::UBP,      StatisticId::AIP,      StatisticId::CBets,
    StatisticId::OneBets, StatisticId::TwoBets,  StatisticId::ThreeBets, StatisticId::FourBets,
    StatisticId::F1P,     StatisticId::F2P,      StatisticId::F3P,      StatisticId::F4P,
    StatisticId::SSP};
// The flags for five chosen IDs, in that order.
std::array<bool, 17> computeFlags(const std::array<int, kStatisticSlots>& ids);
// Whether a statistic is among the five chosen IDs.
bool chosen(const std::array<int, kStatisticSlots>& ids, StatisticId id);

}  // namespace tarnwick::panes
