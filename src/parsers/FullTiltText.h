#pragma once

// Small text helpers of the Full Tilt parser: containment tests in the
// manner of ParseUtils::scanForString, amount reads at a position, the
// reading of the stakes in either title layout, and the line clean-up and
// hero search shared by the whole parse and the live following.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "parsers/ParseUtils.h"
#include "parsers/Scanner.h"

namespace tarnwick::fttext {

// The text occurs in the line at `from` or later.
inline bool contains(std::string_view line, std::string_view s, int from = 0) {
  return ParseUtils::scanForString(s, line, from) >= 0;
}

// The first occurrence of the text lies after the first column.
inline bool containsAfterStart(std::string_view line, std::string_view s) {
  return ParseUtils::scanForString(s, line, 0) > 0;
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Money amount in cents at `pos` (see ParseUtils::getCashAmount); -1 unreadable.
inline int64_t readCashAt(std::string_view line, size_t pos) {
  if (pos > line.size()) return kUnreadableAmount;
  return ParseUtils::getCashAmount(line, pos).value;
}

// Chip amount at `pos` ("12,500", "$3"); `pos` moves past it. -1 unreadable.
inline int64_t readIntAt(std::string_view line, size_t& pos) {
  if (pos >= line.size()) return kUnreadableAmount;
  Scanner sc(line, pos);
  sc.setSkipsBlanks(false);
  int64_t v = ParseUtils::getIntAmount(sc);
  pos = sc.location();
  return v;
}
inline int64_t readIntAt(std::string_view line, size_t&& pos) {
  size_t p = pos;
  return readIntAt(line, p);
}

// A plain decimal integer at `pos` (no groups); -1 when none.
inline int64_t readPlainInt(std::string_view line, size_t& pos) {
  Scanner sc(line, pos);
  sc.setSkipsBlanks(false);
  int64_t v = 0;
  if (!sc.scanInt(&v)) return -1;
  pos = sc.location();
  return v;
}

inline std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// The limit a title states: 2 no limit, 3 pot limit, 1 limit.
inline int titleLimit(std::string_view title) {
  if (containsAfterStart(title, "No Limit") || containsAfterStart(title, " NL Hold'em")) return 2;
  if (containsAfterStart(title, "Pot Limit") || containsAfterStart(title, " PL Hold'em")) return 3;
  return 1;
}

// 0 for hold'em, else the game's error code (-30 other, -31 stud, -32 razz,
// -33 Omaha).
inline int unsupportedGameCode(std::string_view title) {
  int err = 0;
  return ParseUtils::unSupportedGame(title, &err) ? err : 0;
}

// The end of an amount written at `from`: its currency sign, digits, ","
// groups, "." decimals, and the "K" of thousands.
inline size_t endOfAmount(std::string_view title, size_t from) {
  size_t i = from;
  if (i < title.size() && title[i] == '$')
    ++i;
  else if (title.substr(std::min(i, title.size())).starts_with(kEuroSign))
    i += kEuroSign.size();
  while (i < title.size() && (isDigit(title[i]) || title[i] == ',' || title[i] == '.')) ++i;
  if (i < title.size() && title[i] == 'K') ++i;
  return i;
}

// A title's stakes may write thousands with "K" ("Table 11 - 50K/100K Ante
// 10000", play chips "500K/1000K", "1.5K/3K"): given the amount read from
// `from` on, in units of which `unitsPerOne` make one (1 for chips, 100 for
// cents), answers the amount the text writes with "K" when a "K" follows
// its digits (and ends the word), decimals included ("1.5K" is 1,500), else
// the amount unchanged. Unreadable amounts stay unreadable.
inline int64_t withThousandsWrittenK(std::string_view title, size_t from, int64_t amount,
                                     int64_t unitsPerOne = 1) {
  if (amount < 0) return amount;
  const size_t end = endOfAmount(title, from);
  if (end == from || title[end - 1] != 'K') return amount;
  if (end < title.size() && title[end] != '/' && title[end] != ' ') return amount;
  size_t i = from;
  while (i < end && !isDigit(title[i])) ++i;  // the currency sign
  const int64_t scale = 1000 * unitsPerOne;
  int64_t whole = 0;
  for (; i < end && (isDigit(title[i]) || title[i] == ','); ++i) {
    if (title[i] == ',') continue;
    if (whole > kMaxAmount / 10) return kUnreadableAmount;
    whole = whole * 10 + (title[i] - '0');
  }
  if (whole > kMaxAmount / scale) return kUnreadableAmount;
  int64_t value = whole * scale;
  if (i < end && title[i] == '.') {
    // Decimals down to the unit; finer ones are no amount of it.
    int64_t place = scale;
    for (++i; i < end && isDigit(title[i]); ++i) {
      place /= 10;
      value += (title[i] - '0') * place;
    }
  }
  return value;
}

// Titles of 2013 and later name the game before the stakes
// ("... - NL Hold'em - $0.01/$0.02 - ..."); older ones the stakes first.
// Given the position of a " - "-separated field, answers the position of the
// stakes: the field itself when it starts with an amount, else the next one.
inline size_t skipGameField(std::string_view title, size_t pos) {
  auto startsWithAmount = [&](size_t p) {
    if (p >= title.size()) return false;
    if (title[p] == '$')
      ++p;
    else if (title.substr(p).starts_with(kEuroSign))
      p += kEuroSign.size();
    return p < title.size() && isDigit(title[p]);
  };
  if (startsWithAmount(pos)) return pos;
  size_t dash = title.find(" - ", pos);
  if (dash == std::string_view::npos || !startsWithAmount(dash + 3)) return pos;
  return dash + 3;
}

// The time and date a title stamps its hand with ("... - 21:42:27 ET -
// 2010/05/02"): the first " - " field that begins with a time, and the
// date in the field after it (empty when written in words). False when
// the title has no time field.
inline bool titleTimeAndDate(std::string_view title, std::string_view& time,
                             std::string_view& date) {
  for (size_t at = title.find(" - "); at != std::string_view::npos;
       at = title.find(" - ", at + 3)) {
    const size_t from = at + 3;
    size_t d = from;
    while (d < title.size() && isDigit(title[d])) ++d;
    if (d == from || d - from > 2 || d >= title.size() || title[d] != ':') continue;
    time = title.substr(from, std::min(title.find(' ', from), title.size()) - from);
    date = {};
    const size_t next = title.find(" - ", from);
    if (next != std::string_view::npos && next + 3 < title.size() && isDigit(title[next + 3])) {
      size_t end = next + 3;
      while (end < title.size() && title[end] != ' ' && title[end] != '[') ++end;
      date = title.substr(next + 3, end - next - 3);
    }
    return true;
  }
  return false;
}

// The hero: the name in the first "Dealt to " line; false when none names one.
inline bool findHero(std::span<const std::string> lines, std::string& hero) {
  for (const std::string& l : lines) {
    if (!startsWith(l, "Dealt to ")) continue;
    int b = ParseUtils::cardsBracket(l, 9);
    if (b >= 9) {
      hero = l.substr(9, size_t(b) - 9);
      return true;
    }
  }
  return false;
}

// A first character of U+FDE9 or above (a byte-order mark or another mark)
// is dropped.
inline void removeLeadingMark(std::string& line) {
  // The first code point, decoded from UTF-8: U+FDE9 and above take three
  // or four bytes.
  const unsigned char c0 = static_cast<unsigned char>(line[0]);
  size_t len = c0 >= 0xF0 ? 4 : c0 >= 0xE0 ? 3 : 0;
  if (len == 0 || line.size() < len) return;
  char32_t cp = len == 4 ? (c0 & 0x07) : (c0 & 0x0F);
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(line[k]) & 0x3F);
  if (cp >= 0xFDE9) line.erase(0, len);
}

inline bool isBlankLine(const std::string& l) {
  return l.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace tarnwick::fttext
