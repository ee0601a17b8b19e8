#pragma once

// Text utilities shared by the hand-history parsers, the import driver, the
// hand search, the replayer and the bankroll window. Everything here is
// stateless and safe on any thread; whatever touches the hand under
// construction lives on HandBuilder (parsers/HandBuilder.h).
//
// Amount readers answer {value, hadDecimals}: the caller decides whether the
// decimals mark the session as having cents (HandBuilder::readCashAmount does
// that for a parser); a bankroll-window call touches no import state.
//
// Typical parser use:
//   int site = ParseUtils::getSite(lines);                 // 1, 2, 3, 80 or -10
//   auto firstId = ParseUtils::getHandIdIn(lines, site);   // "27853167512"
//   int err = 0;
//   if (ParseUtils::unSupportedGame(title, &err)) return err;   // -30..-33
//   Scanner sc(line); sc.scanPast("calls ");
//   int64_t chips = ParseUtils::getIntAmount(sc);          // -1 unreadable
//   Amount cash = ParseUtils::getCashAmount(sc);           // cents, -1 unreadable

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "parsers/Scanner.h"

namespace tarnwick {

// Site codes.
inline constexpr int kSiteFullTilt = 1;
inline constexpr int kSitePokerStars = 2;
inline constexpr int kSiteFullTiltFr = 3;
inline constexpr int kSiteTheta = 80;
inline constexpr int kSiteNone = -10;

// Title prefixes of the sites.
inline constexpr std::string_view kPokerStarsPrefix = "PokerStars Game #";
inline constexpr std::string_view kFullTiltPrefix = "Full Tilt Poker Game #";
inline constexpr std::string_view kFullTiltFrPrefix = "Full Tilt Poker.fr Game #";
inline constexpr std::string_view kFullTiltSummaryPrefix = "Full Tilt Poker Tournament Summary";

// Amounts read from hand histories are cents (cash) or chips. A value above
// this bound, or one whose digits overflow, is unreadable (-1).
inline constexpr int64_t kMaxAmount = 999'999'999'999;
inline constexpr int64_t kUnreadableAmount = -1;

struct Amount {
  int64_t value = kUnreadableAmount;  // cents; -1 unreadable
  bool hadDecimals = false;           // the amount counts as written with cents
  bool operator==(const Amount&) const = default;
};

// The longest session id, table name, player name or hand number taken
// from a hand history, in bytes: a hand that needs a longer one is refused,
// so that no text of outside size is copied into every record it names.
inline constexpr size_t kMaxNameBytes = 256;

// The euro sign in UTF-8.
inline constexpr std::string_view kEuroSign = "\xE2\x82\xAC";
// The pound sign in UTF-8 (a Windows-1252 file's 0xA3 is decoded to it).
inline constexpr std::string_view kPoundSign = "\xC2\xA3";


// A hand-search term of up to two cards (see getCardRanksAndSuits).
struct CardTerm {
  char rank1 = 0, suit1 = 0, rank2 = 0, suit2 = 0;
  bool operator==(const CardTerm&) const = default;
};

class ParseUtils {
 public:
  // Index of the first occurrence of `needle` in `line` at `offset` or later;
  // -1 when either is empty, the offset is outside the line, or none.
  // Callers test 0 for "starts with" and > 0 for "occurs after column 0".
  static int scanForString(std::string_view needle, std::string_view line, int offset = 0);

  // Where the stack of a seat line opens: the last " (" at `nameStart` or
  // later whose text begins with an amount (digits after any "$" or bytes of
  // a non-ASCII currency sign). A player's name may itself hold " (" ("Seat
  // 1: Ann (x) (1,500)"), and text may follow the stack ("(1500 in chips)
  // out of hand (moved ...)"). -1 when none begins an amount: the seat's
  // stack cannot be read ("(NaN)").
  static int stackParenthesis(std::string_view line, size_t nameStart);
  // Where the cards of a "Dealt to <name> [Xx Yy]" line open: the last " ["
  // at `nameStart` or later (the name may hold one); -1 when there is none.
  static int cardsBracket(std::string_view line, size_t nameStart);

  // Money amount at the scanner's position ("$12.34", "€0.5", "-$1.50",
  // "1,234"): "$", "€" and "," are skipped, "." starts the decimals, a blank,
  // ")" or the end of the line ends it, reading stops after the second
  // decimal. No decimals: x100; one decimal: x10. A leading "+"/"-" gives the
  // sign. hadDecimals: the amount had decimals or was closed by ")".
  // Does not move the scanner.
  static Amount getCashAmount(const Scanner& scanner);
  static Amount getCashAmount(std::string_view line, size_t pos);

  // Chip amount at the scanner's position ("12,500", "$3"): an optional "$" or
  // "€", then digits with "," thousands groups ("1,234,567"; "10, 20" ends at
  // the comma). Moves the scanner past the number. -1 when the scanner is at
  // the end, no digit stands there, or the value is too large.
  static int64_t getIntAmount(Scanner& scanner);

  // How many amounts the two readers above found out of range (digits that
  // overflow, or a value above kMaxAmount) on the calling thread so far. A
  // parse that fails tells by it a hand with such an amount from one cut
  // short: both read as unreadable (-1).
  static uint64_t outOfRangeAmounts();

  // printf format for a currency-unit value, from a fixed table: "%<w>.<p>f".
  static const char* getFloatFormat(double value);
  // The value formatted with getFloatFormat ("10", "12.50", "0.50").
  static std::string formatFloat(double value);
  // Cash stakes text of the session header ("ll"/"nb") from cents:
  // "1/2" when both are whole units, else "0.01/0.02".
  static std::string getBlindsText(int64_t smallBlindCents, int64_t bigBlindCents);

  // Site of a file's lines: 2 PokerStars, 3 Full Tilt .fr, 1 Full Tilt (80
  // when that first Full Tilt line holds "THETA Poker " at column 10 or
  // later), -10 none. Lines shorter than 30 characters are passed over.
  static int getSite(std::span<const std::string> lines);
  // Hand number of the first hand: the text after the site's title prefix up
  // to ": " (or the end). Titles without a number are passed over: nullopt
  // for site -10 or when no line with the prefix carries one.
  static std::optional<std::string> getHandIdIn(std::span<const std::string> lines, int site);
  // Whether a hand's lines (its title first) were written whole: they reach
  // its summary and a seat line after it. The last hand of a growing file
  // that was not is still being written; one that was and does not read is
  // damaged.
  static bool handWrittenWhole(std::span<const std::string> hand);
  // Whether the amount at `pos` (up to a blank, ")" or the end) is written
  // as one: currency signs, then digits with "," and "." only. A seat's
  // stack such as "$1.2x3" or "1x2" is unreadable, not the number it
  // starts with.
  static bool amountTextWellFormed(std::string_view line, size_t pos);

  // True (with *error set to -31 stud, -32 razz, -33 Omaha, -30 other) when
  // the title is not hold'em; false with *error 0 for hold'em. The game's
  // name stands between blanks, or after the "(" of a mixed game's title.
  static bool unSupportedGame(std::string_view title, int* error);
  // Game type of a title: 1 limit, 2 no limit, 3 pot limit hold'em; 11 Omaha,
  // 12 pot-limit and 14 no-limit other games; -31 stud, -32 razz, -30 other.
  static int getGameType(std::string_view title);

  // Whether a title's date ("2010/05/02") and time ("21:42:27" or "21:42")
  // name a moment the calendar has: a month of 1 to 12, a day of that
  // month, an hour of 0 to 23, minutes and seconds of 0 to 59. An empty
  // date or time (the title gives none, or writes it otherwise) is not
  // looked at. A hand stamped "25:61:61" or "2010/13/45" is damaged.
  static bool possibleDateAndTime(std::string_view date, std::string_view time);
  static bool possibleDate(std::string_view date);

  // Session type of a title: 1 cash, 2 tournament, 3 sit-and-go.
  static int getPSSessionTypeFromTitle(std::string_view title);
  static int getTHSessionTypeFromTitle(std::string_view title);
  static int getFTSessionTypeFromTitle(std::string_view title);
  static int getLPSessionTypeFromTitle(std::string_view title);

  // "A","K","Q","J","T","9".."2" and the wildcards "?","X","=".
  static bool isRankChar(char c);
  // "S","H","D","C" and the wildcards "?","X","=","-".
  static bool isSuitChar(char c);

  // 2..10 "second place".."tenth place"; anything else "first".
  static std::string finishingPlaceString(int place);

  // Reads a hand-search term: 0 not a card term (term untouched), 1 one card
  // (rank1, suit1), 2 two cards or a two-card pattern (all four), -1 a
  // contradictory term. "=" as a suit: suited; "-": offsuit; "?"/"X": any.
  static int getCardRanksAndSuits(std::string_view term, CardTerm* out);
};

// Line tests shared by the parsers and the import.
inline bool startsWith(std::string_view s, std::string_view p) { return s.starts_with(p); }
inline bool endsWith(std::string_view s, std::string_view p) { return s.ends_with(p); }
// Index of `needle` in `line` at `from` or later, -1 when none.
inline int indexOf(std::string_view line, std::string_view needle, size_t from = 0) {
  return ParseUtils::scanForString(needle, line, static_cast<int>(from));
}
// A keyword with a trailing blank also matches at the very end of the text
// (lines carry no trailing blanks once read).
inline bool beginsWithWord(std::string_view rest, std::string_view keyword) {
  if (startsWith(rest, keyword)) return true;
  if (!keyword.empty() && keyword.back() == ' ')
    return rest == keyword.substr(0, keyword.size() - 1);
  return false;
}

}  // namespace tarnwick
