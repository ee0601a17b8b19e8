/*
 * Turns currency codes into UTF-8 signs and finds a cash session's currency by searching its id
 * for marker texts.
 */
#include "model/CashCurrency.h"

namespace tarnwick {

std::string_view currencySign(int cs) {
  if (cs == 2) return "\xE2\x82\xAC";
  if (cs == 3) return "\xC2\xA3";
  return "$";
}

int getCurrencyIntFromCashGameName(const std::string& id) {
  auto has = [&](const char* s) {
    size_t at = id.find(s);
    // A marker at the very start of the id does not count.
    return at != std::string::npos && at >= 1;
  };
  // Dollar markers are tested first, so they win over play-money words in the same id.
  if (has(" - $") || has("($")) return 1;
  if (has("Play Money") || has("play money") || has("Play Chips") || has("play chips")) return 0;
  if (has("(\xC2\xA3")) return 3;
  return 2;
}

int cashResultsCurrency(const std::string& sessionId, const SessionEntryView& entry) {
  return entry.realMoney() ? getCurrencyIntFromCashGameName(sessionId) : 0;
}

}  // namespace tarnwick
