// Reading and naming card codes.

#include "model/Cards.h"

namespace tarnwick::cards {

int16_t rankCodeOfChar(char c) {
  switch (c) {
    case 'X': return kRankNoMatch;
    case '?': return kRankUnknown;
    case '=': return kRankAnyPair;
    case 'c': return kRankHandUnknown;
    case 'e': return kRankEmptySeat;
    case 'f': return kRankFolded;
    default: {
      // The value 99 means no rank character and becomes -1, while 'T' gives 10. The marker
      // letters handled above are no rank characters, so neither set hides the other.
      const int value = rankValueFromChar(c);
      return value == 99 ? int16_t{kRankNone} : static_cast<int16_t>(value);
    }
  }
}

int16_t suitCodeOfChar(char c) {
  switch (c) {
    case 'X': return kSuitNoMatch;
    case '?': return kSuitUnknown;
    case 'S': return kSpades;
    case 'H': return kHearts;
    case 'D': return kDiamonds;
    case 'C': return kClubs;
    case '=': return kSuitAnySuited;
    default: return kSuitNone;
  }
}

// Each character is read only if present, and the rest of the text is ignored: "A" gives rank 14
// with suit -1, and "futurestreet" gives the folded rank 18 with suit -1, as 'u' is no suit.
Card readCard(std::string_view text) {
  Card card;
  if (!text.empty()) card.rank = rankCodeOfChar(text[0]);
  if (text.size() > 1) card.suit = suitCodeOfChar(text[1]);
  return card;
}

std::string cardString(Card c) {
  // This test keeps both indexes below in range. Rank 14 with suit 2 reads kRankChars[12] and
  // kSuits[0], giving "AS", so kSuits must stay in the order of the suit codes.
  if (!isDeckCard(c)) return "??";
  static constexpr char kSuits[] = "SHDC";
  return {kRankChars[c.rank - 2], kSuits[c.suit - kSpades]};
}

void appendRankName(std::string& text, int rank) {
  static const char* const kNames[] = {"deuce", "trey",  "four", "five", "six",
                                       "seven", "eight", "nine", "ten",  "jack",
                                       "queen", "king",  "ace"};
  // The low ace, value 1, falls outside the range and gives "--".
  text += (rank >= 2 && rank <= 14) ? kNames[rank - 2] : "--";
}

void appendSuitName(std::string& text, int suit) {
  static const char* const kNames[] = {"spades", "hearts", "diamonds", "clubs"};
  text += (suit >= kSpades && suit <= kClubs) ? kNames[suit - kSpades] : "--";
}

void appendRankPlural(std::string& text, int rank) {
  static const char* const kNames[] = {"deuces", "treys",  "fours", "fives", "sixes",
                                       "sevens", "eights", "nines", "tens",  "jacks",
                                       "queens", "kings",  "aces"};
  text += (rank >= 2 && rank <= 14) ? kNames[rank - 2] : "--";
}

}  // namespace tarnwick::cards
