// The HUD's texts (see HudTexts.h): seat panel statistics, data panel
// forms and money.

#include "hud/HudTexts.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "model/CashCurrency.h"
#include "platform/text/CForms.h"

namespace tarnwick::hud {

std::string formatText(const char* format, ...) {
  CLocaleScope c;  // "0.5", whatever the desktop's language
  char buf[64];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  // A negative count means the formatting itself failed; the caller then gets an empty text
  // instead of whatever the buffer holds.
  if (n < 0) return {};
  // vsnprintf returns the length the complete text needs, not what it wrote, so a result of 64 or
  // more is cut to the 63 bytes that fit in front of the terminator.
  return std::string(buf, static_cast<std::size_t>(n) < sizeof buf ? n : sizeof buf - 1);
}

namespace {

// The whole part, plus one when the fraction is above one half.
long long roundDown5(double v) {
  // trunc cuts toward zero, so 12.5 stays 12 and 12.6 becomes 13. Below zero the difference is
  // never positive and the fraction is simply dropped. The value must be finite, because the cast
  // has no defined result otherwise.
  const double t = std::trunc(v);
  return static_cast<long long>(t) + (v - t > 0.5 ? 1 : 0);
}

// "AS" becomes the rank letter followed by the spade sign. A string too short to hold a rank and a
// suit gives the placeholder with its trailing blank, and a second letter other than H, S or D
// falls through to clubs.
std::string cardText(const std::string& card) {
  if (card.size() < 2) return "-- ";
  std::string out(1, card[0]);
  switch (card[1]) {
    case 'H': out += "\u2665"; break;
    case 'S': out += "\u2660"; break;
    case 'D': out += "\u2666"; break;
    default: out += "\u2663"; break;
  }
  return out;
}

// The first `n` characters (code points) of a UTF-8 text.
std::string firstCharacters(const std::string& s, std::size_t n) {
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    // Steps over the lead byte, then over its continuation bytes (binary 10xxxxxx), so i stands on
    // a character boundary after each round and substr cannot split a character.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return s.substr(0, i);
}

// Counts the bytes that are not continuation bytes, which is one for each character of well-formed
// UTF-8.
std::size_t characterCount(const std::string& s) {
  std::size_t count = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

}  // namespace

std::string percentText(std::int64_t n, std::int64_t d) {
  if (d == 0) return "n/a";
  const float v = static_cast<float>(n) / static_cast<float>(d) * 100.0f;
  // 1 of 8 is 12.5 and prints as 12%, while 1 of 30 prints as 3.3%. An exact zero takes the
  // whole-number form too, so it reads 0% and not 0.0%.
  if (v >= 10.0f || v == 0.0f) return formatText("%lld%%", roundDown5(v));
  return formatText("%1.1f%%", static_cast<double>(v));
}

std::string numberText(float value) {
  // This test has to come first: a NaN fails the comparison with 100 as infinity does, and both
  // would reach the whole-number cast in roundDown5.
  if (!std::isfinite(value)) return "n/a";
  if (value < 100.0f) return formatText("%2.1f", static_cast<double>(value));
  return formatText("%lld", roundDown5(value));
}

std::string handCountText(std::int64_t n) {
  if (n <= 999) return formatText("%lld", static_cast<long long>(n));
  if (n <= 9999) return formatText("%1.1fK", static_cast<double>(n) / 1000.0);
  if (n <= 999999) {
    // Adding half a unit before the integer division rounds halves up, unlike roundDown5: 12,500
    // becomes 13,000 and prints as 13K, 12,499 prints as 12K.
    const std::int64_t up = n % 1000 >= 500 ? n + 500 : n;
    return formatText("%lldK", static_cast<long long>(up / 1000));
  }
  // The same half-up step in units of 100,000: 1,250,000 is raised to 1,300,000 and prints as
  // 1.3M. A raised value ends up less than half a unit past the next step, so the format does not
  // round it up again.
  const std::int64_t up = n % 100000 >= 50000 ? n + 50000 : n;
  return formatText("%2.1fM", static_cast<double>(up) / 1000000.0);
}

std::string holeCardsText(const std::string& first, const std::string& second) {
  if (first.size() < 2 || first == "??") return "-- -- ";
  // A seat that showed one card: the other is not known.
  if (second == "??") return cardText(first) + "-- ";
  // A second card that is missing altogether gets its placeholder from cardText.
  return cardText(first) + cardText(second);
}

std::string shownName(const std::string& name, int seat, const NameRule& rule) {
  // The check for a non-negative seat keeps a seat of -1 from matching the heroSeat default of -1,
  // which means that no hero is set.
  const bool hero = seat >= 0 && seat == rule.heroSeat;
  if (rule.hideHero) return hero ? "Hero" : name;
  // The label counts seats from one, so index 3 reads "Seat 4".
  if (rule.hideAll) return hero ? "Hero" : formatText("Seat %d", seat + 1);
  return name;
}

// The second argument of at is the street: 0 for all streets, 1 for preflop, 2 for the flop. Empty
// denominators are left to percentText, which answers "n/a".
std::string statText(int statId, const SeatStats& seat) {
  const SeatCounts& c = seat.counts;
  const std::int64_t seen = c.streets1to4(Count::ss);
  switch (statId) {
    case kStatVpip: return percentText(c.at(Count::vpp, 1), c.thp);
    case kStatPreflopRaise:
      // Without a single vpp count the raise percentage reads "n/a" instead of 0%.
      if (c.at(Count::vpp, 1) == 0 || c.thp == 0) return "n/a";
      return percentText(c.at(Count::prp, 1), c.thp);
    case kStatAggression:
      // A negative quotient is a marker, not a value: with bets, raises or calls counted the text
      // is "inf.", with none of them "n/a".
      if (seat.afquotient[0] >= 0) return formatText("%3.1f", static_cast<double>(seat.afquotient[0]));
      return c.at(Count::betraise, 0) != 0 || c.at(Count::calls, 0) != 0 ? "inf." : "n/a";
    case kStatFlopsSeen: return percentText(c.at(Count::ss, 2), c.thp);
    case kStatContinuationBet: return percentText(c.at(Count::bc, 2), c.at(Count::ss, 2));
    case kStatOneBet: return percentText(c.at(Count::b1, 0), seen);
    case kStatTwoBet: return percentText(c.at(Count::b2, 0), seen);
    case kStatThreeBet: return percentText(c.at(Count::b3, 0), seen);
    case kStatFourBet: return percentText(c.at(Count::b4, 0), seen);
    case kStatUncalled: return percentText(c.at(Count::ubp, 0), c.thp);
    case kStatAllIn: return percentText(c.at(Count::ai, 0), c.thp);
    case kStatShowdowns: return percentText(c.sd, c.thp);
    case kStatShowdownsWon: return percentText(c.swp, c.sd);
    case kStatHoleCards: return holeCardsText(seat.holeCards[0], seat.holeCards[1]);
    case kStatM: return numberText(seat.mvalue);
    case kStatBigBlinds: return numberText(seat.bbcount);
    case kStatHands: return handCountText(c.thp);
    // Folds to a continuation bet are taken from the flop alone, while the four bet levels below
    // use the all-streets counts.
    case kStatFoldToCbet: return percentText(c.at(Count::fc, 2), c.at(Count::bcfaced, 2));
    case kStatFoldToOneBet: return percentText(c.at(Count::f1, 0), c.at(Count::b1faced, 0));
    case kStatFoldToTwoBet: return percentText(c.at(Count::f2, 0), c.at(Count::b2faced, 0));
    case kStatFoldToThreeBet: return percentText(c.at(Count::f3, 0), c.at(Count::b3faced, 0));
    case kStatFoldToFourBet: return percentText(c.at(Count::f4, 0), c.at(Count::b4faced, 0));
    default: return {};
  }
}

std::array<std::string, kStatSlots> statTexts(const StatSlots& slots, const SeatStats& seat,
                                              int seatIndex, const NameRule& names) {
  std::array<std::string, kStatSlots> texts;
  for (int k = 0; k < kStatSlots; ++k) texts[k] = statText(slots.id(k), seat);
  // This runs after the loop because the name has to replace the text that statText gave slot 0.
  if (slots.filledCount() == 0) {
    // A name longer than five characters keeps its first four and an
    // ellipsis; "Seat %d" of hidden names is a label and stays whole.
    const std::string name = shownName(seat.name, seatIndex, names);
    // A text that differs from the seat's own name can only be a label made by shownName.
    const bool hidden = name != seat.name;
    // A name of six characters is cut to four and the ellipsis; one of exactly five stays whole.
    texts[0] = !hidden && characterCount(name) > 5 ? firstCharacters(name, 4) + "\u2026" : name;
  }
  return texts;
}

std::string panelPercent(float x) {
  if (x <= 0.0f) return "0";
  if (x >= 100.0f) return "100";
  return formatText("%3.2f", static_cast<double>(x));
}

// A value of 150 prints as 150.00 here, where panelPercent would stop at 100.
std::string panelPlainPercent(float x) {
  if (x <= 0.0f) return "0";
  return formatText("%3.2f", static_cast<double>(x));
}

std::string panelAggression(float a, std::int64_t br, std::int64_t c) {
  // The same negative marker as in statText, but the case without any action is a dash here.
  if (a < 0.0f) return br != 0 || c != 0 ? "inf." : "-";
  if (a == 0.0f) return "0";
  if (a >= 100.0f) return "100";
  return formatText("%3.2f", static_cast<double>(a));
}

// Lets the data panels round exactly as the seat panels do: 37.5 gives 37.
std::int64_t roundedHalfDown(double v) { return roundDown5(v); }

std::string panelStack(float value) {
  if (!std::isfinite(value)) return "n/a";
  if (value >= 100.0f) return formatText("%lld", roundDown5(value));
  return formatText("%3.2f", static_cast<double>(value));
}

std::string betLevelAverageText(const SeatCounts& counts, Count level) {
  if (counts.thp == 0) return "-";
  // Each hand counts once for its preflop street, so the hands stand in for it in the sum. With
  // 100 hands and 30, 15 and 5 later streets seen, 6 bets are 6 of 150 and print as 4.00. The
  // check above keeps the divisor from being zero.
  const std::int64_t d =
      counts.at(Count::ss, 2) + counts.at(Count::ss, 3) + counts.at(Count::ss, 4) + counts.thp;
  const float x = static_cast<float>(counts.streets1to4(level)) / static_cast<float>(d) * 100.0f;
  return panelPercent(x);
}

std::string panelHandCountText(std::int64_t n) {
  const std::string plain = formatText("%lld", static_cast<long long>(n));
  if (plain.size() <= 5) return plain;
  // The limit lies below a full million because 0.99999 already prints as 1.000M; 123,456 takes
  // the other form and prints as 123.5K.
  if (n >= 999990) return formatText("%.3fM", static_cast<double>(n) / 1000000.0);
  return formatText("%.1fK", static_cast<double>(n) / 1000.0);
}

std::string moneyText(std::int64_t c, int currency) {
  const double v = static_cast<double>(c);
  if (currency != kCurrencyDollar && currency != kCurrencyPound) {
    const double e = v / 100.0;
    // The widths in these formats are minimums that the amounts of each range already reach, so
    // they add no padding: 123,456 cents print as 1234.56 between the sign and the blank.
    if (c > 99999999) return formatText("\u20ac%7.2f ", e);
    if (c >= 1000000) return formatText("\u20ac%5.2f ", e);
    if (c >= 100000) return formatText("\u20ac%4.2f ", e);
    if (c >= 10000) return formatText("\u20ac%3.2f ", e);
    if (c >= 1000) return formatText("\u20ac%2.2f ", e);
    return formatText("\u20ac%1.2f ", e);
  }
  // Dollars, and pounds with their own sign.
  const std::string sign(currencySign(currency));
  // The divisor turns cents straight into millions, and the one below turns them into thousands:
  // 2,500,000 cents are 25.00K.
  if (c > 99999999) return sign + formatText("%3.2fM", v / 100000000.0);
  if (c >= 1000000) return sign + formatText("%3.2fK", v / 100000.0);
  if (c >= 100000) return sign + formatText("%4.2f", v / 100.0);
  if (c >= 10000) return sign + formatText("%3.2f", v / 100.0);
  if (c >= 1000) return sign + formatText("%2.2f", v / 100.0);
  return sign + formatText("%1.2f", v / 100.0);
}

bool isRealMoneySession(const std::string& name) {
  // Characters are counted, not bytes, so accented letters do not push a short name over the
  // limit.
  if (characterCount(name) <= 20) return false;
  for (const char* mark : {"Play Chip", "Play Money", ".COM Play"})
    if (name.find(mark) != std::string::npos) return false;
  return true;
}

std::string resultText(std::int64_t cents, bool realMoney, int currency) {
  std::string text = cents >= 0 ? "+" : "-";
  // The lowest 64-bit value has no positive counterpart and negating it would overflow, so it is
  // replaced by the largest one.
  const std::int64_t amount = cents >= 0 ? cents : cents == INT64_MIN ? INT64_MAX : -cents;
  // The sign is already written, so moneyText gets the bare amount: -500 cents in dollars read
  // -$5.00. Play money drops the part below a whole chip.
  if (realMoney)
    text += moneyText(amount, currency);
  else
    text += formatText("%lld", static_cast<long long>(amount / 100));
  return text + "\n";
}

}  // namespace tarnwick::hud
