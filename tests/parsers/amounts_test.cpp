/*
 * Checks how money and chip amounts are read from hand history text and how numbers are written
 * back as text. Tables pair each input with its expected result, and -1 stands for an amount that
 * can't be read. The cash reader takes a string or a scanner and leaves the scanner in place,
 * while the chip reader moves it, so those cases check the position too. HandBuilder adds a flag
 * that remembers whether an imported amount had cents.
 */
#include <gtest/gtest.h>

#include "parsers/HandBuilder.h"
#include "parsers/ParseUtils.h"
#include "parsers/Scanner.h"

namespace tarnwick {
namespace {

struct CashCase {
  const char* text;
  int64_t cents;
  bool hadDecimals;
};

TEST(CashAmount, ReadsMoneyAmounts) {
  const CashCase cases[] = {
      {"$12.34", 1234, true},
      {"$0.5", 50, true},
      {"$0.03", 3, true},
      {"$3 ", 300, false},
      {"$3", 300, false},
      {"\xE2\x82\xAC" "2)", 200, true},         // euro sign, 3 UTF-8 bytes
      {"\xE2\x82\xAC" "0.02 in chips", 2, true},
      {"-$1.50", -150, true},
      {"+$2", 200, false},
      {"$1,234.56", 123456, true},
      {"$12.345", 1234, true},                  // stops after the second decimal
      {"99999999999999", -1, false},            // too long: unreadable, no overflow
      {"$99999999999999999999999999.99", -1, false},
  };
  for (const CashCase& c : cases) {
    Amount a = ParseUtils::getCashAmount(c.text, 0);
    EXPECT_EQ(a.value, c.cents) << c.text;
    EXPECT_EQ(a.hadDecimals, c.hadDecimals) << c.text;
  }
}

TEST(CashAmount, ReadsAtTheScannerWithoutMovingIt) {
  Scanner sc("Seat 1: Bob ($12.34 in chips)");
  ASSERT_TRUE(sc.scanPast("("));
  size_t at = sc.location();
  EXPECT_EQ(ParseUtils::getCashAmount(sc).value, 1234);
  // Reading must not advance the scanner, so a caller that needs the text after the amount has to
  // move past it itself.
  EXPECT_EQ(sc.location(), at);
}

TEST(CashAmount, HasCentsFlagBelongsToTheImportOnly) {
  HandBuilder hand;
  // A bankroll-style call reads the amount and leaves the import's flag alone.
  EXPECT_EQ(ParseUtils::getCashAmount("$0.50", 0), (Amount{50, true}));
  EXPECT_FALSE(hand.amounts_have_cents);
  // Whole amounts leave the flag unchanged; an amount with cents sets it.
  EXPECT_EQ(hand.readCashAmount(Scanner("$3 ")), 300);
  EXPECT_FALSE(hand.amounts_have_cents);
  EXPECT_EQ(hand.readCashAmount(Scanner("$0.02")), 2);
  EXPECT_TRUE(hand.amounts_have_cents);
  EXPECT_EQ(hand.readCashAmount(Scanner("$3 ")), 300);
  // The flag is sticky: the whole amount "$3 " read after "$0.02" does not clear it.
  EXPECT_TRUE(hand.amounts_have_cents);
}

struct IntCase {
  const char* text;
  int64_t chips;
  // Counted in bytes, so the euro sign takes three and "40" after it ends at 5. Unreadable input
  // has a position too: 14 for the overlong digits, which are passed over, but 0 for "abc".
  size_t endsAt;  // scanner position afterwards
};

TEST(IntAmount, ReadsChipAmountsWithThousandsGroups) {
  const IntCase cases[] = {
      {"1,500 ", 1500, 5},
      {"1,234,567", 1234567, 9},
      {"10, 20", 10, 2},          // comma followed by a blank ends the number
      {"1,5", 1, 1},              // fewer than three characters from the comma
      {"$3", 3, 2},
      {"\xE2\x82\xAC" "40 ", 40, 5},
      {"12,500)", 12500, 6},
      {"99999999999999", -1, 14},  // too long: unreadable, no overflow
      {"9,999,999,999,999,999,999", -1, 25},
      {"abc", -1, 0},
      {"", -1, 0},
  };
  for (const IntCase& c : cases) {
    Scanner sc(c.text);
    EXPECT_EQ(ParseUtils::getIntAmount(sc), c.chips) << c.text;
    EXPECT_EQ(sc.location(), c.endsAt) << c.text;
  }
}

TEST(IntAmount, UnreadableAtTheEndOfTheLine) {
  Scanner sc("Bob: calls 500");
  ASSERT_TRUE(sc.scanPast("calls "));
  EXPECT_EQ(ParseUtils::getIntAmount(sc), 500);
  EXPECT_TRUE(sc.isAtEnd());
  // With nothing left to read the answer is -1, which keeps a missing amount distinct from a real
  // 0.
  EXPECT_EQ(ParseUtils::getIntAmount(sc), -1);
}

TEST(Scanner, ScansWithoutLocale) {
  Scanner sc("Seat 3: Jos\xC3\xA9 (1,5 in chips) 12.75");
  EXPECT_TRUE(sc.scanString("Seat"));
  int64_t seat = 0;
  EXPECT_TRUE(sc.scanInt(&seat));
  EXPECT_EQ(seat, 3);
  EXPECT_TRUE(sc.scanString(":"));
  std::string name;
  EXPECT_TRUE(sc.scanUpTo(" (", &name));
  EXPECT_EQ(name, "Jos\xC3\xA9");
  EXPECT_TRUE(sc.scanString("("));
  double v = 0;
  // The decimal sign is given with each call, so one scanner reads "1,5" here and "12.75" further
  // on.
  EXPECT_TRUE(sc.scanDecimal(&v, ','));
  EXPECT_DOUBLE_EQ(v, 1.5);
  EXPECT_FALSE(sc.scanInt(&seat));  // "in": no digits, position unchanged
  EXPECT_TRUE(sc.scanPast(")"));
  EXPECT_TRUE(sc.scanDecimal(&v, '.'));
  EXPECT_DOUBLE_EQ(v, 12.75);
  EXPECT_TRUE(sc.isAtEnd());
  EXPECT_FALSE(sc.scanUpTo("x", &name));
  EXPECT_FALSE(sc.scanPast("Seat"));

  Scanner big("99999999999999999999");
  // Twenty digits exceed int64_t. Unlike getIntAmount, a failed scanInt leaves the position at the
  // start.
  EXPECT_FALSE(big.scanInt(&seat));
  EXPECT_EQ(big.location(), 0u);
}

TEST(FloatFormat, WidthAndDecimalsFromFixedTable) {
  struct Case {
    double value;
    const char* format;
    const char* text;
  } cases[] = {
      {0, "%0.0f", "0"},       {0.5, "%0.2f", "0.50"},  {10, "%1.0f", "10"},
      {12.5, "%2.2f", "12.50"}, {100000, "%5.0f", "100000"}, {1000000, "%7.0f", "1000000"},
  };
  // The width in a format is only a minimum, so 100000 prints all six digits under "%5.0f".
  for (const Case& c : cases) {
    EXPECT_STREQ(ParseUtils::getFloatFormat(c.value), c.format) << c.value;
    EXPECT_EQ(ParseUtils::formatFloat(c.value), c.text) << c.value;
  }
  EXPECT_EQ(ParseUtils::getBlindsText(1, 2), "0.01/0.02");
  EXPECT_EQ(ParseUtils::getBlindsText(100, 200), "1/2");
  // Blinds are given in cents, and both sides share one style: 100 is written "1.00" beside
  // "0.50", but "1" beside "2".
  EXPECT_EQ(ParseUtils::getBlindsText(50, 100), "0.50/1.00");
}

}  // namespace
}  // namespace tarnwick
