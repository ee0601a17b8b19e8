#pragma once

// Error codes a site parser leaves for the import driver, which maps them to
// the error words of a session entry ("truncated", "corrupted", ...). The
// numbers are the ones stored files and older data know; they stay as they
// are.

namespace tarnwick {

enum ParseError : int {
  kParseOk = 0,
  kParseTruncated = -1,       // "truncated": the lines end inside a hand, ...
  kParseCorrupted = -2,       // "corrupted": unreadable post, < 2 seats, ...
  kParseSummary = -6,         // "summary"
  kParseSite = -10,           // "site": no parser for the site
  kParsePokerStarsSite = -11, // "pokerstars"
  kParseParty = -12,          // "party"
  kParseDoyles = -13,         // "doyles"
  kParseUltimate = -14,       // "ultimate"
  kParseSession = -20,        // "session": the session file could not be written
  kParseGame = -30,           // "game": not hold'em, and none of the below
  kParseStud = -31,           // "stud"
  kParseRazz = -32,           // "razz"
  kParseOmaha = -33,          // "omaha"
  kParseEuroBuyin = -34,      // no word: a euro tournament buy-in that does not read
  kParseNoParser = -50,       // "parser"
  kParseAmount = -60,         // "amount": an amount too large to be real
};

}  // namespace tarnwick
