#pragma once

// The process locale of a desktop set to another language, for one scope:
// what the window program's toolkit does at start-up (setlocale(LC_ALL,
// ...) from the user's setting), for the tests that check that the import
// and the texts do not follow it. The locales the tests use are generated
// by scripts/setup; a test whose locale is missing fails and says so rather
// than passing without having run.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace tarnwick::testing {

// German: a decimal comma and "." grouping, German month and day names.
inline constexpr const char* kGermanLocale = "de_DE.UTF-8";
// Turkish: a decimal comma, and 'I' lowers to a dotless i.
inline constexpr const char* kTurkishLocale = "tr_TR.UTF-8";

inline std::string missingLocaleText(const std::string& name) {
  return "the locale " + name + " is not installed; scripts/setup generates it";
}

class ProcessLocale {
 public:
  explicit ProcessLocale(const std::string& name) {
    if (const char* old = std::setlocale(LC_ALL, nullptr)) old_ = old;
    ok_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
  }
  ~ProcessLocale() { std::setlocale(LC_ALL, old_.c_str()); }
  ProcessLocale(const ProcessLocale&) = delete;
  ProcessLocale& operator=(const ProcessLocale&) = delete;

  bool ok() const { return ok_; }

 private:
  std::string old_ = "C";
  bool ok_ = false;
};

}  // namespace tarnwick::testing

// Sets the process locale `name` for the rest of the scope (as `var`);
// fails the test when the locale is not installed.
#define TARNWICK_USE_LOCALE(var, name)                    \
  ::tarnwick::testing::ProcessLocale var(name);           \
  ASSERT_TRUE(var.ok()) << ::tarnwick::testing::missingLocaleText(name)
