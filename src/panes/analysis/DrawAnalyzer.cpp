// The straight, flush and straight-flush detectors and the two passes over
// a hand's streets (the ace counted low, then high) that fill the draw
// table. Completions and supersessions are written once, the first time
// they happen; the streets analysed stop at the player's fold or the last
// card dealt.

#include "panes/analysis/DrawAnalyzer.h"

#include <algorithm>

namespace tarnwick::panes {

namespace {

// Finds draws by comparing rank differences and suit counts, passing its working data through
// members. fillRanks loads ranks_ in card order, sortUniqueRanks moves them into sorted_ for the
// straight detector and empties ranks_, and the flush detector leaves the suit it found in
// drawSuit_ or madeSuit_. The straight-flush detector needs that suit and freshly filled ranks, so
// the call order matters. findDrawsForHand adds to the table as it stands, while hasDrawOnStreet
// clears it first.
constexpr int kNoRank = 99;
constexpr char kSuits[] = {'S', 'H', 'D', 'C'};

int rankOf(char c, bool aceHigh) {
  if (c >= '2' && c <= '9') return c - '0';
  switch (c) {
    case 'T': return 10;
    case 'J': return 11;
    case 'Q': return 12;
    case 'K': return 13;
    case 'A': return aceHigh ? 14 : 1;
    default: return kNoRank;
  }
}

bool isSuit(char c) { return c == 'S' || c == 'H' || c == 'D' || c == 'C'; }

bool set(int entry) { return entry != kNever; }

}  // namespace

// The combinations count shared cards once: 9 flush outs and 8 straight outs less 2 make 15, and 9
// and 4 less 1 make 12. An ace-high straight draw counts 4 once a gutshot has been recorded,
// otherwise 8.
float drawOutCount(int kind, const DrawTable& table) {
  switch (kind) {
    case kOpenEnded: return 8.0f;
    case kGutshot: return 4.0f;
    case kAceHighStraight: return set(table[kGutshot].first) ? 4.0f : 8.0f;
    case kSmallFlush:
    case kBigFlush:
    case kAceFlush: return 9.0f;
    case kOpenCombo: return 15.0f;
    case kGutshotCombo: return 12.0f;
    default: return 0.0f;
  }
}

// Characters not supplied stay '?', which has neither rank nor suit, so a short string simply
// means fewer known cards.
void DrawAnalyzer::setCards(std::string_view hole, std::string_view board) {
  hole_.fill('?');
  board_.fill('?');
  for (std::size_t i = 0; i < hole_.size() && i < hole.size(); ++i) hole_[i] = hole[i];
  for (std::size_t i = 0; i < board_.size() && i < board.size(); ++i) board_[i] = board[i];
}

// Counting stops at the first card without a valid rank and suit. Three known cards give 1, four
// give 2 and five give 3; fewer than three count as no street.
int DrawAnalyzer::lastStreetDealt() const {
  int known = 0;
  while (known < 5 && rankOf(board_[static_cast<std::size_t>(2 * known)], true) != kNoRank &&
         isSuit(board_[static_cast<std::size_t>(2 * known + 1)]))
    ++known;
  return known < 3 ? 0 : known - 2;
}

// Indexes 0-1 are the hole cards and 2-6 the board, so index 4 reads the third board card at
// character 4.
int DrawAnalyzer::cardRank(int index, bool aceHigh) const {
  const char c = index < 2 ? hole_[static_cast<std::size_t>(2 * index)]
                           : board_[static_cast<std::size_t>(2 * (index - 2))];
  return rankOf(c, aceHigh);
}

char DrawAnalyzer::cardSuit(int index) const {
  const char c = index < 2 ? hole_[static_cast<std::size_t>(2 * index + 1)]
                           : board_[static_cast<std::size_t>(2 * (index - 2) + 1)];
  return isSuit(c) ? c : '?';
}

int DrawAnalyzer::holeRank(int i, bool aceHigh) const { return cardRank(i, aceHigh); }

void DrawAnalyzer::fillRanks(int street, bool aceHigh) {
  const int cards = street <= 1 ? 5 : street == 2 ? 6 : 7;
  for (int i = 0; i < 7; ++i)
    ranks_[static_cast<std::size_t>(i)] = i < cards ? cardRank(i, aceHigh) : kNoRank;
}

// Pairs are dropped so that a difference between two entries measures a run: 9 9 10 11 12 becomes
// 9 10 11 12 and three times 99. The padding sorts last and is too far from a real rank to look
// like a straight. The answer tells of an ace only when it was counted as 1.
bool DrawAnalyzer::sortUniqueRanks() {
  std::array<int, 7> v = ranks_;
  std::sort(v.begin(), v.end());
  const bool ace = v[0] == 1;
  sorted_.fill(kNoRank);
  std::size_t n = 0;
  for (int r : v) {
    if (r == kNoRank) break;
    if (n > 0 && sorted_[n - 1] == r) continue;
    sorted_[n++] = r;
  }
  ranks_.fill(kNoRank);
  return ace;
}

// Reports the draw only the first time; later the status stays None and the answer is -1.
int DrawAnalyzer::openPath(int street, DrawStatus& status) {
  if (set(table_[kOpenEnded].first)) return -1;
  table_[kOpenEnded].first = street;
  status = DrawStatus::Draw;
  return 0;
}

// J Q K A can be completed only by a ten, so it is filed as a gutshot although the four ranks are
// in a row.
int DrawAnalyzer::aceEndPath(int street, DrawStatus& status) {
  if (set(table_[kGutshot].first)) return -1;
  table_[kGutshot].first = street;
  setIfUnset(table_[kAceHighStraight].first, street);
  status = DrawStatus::Draw;
  return 1;
}

// Unlike openPath and aceEndPath, this reports the draw again on a later street.
int DrawAnalyzer::gutshotAt(int high, int street, DrawStatus& status) {
  setIfUnset(table_[kGutshot].first, street);
  if (high == 14) setIfUnset(table_[kAceHighStraight].first, street);
  status = DrawStatus::Draw;
  return 1;
}

int DrawAnalyzer::findStraightDraws(int s, DrawStatus& status) {
  status = DrawStatus::None;
  const auto& r = sorted_;
  // The ranks are distinct, so five of them spanning 4 must be consecutive, as 5 6 7 8 9.
  if (r[6] - r[2] == 4 || r[5] - r[1] == 4 || r[4] - r[0] == 4) {
    int result = -1;
    // A straight on the flop had no earlier draw to complete, so it is Made with -1. Later the
    // answer names the completed draw, the open-ended one before the gutshot.
    if (s >= 2) {
      if (set(table_[kOpenEnded].first)) {
        setIfUnset(table_[kOpenEnded].completed, s);
        result = 0;
      } else if (set(table_[kGutshot].first)) {
        setIfUnset(table_[kGutshot].completed, s);
        result = 1;
      }
    }
    if (r[4] == 14 || r[5] == 14 || r[6] == 14) setIfUnset(table_[kAceHighStraight].completed, s);
    status = DrawStatus::Made;
    return result;
  }
  if (s >= 3) return -1;
  if (r[5] - r[2] == 3) {
    if (r[5] == 14) return aceEndPath(s, status);
    // An ace counted 1 leaves this run to the second pass: 1 3 5 6 7 8 becomes 3 5 6 7 8 14 there,
    // and the next window finds the 5 to 8.
    if (r[0] == 1) return -1;
    return openPath(s, status);
  }
  if (r[4] - r[1] == 3) {
    if (r[4] == 14) return aceEndPath(s, status);
    // With the ace low, 1 10 11 12 13 looks like an open run, but it is a made ace-high straight
    // that the second pass records.
    if (r[0] == 1 && r[4] == 13 && r[1] == 10) return -1;
    return openPath(s, status);
  }
  if (r[3] - r[0] == 3) {
    // J Q K A and A 2 3 4 are each open at one end only, so they count as gutshots.
    if (r[3] == 14 || r[3] == 4) {
      const bool fresh = !set(table_[kGutshot].first);
      setIfUnset(table_[kGutshot].first, s);
      if (fresh) status = DrawStatus::Draw;
      if (r[3] == 14) setIfUnset(table_[kAceHighStraight].first, s);
      return fresh ? 1 : -1;
    }
    // 2 3 4 5 with an ace counted 14 is already the five-high straight, found in the first pass,
    // and not a draw.
    if ((r[4] == 14 || r[5] == 14 || r[6] == 14) && r[0] == 2 && r[3] == 5) return -1;
    return openPath(s, status);
  }
  // Four distinct ranks spanning 4 lack exactly one inside: 5 6 8 9 needs a 7.
  if (r[5] - r[2] == 4) return gutshotAt(r[5], s, status);
  if (r[4] - r[1] == 4) return gutshotAt(r[4], s, status);
  if (r[3] - r[0] == 4) return gutshotAt(r[3], s, status);
  auto gapOfTwo = [&r](int from, int to) {
    for (int i = from; i < to; ++i)
      if (r[static_cast<std::size_t>(i + 1)] == r[static_cast<std::size_t>(i)] + 2) return true;
    return false;
  };
  // Five ranks spanning 6 can hold two gutshots, which are filed as open-ended: 4 6 7 8 10 is
  // completed by a 5 or a 9. In 4 5 8 9 10 no step is 2, so it is refused.
  if (r[5] - r[1] == 6) {
    if (!gapOfTwo(1, 5)) return -1;
    setIfUnset(table_[kOpenEnded].first, s);
    if (r[5] == 14) setIfUnset(table_[kAceHighStraight].first, s);
    status = DrawStatus::Draw;
    return 0;
  }
  if (r[4] - r[0] == 6 && gapOfTwo(0, 4)) {
    const bool fresh = !set(table_[kOpenEnded].first);
    setIfUnset(table_[kOpenEnded].first, s);
    if (r[4] == 14) setIfUnset(table_[kAceHighStraight].first, s);
    status = DrawStatus::Draw;
    return fresh ? 0 : -1;
  }
  return -1;
}

int DrawAnalyzer::flushKindForRank(int rank) const {
  if (rank == 14) return kAceFlush;
  if (rank >= 12) return kBigFlush;
  return kSmallFlush;
}

int DrawAnalyzer::findFlushDraws(int s, DrawStatus& status) {
  status = DrawStatus::None;
  drawSuit_ = 'X';
  madeSuit_ = 'X';
  const int cards = s <= 1 ? 5 : s == 2 ? 6 : 7;
  std::array<int, 4> count{};
  for (int i = 0; i < cards; ++i)
    for (std::size_t k = 0; k < 4; ++k)
      if (cardSuit(i) == kSuits[k]) ++count[k];
  // On the river no card is to come, so four of a suit is no longer a draw.
  if (s <= 2)
    for (std::size_t k = 0; k < 4; ++k)
      if (count[k] == 4) {
        drawSuit_ = kSuits[k];
        break;
      }
  if (drawSuit_ == 'X')
    for (std::size_t k = 0; k < 4; ++k)
      if (count[k] >= 5) {
        madeSuit_ = kSuits[k];
        break;
      }
  // The highest hole card of a suit; 0 when neither hole card has it.
  auto holeRankOfSuit = [this](char suit) {
    int best = 0;
    for (int i = 0; i < 2; ++i)
      if (cardSuit(i) == suit) best = std::max(best, holeRank(i, true));
    return best;
  };
  if (madeSuit_ != 'X') {
    const int rank = holeRankOfSuit(madeSuit_);
    // A flush counts only when a hole card has its suit; five hearts on the board with none in the
    // hand end at -1 below.
    if (rank > 0) {
      const int kind = flushKindForRank(rank);
      setIfUnset(table_[static_cast<std::size_t>(kind)].completed, s);
      status = DrawStatus::Made;
      return kind;
    }
  }
  if (drawSuit_ == 'X') return -1;
  const int rank = holeRankOfSuit(drawSuit_);
  if (rank == 0) return -1;
  const int kind = flushKindForRank(rank);
  setIfUnset(table_[static_cast<std::size_t>(kind)].first, s);
  status = DrawStatus::Draw;
  return kind;
}

int DrawAnalyzer::findStraightFlushDraws(int s, DrawStatus& status) {
  status = DrawStatus::None;
  const char suit = drawSuit_ != 'X' ? drawSuit_ : madeSuit_;
  if (suit == 'X') return -1;
  const int cards = s <= 1 ? 5 : s == 2 ? 6 : 7;
  std::array<int, 7> q;
  q.fill(kNoRank);
  int n = 0;
  // ranks_ is still in card order here, so each rank pairs with the suit at the same index;
  // sorting has to wait until the suit is filtered.
  for (int i = 0; i < cards; ++i)
    if (cardSuit(i) == suit) q[static_cast<std::size_t>(n++)] = ranks_[static_cast<std::size_t>(i)];
  if (n < 4) return -1;
  std::sort(q.begin(), q.end());
  if (q[6] - q[2] == 4 || q[5] - q[1] == 4 || q[4] - q[0] == 4) {
    if (set(table_[kStraightFlush].completed)) return -1;
    table_[kStraightFlush].completed = s;
    status = DrawStatus::Made;
    return kStraightFlush;
  }
  // A difference of 3 is four ranks in a row, 4 is one missing inside: 5 6 8 9 of one suit gives 9
  // - 5 = 4.
  auto near = [](int d) { return d == 3 || d == 4; };
  if (near(q[5] - q[2]) || near(q[4] - q[1]) || near(q[3] - q[0])) {
    if (s >= 3) return -1;
    setIfUnset(table_[kStraightFlush].first, s);
    status = DrawStatus::Draw;
    return kStraightFlush;
  }
  return -1;
}

bool DrawAnalyzer::findDrawsForHand(int fold) {
  last_ = lastStreetDealt();
  // A fold on street 0-3 cuts the analysis there, so a preflop fold leaves nothing to analyse;
  // other values leave the dealt streets as they are.
  if (fold >= 0 && fold <= 3) last_ = std::min(last_, fold);
  if (last_ < 1) return false;

  int straight = -1, flush = -1;
  DrawStatus ss, fs, sfs;
  auto detect = [&](int street, bool aceHigh, int& k, int& m) {
    fillRanks(street, aceHigh);
    const bool ace = sortUniqueRanks();
    k = findStraightDraws(street, ss);
    m = findFlushDraws(street, fs);
    // Sorting emptied ranks_, so they are loaded again for the straight-flush detector.
    fillRanks(street, aceHigh);
    findStraightFlushDraws(street, sfs);
    return ace;
  };
  auto comboFirst = [&](int street) {
    setIfUnset(table_[static_cast<std::size_t>(comboKind(straight))].first, street);
  };
  auto turnSteps = [&]() {
    if (ss == DrawStatus::Draw && fs == DrawStatus::Draw) {
      // A straight-flush draw takes the place of the combination, which is recorded only when none
      // was reported.
      if (sfs == DrawStatus::None) comboFirst(2);
    } else if (ss == DrawStatus::Made || fs == DrawStatus::Made) {
      // Either half coming in completes the combination.
      if (set(table_[kOpenCombo].first)) setIfUnset(table_[kOpenCombo].completed, 2);
      if (set(table_[kGutshotCombo].first)) setIfUnset(table_[kGutshotCombo].completed, 2);
      // The flush beats the straight, so a straight draw still on record is marked superseded.
      if (fs == DrawStatus::Made) {
        if (set(table_[kGutshot].first))
          setIfUnset(table_[kGutshot].superseded, 2);
        else if (set(table_[kOpenEnded].first))
          setIfUnset(table_[kOpenEnded].superseded, 2);
      }
    }
  };
  // A flush on the river: the combination draw is completed and its
  // straight draw superseded.
  auto riverFlush = [&]() {
    if (set(table_[kOpenCombo].first)) {
      setIfUnset(table_[kOpenCombo].completed, 3);
      setIfUnset(table_[kOpenEnded].superseded, 3);
    } else if (set(table_[kGutshotCombo].first)) {
      setIfUnset(table_[kGutshotCombo].completed, 3);
      setIfUnset(table_[kGutshot].superseded, 3);
    }
  };
  auto riverStraight = [&]() {
    if (set(table_[kOpenCombo].first))
      setIfUnset(table_[kOpenCombo].completed, 3);
    else if (set(table_[kGutshotCombo].first))
      setIfUnset(table_[kGutshotCombo].completed, 3);
  };

  // First pass, the ace counted 1.
  int k = -1, m = -1;
  bool ace = detect(1, false, straight, flush);
  if (ss == DrawStatus::Draw) {
    if (fs == DrawStatus::Draw) {
      if (sfs == DrawStatus::None) comboFirst(1);
    } else if (fs == DrawStatus::Made) {
      straight = 0;
    }
  }
  if (last_ >= 2) {
    ace = detect(2, false, k, m) || ace;
    // Only a Draw reported with -1, meaning it was recorded before, keeps the class from the flop.
    if (ss != DrawStatus::Draw || k == 0 || k == 1) straight = k;
    if (flush == -1 || fs == DrawStatus::Made) flush = m;
    turnSteps();
  }
  if (last_ >= 3) {
    ace = detect(3, false, k, m) || ace;
    if (ss == DrawStatus::Made) straight = k;
    if (fs == DrawStatus::Made) {
      straight = -1;
      flush = m;
    }
    if (fs == DrawStatus::Made || ss == DrawStatus::Made) {
      if (sfs == DrawStatus::None) riverStraight();
      if (fs == DrawStatus::Made) riverFlush();
    }
  }

  // Second pass, the ace counted 14, only when an ace was dealt.
  if (ace) {
    // Without an ace both counts give the same ranks, so this pass would find nothing new. Entries
    // from the first pass stay, as they are written once.
    detect(1, true, k, m);
    if (ss == DrawStatus::None) straight = -1;
    if (flush == -1) flush = m;
    if (ss == DrawStatus::Draw && fs == DrawStatus::Draw) {
      if (sfs == DrawStatus::None) comboFirst(1);
    } else if (fs == DrawStatus::Made) {
      straight = 0;
    }
    if (last_ >= 2) {
      detect(2, true, k, m);
      if (ss != DrawStatus::Draw || k == 0 || k == 1) straight = k;
      if (flush == -1 || fs == DrawStatus::Made) flush = m;
      turnSteps();
    }
    if (last_ >= 3) {
      detect(3, true, k, m);
      if (ss == DrawStatus::Made) straight = k;
      if (fs == DrawStatus::Made) {
        riverFlush();
        flush = m;
        straight = -1;
      } else if (ss == DrawStatus::Made) {
        riverStraight();
      }
    }
  }
  // Only a street where a draw began counts; a completion by itself, as from a flush dealt whole
  // on the flop, does not.
  return std::any_of(table_.begin(), table_.end(), [](const DrawRow& r) { return set(r.first); });
}

// The table has to be empty because openPath and aceEndPath report a draw only while it is
// unrecorded. Results of an earlier findDrawsForHand are therefore lost.
bool DrawAnalyzer::hasDrawOnStreet(int street) {
  clearTable();
  if (street < 1 || street > 3) return false;
  DrawStatus status;
  fillRanks(street, false);
  const bool ace = sortUniqueRanks();
  findStraightDraws(street, status);
  if (status == DrawStatus::Draw) return true;
  findFlushDraws(street, status);
  if (status == DrawStatus::Draw) return true;
  if (!ace) return false;
  fillRanks(street, true);
  sortUniqueRanks();
  findStraightDraws(street, status);
  if (status == DrawStatus::Draw) return true;
  findFlushDraws(street, status);
  return status == DrawStatus::Draw;
}

}  // namespace tarnwick::panes
