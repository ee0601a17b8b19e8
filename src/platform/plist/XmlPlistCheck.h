#pragma once

// Checks made on the text of an XML property list before libplist reads it.
//
// libplist builds any nesting it is given, but frees and converts its node
// trees recursively: a file of some tens of thousands of nested arrays
// overflows the stack. The nesting of dictionaries and arrays is therefore
// counted on the text first, skipping comments, CDATA sections, processing
// instructions and the document type as libplist does, and a deeper file is
// refused.
//
// libplist also reads some values it cannot hold as other values without a
// word: an integer beyond 64 bits as 2^64-1 (and 2^64-1 as -1 once signed),
// a date outside 1932-2069 as 1932-12-13, a real or date that is no number
// or date as 0, and of a dictionary that repeats a key only the last value.
// Files whose every value matters (the bankroll) ask for the values and the
// keys to be checked as well.

#include <string>
#include <string_view>

namespace tarnwick {

// The dates libplist holds (32-bit seconds from 2001-01-01), in seconds
// since 1970-01-01 UTC: 1932-12-13 20:45:52 to 2069-01-19 03:14:07.
inline constexpr double kPlistFirstDate = -1169176448.0;
inline constexpr double kPlistLastDate = 3125790847.0;

struct XmlPlistCheck {
  // Deepest nesting of dictionaries and arrays allowed (the outermost one
  // is level 1).
  int maxDepth = 512;
  // Also refuse integers outside int64, reals that are not finite numbers
  // and dates that are not "YYYY-MM-DDTHH:MM:SSZ" from `firstDate` to
  // `lastDate` (seconds since 1970-01-01 UTC, within libplist's range).
  bool values = false;
  double firstDate = kPlistFirstDate;
  double lastDate = kPlistLastDate;
  // Also refuse a dictionary that holds a key twice (keys compared as
  // libplist reads them: entities, character references and CDATA decoded,
  // comments dropped).
  bool uniqueKeys = false;
};

// True when the text passes; otherwise false with `error` saying why.
bool checkXmlPlist(std::string_view text, const XmlPlistCheck& check, std::string* error);

// "1932-12-14 00:00 UTC" (seconds shown when not 0), for messages about
// dates that are refused.
std::string plistDateText(double unixSeconds);

}  // namespace tarnwick
