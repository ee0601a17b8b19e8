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
  std::array<char, 14> acehi_rankchars{};       // 2 .. 9 T J Q K A ?
  std::array<char, 14> acelo_rankchars{};       // A 2 .. 9 T J Q K ?
  std::array<int, 14> acehi_rankints{};         // 2 .. 14, 99
  std::array<int, 14> acelo_rankints{};         // 1 .. 13, 99
};

// Fill the seat, street, play-code and rank tables of `tables`.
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
