#include "platform/plist/XmlPlistCheck.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarnwick {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal integer with an optional sign that int64 holds.
bool validInteger(std::string_view s) {
  s = trimmed(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (!isDigit(c)) return false;
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return false;
    v = v * 10 + d;
  }
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return negative ? v <= limit + 1 : v <= limit;
}

// A finite decimal number.
bool validReal(std::string_view s) {
  s = trimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || !(isDigit(s.front()) || s.front() == '-' || s.front() == '.')) return false;
  double d = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(d);
}

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// "YYYY-MM-DDTHH:MM:SSZ" that libplist holds: seconds from 2001-01-01 that
// fit 32 bits.
bool validDate(std::string_view s) {
  s = trimmed(s);
  if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
      s[16] != ':' || s[19] != 'Z')
    return false;
  auto field = [&](size_t at, size_t n, int lo, int hi, int& out) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (!isDigit(s[i])) return false;
      v = v * 10 + (s[i] - '0');
    }
    out = v;
    return v >= lo && v <= hi;
  };
  int year, month, day, hour, minute, second;
  if (!field(0, 4, 0, 9999, year) || !field(5, 2, 1, 12, month) || !field(8, 2, 1, 31, day) ||
      !field(11, 2, 0, 23, hour) || !field(14, 2, 0, 59, minute) || !field(17, 2, 0, 59, second))
    return false;
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) return false;
  const std::int64_t unix = daysFromCivil(year, static_cast<unsigned>(month),
                                          static_cast<unsigned>(day)) *
                                86400 +
                            hour * 3600 + minute * 60 + second;
  const std::int64_t rel = unix - 978307200;
  return rel >= std::numeric_limits<std::int32_t>::min() &&
         rel <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

bool checkXmlPlist(std::string_view text, const XmlPlistCheck& check, std::string* error) {
  auto refuse = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  int depth = 0;
  size_t pos = 0;
  const size_t n = text.size();
  // Skips past `end` from `from`; false when it never comes.
  auto skipPast = [&](size_t from, std::string_view end) {
    const size_t at = text.find(end, from);
    if (at == std::string_view::npos) return false;
    pos = at + end.size();
    return true;
  };
  while (pos < n) {
    const size_t lt = text.find('<', pos);
    if (lt == std::string_view::npos) break;
    pos = lt + 1;
    if (text.substr(pos, 3) == "!--") {
      if (!skipPast(pos + 3, "-->")) return refuse("a comment is not closed");
      continue;
    }
    if (text.substr(pos, 8) == "![CDATA[") {
      if (!skipPast(pos + 8, "]]>")) return refuse("a CDATA section is not closed");
      continue;
    }
    if (text.substr(pos, 8) == "!DOCTYPE") {
      // Up to its ">", or, with an internal subset, up to "]>".
      const size_t stop = text.find_first_of("[>", pos + 8);
      if (stop == std::string_view::npos) return refuse("the document type is not closed");
      if (text[stop] == '>') {
        pos = stop + 1;
      } else if (!skipPast(stop, "]>")) {
        return refuse("the document type is not closed");
      }
      continue;
    }
    if (pos < n && text[pos] == '?') {
      if (!skipPast(pos + 1, "?>")) return refuse("a processing instruction is not closed");
      continue;
    }
    const bool closing = pos < n && text[pos] == '/';
    const size_t nameAt = closing ? pos + 1 : pos;
    size_t nameEnd = nameAt;
    while (nameEnd < n && !isSpace(text[nameEnd]) && text[nameEnd] != '>' && text[nameEnd] != '/')
      ++nameEnd;
    const std::string_view name = text.substr(nameAt, nameEnd - nameAt);
    const size_t gt = text.find('>', nameEnd);
    if (gt == std::string_view::npos) return refuse("a tag is not closed");
    const bool empty = !closing && text[gt - 1] == '/';
    pos = gt + 1;
    const bool container = name == "array" || name == "dict";
    if (closing) {
      if (container && depth > 0) --depth;
      continue;
    }
    if (container && !empty) {
      if (++depth > check.maxDepth)
        return refuse("it is nested more than " + std::to_string(check.maxDepth) + " levels deep");
      continue;
    }
    if (!check.values || empty) continue;
    const bool integer = name == "integer", real = name == "real", date = name == "date";
    if (!integer && !real && !date) continue;
    const size_t end = text.find('<', pos);
    if (end == std::string_view::npos) return refuse("a value is not closed");
    const std::string_view value = text.substr(pos, end - pos);
    const std::string shown(value.substr(0, 40));
    if (integer && !validInteger(value))
      return refuse("the integer \"" + shown + "\" is not a whole number within 64 bits");
    if (real && !validReal(value))
      return refuse("the real \"" + shown + "\" is not a finite number");
    if (date && !validDate(value))
      return refuse("the date \"" + shown + "\" is not a date between 1932 and 2069");
    pos = end;
  }
  return true;
}

}  // namespace tarnwick
