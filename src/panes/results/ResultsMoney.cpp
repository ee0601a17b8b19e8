/*
 * Converts, reads and writes amounts held as integer cents, and picks the divisor that brings
 * bankroll lines nearer to the session dots. parseMoney eats its text from the front through
 * consume, reporting the first rule that fails, while formatEditAmount builds the text that
 * formatAdjustmentValue extends with a plus. No floating point is used, so the rounding is exact
 * and is spelled out where it happens.
 */
#include "panes/results/ResultsMoney.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace tarnwick::panes {

std::int64_t convertCents(std::int64_t cents, int fromCurrency, int toCurrency) {
  if (fromCurrency == toCurrency) return cents;
  const std::int64_t m = toCurrency == kDollar ? 141 : 71;
  const std::int64_t p = cents * m;
  // Half a cent is added away from zero before the truncating division: 50 euro cents give 7050,
  // then 7100 / 100 = 71, and -50 gives -71. Converting back needn't restore the amount: 1000 euro
  // cents become 1410, which return as 1001.
  return (p + (p >= 0 ? 50 : -50)) / 100;
}

namespace {

bool consume(std::string_view& s, std::string_view prefix) {
  // An empty prefix counts as no match, so an empty decimal separator means that no fraction is
  // accepted. The match is by bytes, which lets "€" take several.
  if (prefix.empty() || s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

void trim(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Expects zero or more, since a minus would be counted as a digit. For 1234567 the separator goes
// in where 6 and 3 digits remain: 1,234,567.
std::string grouped(std::int64_t units, std::string_view groupSep) {
  std::string digits = std::to_string(units);
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += groupSep;
    out += digits[i];
  }
  return out;
}

}  // namespace

std::optional<std::int64_t> parseMoney(std::string_view text, std::string_view decimalSep,
                                       std::string_view groupSep, MoneyRefusal* why,
                                       TypedSigns* signs) {
  constexpr std::int64_t kLimit = 100'000'000'000;  // 10^11 cents
  auto refuse = [why](MoneyRefusal r) -> std::optional<std::int64_t> {
    if (why) *why = r;
    return std::nullopt;
  };
  // Both outputs are reset first, so nothing from an earlier call remains in them.
  if (why) *why = MoneyRefusal::None;
  if (signs) *signs = {};
  std::string_view s = text;
  trim(s);
  if (s.empty()) return refuse(MoneyRefusal::Empty);
  bool negative = false;
  char sign = 0;
  if (consume(s, "-")) negative = true, sign = '-';
  else if (consume(s, "+")) sign = '+';
  int currency = 0;
  if (consume(s, "$")) currency = kDollar;
  else if (consume(s, "€")) currency = kEuro;
  // Set before the digits are read, so the caller learns the typed signs even when the amount is
  // refused later.
  if (signs) *signs = {sign, currency};
  // The whole units: groups of digits split by the group separator, the
  // first of 1-3 digits and every later one of exactly 3 when grouped.
  std::int64_t units = 0;
  // `groups` counts the separators passed, `current` the digits since the last one.
  int groups = 0, current = 0;
  bool tooLarge = false;
  while (!s.empty()) {
    if (isDigit(s.front())) {
      // Adding stops once the limit is passed, so a long run of digits can't overflow. Reading
      // goes on, so that malformed text is still reported as NotAnAmount rather than TooLarge.
      if (!tooLarge) units = units * 10 + (s.front() - '0');
      tooLarge = tooLarge || units > kLimit;
      ++current;
      s.remove_prefix(1);
    } else if (!groupSep.empty() && s.substr(0, groupSep.size()) == groupSep &&
               s.size() > groupSep.size() && isDigit(s[groupSep.size()])) {
      // "1234,567" fails here on its first group; "12,34" gets through and fails after the loop on
      // its last.
      if (current == 0 || (groups == 0 ? current > 3 : current != 3))
        return refuse(MoneyRefusal::NotAnAmount);
      ++groups;
      current = 0;
      s.remove_prefix(groupSep.size());
    } else {
      break;
    }
  }
  if (groups > 0 && current != 3) return refuse(MoneyRefusal::NotAnAmount);
  const bool wholeDigits = groups > 0 || current > 0;
  // One cent above the limit stands for any larger amount, so the test below refuses it.
  std::int64_t cents = tooLarge ? kLimit + 1 : units * 100;
  bool fractionDigits = false;
  int decimals = 0;
  if (consume(s, decimalSep)) {
    std::int64_t fraction = 0;
    while (!s.empty() && isDigit(s.front())) {
      // Further digits are counted but not added, for the TooManyDecimals test below.
      if (++decimals <= 2) fraction = fraction * 10 + (s.front() - '0');
      s.remove_prefix(1);
    }
    if (decimals == 0) return refuse(MoneyRefusal::NotAnAmount);
    fractionDigits = true;
    // A single decimal means tenths: "1.5" is 100 + 5 * 10 = 150 cents.
    if (!tooLarge) cents += decimals == 1 ? fraction * 10 : fraction;
  }
  trim(s);
  if (!s.empty() || !(wholeDigits || fractionDigits)) return refuse(MoneyRefusal::NotAnAmount);
  // The order decides the reason given: "0.000" is TooManyDecimals, not Zero.
  if (decimals > 2) return refuse(MoneyRefusal::TooManyDecimals);
  if (cents > kLimit) return refuse(MoneyRefusal::TooLarge);
  if (cents == 0) return refuse(MoneyRefusal::Zero);
  return negative ? -cents : cents;
}

std::string withCurrencySign(std::string_view text, int currency) {
  std::string_view rest = text;
  std::string lead;
  // Blanks and the sign before the currency sign stay.
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
    lead += rest.front();
    rest.remove_prefix(1);
  }
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    lead += rest.front();
    rest.remove_prefix(1);
  }
  // Just the sign is exchanged; the number isn't converted.
  if (!consume(rest, "$") && !consume(rest, "€")) return std::string(text);
  return lead + (currency == kDollar ? "$" : "€") + std::string(rest);
}

std::string formatEditAmount(std::int64_t cents, int currency, std::string_view decimalSep,
                             std::string_view groupSep) {
  // Negated as unsigned, because the lowest 64-bit value has no positive counterpart.
  const std::uint64_t a = cents < 0 ? 0ull - static_cast<std::uint64_t>(cents)
                                    : static_cast<std::uint64_t>(cents);
  char fraction[4];
  std::snprintf(fraction, sizeof fraction, "%02u", static_cast<unsigned>(a % 100));
  std::string out = cents < 0 ? "-" : "";
  out += currency == kDollar ? "$" : "€";
  out += grouped(static_cast<std::int64_t>(a / 100), groupSep);
  out += decimalSep;
  out += fraction;
  return out;
}

std::string formatAdjustmentValue(std::int64_t cents, int currency, std::string_view decimalSep,
                                  std::string_view groupSep) {
  std::string t = formatEditAmount(cents, currency, decimalSep, groupSep);
  return cents < 0 ? t : "+" + t;
}

// Each side rises a step when its bankroll extreme is more than 10, 100 or 1000 times the dots'
// extreme. With p 50000 and maxWin 400, 50000 exceeds 40000 but not 400000, so the scale is 2 and
// maxPositive 500. A side without a win or loss to compare with stays at 0.
BankrollScale scaleBankroll(std::int64_t p, std::int64_t n, std::int64_t maxWin,
                            std::int64_t maxLoss) {
  int pos = 0, neg = 0;
  if (p != 0 && maxWin > 0) {
    if (p > 1000 * maxWin) pos = 3;
    else if (p > 100 * maxWin) pos = 2;
    else if (p > 10 * maxWin) pos = 1;
  }
  // Both values are negative here, so "less than" means further from zero.
  if (n != 0 && maxLoss < 0) {
    if (n < 1000 * maxLoss) neg = 3;
    else if (n < 100 * maxLoss) neg = 2;
    else if (n < 10 * maxLoss) neg = 1;
  }
  BankrollScale s;
  // The larger scale serves both sides, so that gains and losses are divided alike.
  s.scale = pos > neg ? pos : neg;
  static constexpr std::int64_t kDivisor[] = {1, 10, 100, 1000};
  s.maxPositive = p / kDivisor[s.scale];
  s.maxNegative = n / kDivisor[s.scale];
  return s;
}

}  // namespace tarnwick::panes
