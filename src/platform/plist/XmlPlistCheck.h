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
// or date as 0. Files whose every value matters (the bankroll) ask for the
// values to be checked as well.

#include <string>
#include <string_view>

namespace tarnwick {

struct XmlPlistCheck {
  // Deepest nesting of dictionaries and arrays allowed (the outermost one
  // is level 1).
  int maxDepth = 512;
  // Also refuse integers outside int64, reals that are not finite numbers
  // and dates that are not "YYYY-MM-DDTHH:MM:SSZ" within libplist's range.
  bool values = false;
};

// True when the text passes; otherwise false with `error` saying why.
bool checkXmlPlist(std::string_view text, const XmlPlistCheck& check, std::string* error);

}  // namespace tarnwick
