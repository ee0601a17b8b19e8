// Numbers and letters in the "C" forms whatever the process locale: the
// window program's toolkit takes the desktop's language (a decimal comma in
// German and Turkish, a dotless i in Turkish), the headless import does not.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/ProcessLocale.h"
#include "platform/text/CForms.h"

namespace tarnwick {
namespace {

TEST(CForms, NumbersAndLettersAreTheSameUnderEveryLanguage) {
  for (const char* language : {"C", testing::kGermanLocale, testing::kTurkishLocale}) {
    SCOPED_TRACE(language);
    TARNWICK_USE_LOCALE(locale, language);
    char buf[32];
    ASSERT_EQ(snprintfC(buf, sizeof buf, "%c%1.2f", 'c', 0.09), 5);
    EXPECT_STREQ(buf, "c0.09");
    EXPECT_EQ(formatC("%3.1f%%", 66.66), "66.7%");
    // Longer than the first buffer the text is made in.
    const std::string longer = formatC("%0300.2f", 1234.5);
    EXPECT_EQ(longer.size(), 300u);
    EXPECT_EQ(longer.substr(292), "01234.50");
    EXPECT_EQ(asciiLowered("FULLTILTPOKER.EXE"), "fulltiltpoker.exe");
    EXPECT_EQ(asciiLowered("\xC4\xB0Z"), "\xC4\xB0z");  // "İZ": only ASCII letters change
    EXPECT_FALSE(isAsciiAlnum('\xC4'));
    EXPECT_TRUE(isAsciiSpace('\r'));
  }
}

// The "C" forms hold for the scope only: the thread's locale comes back.
TEST(CForms, TheScopeGivesTheThreadsLocaleBack) {
  TARNWICK_USE_LOCALE(locale, testing::kGermanLocale);
  char buf[16];
  {
    CLocaleScope c;
    std::snprintf(buf, sizeof buf, "%.1f", 0.5);
    EXPECT_STREQ(buf, "0.5");
  }
  std::snprintf(buf, sizeof buf, "%.1f", 0.5);
  EXPECT_STREQ(buf, "0,5");
}

}  // namespace
}  // namespace tarnwick
