/*
 * Works out what the board cards hold by a given street and judges a seat's hand against them.
 * sortBoardRanks fills the derived fields from the raw ranks and suits; the texture and quad
 * kicker answers lean on those fields, so they hold for the street last sorted, while the bluff
 * test works from the raw cards. The streets of a hand must be sorted in the order 1, 2, 3,
 * because the ace flag is carried along. A '?' is an unknown card, and 99 marks an empty place in
 * a sorted list.
 */
#include "database/BoardAnalysis.h"

#include <algorithm>
#include <vector>

#include "model/Cards.h"
#include "parsers/ParseUtils.h"

namespace tarnwick {

namespace {
// The i-th rank character from deuce to ace, and from ace (as one) to king.
constexpr char aceHighChar(int i) { return cards::kRankChars[i]; }
constexpr char aceLowChar(int i) { return i == 0 ? 'A' : cards::kRankChars[i - 1]; }

int dealtCount(const std::array<char, 5>& ranks, int street) {
  int n = 0;
  while (n < std::min(street + 2, 5) && ranks[n] != '?') ++n;
  return n;
}

// Whether values [from, from + 4] of an ascending list span exactly 4.
bool spansFour(const std::vector<int>& v, std::size_t from) {
  return v.size() >= from + 5 && v[from + 4] - v[from] == 4;
}
}  // namespace

void BoardAnalysis::sortBoardRanks(int street) {
  if (street < 1 || street > 3) return;
  const int dealt = dealtCount(boardranks, street);
  // The flop recomputes the ace flag from scratch; later streets look at the newly dealt card
  // alone and otherwise keep the flag, which is why the flop has to be sorted first.
  if (street == 1) {
    ace_on_board = false;
    for (int i = 0; i < std::min(dealt, 3); ++i) ace_on_board |= boardranks[i] == 'A';
  } else if (dealt >= street + 2 && boardranks[street + 1] == 'A') {
    ace_on_board = true;
  }
  // With 99 in the unused places, subtracting across a half-filled list gives 85 or more, or 0,
  // and cannot pass for a straight's span of 4.
  boardsortedranks_acehi.fill(99);
  boardsortedranks_acelo.fill(99);
  board_high_card = 2;
  boardrankcounts.fill(0);
  auto present = [&](char r) {
    int n = 0;
    for (int i = 0; i < dealt; ++i) n += boardranks[i] == r;
    return n;
  };
  if (ace_on_board) {
    int k = 0;
    for (int i = 0; i < 13; ++i)
      if (present(aceHighChar(i))) {
        boardsortedranks_acehi[k++] = i + 2;
        board_high_card = std::max(board_high_card, i + 2);
      }
  }
  int k = 0;
  for (int i = 0; i < 13; ++i)
    if (present(aceLowChar(i))) {
      boardsortedranks_acelo[k++] = i + 1;
      if (!ace_on_board) board_high_card = std::max(board_high_card, i + 1);
    }
  board_pair_count = 0;
  board_pair_rank_int_1 = 0;
  board_trips = '?';
  board_quads = '?';
  // Ranks are walked upward, so with two pairs the lower one lands in board_pair_rank_int_1: on 9
  // 9 4 4 that is 4, and 9 goes to the second field.
  for (int i = 0; i < 13; ++i) {
    const char r = ace_on_board ? aceHighChar(i) : aceLowChar(i);
    const int n = present(r);
    const int value = cards::rankValueFromChar(r, true);
    if (value >= 0 && value < 15) boardrankcounts[value] = n;
    if (n == 2) {
      ++board_pair_count;
      if (board_pair_rank_int_1 == 0)
        board_pair_rank_int_1 = value;
      else
        board_pair_rank_int_2 = value;
    } else if (n == 3) {
      board_trips = r;
    } else if (n == 4) {
      board_quads = r;
    }
  }
  const auto& lo = boardsortedranks_acelo;
  const auto& hi = boardsortedranks_acehi;
  // Ace-low is tried first: A 2 3 4 5 gives 1 to 5 and a high rank of 5, while T J Q K A spans 12
  // there and is caught by the ace-high list as 14. A paired board leaves the fifth place at 99
  // and gives 0.
  board_straight_high_rank = lo[4] - lo[0] == 4 ? lo[4] : hi[4] - hi[0] == 4 ? hi[4] : 0;
  const bool flush = boardsuits[0] != '?' &&
                     std::all_of(boardsuits.begin(), boardsuits.end(),
                                 [&](char s) { return s == boardsuits[0]; });
  // Without a straight the rank to beat is the lowest board card, since a suited hole card above
  // it already improves the board's flush: on 4 7 9 J K it is 4.
  if (flush) {
    board_flush_suit = boardsuits[0];
    board_flush_rank_to_beat = board_straight_high_rank != 0 ? board_straight_high_rank
                               : ace_on_board                ? hi[0]
                                                             : lo[0];
  } else {
    board_flush_suit = '?';
    board_flush_rank_to_beat = 0;
  }
}

int BoardAnalysis::getQuadKicker() const {
  for (char r : boardranks)
    if (r != board_quads) return r == '?' ? 99 : cards::rankValueFromChar(r, true);
  return 99;
}

int BoardAnalysis::getBoardTexture(int street) const {
  if (board_pair_count >= 2) return 1;
  const auto& lo = boardsortedranks_acelo;
  const auto& hi = boardsortedranks_acehi;
  auto span = [](const std::array<int, 5>& v, int a, int b, int d) {
    return v[b] != 99 && v[b] - v[a] == d;
  };
  if (street == 1 && (span(lo, 0, 2, 2) || (ace_on_board && span(hi, 0, 2, 2)))) return 1;
  if (street == 2 && (span(lo, 0, 3, 3) || span(hi, 0, 3, 3))) return 1;
  // The river asks for five different ranks, then for four in a row at either end: 2 6 7 8 9
  // passes by places 1 to 4.
  if (street == 3 && lo[4] != 99 &&
      (span(lo, 0, 3, 3) || span(lo, 1, 4, 3) || span(hi, 0, 3, 3) || span(hi, 1, 4, 3)))
    return 1;
  const int dealt = dealtCount(boardranks, street);
  for (char suit : {'C', 'D', 'H', 'S'}) {
    int n = 0;
    for (int i = 0; i < dealt; ++i) n += boardsuits[i] == suit;
    if ((street == 1 && n == 3) || (street >= 2 && n == 4)) return 1;
  }
  // An unsuited flop of 2 5 9 spreads 7, above the limit of 4, and is a rag; 2 4 6 spreads exactly
  // 4 and is not. An ace on board rules a rag out, as board_high_card is then 14.
  int highest = 0;
  for (int v : lo)
    if (v != 99) highest = v;
  const int spread = highest - lo[0];
  const int minSpread = street == 1 ? 4 : street == 2 ? 5 : 6;
  if (board_pair_count == 0 && board_trips == '?' && board_quads == '?' && board_high_card <= 10 &&
      spread > minSpread)
    return 2;
  if (board_quads == '?') return 0;
  // If the card beside the quads is already the best kicker, a king beside aces or an ace beside
  // other quads, no hole card improves on it and the texture is 0.
  const int best = board_quads == 'A' ? 13 : 14;
  return getQuadKicker() != best ? 1 : 0;
}

bool BoardAnalysis::bluffBySeat(int seat, int street) const {
  if (seat < 0 || seat >= 10 || street < 0 || street > 3) return false;
  const char c0 = handranks[seat][0], c1 = handranks[seat][1];
  if (c0 == '?') return false;
  const int r0 = cards::rankValueFromChar(c0, true), r1 = cards::rankValueFromChar(c1, true);
  const char s0 = handsuits[seat][0], s1 = handsuits[seat][1];
  if (street == 0) return r0 != r1;

  const bool flushBoard = boardsuits[0] != '?' &&
                          std::all_of(boardsuits.begin(), boardsuits.end(),
                                      [&](char s) { return s == boardsuits[0]; });
  std::vector<int> hiAll, loAll;
  for (char r : boardranks) {
    hiAll.push_back(cards::rankValueFromChar(r, true));
    loAll.push_back(cards::rankValueFromChar(r, false));
  }
  auto sortedDistinct = [](std::vector<int> v) {
    v.erase(std::remove(v.begin(), v.end(), 99), v.end());
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  };
  if (street == 3 && flushBoard) {
    const std::vector<int> hi = sortedDistinct(hiAll), lo = sortedDistinct(loAll);
    int top = 0;
    if (spansFour(hi, 0)) top = hi[4];
    else if (spansFour(lo, 0)) top = lo[4];
    // On a straight-flush board just the next card up in the same suit beats it. With 5 to 9 of
    // hearts, t is 10: holding the ten of hearts is no bluff, any other hand is.
    if (top != 0) {
      const int t = top + 1;
      if (r0 == t && s0 == boardsuits[0]) return false;
      if (r1 != t) return true;
      return s1 != boardsuits[0];
    }
  }
  int maxBoard = 0;
  for (int v : hiAll)
    if (v != 99) maxBoard = std::max(maxBoard, v);
  for (int h = 0; h < 2; ++h) {
    const char suit = h == 0 ? s0 : s1;
    const int rank = h == 0 ? r0 : r1;
    int n = (s0 == suit) + (s1 == suit);
    for (char s : boardsuits) n += s == suit;
    if (n >= 5) return false;
    if (flushBoard && suit == boardsuits[0] && rank > maxBoard) return false;
  }
  const int dealt = dealtCount(boardranks, street);
  bool ace = c0 == 'A' || c1 == 'A';
  for (int i = 0; i < dealt; ++i) ace |= boardranks[i] == 'A';
  for (bool aceHigh : {true, false}) {
    if (aceHigh && !ace) continue;
    std::vector<int> v = {cards::rankValueFromChar(c0, aceHigh), cards::rankValueFromChar(c1, aceHigh)};
    for (int i = 0; i < dealt; ++i) v.push_back(cards::rankValueFromChar(boardranks[i], aceHigh));
    v = sortedDistinct(v);
    if (street == 1 && spansFour(v, 0)) return false;
    if (street == 2 && (spansFour(v, 0) || spansFour(v, 1))) return false;
    // Seven cards have three windows of five ranks. A straight is not credited to the seat when
    // one hole card lies below it and the other above, since the board then makes it alone: 3 and
    // K with 5 6 7 8 9.
    if (street == 3) {
      for (std::size_t w = 0; w < 3; ++w)
        if (spansFour(v, w)) {
          const int h0 = cards::rankValueFromChar(c0, aceHigh), h1 = cards::rankValueFromChar(c1, aceHigh);
          if (!(std::min(h0, h1) < v[w] && std::max(h0, h1) > v[w + 4])) return false;
          break;
        }
    }
  }
  for (int v : hiAll)
    if (v != 99 && (r0 == v || r1 == v)) return false;
  return r0 != r1;
}

}  // namespace tarnwick
