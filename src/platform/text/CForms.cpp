/*
 * Formats through vsnprintf while a scope object holds the calling thread on one shared "C"
 * locale; process-wide categories are set separately.
 */
#include "platform/text/CForms.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>

namespace tarnwick {
namespace {

locale_t cLocale() {
  // Made once and kept for the life of the process; "C" always exists.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return c;
}

}  // namespace

// uselocale returns the locale it replaces, so nested scopes must end in reverse order.
CLocaleScope::CLocaleScope() : old_(uselocale(cLocale())) {}

CLocaleScope::~CLocaleScope() { uselocale(old_); }

int snprintfC(char* buf, std::size_t size, const char* format, ...) {
  CLocaleScope c;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, size, format, args);
  va_end(args);
  return n;
}

std::string formatC(const char* format, ...) {
  CLocaleScope c;
  char small[128];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  std::string out;
  if (n < 0) {
    va_end(again);
    return out;
  }
  // n leaves out the closing NUL: 127 characters fit in small, while 128 need a second pass into
  // 129 bytes, the last then cut off.
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.assign(small, static_cast<std::size_t>(n));
  } else {
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(again);
  return out;
}

void useCFormsForNumbersAndDates() {
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_TIME, "C");
  std::setlocale(LC_COLLATE, "C");
}

std::string asciiLowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = asciiToLower(c);
  return out;
}

}  // namespace tarnwick
