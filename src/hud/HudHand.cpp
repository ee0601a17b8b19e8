// A stored hand turned into the per-seat additions of the HUD's session
// statistics (see HudHand.h for the rules).

#include "hud/HudHand.h"

#include <limits>

#include "model/ActionCode.h"

namespace tarnwick::hud {

namespace {

// Enumerators of Count serve as array rows here and as the base of a HandDelta slot, so their
// values must run from 0 without gaps below kCountKinds.
constexpr int idx(Count c) { return static_cast<int>(c); }

// One seat's additions while a hand is read: per count kind the value of
// street indices 1-5 (at 0-4).
struct SeatHandDelta {
  std::array<std::array<std::uint8_t, 5>, kCountKinds> streets{};
};

// The count a flag character adds to on every occurrence, besides the
// aggression counts.
int eventCount(char ch, int street) {
  switch (ch) {
    case '0':
    case '1': return idx(Count::b1);
    case '2': return idx(Count::b2);
    case '4': return idx(Count::b3);
    case '5': return idx(Count::b4);
    case '6': return street == 1 ? -1 : idx(Count::bc);
    case 'D': return idx(Count::bcfaced);
    case 'E': return idx(Count::b1faced);
    case 'F': return idx(Count::b2faced);
    case 'G': return idx(Count::b3faced);
    case 'H': return idx(Count::b4faced);
    case 'I': return idx(Count::fc);
    case 'L': return idx(Count::f1);
    case 'O': return idx(Count::f2);
    case 'R': return idx(Count::f3);
    case 'U': return idx(Count::f4);
    // '3', '7' and '8' end here too: countStreet counts calls and all-ins itself, so they are not
    // lost.
    default: return -1;
  }
}

// Stops at 255 instead of wrapping: a count back at 0 would be dropped by makeHudHand as no
// addition.
void bump(std::uint8_t& v) {
  if (v < 255) ++v;
}

// One street's flag string of a seat into its deltas (street 1-4).
void countStreet(const std::string& flags, int street, bool allIn, SeatHandDelta& d) {
  auto at = [&](Count c) -> std::uint8_t& { return d.streets[idx(c)][street - 1]; };
  bool decided = false;
  bool allInSeen = false;
  for (char ch : flags) {
    // Only the first digit decides, and letters before it are passed over. "D7" gives one
    // voluntary hand and no bet-or-raise hand; "72" gives the same, although its '2' still adds to
    // betraise and b2.
    if (!decided && ch >= '0' && ch <= '8') {
      decided = true;
      at(Count::vpp) = 1;
      if (ch <= '6') at(Count::prp) = 1;
    }
    if (ch == '0' || ch == '1' || ch == '2' || ch == '4' || ch == '5') bump(at(Count::betraise));
    if (ch == '7' || ch == '8') bump(at(Count::calls));
    // `allIn` holds for the whole hand, so the flag character is what places the all-in on a
    // street; "13" still counts once.
    if (allIn && !allInSeen && (ch == '1' || ch == '3' || ch == '8')) {
      allInSeen = true;
      at(Count::ai) = 1;
    }
    const int e = eventCount(ch, street);
    if (e >= 0) bump(d.streets[e][street - 1]);
  }
}

}  // namespace

HandQuery hudHandQuery(std::int64_t afterHandId, bool limit) {
  HandQuery q;
  // makeHudHand reads these columns, so one it newly needs must be added here as well.
  q.fields = HandFieldSet{
      HandField::anamount,   HandField::sbamount, HandField::bbamount,  HandField::winstreet,
      HandField::totalpot,   HandField::uncalled, HandField::totalrake, HandField::allins,
      HandField::stack,      HandField::cards,    HandField::change,    HandField::fold,
      HandField::sittingout, HandField::flagp,    HandField::flagf,     HandField::flagt,
      HandField::flagr,      HandField::winpot,   HandField::tiepot};
  q.afterHandId = afterHandId;
  // Without the actions makeHudHand finds no small blind post and leaves a limit hand's small
  // blind at 0.
  q.withActions = limit;
  return q;
}

HudHand makeHudHand(const HandRow& row, bool limit) {
  HudHand h;
  h.handid = row.handid;
  h.ante = row.anamount.value_or(0);
  h.smallBlind = row.sbamount.value_or(0);
  h.bigBlind = row.bbamount.value_or(0);
  if (limit) {
    // The stakes of a limit hand are its bets: the big blind posts the
    // small bet, the small blind what its post says (none without a post).
    h.bigBlind = h.smallBlind;
    // Cleared only after bigBlind has taken the value. Stored stakes of 2 and 4 with a post of 1
    // become blinds of 1 and 2.
    h.smallBlind = 0;
    for (const ActionRow& a : row.actions)
      if (a.street == 0 && a.action == ac::kSmallBlind) {
        h.smallBlind = a.amount;
        break;
      }
  }
  h.totalPot = row.totalpot.value_or(0);
  h.totalRake = row.totalrake.value_or(0);
  // A missing win street becomes 0, the same as preflop, so the code that must tell them apart
  // also tests row.winstreet.
  const std::int64_t w = row.winstreet.value_or(0);
  h.showdown = row.winstreet && *row.winstreet == 99;
  const std::string allins = row.allins.value_or("");
  const SeatTexts* flags[4] = {&row.flagp, &row.flagf, &row.flagt, &row.flagr};

  for (int r = 0; r < kHudSeats; ++r) {
    // Set before the sitting-out `continue`, so that a skipped seat gets an empty range and the
    // next seat's start stays right.
    h.deltaBegin[r] = static_cast<std::uint16_t>(h.deltas.size());
    h.stack[r] = row.stack[r];
    h.change[r] = row.change[r];
    const std::string& cards = row.cards[r];
    const auto bit = static_cast<std::uint16_t>(1u << r);
    if (row.cards.has(r) && cards.size() >= 4) {
      for (int i = 0; i < 4; ++i) h.cards[r][i] = cards[i];
      h.cardsMask |= bit;
    }
    // Stack, change and cards are already stored, so a seat sitting out still has its stack
    // figures, while its clear bit in countedMask keeps addSeatHand from counting it.
    if (row.sittingout.has(r)) continue;
    h.countedMask |= bit;
    SeatHandDelta d;
    const bool folded = row.fold.has(r);
    const std::int64_t f = row.fold[r];
    if (h.showdown && folded && f == 99) {
      h.showdownMask |= bit;
      if (row.winpot.has(r) || row.tiepot.has(r)) h.showdownWonMask |= bit;
    }
    if (!h.showdown && row.uncalled && *row.uncalled == r && row.winstreet && w >= 0 && w <= 3)
      d.streets[idx(Count::ubp)][w] = 1;
    // The all-in seats are listed as characters, seat 3 as '3'.
    const bool allIn = allins.find(static_cast<char>('0' + r)) != std::string::npos;
    for (int st = 1; st <= 4; ++st)
      if (flags[st - 1]->has(r)) countStreet((*flags[st - 1])[r], st, allIn, d);
    if (folded) {
      // A seat that never folded (99) saw the streets up to the hand's end: with w = 2 the last
      // index is 3, so street indices 1-3 are set. A fold on street 1 sets indices 1 and 2, a
      // showdown all five, and any other value none.
      const std::int64_t v = f == 99 && w <= 98 ? w : f;
      const int last = v == 99 ? 5 : v >= 0 && v <= 3 ? static_cast<int>(v) + 1 : 0;
      for (int k = 1; k <= last; ++k) d.streets[idx(Count::ss)][k - 1] = 1;
    }
    // Kind 3 at k = 1 gets slot 16, which addSeatHand splits back into kind 16 / 5 = 3 and street
    // index 16 % 5 + 1 = 2. A slot is one byte, which holds at most 51 kinds.
    for (int c = 0; c < kCountKinds; ++c)
      for (int k = 0; k < 5; ++k)
        if (d.streets[c][k] != 0)
          h.deltas.push_back(HandDelta{static_cast<std::uint8_t>(c * 5 + k), d.streets[c][k]});
  }
  // Closes the last seat's range, since addSeatHand reads deltaBegin[r + 1].
  h.deltaBegin[kHudSeats] = static_cast<std::uint16_t>(h.deltas.size());
  h.deltas.shrink_to_fit();
  return h;
}

void addSeatHand(const HudHand& hand, int r, SeatCounts& counts, std::int64_t& cash) {
  if (r < 0 || r >= kHudSeats) return;
  const unsigned bit = 1u << r;
  // A seat not dealt in leaves `cash` alone too, even if the hand stores a chip change for it.
  if (!(hand.countedMask & bit)) return;
  ++counts.thp;
  cash += hand.change[r];
  if (hand.showdownMask & bit) ++counts.sd;
  if (hand.showdownWonMask & bit) ++counts.swp;
  for (int i = hand.deltaBegin[r]; i < hand.deltaBegin[r + 1]; ++i) {
    const HandDelta& d = hand.deltas[i];
    counts.street[d.slot / 5][d.slot % 5 + 1] += d.value;
  }
}

// Index 0 is assigned, not added to, so this can run again after more hands are summed. Bets of 2,
// 1, 3 and 0 from preflop to river give 4, or 6 with preflop included.
void finishAllStreets(SeatCounts& counts, bool afIncludesPreflop) {
  for (int c = 0; c < kCountKinds; ++c) {
    const Count kind = static_cast<Count>(c);
    std::int32_t& all = counts.street[c][0];
    switch (kind) {
      case Count::vpp:
      case Count::prp:
      case Count::ss: all = 0; break;
      case Count::betraise:
      case Count::calls:
        all = counts.at(kind, 2) + counts.at(kind, 3) + counts.at(kind, 4) +
              (afIncludesPreflop ? counts.at(kind, 1) : 0);
        break;
      default: all = counts.streets1to4(kind); break;
    }
  }
}

StackFigures stackFigures(const HudHand& hand, int r, int playersSeated, bool afterHand) {
  StackFigures f;
  if (r < 0 || r >= kHudSeats) return f;
  const double v = static_cast<double>(hand.stack[r] + (afterHand ? hand.change[r] : 0));
  // With blinds of 50 and 100, an ante of 10 and 9 players the cost is 240, so a stack of 1500 has
  // an M of 6.25 and 15 big blinds.
  const std::int64_t cost = hand.smallBlind + hand.bigBlind + hand.ante * playersSeated;
  f.m = static_cast<float>(cost > 0 ? v / static_cast<double>(cost) : v);
  // Without a big blind the stack is no number of big blinds (shown "n/a").
  f.bigBlinds = hand.bigBlind > 0 ? static_cast<float>(v / static_cast<double>(hand.bigBlind))
                                  : std::numeric_limits<float>::infinity();
  return f;
}

std::array<std::string, 2> holeCardsOf(const HudHand& hand, int seat) {
  // The mask is tested because a seat without cards holds four zero characters, which would make
  // strings of length 2 rather than empty ones.
  if (seat < 0 || seat >= kHudSeats || !((hand.cardsMask >> seat) & 1u)) return {};
  const auto& c = hand.cards[seat];
  // The braces build a string of two characters; parentheses would take the first as a repeat
  // count.
  return {std::string{c[0], c[1]}, std::string{c[2], c[3]}};
}

}  // namespace tarnwick::hud
