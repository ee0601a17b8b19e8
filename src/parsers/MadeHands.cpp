/*
 * Finds the best poker hand a seat holds on a street by testing one class of hand at a time, from
 * the best down. madeHandCode walks the code table and returns the first code whose test passes.
 * madeHandTest turns the card strings into rank and suit arrays, keeps to the cards of the street
 * and asks the small helpers. These work on ascending arrays padded with 99, where equal ranks
 * stand side by side and a straight is a difference of 4. Some tests also pass for better hands,
 * so the order of the table matters.
 */
#include "parsers/MadeHands.h"

#include "model/Cards.h"
#include "parsers/ParseUtils.h"

namespace tarnwick {

namespace {

// Larger than a real rank, so that padding sorts last, and too far from one to give the difference
// of 4 that straightIn looks for: 99 - 14 is 85.
constexpr int kNoRank = 99;
constexpr char kNoSuit = 'x';

// Rank and suit arrays of one seat's seven cards, ace 14; "??" gives 99, '?'.
struct CardArrays {
  std::array<int, 7> ranks;
  std::array<char, 7> suits;
};

CardArrays unsortedArrays(const SeatCards& cards) {
  CardArrays a;
  for (size_t i = 0; i < 7; ++i) {
    const std::string& c = cards[i];
    a.ranks[i] = c.size() >= 2 ? cards::rankValueFromChar(c[0], true) : kNoRank;
    a.suits[i] = c.size() >= 2 && c[0] != '?' ? c[1] : '?';
  }
  return a;
}

// Number of cards of a street: preflop the hole cards, then hole cards plus
// the board cards dealt by the street.
int cardCount(int street) { return street <= 0 ? 2 : street + 4; }

// Ascending copy of the street's ranks, equal ranks kept, 99 beyond.
std::array<int, 7> sortRanksWithDupes(const std::array<int, 7>& from, int n) {
  // Selection sort on a copy: a rank taken is overwritten with 99 and not taken again, so unknown
  // cards drop out and the known ones close up from slot 0.
  std::array<int, 7> work = from;
  std::array<int, 7> to;
  to.fill(kNoRank);
  for (int k = 0; k < n; ++k) {
    int best = -1;
    for (int i = 0; i < n; ++i)
      if (work[i] != kNoRank && (best < 0 || work[i] < work[best])) best = i;
    if (best < 0) break;
    to[k] = work[best];
    work[best] = kNoRank;
  }
  return to;
}

// Ascending copy of the ranks of the cards of `suit` ('x': any), ace 14 or 1,
// equal ranks kept once; 99 and 'x' beyond.
void sortRanksNoDupes(const CardArrays& in, char suit, int n, bool aceHigh,
                      std::array<int, 7>& ranks) {
  std::array<int, 7> work;
  work.fill(kNoRank);
  for (int i = 0; i < n; ++i) {
    if (suit != kNoSuit && in.suits[i] != suit) continue;
    int r = in.ranks[i];
    if (r == 14 && !aceHigh) r = 1;
    work[i] = r;
  }
  ranks.fill(kNoRank);
  int k = 0;
  for (int pass = 0; pass < n; ++pass) {
    int best = -1;
    for (int i = 0; i < n; ++i)
      if (work[i] != kNoRank && (best < 0 || work[i] < work[best])) best = i;
    if (best < 0) break;
    // The ranks come out ascending, so a repeat can only equal the rank stored last: 7 7 8 is kept
    // as 7 8.
    if (k == 0 || ranks[k - 1] != work[best]) ranks[k++] = work[best];
    work[best] = kNoRank;
  }
}

int getTwoOf(const std::array<int, 7>& sorted, int notRank, int n) {
  for (int i = 0; i + 1 < n; ++i)
    if (sorted[i] != kNoRank && sorted[i] == sorted[i + 1] && sorted[i] != notRank)
      return sorted[i];
  return 0;
}

int getThreeOf(const std::array<int, 7>& sorted, int n) {
  for (int i = 0; i + 2 < n; ++i)
    if (sorted[i] != kNoRank && sorted[i] == sorted[i + 2]) return sorted[i];
  return 0;
}

int getFourOf(const std::array<int, 7>& sorted, int n) {
  for (int i = 0; i + 3 < n; ++i)
    if (sorted[i] != kNoRank && sorted[i] == sorted[i + 3]) return sorted[i];
  return 0;
}

char getFlushSuit(const std::array<char, 7>& suits, int n) {
  int s = 0, h = 0, d = 0, other = 0;
  for (int i = 0; i < n; ++i) {
    switch (suits[i]) {
      case 'S': ++s; break;
      case 'H': ++h; break;
      case 'D': ++d; break;
      default: ++other; break;
    }
  }
  if (s >= 5) return 'S';
  if (h >= 5) return 'H';
  if (d >= 5) return 'D';
  if (other >= 5) return 'C';
  return kNoSuit;
}

// Five distinct consecutive ranks in a sorted array without duplicates.
bool straightIn(const std::array<int, 7>& r) {
  // The ranks are distinct, so five slots that span 4 have no gap: 5 6 7 8 9 gives 9 - 5 = 4,
  // while 5 6 7 8 10 gives 5.
  return r[4] - r[0] == 4 || r[5] - r[1] == 4 || r[6] - r[2] == 4;
}

bool aceInTopSlots(const std::array<int, 7>& r) { return r[4] == 14 || r[5] == 14 || r[6] == 14; }

}  // namespace

bool madeHandTest(char code, int street, const SeatCards& cards) {
  CardArrays a = unsortedArrays(cards);
  int n = cardCount(street);
  const int h1 = a.ranks[0], h2 = a.ranks[1];
  const int b1 = a.ranks[2], b2 = a.ranks[3], b3 = a.ranks[4], t = a.ranks[5], r = a.ranks[6];
  switch (code) {
    case '1': {
      if (street <= 0) return h1 == h2;
      std::array<int, 7> sorted = sortRanksWithDupes(a.ranks, n);
      return getTwoOf(sorted, 0, n) != 0;
    }
    case '2': {
      if (street <= 0) return false;
      // Counts pairings, not ranks. Hole cards K 7 on K 7 2 give two, but so do K 7 on K K 2: one
      // for the hole king, one for the board pair. Code '3' stands earlier in the table and takes
      // that hand first.
      int c = 0;
      if (h1 == h2) {
        c = 1;
      } else {
        auto onFlop = [&](int x) { return x == b1 || x == b2 || x == b3; };
        c += onFlop(h1) ? 1 : 0;
        c += onFlop(h2) ? 1 : 0;
        if (street >= 2 && (h1 == t || h2 == t)) ++c;
        if (street >= 3 && (h1 == r || h2 == r)) ++c;
      }
      if (b1 == b2 || b1 == b3 || b2 == b3) ++c;
      if (street >= 2 && (t == b1 || t == b2 || t == b3)) ++c;
      if (street >= 3 && (r == b1 || r == b2 || r == b3 || r == t)) ++c;
      return c >= 2;
    }
    case '3': return getThreeOf(sortRanksWithDupes(a.ranks, n), n) != 0;
    case '4': return getFourOf(sortRanksWithDupes(a.ranks, n), n) != 0;
    case 'b': {
      std::array<int, 7> sorted = sortRanksWithDupes(a.ranks, n);
      // Two threes make a full house as well: for 5 5 5 9 9 9 this is 5, and the nines then count
      // as the pair.
      int three = getThreeOf(sorted, n);
      return three != 0 && getTwoOf(sorted, three, n) != 0;
    }
    case 'f': return getFlushSuit(a.suits, n) != kNoSuit;
    case 's': {
      std::array<int, 7> sorted;
      sortRanksNoDupes(a, kNoSuit, n, true, sorted);
      if (straightIn(sorted)) return true;
      if (!aceInTopSlots(sorted)) return false;
      // Second try with the ace low: A 2 3 4 5 was sorted as 2 3 4 5 14, which spans 12, and now
      // becomes 1 2 3 4 5.
      sortRanksNoDupes(a, kNoSuit, n, false, sorted);
      return straightIn(sorted);
    }
    case 'x': {
      char suit = getFlushSuit(a.suits, n);
      if (suit == kNoSuit) return false;
      std::array<int, 7> sorted;
      // The ace counts low here, so 10 J Q K A of one suit becomes 1 10 11 12 13 and fails; code
      // 'r' covers it.
      sortRanksNoDupes(a, suit, n, false, sorted);
      return straightIn(sorted);
    }
    case 'r': {
      char suit = getFlushSuit(a.suits, n);
      if (suit == kNoSuit) return false;
      std::array<int, 7> sorted;
      sortRanksNoDupes(a, suit, n, true, sorted);
      return straightIn(sorted) && aceInTopSlots(sorted);
    }
    default: return true;
  }
}

char madeHandCode(int street, const SeatCards& cards) {
  if (street <= 0) return madeHandTest('1', 0, cards) ? '1' : 'h';
  for (char code : kMadeHandCodes)
    if (madeHandTest(code, street, cards)) return code;
  return 'h';
}

}  // namespace tarnwick
