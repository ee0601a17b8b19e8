// The print of a run of bytes: the same whatever pieces the bytes come in,
// and another one for bytes that differ anywhere, in length or in a single
// bit, including a run cut or grown by zero bytes.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/text/BytesPrint.h"

namespace tarnwick {
namespace {

std::string sample(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>((i * 131 + 7) % 256);
  return s;
}

TEST(BytesPrint, AnySplitGivesThePrintOfTheWhole) {
  const std::string whole = sample(61);
  const std::uint64_t expected = BytesPrint::of(whole);
  for (std::size_t a = 0; a <= whole.size(); ++a)
    for (std::size_t b = a; b <= whole.size(); b += 3) {
      BytesPrint p;
      p.add(std::string_view(whole).substr(0, a));
      p.add(std::string_view(whole).substr(a, b - a));
      p.add(std::string_view(whole).substr(b));
      ASSERT_EQ(p.value(), expected) << a << " " << b;
      ASSERT_EQ(p.length(), whole.size());
    }
  // One byte at a time, and the print taken on the way does not disturb it.
  BytesPrint p;
  for (char c : whole) {
    p.add(std::string_view(&c, 1));
    (void)p.value();
  }
  EXPECT_EQ(p.value(), expected);
}

TEST(BytesPrint, BytesThatDifferGiveAnotherPrint) {
  const std::string base = sample(40);
  std::set<std::uint64_t> prints{BytesPrint::of(base)};
  std::size_t made = 1;
  auto add = [&](const std::string& s) {
    prints.insert(BytesPrint::of(s));
    ++made;
  };
  for (std::size_t i = 0; i < base.size(); ++i)
    for (int bit : {0, 7}) {
      std::string s = base;
      s[i] = static_cast<char>(s[i] ^ (1 << bit));
      add(s);
    }
  for (std::size_t n = 0; n < base.size(); ++n) add(base.substr(0, n));
  for (std::size_t zeros = 1; zeros <= 9; ++zeros) {
    add(base + std::string(zeros, '\0'));
    add(std::string(zeros, '\0'));
  }
  // Two words swapped.
  add(base.substr(8, 8) + base.substr(0, 8) + base.substr(16));
  EXPECT_EQ(prints.size(), made);
}

}  // namespace
}  // namespace tarnwick
