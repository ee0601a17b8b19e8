#include "parsers/FullTiltPartialHands.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

#include "parsers/FullTiltText.h"

namespace tarnwick {

using namespace fttext;

namespace {

constexpr std::string_view kTitlePrefix = "Full Tilt Poker";
constexpr int kSeats = 10;

int64_t addClamped(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

// The seat whose name starts the line directly followed by one of the
// `after` texts; the longest such name wins, so "Bob" never takes the lines
// of "Bob Smith".
int seatStartingLine(std::string_view line, const std::array<std::string, kSeats>& names,
                     std::initializer_list<std::string_view> after) {
  int best = -1;
  size_t bestLen = 0;
  for (int s = 0; s < kSeats; ++s) {
    const std::string& n = names[s];
    if (n.empty() || n.size() < bestLen || !startsWith(line, n)) continue;
    std::string_view rest = line.substr(n.size());
    for (std::string_view a : after) {
      if (startsWith(rest, a)) {
        if (best < 0 || n.size() > bestLen) {
          best = s;
          bestLen = n.size();
        }
        break;
      }
    }
  }
  return best;
}

// Reads the first run of digits at or after `pos` with the chip reader;
// `pos` moves past it. -1 when there is none.
int64_t nextDigitRun(std::string_view line, size_t& pos) {
  while (pos < line.size() && !isDigit(line[pos])) ++pos;
  if (pos >= line.size()) return -1;
  return readIntAt(line, pos);
}

struct Rebuild {
  std::array<std::string, kSeats> names;
  std::array<int64_t, kSeats> nextStacks{};
  std::array<int64_t, kSeats> putIn{};
  std::array<int64_t, kSeats> street{};
  std::array<int64_t, kSeats> gotBack{};
  std::array<bool, kSeats> allIn{};
  int smallBlindSeat = -1;
  int bigBlindSeat = -1;
  int buttonSeat = -1;
  int summarySeats = 0;
};

}  // namespace

std::string fullTiltMoneyText(int64_t cents, std::string_view sign) {
  std::string out;
  uint64_t v;
  if (cents < 0) {
    out += '-';
    v = uint64_t(0) - uint64_t(cents);
  } else {
    v = uint64_t(cents);
  }
  out += sign;
  char buf[48];
  if (v % 100 == 0)
    std::snprintf(buf, sizeof buf, "%llu", (unsigned long long)(v / 100));
  else
    std::snprintf(buf, sizeof buf, "%llu.%02llu", (unsigned long long)(v / 100),
                  (unsigned long long)(v % 100));
  out += buf;
  return out;
}

bool handStartsWithStackInfo(const HandBlock& lines, int& errCode) {
  errCode = 0;
  for (std::string_view line : lines) {
    if (startsWith(line, "Seat ")) return true;
    if (contains(line, "*** SUMMARY ***")) return false;
  }
  errCode = -1;
  return false;
}

namespace {

// The hand number: between "#" and ":" of the title.
std::string handNumberOf(std::string_view title) {
  std::string handNumber;
  if (size_t h = title.find('#'); h != std::string_view::npos) {
    size_t c = title.find(':', h + 1);
    handNumber = std::string(title.substr(h + 1, c == std::string_view::npos ? c : c - h - 1));
  }
  return handNumber;
}

// The blinds of the title: after the first "- " that follows the table or
// tournament name. False when either cannot be read.
bool readStakes(std::string_view title, const PartialHandOptions& options, int64_t& sb,
                int64_t& bb) {
  size_t namePos = std::string_view::npos;
  if (size_t t = title.find(": Table "); t != std::string_view::npos && options.cash) {
    size_t e = title.find(" - ", t + 8);
    namePos = e == std::string_view::npos ? std::string_view::npos : e;
  } else if (size_t c = title.find(": "); c != std::string_view::npos) {
    bool matrix = contains(title, " Matrix ", 1) && contains(title, "), Match ", 1);
    if (matrix) {
      namePos = c + 2;
    } else {
      size_t p = title.find(" (", c + 2);
      namePos = p == std::string_view::npos ? std::string_view::npos : p;
    }
  }
  sb = -1;
  bb = -1;
  if (namePos != std::string_view::npos) {
    size_t d = title.find("- ", namePos);
    if (d != std::string_view::npos) {
      size_t pos = skipGameField(title, d + 2);
      // Thousands may be written "K" ("50K/100K").
      if (options.cash) {
        sb = withThousandsWrittenK(title, pos, readCashAt(title, pos), 100);
        size_t slash = title.find('/', pos);
        if (slash != std::string_view::npos)
          bb = withThousandsWrittenK(title, slash + 1, readCashAt(title, slash + 1), 100);
      } else {
        while (pos < title.size() && !isDigit(title[pos])) ++pos;
        size_t at = pos;
        sb = withThousandsWrittenK(title, at, nextDigitRun(title, pos));
        // Past the whole amount ("1.5K"), to the next one.
        pos = endOfAmount(title, at);
        while (pos < title.size() && !isDigit(title[pos])) ++pos;
        at = pos;
        if (sb >= 0) bb = withThousandsWrittenK(title, at, nextDigitRun(title, pos));
      }
    }
  }
  return sb >= 0 && bb >= 0;
}

// What the lines before the summary already hold.
struct HandSoFar {
  bool hasDealt = false;
  bool hasButton = false;
  bool hasBigBlind = false;
  bool hasSmallBlind = false;
  bool hasHoleCards = false;
  size_t summaryLine = 0;
};

// The lines up to the summary; false when the hand has no summary.
bool scanToSummary(const HandBlock& hand, HandSoFar& so) {
  size_t i = 0;
  for (; i < hand.size(); ++i) {
    std::string_view line = hand[i];
    if (contains(line, "*** SUMMARY ***")) break;
    if (startsWith(line, "Dealt to "))
      so.hasDealt = true;
    else if (startsWith(line, "The button is in seat #"))
      so.hasButton = true;
    else if (contains(line, " posts the big blind of "))
      so.hasBigBlind = true;
    else if (contains(line, " posts the small blind of "))
      so.hasSmallBlind = true;
    else if (contains(line, "*** HOLE CARDS ***"))
      so.hasHoleCards = true;
  }
  so.summaryLine = i;
  return i < hand.size();
}

// Summary seats after the summary line, up to a short line or the end of
// the hand (the parser drops blank lines before this pass: a hand ends at
// the next title): names, blinds and button.
void readSummarySeats(const HandBlock& hand, size_t summaryLine, Rebuild& r) {
  for (size_t i = summaryLine + 1; i < hand.size(); ++i) {
    std::string_view line = hand[i];
    if (line.size() <= 11) break;
    if (!startsWith(line, "Seat ")) continue;
    size_t pos = 5;
    int64_t number = readPlainInt(line, pos);
    if (number < 1 || number > kSeats) continue;
    int seat = int(number - 1);
    ++r.summarySeats;
    size_t colon = line.find(": ");
    if (colon == std::string_view::npos) continue;
    size_t nameStart = colon + 2;
    // The name ends at the first of the seat's roles; it may itself hold a
    // parenthesis ("Seat 1: Ann (x) (button) (small blind) folded ...").
    size_t end = std::string_view::npos;
    for (std::string_view role : {" (small blind) ", " (big blind) ", " (button) "})
      end = std::min(end, line.find(role, nameStart));
    if (line.find(" (small blind) ") != std::string_view::npos) {
      r.smallBlindSeat = seat;
    } else if (line.find(" (big blind) ") != std::string_view::npos) {
      r.bigBlindSeat = seat;
    } else if (line.find(" (button) ") != std::string_view::npos) {
      r.buttonSeat = seat;
    } else {
      for (std::string_view marker : {" collected ", " didn't bet ", " folded on the ",
                                      " folded before the ", " showed ", " mucked "}) {
        if (size_t m4 = line.find(marker); m4 != std::string_view::npos) {
          end = m4;
          break;
        }
      }
    }
    if (end == std::string_view::npos || end < nameStart) continue;
    r.names[seat] = std::string(line.substr(nameStart, end - nameStart));
  }
}

// Stacks of the next hand's seat lines into `r.nextStacks`; `hadSeats` when
// it has any. False when a seat line's stack cannot be read.
bool readNextStacks(const HandBlock& next, const PartialHandOptions& options, Rebuild& r,
                    bool& hadSeats) {
  hadSeats = false;
  for (size_t k = 1; k < next.size(); ++k) {
    std::string_view line = next[k];
    if (startsWith(line, "Dealt to") || contains(line, "*** SUMMARY ***") ||
        contains(line, " posts the ", 1))
      break;
    if (!startsWith(line, "Seat ")) continue;
    size_t pos = 5;
    int64_t number = readPlainInt(line, pos);
    const size_t colon = line.find(": ");
    const int paren =
        colon == std::string_view::npos ? -1 : ParseUtils::stackParenthesis(line, colon + 2);
    int64_t stack = -1;
    if (paren >= 0)
      stack = options.cash ? readCashAt(line, size_t(paren) + 2) : readIntAt(line, size_t(paren) + 2);
    if (stack < 0) return false;
    if (number < 1 || number > kSeats) continue;
    r.nextStacks[size_t(number - 1)] = stack;
    hadSeats = true;
  }
  return true;
}

// Chips put in and got back, street by street, from the lines before the
// summary. False when an amount cannot be read.
bool countChips(const HandBlock& hand, size_t summaryLine, int64_t sb, int64_t bb,
                const PartialHandOptions& options, Rebuild& r) {
  if (r.bigBlindSeat >= 0) r.street[size_t(r.bigBlindSeat)] = bb;
  if (r.smallBlindSeat >= 0) r.street[size_t(r.smallBlindSeat)] = sb;
  auto closeStreet = [&] {
    for (int s = 0; s < kSeats; ++s) {
      r.putIn[size_t(s)] = addClamped(r.putIn[size_t(s)], r.street[size_t(s)]);
      r.street[size_t(s)] = 0;
    }
  };
  auto amountAfter = [&](std::string_view line, std::string_view word) -> int64_t {
    size_t p = line.find(word);
    if (p == std::string_view::npos) return -1;
    p += word.size();
    return options.cash ? readCashAt(line, p) : readIntAt(line, p);
  };
  int streetsClosed = 0;
  for (size_t k = 1; k < summaryLine && streetsClosed < 4; ++k) {
    std::string_view line = hand[k];
    if (startsWith(line, "*** FLOP ***") || startsWith(line, "*** TURN ***") ||
        startsWith(line, "*** RIVER ***")) {
      closeStreet();
      ++streetsClosed;
      continue;
    }
    if (startsWith(line, "Full Tilt Poker Game") || startsWith(line, "*** SHOW DOWN ***")) continue;
    int seat = seatStartingLine(line, r.names, {" bets ", " raises ", " calls "});
    if (seat >= 0) {
      std::string_view rest = line.substr(r.names[size_t(seat)].size() + 1);
      int64_t amount;
      bool setsStreet = true;
      if (startsWith(rest, "bets ")) {
        amount = amountAfter(rest, "bets ");
      } else if (startsWith(rest, "raises ")) {
        amount = amountAfter(rest, "raises to ");
      } else {
        amount = amountAfter(rest, "calls ");
        setsStreet = false;
      }
      if (amount < 0) return false;
      if (contains(rest, "and is all in")) r.allIn[size_t(seat)] = true;
      if (setsStreet)
        r.street[size_t(seat)] = amount;
      else
        r.street[size_t(seat)] = addClamped(r.street[size_t(seat)], amount);
      continue;
    }
    seat = seatStartingLine(line, r.names, {" "});
    if (seat >= 0) {
      std::string_view rest = line.substr(r.names[size_t(seat)].size() + 1);
      if (startsWith(rest, "wins the pot (") || startsWith(rest, "wins the main pot (") ||
          startsWith(rest, "wins the side pot (") || startsWith(rest, "wins side pot #") ||
          startsWith(rest, "ties for the pot (")) {
        int64_t amount = amountAfter(rest, "(");
        if (amount < 0) return false;
        r.gotBack[size_t(seat)] = addClamped(r.gotBack[size_t(seat)], amount);
      }
      continue;
    }
    if (startsWith(line, "Uncalled bet of ")) {
      int64_t amount = options.cash ? readCashAt(line, 16) : readIntAt(line, 16);
      size_t to = line.find("returned to ");
      if (amount < 0 || to == std::string_view::npos) continue;
      std::string_view name = trimBlanks(line.substr(to + 12));
      for (int s = 0; s < kSeats; ++s) {
        if (!r.names[size_t(s)].empty() && r.names[size_t(s)] == name) {
          r.gotBack[size_t(s)] = addClamped(r.gotBack[size_t(s)], amount);
          break;
        }
      }
    }
  }
  if (streetsClosed < 4) closeStreet();
  return true;
}

// The start stacks: the next hand's stacks with the chips of this hand
// undone, or invented ones when the next hand has no seat lines; a named
// seat left without chips gets the average. `markPartial` is called when a
// stack had to be invented.
template <typename MarkPartial>
std::array<int64_t, kSeats> startStacks(const Rebuild& r, bool nextHadSeats,
                                        const PartialHandOptions& options,
                                        MarkPartial&& markPartial) {
  std::array<int64_t, kSeats> stacks{};
  if (nextHadSeats) {
    for (int s = 0; s < kSeats; ++s)
      stacks[size_t(s)] = addClamped(addClamped(r.nextStacks[size_t(s)], r.putIn[size_t(s)]),
                                     -r.gotBack[size_t(s)]);
  } else {
    markPartial();
    int64_t most = 0;
    for (int s = 0; s < kSeats; ++s) most = std::max(most, r.putIn[size_t(s)]);
    // Invented stacks: 100000 currency units at cash tables, 1000 chips in
    // tournaments, or the next multiple above the largest amount put in.
    const int64_t unit = options.cash ? int64_t(100000) * 100 : 1000;
    int64_t u = unit;
    if (most >= u) u = (most / unit + 1) * unit;
    for (int s = 0; s < kSeats; ++s)
      stacks[size_t(s)] = r.allIn[size_t(s)] ? r.putIn[size_t(s)] : u;
  }
  bool anyEmpty = false;
  int64_t sum = 0;
  int named = 0;
  for (int s = 0; s < kSeats; ++s) {
    if (r.names[size_t(s)].empty()) continue;
    ++named;
    sum = addClamped(sum, stacks[size_t(s)]);
    if (stacks[size_t(s)] < 1) anyEmpty = true;
  }
  if (anyEmpty && named > 0) {
    int64_t average = sum / named;
    for (int s = 0; s < kSeats; ++s)
      if (!r.names[size_t(s)].empty() && stacks[size_t(s)] < 1) stacks[size_t(s)] = average;
    markPartial();
  }
  return stacks;
}

// The rebuilt hand: the title, seat lines with the start stacks, the posts,
// button, hole cards header and "Dealt to " line it lacked, then its own
// lines after the title. `markPartial` is called when the deal is invented.
template <typename MarkPartial>
void writeRebuiltHand(const HandBlock& hand, const HandSoFar& so, const Rebuild& r,
                      const std::array<int64_t, kSeats>& stacks, int64_t sb, int64_t bb,
                      const PartialHandOptions& options, std::vector<std::string>& out,
                      MarkPartial&& markPartial) {
  auto amountText = [&](int64_t v) {
    return options.cash ? fullTiltMoneyText(v, options.currencySign) : std::to_string(v);
  };
  out.emplace_back(hand[0]);
  for (int s = 0; s < kSeats; ++s) {
    if (r.names[size_t(s)].empty()) continue;
    out.push_back("Seat " + std::to_string(s + 1) + ": " + r.names[size_t(s)] + " (" +
                  amountText(stacks[size_t(s)]) + ")");
  }
  if (!so.hasSmallBlind && r.smallBlindSeat >= 0 && !r.names[size_t(r.smallBlindSeat)].empty())
    out.push_back(r.names[size_t(r.smallBlindSeat)] + " posts the small blind of " +
                  amountText(sb));
  if (!so.hasBigBlind && r.bigBlindSeat >= 0 && !r.names[size_t(r.bigBlindSeat)].empty())
    out.push_back(r.names[size_t(r.bigBlindSeat)] + " posts the big blind of " + amountText(bb));
  if (!so.hasButton) {
    int button = r.summarySeats == 2 ? r.smallBlindSeat : r.buttonSeat;
    out.push_back("The button is in seat #" + std::to_string(button < 0 ? 1 : button + 1));
  }
  if (!so.hasHoleCards) out.emplace_back("*** HOLE CARDS ***");
  if (!so.hasDealt) {
    markPartial();
    out.push_back("Dealt to " + options.hero + " [?? ??]");
  }
  for (size_t k = 1; k < hand.size(); ++k) out.emplace_back(hand[k]);
}

}  // namespace

void doHandReconstruction(const HandBlock& handIn, const HandBlock& next,
                          std::vector<std::string>& out, const PartialHandOptions& options,
                          std::vector<std::string>& partialHandNumbers, int& errCode,
                          bool& nextAppended) {
  nextAppended = false;
  // Lines before the hand title are dropped.
  size_t start = 0;
  while (start < handIn.size() && !startsWith(handIn[start], kTitlePrefix)) ++start;
  if (start >= handIn.size()) {
    errCode = -1;
    return;
  }
  const HandBlock hand(handIn.begin() + long(start), handIn.end());
  const std::string_view title = hand[0];
  if (int game = unsupportedGameCode(title); game != 0) {
    errCode = game;
    return;
  }
  const std::string handNumber = handNumberOf(title);
  int64_t sb = -1, bb = -1;
  if (!readStakes(title, options, sb, bb)) {
    errCode = -2;
    return;
  }
  HandSoFar so;
  if (!scanToSummary(hand, so)) {
    errCode = -1;
    return;
  }
  Rebuild r;
  readSummarySeats(hand, so.summaryLine, r);
  if (r.summarySeats < 2) {
    for (std::string_view l : next) out.emplace_back(l);
    nextAppended = true;
    errCode = -1;
    return;
  }
  bool nextHadSeats = false;
  if (!readNextStacks(next, options, r, nextHadSeats) ||
      !countChips(hand, so.summaryLine, sb, bb, options, r)) {
    errCode = -2;
    return;
  }
  auto markPartial = [&] {
    if (std::find(partialHandNumbers.begin(), partialHandNumbers.end(), handNumber) ==
        partialHandNumbers.end())
      partialHandNumbers.push_back(handNumber);
  };
  const std::array<int64_t, kSeats> stacks = startStacks(r, nextHadSeats, options, markPartial);
  writeRebuiltHand(hand, so, r, stacks, sb, bb, options, out, markPartial);
}

int reconstructPartialHandStacks(std::vector<std::string>& lines, std::vector<std::string>& out,
                                 const PartialHandOptions& options,
                                 std::vector<std::string>& partialHandNumbers,
                                 std::string* failedTitle, int* leftOut) {
  const size_t n = lines.size();
  size_t i = 0;
  while (i < n && !startsWith(lines[i], kTitlePrefix)) out.push_back(std::move(lines[i++]));
  auto blockEnd = [&](size_t from) {
    size_t j = from + 1;
    while (j < n && !startsWith(lines[j], kTitlePrefix)) ++j;
    return j;
  };
  auto block = [&](size_t from, size_t to) {
    HandBlock b;
    b.reserve(to - from);
    for (size_t k = from; k < to; ++k) b.emplace_back(lines[k]);
    return b;
  };
  int errCode = 0;
  while (i < n) {
    size_t j = blockEnd(i);
    HandBlock hand = block(i, j);
    bool complete = handStartsWithStackInfo(hand, errCode);
    if (errCode != 0) {
      if (failedTitle) *failedTitle = lines[i];
      return errCode;
    }
    if (complete) {
      for (size_t k = i; k < j; ++k) out.push_back(std::move(lines[k]));
      i = j;
      continue;
    }
    size_t k = j < n ? blockEnd(j) : n;
    HandBlock nextHand = block(j, k);
    bool nextAppended = false;
    doHandReconstruction(hand, nextHand, out, options, partialHandNumbers, errCode, nextAppended);
    if (errCode != 0 && failedTitle) *failedTitle = lines[i];
    if (!nextAppended)
      for (size_t m = j; m < k; ++m) out.push_back(std::move(lines[m]));
    // A hand block follows: the pass goes on without the failed hand.
    if (errCode != 0 && k < n && leftOut) ++*leftOut;
    i = k;
  }
  return errCode;
}

}  // namespace tarnwick
