/*
 * Checks the text of an XML property list in one forward scan, without building a tree, so that
 * limits can be applied before libplist parses it. checkXmlPlist walks from one "<" to the next,
 * skips comments, CDATA, the document type and processing instructions, and counts open arrays and
 * dictionaries. On request it also gathers the keys of each open dictionary, decoded by keyText,
 * and tests the text of integers, reals and dates. The first breach ends the scan with a reason in
 * error; elements it does not know are passed over, so a pass does not mean the text is a
 * well-formed plist.
 */
#include "platform/plist/XmlPlistCheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <limits>
#include <set>
#include <vector>

#include "platform/time/CivilTime.h"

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
    // Tests before multiplying, so v never wraps: with v at 1844674407370955161 a digit 5 still
    // fits and a 6 is refused.
    if (v > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return false;
    v = v * 10 + d;
  }
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative range reaches one further: -9223372036854775808 passes, 9223372036854775808 does
  // not.
  return negative ? v <= limit + 1 : v <= limit;
}

// A finite decimal number.
bool validReal(std::string_view s) {
  s = trimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // Keeps out the words inf and nan, which from_chars would read; -inf passes here and is stopped
  // by isfinite below.
  if (s.empty() || !(isDigit(s.front()) || s.front() == '-' || s.front() == '.')) return false;
  double d = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(d);
}

// The seconds since 1970-01-01 UTC of a "YYYY-MM-DDTHH:MM:SSZ" text.
std::optional<std::int64_t> dateSeconds(std::string_view s) {
  s = trimmed(s);
  if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
      s[16] != ':' || s[19] != 'Z')
    return std::nullopt;
  // Reads n digits starting at `at` and checks them against lo and hi, both allowed. The calls
  // below are joined with ||, so the first bad field returns before an unset variable is used.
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
    return std::nullopt;
  // Only now are year and month known to be in range; 2009-02-30 passes the 1 to 31 test and is
  // refused here.
  if (day > daysInMonth(year, month)) return std::nullopt;
  return civilDaysFromDate(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// Appends the UTF-8 form of a character code (nothing for one that is no
// character).
void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The lead byte carries the top bits and each following byte six more: 0xE9 becomes C3 A9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// An entity or character reference without its "&" and ";", decoded into
// `out`; false when it is none of them.
bool appendReference(std::string& out, std::string_view ref) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
  for (const auto& [name, c] : kNamed)
    if (ref == name) {
      out += c;
      return true;
    }
  if (ref.size() < 2 || ref[0] != '#') return false;
  const bool hex = ref[1] == 'x' || ref[1] == 'X';
  const std::string_view digits = ref.substr(hex ? 2 : 1);
  std::uint32_t code = 0;
  // The whole of digits must be read and must fit 32 bits: "#x41" and "#65" both give "A", while
  // "#6z" is refused.
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return false;
  appendUtf8(out, code);
  return true;
}

// The key of a "<key>" element whose text starts at `pos`, as libplist
// reads it; `pos` ends past its "</key>". nullopt when the element holds
// other markup or is not closed.
std::optional<std::string> keyText(std::string_view text, size_t& pos) {
  std::string key;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '<') {
      const std::string_view rest = text.substr(pos);
      if (rest.substr(0, 6) == "</key>") {
        pos += 6;
        return key;
      }
      const bool comment = rest.substr(0, 4) == "<!--";
      const bool cdata = rest.substr(0, 9) == "<![CDATA[";
      if (!comment && !cdata) return std::nullopt;
      const size_t from = pos + (comment ? 4 : 9);
      const size_t stop = text.find(comment ? "-->" : "]]>", from);
      if (stop == std::string_view::npos) return std::nullopt;
      // CDATA text is taken as it stands, with no references decoded; a comment adds nothing, so
      // the text on both sides of it joins into one key.
      if (cdata) key.append(text.substr(from, stop - from));
      pos = stop + 3;
    } else if (c == '&') {
      const size_t semi = text.find(';', pos);
      // A "&" that starts no known reference is kept as a plain character, and reading goes on
      // right after it. The limit of 12 still leaves room for "&#x10FFFF;", where the distance is
      // 9.
      if (semi == std::string_view::npos || semi - pos > 12 ||
          !appendReference(key, text.substr(pos + 1, semi - pos - 1))) {
        key += c;
        ++pos;
      } else {
        pos = semi + 1;
      }
    } else {
      key += c;
      ++pos;
    }
  }
  return std::nullopt;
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
  // With uniqueKeys: the keys met in each open container (arrays hold none).
  struct Open {
    explicit Open(bool dict) : isDict(dict) {}
    bool isDict;
    std::set<std::string, std::less<>> keys;
  };
  // Filled only with uniqueKeys. Arrays get an entry too, so that each closing tag pops the entry
  // of its own container and keys after a nested array still go to the outer dictionary.
  std::vector<Open> dictKeys;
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
    // These sections are passed over whole, so a dict tag quoted in a comment or in CDATA does not
    // count as nesting.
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
    // A self-closing array or dict opens nothing: no closing tag follows that would lower the
    // depth again.
    const bool empty = !closing && text[gt - 1] == '/';
    pos = gt + 1;
    const bool container = name == "array" || name == "dict";
    if (closing) {
      // The guard keeps a stray closing tag from driving depth below zero, which would let later
      // nesting go past the limit.
      if (container && depth > 0) --depth;
      if (container && !dictKeys.empty()) dictKeys.pop_back();
      continue;
    }
    if (container && !empty) {
      // With a limit of 512, the 512th open container passes and the 513th is refused.
      if (++depth > check.maxDepth)
        return refuse("it is nested more than " + std::to_string(check.maxDepth) + " levels deep");
      if (check.uniqueKeys) dictKeys.emplace_back(name == "dict");
      continue;
    }
    if (check.uniqueKeys && name == "key" && !dictKeys.empty() && dictKeys.back().isDict) {
      // keyText moves pos past the closing tag. Keys are compared as decoded, so "a&amp;b" and
      // "a&#38;b" count as the same key; a self-closing key element is the empty key.
      auto key = empty ? std::optional<std::string>("") : keyText(text, pos);
      if (!key) return refuse("a key is not plain text");
      if (!dictKeys.back().keys.insert(*key).second)
        return refuse("a dictionary holds the key \"" + key->substr(0, 40) + "\" twice");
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
    if (date) {
      // Never wider than what libplist holds.
      const double first = std::max(check.firstDate, kPlistFirstDate);
      const double last = std::min(check.lastDate, kPlistLastDate);
      const auto seconds = dateSeconds(value);
      // Both ends of the range are allowed.
      if (!seconds || static_cast<double>(*seconds) < first ||
          static_cast<double>(*seconds) > last)
        return refuse("the date \"" + shown + "\" is not a date between " +
                      plistDateText(first) + " and " + plistDateText(last));
    }
    // Stops at the "<" rather than after it, so the next round handles that tag.
    pos = end;
  }
  return true;
}

std::string plistDateText(double unixSeconds) {
  const auto t = static_cast<std::int64_t>(std::floor(unixSeconds));
  // In C++ % keeps the sign, so seconds before 1970 are brought into 0 to 59: t = -1 gives second
  // 59, and (t - second) / 60 is exactly -1 minute.
  const std::int64_t second = ((t % 60) + 60) % 60;
  const CivilDateTime c = civilDateTime((t - second) / 60);
  char buf[48];
  if (second == 0)
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d UTC", c.year, c.month, c.day, c.hour,
                  c.minute);
  else
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d UTC", c.year, c.month, c.day,
                  c.hour, c.minute, static_cast<int>(second));
  return buf;
}

}  // namespace tarnwick
