// Caseless beginnings and ends of names: code point by code point under
// simple case folding, with the bytes of the text that a beginning covered.

#include <gtest/gtest.h>

#include "platform/text/TextMatch.h"

namespace tarnwick {
namespace {

TEST(TextAffix, BeginningsAndTheBytesTheyCover) {
  struct Case {
    std::string text, affix;
    bool match;
    std::size_t bytes;
  } cases[] = {
      {"Jos\xC3\xA9 K", "JOS\xC3\x89", true, 5},
      {"JOS\xC3\x89 k AK", "jos\xC3\xA9 k", true, 7},
      {"\xE2\x84\xAA" "ate", "kate", true, 6},  // the Kelvin sign folds to k
      {"\xFF" "ab", "\xFF" "A", true, 2},        // an invalid byte is itself
      {"Bob", "bob smith", false, 0},
      {"Bob", "", false, 0},
      {"", "b", false, 0},
      {"\xC3", "\xC3\xA9", false, 0},
  };
  for (const auto& c : cases) {
    std::size_t bytes = 0;
    EXPECT_EQ(startsWithIgnoringCase(c.text, c.affix, &bytes), c.match) << c.text << " " << c.affix;
    if (c.match) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
}

TEST(TextAffix, Ends) {
  EXPECT_TRUE(endsWithIgnoringCase("Winston", "INSTON"));
  EXPECT_TRUE(endsWithIgnoringCase("Zo\xC3\xAB", "O\xC3\x8B"));
  EXPECT_FALSE(endsWithIgnoringCase("Winston", ""));
  EXPECT_FALSE(endsWithIgnoringCase("ab", std::string(10000, 'b')));
  EXPECT_FALSE(endsWithIgnoringCase("Winston", "Winstonx"));
}

}  // namespace
}  // namespace tarnwick
