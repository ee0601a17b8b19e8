#pragma once

// The fixed character tables of the two compact per-hand texts the session
// writer stores: the plays string (seat digit, street letter, play letter per
// record) and the flag strings (one character per counted flag code).

#include <array>
#include <string>

namespace tarnwick {

struct PlayCodeTables {
  std::array<std::string, 10> seatnumstrings;   // "0" .. "9"
  std::array<std::string, 4> streetstrings;     // "p", "f", "t", "r"
  std::array<std::string, 60> playcodestrings;  // letter of play code c at c - 30
  std::array<std::string, 40> flagcodestrings;  // character of flag code k at k
};

// Fill the seat, street and play-code tables of `tables`.
void initPlaysStrings(PlayCodeTables& tables);
// Fill the flag-code table of `tables`.
void initFlagCodeStrings(PlayCodeTables& tables);

// The tables, filled once on first use.
const PlayCodeTables& playCodeTables();

inline constexpr int kFirstPlayCode = 30;
inline constexpr int kLastPlayCode = 89;
inline constexpr int kFlagCodeCount = 40;

// Letter of play code 30..89; '?' outside.
char playCodeLetter(int code);
// Character of flag code 0..39; '?' outside.
char flagCodeChar(int code);
// "p", "f", "t", "r" for streets 0..3.
char streetLetter(int street);

}  // namespace tarnwick
