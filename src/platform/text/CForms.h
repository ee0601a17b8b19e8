#pragma once

// Numbers and letters in one form whatever language the desktop is set to.
// The window program's toolkit adopts the user's locale for the whole
// process: under a German desktop printf writes 0.5 as "0,5", under a
// Turkish one tolower('I') is not 'i'. The headless import and the tests
// run in the "C" locale. What the program stores and prints must not depend
// on which of them started it, so the core formats numbers through the
// helpers here, which use the "C" locale of the calling thread only, and
// compares letters as ASCII; the window program also pins the C library's
// number, time and collation categories to "C" once its toolkit is up
// (useCFormsForNumbersAndDates). The bankroll window alone follows the
// user's separators, through the toolkit's own locale.

#include <cstddef>
#include <string>
#include <string_view>

#include <locale.h>

namespace tarnwick {

// While it lives, the C library works in the "C" locale on this thread
// (printf, strtod, strptime, the character classes), whatever the process
// locale is; the thread's earlier locale comes back at its end.
class CLocaleScope {
 public:
  CLocaleScope();
  ~CLocaleScope();
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t old_;
};

// snprintf in the "C" locale: a "." before the decimals and no grouping,
// whatever the process locale.
__attribute__((format(printf, 3, 4))) int snprintfC(char* buf, std::size_t size,
                                                     const char* format, ...);
// The same into a string of any length.
__attribute__((format(printf, 1, 2))) std::string formatC(const char* format, ...);

// Sets the C library's LC_NUMERIC, LC_TIME and LC_COLLATE of the process
// back to "C". The window program calls it right after its toolkit set the
// process locale from the environment; the toolkit's own locale
// (QLocale::system) still reads the user's setting from the environment.
// LC_CTYPE stays the user's: the toolkit's input of composed characters
// follows it, and the program's own letter tests below do not.
void useCFormsForNumbersAndDates();

// Letter tests and case changes of ASCII only: a byte of a multi-byte
// UTF-8 character is none of these, and 'I' lowers to 'i' in every locale.
constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isAsciiAlnum(char c) { return isAsciiDigit(c) || isAsciiAlpha(c); }
// The white space of the "C" locale: blank, tab, line feed, vertical tab,
// form feed and carriage return.
constexpr bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr char asciiToLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string asciiLowered(std::string_view s);

}  // namespace tarnwick
