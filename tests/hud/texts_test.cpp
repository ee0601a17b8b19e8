// The HUD's texts: seat panel statistics, the data panel forms and money.

#include <gtest/gtest.h>

#include <limits>

#include "hud/HudTexts.h"

namespace tarnwick::hud {
namespace {

TEST(HudTexts, Percentages) {
  struct Case {
    std::int64_t n, d;
    const char* text;
  };
  // Small shares keep a decimal, larger ones are whole: 3/40 is 7.5%, 2/3 is 67%. The exact half
  // 12.5 from 1/8 goes down to 12%. No hands at all gives n/a, unlike 0 of 40, and a share above
  // one is not capped.
  const Case cases[] = {{3, 40, "7.5%"}, {4, 40, "10%"},   {0, 40, "0%"},
                        {1, 8, "12%"},   {2, 3, "67%"},    {40, 40, "100%"},
                        {0, 0, "n/a"},   {1, 300, "0.3%"}, {5, 4, "125%"}};
  for (const Case& c : cases) EXPECT_EQ(percentText(c.n, c.d), c.text) << c.n << "/" << c.d;
}

TEST(HudTexts, NumbersAndHandCounts) {
  EXPECT_EQ(numberText(7.3f), "7.3");
  EXPECT_EQ(numberText(150.6f), "151");
  // An exact half goes down here, whereas handCountText below takes 12500, or 12.5K, up to 13K.
  EXPECT_EQ(numberText(150.5f), "150");
  EXPECT_EQ(numberText(std::numeric_limits<float>::infinity()), "n/a");
  EXPECT_EQ(numberText(std::numeric_limits<float>::quiet_NaN()), "n/a");
  struct Case {
    std::int64_t n;
    const char* text;
  };
  for (const Case& c : {Case{999, "999"}, Case{1234, "1.2K"}, Case{12500, "13K"},
                        Case{12499, "12K"}, Case{1250000, "1.3M"}, Case{0, "0"}})
    EXPECT_EQ(handCountText(c.n), c.text) << c.n;
}

TEST(HudTexts, HoleCards) {
  EXPECT_EQ(holeCardsText("AS", "KH"), "A\u2660K\u2665");
  EXPECT_EQ(holeCardsText("TD", "2C"), "T\u26662\u2663");
  // Each card is translated on its own. An unknown or empty one becomes two dashes and a space,
  // while a known one has no space after it.
  EXPECT_EQ(holeCardsText("??", "??"), "-- -- ");
  EXPECT_EQ(holeCardsText("QC", "??"), "Q\u2663-- ");  // one card shown
  EXPECT_EQ(holeCardsText("", ""), "-- -- ");
}

// Base figures for the seat tests: 3 of 40 hands make 7.5% and 1 of 40 makes 2.5%.
SeatStats bob() {
  SeatStats s;
  s.name = "Bobby Tables";
  s.counts.thp = 40;
  s.counts.at(Count::vpp, 1) = 3;
  s.counts.at(Count::prp, 1) = 1;
  return s;
}

TEST(HudTexts, StatisticsOfASeat) {
  SeatStats s = bob();
  EXPECT_EQ(statText(kStatVpip, s), "7.5%");
  EXPECT_EQ(statText(kStatPreflopRaise, s), "2.5%");
  // prp stays at 1 and thp at 40, so the n/a below comes from vpp alone.
  s.counts.at(Count::vpp, 1) = 0;
  EXPECT_EQ(statText(kStatVpip, s), "0%");
  EXPECT_EQ(statText(kStatPreflopRaise, s), "n/a");  // no voluntary preflop hand

  struct Af {
    int br, calls;
    const char* text;
  };
  for (const Af& a : {Af{5, 2, "2.5"}, Af{3, 0, "inf."}, Af{0, 0, "n/a"}, Af{0, 4, "0.0"}}) {
    s.counts.at(Count::betraise, 0) = a.br;
    s.counts.at(Count::calls, 0) = a.calls;
    // The quotients are a field of their own derived from the counts, so they must be computed
    // again after each change. 5 bets to 2 calls give 2.5; bets without calls are infinite, and
    // neither gives no figure.
    s.afquotient = aggressionQuotients(s.counts);
    EXPECT_EQ(statText(kStatAggression, s), a.text) << a.br << ":" << a.calls;
  }
  s.mvalue = 7.3f;
  s.bbcount = 150.6f;
  EXPECT_EQ(statText(kStatM, s), "7.3");
  EXPECT_EQ(statText(kStatBigBlinds, s), "151");
  s.holeCards = {"AS", "KH"};
  EXPECT_EQ(statText(kStatHoleCards, s), "A\u2660K\u2665");
  EXPECT_EQ(statText(kStatHands, s), "40");
  s.counts.thp = 1234;
  EXPECT_EQ(statText(kStatHands, s), "1.2K");
  s.counts.thp = 40;
  // These ids, zero and a negative one included, give an empty text even though the seat has
  // figures.
  for (int empty : {0, 5, 11, 16, 21, 27, -3}) EXPECT_EQ(statText(empty, s), "") << empty;

  // Bets of a level over the streets seen, preflop included.
  s.counts.at(Count::ss, 1) = 9;
  s.counts.at(Count::ss, 2) = 3;
  s.counts.at(Count::ss, 3) = 1;
  s.counts.at(Count::b2, 0) = 1;
  // 1 / (9 + 3 + 1) is 7.69%, shown with one decimal; the 40 hands in thp play no part.
  EXPECT_EQ(statText(kStatTwoBet, s), "7.7%");
}

TEST(HudTexts, NameInsteadOfStatistics) {
  StatSlots none;
  const SeatStats s = bob();
  // A name cut to the panel shows that it is cut; a hidden name's seat
  // label keeps its number.
  struct Case {
    std::string name;
    NameRule rule;
    int seat;
    std::string shown;
  };
  // The limit is five characters, the ellipsis included: "Bobby" fits whole, "Bobby Tables" keeps
  // four letters. It counts characters, not bytes, as the two-byte É shows. Seats count from 0, so
  // seat 2 is labelled "Seat 3".
  const Case cases[] = {
      {"Bobby Tables", {}, 2, "Bobb\u2026"},
      {"k1tt9nM1n", {}, 2, "k1tt\u2026"},
      {"Bobby", {}, 2, "Bobby"},
      {"Anna", {}, 0, "Anna"},
      {"\u00c9mile Zola", {}, 0, "\u00c9mil\u2026"},
      {"Bobby Tables", {false, true, 0}, 2, "Seat 3"},
      {"Bobby Tables", {false, true, 0}, 9, "Seat 10"},
      {"Bobby Tables", {true, false, 2}, 2, "Hero"},
  };
  for (const Case& c : cases) {
    SeatStats seat = s;
    seat.name = c.name;
    EXPECT_EQ(statTexts(none, seat, c.seat, c.rule)[0], c.shown) << c.name << " at " << c.seat;
  }
  std::array<std::string, kStatSlots> texts;

  // Six zeros from the preferences stand for the default choice, not for empty slots as in the
  // default-constructed StatSlots above. Slot 0 then shows dashes because this seat has no hole
  // cards.
  const StatSlots defaults = StatSlots::fromPreferences({0, 0, 0, 0, 0, 0});
  texts = statTexts(defaults, s, 2, {});
  EXPECT_EQ(texts[0], "-- -- ");
  EXPECT_EQ(texts[1], "");
  EXPECT_EQ(texts[2], "7.5%");
  EXPECT_EQ(texts[5], "40");
}

TEST(HudTexts, DataPanelForms) {
  EXPECT_EQ(panelPercent(25.0f), "25.00");
  // 100 and 0 lose their decimals in this form; panelPlainPercent keeps them.
  EXPECT_EQ(panelPercent(100.0f), "100");
  EXPECT_EQ(panelPercent(0.0f), "0");
  EXPECT_EQ(panelPlainPercent(100.0f), "100.00");
  // A quotient of -1 marks the lack of calls, and the bet count then tells infinite from no
  // figure.
  EXPECT_EQ(panelAggression(-1.0f, 4, 0), "inf.");
  EXPECT_EQ(panelAggression(-1.0f, 0, 0), "-");
  EXPECT_EQ(panelAggression(0.5f, 2, 4), "0.50");
  EXPECT_EQ(panelAggression(0.0f, 0, 4), "0");
  EXPECT_EQ(panelStack(7.25f), "7.25");
  EXPECT_EQ(panelStack(123.6f), "124");
  // As in numberText, the exact half goes down.
  EXPECT_EQ(panelStack(123.5f), "123");
  EXPECT_EQ(panelStack(std::numeric_limits<float>::infinity()), "n/a");

  // 1 two-bet, 9 hands, 3 flops, 1 turn, 0 rivers: 1 / 13.
  SeatCounts c;
  c.thp = 9;
  c.at(Count::b2, 1) = 1;
  c.at(Count::ss, 2) = 3;
  c.at(Count::ss, 3) = 1;
  // The 9 preflop hands come from thp here, and the bet sits at index 1, where the statText check
  // above uses ss at 1 and b2 at 0. The result has two decimals and no percent sign.
  EXPECT_EQ(betLevelAverageText(c, Count::b2), "7.69");
  EXPECT_EQ(betLevelAverageText(SeatCounts{}, Count::b2), "-");

  struct Case {
    std::int64_t n;
    const char* text;
  };
  // The step to millions comes just before the round number: 999989 is still 1000.0K, 999990
  // already 1.000M.
  for (const Case& h : {Case{99999, "99999"}, Case{123456, "123.5K"}, Case{1234567, "1.235M"},
                        Case{999989, "1000.0K"}, Case{999990, "1.000M"}})
    EXPECT_EQ(panelHandCountText(h.n), h.text) << h.n;
}

TEST(HudTexts, Money) {
  struct Case {
    std::int64_t cents;
    int currency;
    const char* text;
  };
  // Amounts are in cents. Dollars are shortened for large sums, yet $1500.00 stays whole and one
  // cent below a million still reads $1000.00K. Euro amounts are written in full with a trailing
  // space, and pounds are shortened like dollars.
  const Case cases[] = {
      {123456789, 1, "$1.23M"},  {2500000, 1, "$25.00K"},
      {150000, 1, "$1500.00"},   {99999999, 1, "$1000.00K"},
      {100000000, 1, "$1.00M"},  {1234, 1, "$12.34"},
      {5, 1, "$0.05"},           {2500000, 2, "\u20ac25000.00 "},
      {1234, 2, "\u20ac12.34 "}, {123456789, 2, "\u20ac1234567.89 "},
      {1234, 3, "\u00a312.34"},  {2500000, 3, "\u00a325.00K"},
  };
  for (const Case& c : cases) EXPECT_EQ(moneyText(c.cents, c.currency), c.text) << c.cents;

  // Without the money flag the symbol and the cents are dropped: -1234 becomes -12. Both forms end
  // in a newline.
  EXPECT_EQ(resultText(-1234, true, 1), "-$12.34\n");
  EXPECT_EQ(resultText(-1234, false, 1), "-12\n");
  // Zero takes the plus sign.
  EXPECT_EQ(resultText(0, true, 1), "+$0.00\n");
  EXPECT_EQ(resultText(2500000, true, 2), "+\u20ac25000.00 \n");

  // The answer comes from the session id's text alone, and an id that says nothing about money
  // counts as not real.
  EXPECT_TRUE(isRealMoneySession("Aquila II Hold'em No Limit ($0.01/$0.02 USD)"));
  EXPECT_FALSE(isRealMoneySession("Aquila II (Play Money) Hold'em No Limit"));
  EXPECT_FALSE(isRealMoneySession("Short id"));
}

}  // namespace
}  // namespace tarnwick::hud
