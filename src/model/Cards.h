#pragma once

// Card codes shared by the parsers, the stores, the odds and the replayer:
// the one table of rank characters and values. A card is a rank code and a
// suit code: ranks 2-9, 10 ten, 11 jack, 12 queen, 13 king, 14 ace; suits 2
// spades, 3 hearts, 4 diamonds, 5 clubs; -1 means "no card". The equity
// input's notation adds wild-card and seat markers (see CardRankCode,
// CardSuitCode).

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::cards {

// The rank characters of a deck from deuce to ace, as hand histories write
// them: the character of rank r (2-14) is kRankChars[r - 2].
inline constexpr char kRankChars[] = "23456789TJQKA";

// Rank value of a rank character as hand texts use it: "2".."9" 2..9, "T" 10,
// "J" 11, "Q" 12, "K" 13, "A" 14 (1 when !aceHigh); any other character 99.
constexpr int rankValueFromChar(char c, bool aceHigh = true) {
  if (c >= '2' && c <= '9') return c - '0';
  for (int r = 10; r <= 14; ++r)
    if (kRankChars[r - 2] == c) return r == 14 && !aceHigh ? 1 : r;
  return 99;
}

// Rank codes, including the markers of the equity input notation.
enum CardRankCode : int16_t {
  kRankNone = -1,
  kRankNoMatch = 0,      // "X": read, but matches no card of the deck
  kRankUnknown = 1,      // "?"
  kRankTen = 10,
  kRankJack = 11,
  kRankQueen = 12,
  kRankKing = 13,
  kRankAce = 14,
  kRankAnyPair = 15,     // "=" first hole card: any pocket pair
  kRankHandUnknown = 16, // "c" first hole card: whole hand unknown; board: unknown
  kRankEmptySeat = 17,   // "e": seat not in the hand
  kRankFolded = 18,      // "f": seat not in the hand
};

// Suit codes, including the markers of the equity input notation.
enum CardSuitCode : int16_t {
  kSuitNone = -1,
  kSuitNoMatch = 0,   // "X"
  kSuitUnknown = 1,   // "?"
  kSpades = 2,
  kHearts = 3,
  kDiamonds = 4,
  kClubs = 5,
  kSuitAnySuited = 6, // "=" first hole card: any suited hand
};

struct Card {
  int16_t rank = kRankNone;
  int16_t suit = kSuitNone;
  bool operator==(const Card&) const = default;
};

// True for a real card of the deck (rank 2-14, suit 2-5).
inline bool isDeckCard(Card c) {
  return c.rank >= 2 && c.rank <= 14 && c.suit >= kSpades && c.suit <= kClubs;
}

// Index 0-51 of a deck card: (rank - 2) * 4 + (suit - 2).
inline int cardIndex(Card c) { return (c.rank - 2) * 4 + (c.suit - kSpades); }
inline Card cardFromIndex(int index) {
  return Card{static_cast<int16_t>(index / 4 + 2), static_cast<int16_t>(index % 4 + kSpades)};
}

// Rank and suit codes of one character of the equity notation; -1 when the
// character is not in the table (comparison is exact and case-sensitive).
int16_t rankCodeOfChar(char c);
int16_t suitCodeOfChar(char c);

// Reads a card string by its first two characters ("AS", "T?", "??",
// "futurestreet" ...). A missing character reads as -1.
Card readCard(std::string_view text);

// The two-character form of a deck card ("AS", "TD"); "??" for anything else.
std::string cardString(Card c);

// English names used in the equity messages: "ace", "king", ... "trey",
// "deuce" ("--" for other codes) and "spades" ... "clubs" ("--" otherwise).
void appendRankName(std::string& text, int rank);
void appendSuitName(std::string& text, int suit);
// Plural rank names: "deuces", "treys", ... "aces" ("--" for other codes).
void appendRankPlural(std::string& text, int rank);

}  // namespace tarnwick::cards
