#pragma once

// Money in the results pane and the bankroll window, all in integer cents:
// the fixed currency conversion, the amounts a user types, the amount
// texts of the bankroll table, the captions of the results y axis and the
// step and scale arithmetic of that axis.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::panes {

// Currency codes: 1 dollar, 2 euro.
inline constexpr int kDollar = 1;
inline constexpr int kEuro = 2;

// Cents of one currency in another at the program's fixed rates (1 euro =
// 1.41 dollars, 1 dollar = 0.71 euro), rounded to the nearest cent, halves
// away from zero. Unchanged when the currencies are equal.
std::int64_t convertCents(std::int64_t cents, int fromCurrency, int toCurrency);

// Why a typed amount was refused.
enum class MoneyRefusal { None, Empty, NotAnAmount, TooManyDecimals, TooLarge, Zero };

// The signs typed before an amount.
struct TypedSigns {
  char sign = 0;     // '+', '-', or 0 when none was typed
  int currency = 0;  // kDollar for "$", kEuro for "€", 0 when none was typed
};

// An amount typed by the user: an optional sign, an optional "$" or "€",
// digits with optional grouping by `groupSep`, an optional `decimalSep`
// with at most two digits; blanks around it are ignored. Nothing else.
// nullopt for an empty text, zero, anything that does not match, more than
// two decimals, or more than 10^11 cents (1,000,000,000 units); `why` (when
// given) says which. `signs` (when given) gets the signs that were typed.
std::optional<std::int64_t> parseMoney(std::string_view text, std::string_view decimalSep,
                                       std::string_view groupSep, MoneyRefusal* why = nullptr,
                                       TypedSigns* signs = nullptr);

// An amount text with its currency sign made `currency`'s: "+$5" becomes
// "+€5" for the euro; a text without a currency sign stays as it is.
std::string withCurrencySign(std::string_view text, int currency);

// The bankroll table's amount text: "+" for zero or more, else "-", then
// "$" or "€", then the absolute amount grouped in threes with two
// decimals ("+$1,234.50", "-€50.00").
std::string formatAdjustmentValue(std::int64_t cents, int currency, std::string_view decimalSep = ".",
                                  std::string_view groupSep = ",");
// The same without the leading "+" (a "-" stays): the edit field's text.
std::string formatEditAmount(std::int64_t cents, int currency, std::string_view decimalSep = ".",
                             std::string_view groupSep = ",");

// The bankroll scale (0-3) that keeps the session dots usable beside
// bankroll lines reaching `p` (≥ 0) and `n` (≤ 0), with the largest win
// and loss of the dots; the scaled extremes.
struct BankrollScale {
  int scale = 0;
  std::int64_t maxPositive = 0, maxNegative = 0;
};
BankrollScale scaleBankroll(std::int64_t p, std::int64_t n, std::int64_t maxWin,
                            std::int64_t maxLoss);

}  // namespace tarnwick::panes
