#pragma once

// Which picture the replayer table shows for a card, a bet and a pot: the
// card-image dictionary (card string or placeholder word to picture name,
// by theme and suit colouring), the chip stack for an amount, the four pot
// stacks that spell a pot total, the pot panel for the number of pot lines,
// and the English rank names of the made-hand texts. Names only: the
// pictures are drawn by the view.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "replayer/ReplayerTypes.h"

namespace tarnwick::replayer {

// The card-image dictionary: 56 entries ("??", "futurestreet", "nostreet",
// "nocards" and the 52 cards).
class CardImageDict {
 public:
  CardImageDict() { initCardDictionary(0, false); }
  // Built whole: the theme's entries as at launch, and clubs + "G" and
  // diamonds + "B" with four-colour suits.
  void initCardDictionary(int theme, bool fourColourSuits);
  // A theme change rewrites the three theme entries ("futurestreet" then
  // carries ".png").
  void applyTheme(int theme);

  // The picture of a key; "" when the key is not in the dictionary.
  const std::string& operator[](std::string_view key) const;
  size_t size() const { return entries_.size(); }
  // The picture of what a card place shows ("nocards" for an empty place,
  // the back for an unknown or folded card).
  const std::string& imageOf(const CardFace& face) const;
  bool fourColourSuits() const { return four_colour_; }
  int theme() const { return theme_; }

 private:
  std::unordered_map<std::string, std::string> entries_;
  int theme_ = 0;
  bool four_colour_ = false;
};

// "2" .. "9", "10", "jack", "queen", "king", "ace" for ranks 2-14; "" for
// any other value.
std::string_view getcardname(int rank);

// The bet-chip picture for an amount: the amount rounded up at its leading
// digit (95 -> 100, 101 -> 200, 4,500 -> 5,000), when that is one of the 54
// chip amounts: its index 0-53; -1 (no chips) for 0, negative amounts and
// 1,000,000 or more.
int chipIndexForAmount(int64_t amount);
// "chips<amount><set>", or "" for no chips.
std::string chipImageForAmount(int64_t amount, int theme);

// The four pot stacks for a pot total: the four most significant digits,
// each the picture of that digit at its place ("pot1kg", "pot200g"), "" for
// a digit 0 and for totals of 100,000,000 or more; then closed up: stack 1
// keeps place 1, the later non-empty stacks take places 2, 3, 4 in order.
struct PotStacks {
  std::array<std::string, 4> image;  // by stack 1-4
  std::array<int, 4> place{0, 1, 2, 3};  // home place 0-3 of stack 1-4
};
PotStacks potStacksForTotal(int64_t total, int theme);

// The pot panel picture: lines = side pots (+1 with rake) + 1, at most 5.
std::string potPanelImage(int sidePots, int64_t rake, int theme);

}  // namespace tarnwick::replayer
