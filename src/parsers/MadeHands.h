#pragma once

// Made-hand codes: the best hand a seat held on a street, one character,
// best first: "r" royal flush, "x" straight flush, "4" four of a kind,
// "b" full house, "f" flush, "s" straight, "3" three of a kind, "2" two pair,
// "1" one pair, "h" high card; "0" for a seat not evaluated on that street.

#include <array>
#include <string>

namespace tarnwick {

// The seven card strings of one seat: hole card 1, hole card 2, flop 1-3,
// turn, river ("??" for a card not known).
using SeatCards = std::array<std::string, 7>;

// The codes in the order they are tried.
inline constexpr char kMadeHandCodes[] = {'r', 'x', '4', 'b', 'f', 's', '3', '2', '1', 'h'};

// Whether the cards of `street` (0 preflop: the two hole cards; 1 flop: five;
// 2 turn: six; 3 river: seven) pass the test of `code`. A code outside the
// table answers true.
bool madeHandTest(char code, int street, const SeatCards& cards);

// The best code on the street: preflop only "1" or "h".
char madeHandCode(int street, const SeatCards& cards);

}  // namespace tarnwick
