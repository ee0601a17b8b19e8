#pragma once

// Full Tilt files can hold hands that lack their seat lines: the client wrote
// the hand from the moment the user opened the table. Before a Full Tilt
// session is parsed, its lines pass through `reconstructPartialHandStacks`,
// which splits them into hand blocks and rebuilds the seat, blind, button and
// deal lines of every such hand from the hand's own summary and from the seat
// lines of the hand that follows it.
//
// Rebuilt amounts are kept in the session's own unit: cash sessions read and
// write money amounts (cents inside, "$0.50" in the rebuilt lines, so the
// parser's cash reader reads them back unchanged), tournaments whole chips.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

struct PartialHandOptions {
  bool cash = false;         // a cash session (money amounts)
  std::string currencySign;  // "$", "€" or "" written before rebuilt cash amounts
  std::string hero;          // the user's own player, for the rebuilt "Dealt to " line
};

// The lines of one hand block: a title line (prefix "Full Tilt Poker") and
// the lines after it up to the next title or the end.
using HandBlock = std::vector<std::string_view>;

// Sets `errCode` to 0, then: true at the first line that starts with "Seat ",
// false at the first line containing "*** SUMMARY ***"; when neither comes,
// `errCode` -1 and false.
bool handStartsWithStackInfo(const HandBlock& lines, int& errCode);

// Rebuilds one partial hand (`hand`, title first) using the next hand's block
// (`next`, possibly empty) and appends the rebuilt lines to `out`. Hand
// numbers of hands given invented stacks or a made-up deal join
// `partialHandNumbers`. On failure `errCode` is set and nothing of the
// partial hand is appended; with fewer than two summary seats the next hand's
// lines are appended instead and `nextAppended` is set.
void doHandReconstruction(const HandBlock& hand, const HandBlock& next,
                          std::vector<std::string>& out, const PartialHandOptions& options,
                          std::vector<std::string>& partialHandNumbers, int& errCode,
                          bool& nextAppended);

// The whole pass: fills `out` with the lines in their final order, complete
// hands unchanged and partial hands rebuilt. The lines are taken over (moved
// into `out`). Returns the error code of the last hand block looked at (0
// when it was fine); `failedTitle`, when given, gets that block's title. A
// partial hand that cannot be rebuilt is left out; `leftOut`, when given,
// counts those the pass went on after.
int reconstructPartialHandStacks(std::vector<std::string>& lines, std::vector<std::string>& out,
                                 const PartialHandOptions& options,
                                 std::vector<std::string>& partialHandNumbers,
                                 std::string* failedTitle = nullptr, int* leftOut = nullptr);

// Money text of a cash amount in cents: "12", "0.50", with the sign in front.
std::string fullTiltMoneyText(int64_t cents, std::string_view sign);

}  // namespace tarnwick
