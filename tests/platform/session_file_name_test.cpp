/*
 * Checks how a session id becomes a file name: separators and control characters turn into dots,
 * dot-only results become empty, and overlong names are shortened with a hash.
 */
#include <gtest/gtest.h>

#include "platform/paths/SessionFileName.h"

namespace tarnwick {
namespace {

TEST(SessionFileName, ReplacesSeparatorsAndControlCharacters) {
  struct Case {
    // std::string rather than a C string, so an id can carry a NUL byte in its middle.
    std::string id, name;
  } cases[] = {
      {"Aludra IV Hold'em No Limit ($0.01/$0.02) - 2009/05/12 14:30:00 ET",
       "Aludra IV Hold'em No Limit ($0.01.$0.02) - 2009.05.12 14.30.00 ET"},
      {"123456789", "123456789"},
      {"1234567/../../x", "1234567.......x"},
      {"a\\b", "a.b"},
      {std::string("a\0b\tc", 5), "a.b.c"},
      {"Jos\xC3\xA9", "Jos\xC3\xA9"},
      {".", ""},
      {"..", ""},
      {"", ""},
      {"./", ""},  // ".." after replacement: refused
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sessionFileName(c.id), c.name) << c.id;
  }
}

TEST(SessionFileName, LongNamesAreCutOnACharacterBoundaryWithAHash) {
  std::string a(150, 'x');
  for (int i = 0; i < 60; ++i) a += "\xC3\xA9";  // 120 more bytes
  // 271 bytes against 270, equal up to the last, so cut names can differ only through the hash.
  std::string b = a + "y";
  std::string na = sessionFileName(a), nb = sessionFileName(b);
  EXPECT_LE(na.size(), 200u);
  EXPECT_NE(na, nb);
  // Every byte sequence before the hash is whole UTF-8.
  size_t dash = na.rfind('-');
  ASSERT_NE(dash, std::string::npos);
  std::string head = na.substr(0, dash);
  // A cut inside a two-byte character would leave an odd length.
  EXPECT_EQ(head.size() % 2, 0u);  // 150 ASCII + whole two-byte characters
}

}  // namespace
}  // namespace tarnwick
