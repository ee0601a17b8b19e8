/*
 * Turns a seat's hole cards and the board dealt so far into five ranks in display order.
 * evaluateHand supplies the category and tie-break ranks, which are then spread back over five
 * places. The flush suit is counted again here because HandRank does not carry it.
 */
#include "odds/MadeHandLayout.h"

#include "odds/HandEvaluator.h"

namespace tarnwick::odds {

MadeHandLayout evaluateSeatMadeHand(int street, const std::array<Card, 2>& hole,
                                    const std::array<Card, 5>& board) {
  MadeHandLayout out;
  Card cards[7];
  int n = 0;
  const int boardCount = street == 1 ? 3 : street == 2 ? 4 : 5;
  for (int i = 0; i < boardCount; ++i)
    if (isDeckCard(board[static_cast<size_t>(i)])) cards[n++] = board[static_cast<size_t>(i)];
  for (const Card& c : hole)
    if (isDeckCard(c)) cards[n++] = c;
  // evaluateHand would name a category even for four cards, so a flop with one unreadable hole
  // card must stop here and keep category -1.
  if (n < 5) return out;
  const HandRank rank = evaluateHand(cards, n);
  out.category = rank.category;
  const auto& r = rank.ranks;
  auto set = [&](std::initializer_list<int> ranks) {
    size_t i = 0;
    for (int v : ranks) out.ranks[i++] = static_cast<int16_t>(v);
  };
  switch (rank.category) {
    case kRoyalFlush:
    case kStraightFlush:
    case kStraight: {
      // Straights carry only their top rank, so the rest is counted down: 9 gives 9, 8, 7, 6, 5.
      const int top = r[0];
      set({top, top - 1, top - 2, top - 3, top - 4});  // five-high ends with 1, the ace
      break;
    }
    case kFourOfAKind: set({r[0], r[0], r[0], r[0], r[1]}); break;
    case kFullHouse: set({r[0], r[0], r[0], r[1], r[1]}); break;
    case kThreeOfAKind: set({r[0], r[0], r[0], r[1], r[2]}); break;
    case kTwoPair: set({r[0], r[0], r[1], r[1], r[2]}); break;
    case kOnePair: set({r[0], r[0], r[1], r[2], r[3]}); break;
    default: out.ranks = r; break;  // flush, high card: the five highest
  }
  if (rank.category == kFlush || rank.category == kStraightFlush ||
      rank.category == kRoyalFlush) {
    // Among at most seven cards only one suit can reach five, so this finds the suit evaluateHand
    // used.
    int counts[6] = {};
    for (int i = 0; i < n; ++i) ++counts[cards[i].suit];
    for (int s = kSpades; s <= kClubs; ++s)
      if (counts[s] >= 5) {
        out.suit = static_cast<int16_t>(s);
        break;
      }
  }
  return out;
}

}  // namespace tarnwick::odds
