#pragma once

// One stored hand as the HUD's session statistics use it. A hand is read
// once from the sessions store (only the columns the HUD needs) and turned
// into what each seat adds to the counts: two bytes per count kind and
// street that is not zero.
// Summing a window of hands is then additions only, so a settings change
// recomputes twenty tables of a thousand hands without going back to the
// store.
//
// What a seat adds (r is the seat in that hand; flag strings are the seat's
// flag codes of a street, one character per action or event):
//   - nothing at all when the hand marks the seat sitting out;
//   - a hand played, and the seat's chip change to the cash results;
//   - per street, the first flag digit 0-8: 0-6 (a bet or raise) is a
//     voluntary hand and a bet-or-raise hand, 7-8 (a call) a voluntary hand;
//   - every bet or raise ("0", "1", "2", "4", "5") and call ("7", "8"); an
//     all-in raise marker "3" and a continuation-bet marker "6" stand beside
//     the code of their action and count only as all-in and continuation bet;
//   - a showdown reached without folding, won or shared;
//   - an uncalled bet that went back to the seat, at the street the hand
//     ended (never at a showdown);
//   - an all-in ("1", "3", "8") once per street when the seat went all-in;
//   - the streets seen, from the fold street or the win street;
//   - open bets ("0", "1"), 2-bets ("2"), 3-bets ("4"), 4+bets ("5"),
//     continuation bets ("6", not preflop);
//   - bets faced ("D" continuation bet, "E" open bet, "F" 2-bet, "G" 3-bet,
//     "H" 4+bet) and folds to them ("I", "L", "O", "R", "U").

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "database/Rows.h"
#include "hud/HudStatistics.h"

namespace tarnwick::hud {

// The read of a session's hands for the HUD: the columns below, hands after
// `afterHandId`; for a limit session their actions too (its blinds are the
// amounts posted).
HandQuery hudHandQuery(std::int64_t afterHandId = 0, bool limit = false);

// What a seat adds to one count kind at one street: `slot` is the count
// kind times 5 plus the street index (0-4 for street indices 1-5).
struct HandDelta {
  std::uint8_t slot = 0;
  std::uint8_t value = 0;
  bool operator==(const HandDelta&) const = default;
};

// A live table's hands stay with the HUD for as long as the table is open,
// so a hand keeps only what its seats add: the additions that are not zero,
// seat by seat (most seats fold before the flop and add a count or two).
struct HudHand {
  std::int64_t handid = 0;
  std::array<std::int64_t, kHudSeats> stack{};   // at the start of the hand, 0 absent
  std::array<std::int64_t, kHudSeats> change{};  // chip change, 0 absent
  std::array<std::array<char, 4>, kHudSeats> cards{};
  std::uint16_t cardsMask = 0;        // seats with four card characters
  std::uint16_t countedMask = 0;      // seats dealt in, not sitting out
  std::uint16_t showdownMask = 0;     // reached the showdown without folding
  std::uint16_t showdownWonMask = 0;  // and won or shared a pot there
  std::int64_t ante = 0, smallBlind = 0, bigBlind = 0;
  std::int64_t totalPot = 0, totalRake = 0;
  bool showdown = false;  // the hand went to a showdown (win street 99)
  // Seat r's additions are deltas[deltaBegin[r], deltaBegin[r + 1]).
  std::array<std::uint16_t, kHudSeats + 1> deltaBegin{};
  std::vector<HandDelta> deltas;
  bool operator==(const HudHand&) const = default;
};

// `limit`: a hand of a limit game, whose stored stakes are its small and
// big bets. Its blinds are then those posted: the small blind's post (read
// from the hand's actions) and the small bet, which the big blind posts.
HudHand makeHudHand(const HandRow& row, bool limit = false);

// Adds seat r's part of `hand` to `counts` (street indices 1-5 only) and its
// chip change to `cash`.
void addSeatHand(const HudHand& hand, int r, SeatCounts& counts, std::int64_t& cash);

// After the per-street sums: the all-streets values. Bets, raises and calls
// over flop to river, and preflop too when the aggression factor includes
// preflop; the other all-street counts over preflop to river; voluntary,
// bet-or-raise hands and streets seen have none.
void finishAllStreets(SeatCounts& counts, bool afIncludesPreflop);

// M and stack in big blinds of seat r: the stack at the start of the hand,
// plus its change in that hand when `afterHand`; M divides by small blind,
// big blind and an ante per seated player (the stack itself without them).
struct StackFigures {
  float m = 0;
  float bigBlinds = 0;
};
StackFigures stackFigures(const HudHand& hand, int r, int playersSeated, bool afterHand);

// The hole cards of seat `seat` as two card strings; both empty when the
// hand holds none.
std::array<std::string, 2> holeCardsOf(const HudHand& hand, int seat);

}  // namespace tarnwick::hud
