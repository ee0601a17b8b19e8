#pragma once

// Currencies of cash sessions: the sign shown before an amount, the
// currency of a session's results told by its id and entry, and which
// currencies the results store keeps rows in. The import, the results store,
// the start-up check of the stores and every view of amounts go by these.

#include <string>
#include <string_view>

#include "model/SessionEntry.h"

namespace tarnwick {

// The sign shown before real-money amounts of a currency code (session file
// "cs", results "ci"): "€" for 2, "£" for 3, "$" for any other.
std::string_view currencySign(int cs);

// Currency of a cash session from its id: 1 when it holds " - $" or, as
// PokerStars ids do, "($" before the stakes; 0 for play money ("Play Money",
// "play money", "Play Chips", "play chips"); 3 for pounds ("(£" before the
// stakes), else 2 (euro).
int getCurrencyIntFromCashGameName(const std::string& sessionId);
// The currency of a cash session's results ("ci"): 0 for a session its
// entry does not mark as played for real money (a Full Tilt play-money
// table's id names no currency), else the currency of its id.
int cashResultsCurrency(const std::string& sessionId, const SessionEntryView& entry);
// Whether the results store keeps rows in a currency: dollars (1) and euros
// (2) only. Play money (0) and pounds (3) would be summed as one of them.
inline bool resultsStoreKeeps(long long currency) { return currency == 1 || currency == 2; }

}  // namespace tarnwick
