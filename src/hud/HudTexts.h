#pragma once

// The HUD's texts: the short statistic texts of the seat panels, and the
// number, money and percentage forms the data panels and the table panel
// are written in. Every text is made with a literal format; no outside text
// (a player name, a session id) is ever used as one.

#include <array>
#include <cstdint>
#include <string>

#include "hud/HudStatistics.h"

namespace tarnwick::hud {

// snprintf in the "C" locale into a string of at most 63 bytes; every
// caller passes a literal format.
__attribute__((format(printf, 1, 2))) std::string formatText(const char* format, ...);

// ---- Seat panel texts

// n / d as a percentage: "%d%%" of the value rounded half down when it is 0
// or at least 10, "%1.1f%%" below 10; "n/a" when d is 0.
std::string percentText(std::int64_t n, std::int64_t d);
// M and stack in big blinds: "%2.1f" below 100, else the rounded whole
// number; "n/a" when the value is no finite number (no big blind).
std::string numberText(float value);
// A hand count: up to 999 as is, then "1.2K", "13K", "1.3M".
std::string handCountText(std::int64_t n);
// Two card strings ("AS", "KH") as rank and suit symbol each, no separator;
// "-- -- " when the first card is missing or unknown.
std::string holeCardsText(const std::string& first, const std::string& second);

// How a seat's name is shown: "Hero" for the hero when his name is hidden,
// "Seat %d" (seat index + 1) for the others when all names are hidden.
struct NameRule {
  bool hideHero = false;
  bool hideAll = false;
  int heroSeat = -1;
};
std::string shownName(const std::string& name, int seat, const NameRule& rule);

// The texts of the twenty panel slots of one seat. With no statistic in any
// of the six panel slots, slot 0 shows the name (its first four characters
// and an ellipsis when longer than five).
std::array<std::string, kStatSlots> statTexts(const StatSlots& ids, const SeatStats& seat,
                                              int seatIndex, const NameRule& names);
// The text of one statistic ID for a seat (empty for IDs that show nothing).
std::string statText(int statId, const SeatStats& seat);

// ---- Data panel forms (percentages x are count / count x 100)

// "0" at or below 0, "100" at or above 100, else "%3.2f".
std::string panelPercent(float x);
// As panelPercent without the "100" form.
std::string panelPlainPercent(float x);
// An aggression factor a with the bets and raises br and calls c it came
// from: a < 0 "inf." when br or c is not 0, else "-"; 0 "0"; at or above
// 100 "100"; else "%3.2f".
std::string panelAggression(float a, std::int64_t br, std::int64_t c);
// A non-negative value rounded half down: the whole part, plus one when the
// fraction is above 0.5.
std::int64_t roundedHalfDown(double v);
// M and big blinds in the data panel: the rounded whole number from 100,
// else "%3.2f"; "n/a" when not finite.
std::string panelStack(float value);
// The 2-, 3- and 4+bet average of the player panel: bets of the level over
// preflop to river divided by the postflop streets seen plus the hands; "-"
// without hands.
std::string betLevelAverageText(const SeatCounts& counts, Count level);
// A hand count in the data panel: as is up to five characters, "%.1fK"
// below 999990, "%.3fM" from there.
std::string panelHandCountText(std::int64_t n);

// ---- Money

// Currency: 1 dollar, 3 pound, any other value euro.
inline constexpr int kCurrencyDollar = 1;
inline constexpr int kCurrencyPound = 3;
// An amount in cents. Dollars: "$1.23M" above 99,999,999, "$25.00K" from
// 1,000,000, plain dollars and cents below; pounds the same with "£"; euros
// always in euros and cents, each form followed by a blank.
std::string moneyText(std::int64_t cents, int currency);
// A real-money session: a name longer than 20 characters holding none of
// "Play Chip", "Play Money" and ".COM Play".
bool isRealMoneySession(const std::string& sessionName);
// The player panel's result over the hands counted: the sign, the money
// text (real money) or the whole chips (play money), a line feed.
std::string resultText(std::int64_t cents, bool realMoney, int currency);

}  // namespace tarnwick::hud
