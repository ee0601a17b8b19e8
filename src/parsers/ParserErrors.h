#pragma once

// Error codes a site parser leaves for the import driver, which maps them to
// the error words of a session entry ("truncated", "corrupted", ...).

namespace tarnwick {

inline constexpr int kParseOk = 0;
inline constexpr int kParseTruncated = -1;   // "truncated": the lines end inside a hand, ...
inline constexpr int kParseCorrupted = -2;   // "corrupted": unreadable post, < 2 seats, ...
inline constexpr int kParseSite = -10;       // "site": no parser for the site
inline constexpr int kParseGame = -30;       // "game": not hold'em, and none of the below
inline constexpr int kParseStud = -31;       // "stud"
inline constexpr int kParseRazz = -32;       // "razz"
inline constexpr int kParseOmaha = -33;      // "omaha"
inline constexpr int kParseNoParser = -50;   // "parser"

}  // namespace tarnwick
