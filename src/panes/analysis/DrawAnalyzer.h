#pragma once

// The draw analysis of the analysis pane: which straight and flush draws
// the player held on the flop and the turn, on which street each was
// completed, and whether a flush made a straight draw moot. It reads the
// player's two hole cards and the board as the store keeps them ("KH7H",
// "2H9HJC3H8S", "??" for a card not dealt) and fills a draw table of nine
// rows, one per draw kind (the bars of the draws chart).
//
// One DrawAnalyzer per analysis run (not shared between threads). The
// detectors are public for the tests; a caller uses findDrawsForHand and
// hasDrawOnStreet.

#include <array>
#include <string_view>

namespace tarnwick::panes {

enum DrawKind : int {
  kOpenEnded = 0,      // open-ended straight draw (8 outs)
  kGutshot = 1,        // inside straight draw, also a one-ended four to an ace (4 outs)
  kAceHighStraight = 2,// a straight draw whose highest card is the ace
  kSmallFlush = 3,     // flush draw, highest hole card of the suit below a queen
  kBigFlush = 4,       // queen or king
  kAceFlush = 5,       // ace
  kOpenCombo = 6,      // open-ended straight draw with a flush draw (15 outs)
  kGutshotCombo = 7,   // gutshot with a flush draw (12 outs)
  kStraightFlush = 8,  // straight-flush draw
};
inline constexpr int kDrawKinds = 9;
inline constexpr int kNever = -1;

// Streets of the draw table: 1 flop, 2 turn, 3 river; -1 never.
struct DrawRow {
  int first = kNever;
  int completed = kNever;
  int superseded = kNever;  // kinds 0 and 1: a flush was made while the draw was open
  bool operator==(const DrawRow&) const = default;
};
using DrawTable = std::array<DrawRow, kDrawKinds>;

enum class DrawStatus { None, Draw, Made };

// The out count of each draw bar (bar 2 is decided per hand, bar 8 has none).
float drawOutCount(int kind, const DrawTable& table);

class DrawAnalyzer {
 public:
  // The cards of the next hand; texts shorter than 4 and 10 characters
  // read as cards not dealt.
  void setCards(std::string_view hole, std::string_view board);
  void clearTable() { table_ = {}; }
  const DrawTable& table() const { return table_; }

  // The board's known cards as a street: 3 → 1 (flop), 4 → 2, 5 → 3; 0
  // with fewer than three.
  int lastStreetDealt() const;

  // Fills the draw table for the player who folded on street `fold` (0
  // preflop .. 3 river, 99 did not fold). The streets analysed end at the
  // fold or the last street dealt, whichever comes first (lastStreet());
  // true when any draw was held.
  bool findDrawsForHand(int fold);
  int lastStreet() const { return last_; }

  // The bets-and-calls draw test: did the player hold a straight or flush
  // draw on street s (1-3)? Starts from a cleared table.
  bool hasDrawOnStreet(int street);

  // --- the steps, for the tests ---
  // The rank array: the hole cards then the board up to `street`, the ace
  // counted 1 or 14; 99 for the rest.
  void fillRanks(int street, bool aceHigh);
  void setRanks(const std::array<int, 7>& ranks) { ranks_ = ranks; }
  // Sorts the rank array into the distinct ascending ranks (padded with
  // 99), consuming it; true when an ace counted 1 was among them.
  bool sortUniqueRanks();
  const std::array<int, 7>& sortedRanks() const { return sorted_; }
  int findStraightDraws(int street, DrawStatus& status);
  int findFlushDraws(int street, DrawStatus& status);
  int findStraightFlushDraws(int street, DrawStatus& status);

 private:
  int holeRank(int i, bool aceHigh) const;
  int cardRank(int index, bool aceHigh) const;  // 0-1 hole, 2-6 board
  char cardSuit(int index) const;
  void setIfUnset(int& entry, int street) {
    if (entry == kNever) entry = street;
  }
  int flushKindForRank(int rank) const;
  int openPath(int street, DrawStatus& status);
  int aceEndPath(int street, DrawStatus& status);
  int gutshotAt(int high, int street, DrawStatus& status);
  int comboKind(int straightResult) const { return straightResult == 0 ? kOpenCombo : kGutshotCombo; }

  std::array<char, 4> hole_{};
  std::array<char, 10> board_{};
  std::array<int, 7> ranks_{};
  std::array<int, 7> sorted_{};
  char drawSuit_ = 'X';
  char madeSuit_ = 'X';
  DrawTable table_{};
  int last_ = 0;
};

}  // namespace tarnwick::panes
