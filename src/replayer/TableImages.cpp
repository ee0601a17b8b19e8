/*
 * Maps cards, amounts and pot lines to picture names. CardImageDict is filled for a theme and suit
 * colouring and then looked up, with imageOf() turning a card face into a key for operator[]. The
 * chip and pot functions keep no state: they work out an index from the decimal digits, nine
 * pictures to a place, and the theme functions turn it into a name. An empty string means there is
 * no picture.
 */
#include "replayer/TableImages.h"

#include "settings/Theme.h"

namespace tarnwick::replayer {

namespace {

constexpr char kRankChars[] = "23456789TJQKA";

// A static string lets operator[] return a reference on a miss without adding an entry.
const std::string& emptyName() {
  static const std::string kEmpty;
  return kEmpty;
}

}  // namespace

void CardImageDict::initCardDictionary(int theme, bool fourColourSuits) {
  theme_ = theme;
  four_colour_ = fourColourSuits;
  entries_.clear();
  entries_["??"] = cardBackName(theme);
  entries_["futurestreet"] = futureStreetName(theme, false);
  entries_["nostreet"] = noStreetName(theme);
  entries_["nocards"] = std::string(kNoCardsImage);
  for (char suit : {'S', 'H', 'C', 'D'}) {
    for (const char* r = kRankChars; *r; ++r) {
      std::string key{*r, suit};
      std::string value = key;
      // Only the picture name gets the suffix: the key "7C" stays as it is and maps to "7CG".
      if (fourColourSuits && suit == 'C') value += 'G';
      if (fourColourSuits && suit == 'D') value += 'B';
      entries_[key] = value;
    }
  }
}

// Card faces do not depend on the theme, so their entries and the suit colouring stay as last
// built.
void CardImageDict::applyTheme(int theme) {
  theme_ = theme;
  entries_["??"] = cardBackName(theme);
  entries_["futurestreet"] = futureStreetName(theme, true);
  entries_["nostreet"] = noStreetName(theme);
}

const std::string& CardImageDict::operator[](std::string_view key) const {
  auto it = entries_.find(std::string(key));
  return it == entries_.end() ? emptyName() : it->second;
}

const std::string& CardImageDict::imageOf(const CardFace& face) const {
  switch (face.kind) {
    case CardFace::Kind::Card: {
      // The buffer only has to last for the lookup; the returned reference points into the
      // dictionary.
      char buf[3];
      return (*this)[cardFaceText(face, buf)];
    }
    case CardFace::Kind::Unknown:
    case CardFace::Kind::FoldedBefore:
    case CardFace::Kind::FoldedNow: return (*this)["??"];
    case CardFace::Kind::FutureStreet: return (*this)["futurestreet"];
    case CardFace::Kind::NoStreet: return (*this)["nostreet"];
    case CardFace::Kind::NoCards: break;
  }
  return (*this)["nocards"];
}

std::string_view getcardname(int rank) {
  static constexpr std::string_view kNames[] = {"2", "3", "4",    "5",     "6",    "7",  "8",
                                                "9", "10", "jack", "queen", "king", "ace"};
  if (rank < 2 || rank > 14) return {};
  return kNames[rank - 2];
}

// The index is exponent * 9 + digit - 1. For 4,500 the place is 1,000, the exponent 3 and the
// rounded digit 5, giving 31.
int chipIndexForAmount(int64_t amount) {
  if (amount <= 0 || amount >= 1000000) return -1;
  int64_t place = 1;
  int exponent = 0;
  while (amount >= place * 10) {
    place *= 10;
    ++exponent;
  }
  // Round up at the leading digit.
  const int64_t digit = (amount + place - 1) / place;
  // Rounding can carry into the next place: 950 gives (950 + 99) / 100 = 10, so it becomes 1 at
  // the thousands, index 27.
  if (digit >= 10) {
    if (exponent + 1 >= 6) return -1;  // rounded up to 1,000,000
    return (exponent + 1) * 9;         // 1 at the next place
  }
  return exponent * 9 + static_cast<int>(digit) - 1;
}

std::string chipImageForAmount(int64_t amount, int theme) {
  const int index = chipIndexForAmount(amount);
  return index < 0 ? std::string() : chipImageName(index, theme);
}

// For 10,250 stack 1 shows the 1 at place 4, stack 2 is empty for the 0, and stacks 3 and 4 show
// the 2 and the 5, moving up to home places 1 and 2.
PotStacks potStacksForTotal(int64_t total, int theme) {
  PotStacks stacks;
  if (total <= 0) return stacks;
  // Decimal digits, most significant first, with their places.
  int digits[20];
  int count = 0;
  // Digits are stored units first; an int64_t has at most 19, so the buffer is large enough.
  for (int64_t v = total; v > 0 && count < 20; v /= 10) digits[count++] = static_cast<int>(v % 10);
  int next = 1;  // home place of the next non-empty stack after stack 1
  for (int stack = 0; stack < 4 && stack < count; ++stack) {
    const int place = count - 1 - stack;  // 0 units .. 7 ten millions
    const int digit = digits[place];
    std::string image;
    // Places 6 and 7 reuse the pictures of places 0 and 1: the 3 of 3,000,000 gets index 2, just
    // as 3 units do.
    if (digit > 0 && place < 8)
      image = potImageName((place < 6 ? place : place - 6) * 9 + digit - 1, theme);
    // An empty stack keeps its default place, which a filled one may share, so check the image
    // before using the place.
    if (stack > 0 && !image.empty()) stacks.place[static_cast<size_t>(stack)] = next++;
    stacks.image[static_cast<size_t>(stack)] = std::move(image);
  }
  return stacks;
}

std::string potPanelImage(int sidePots, int64_t rake, int theme) {
  const int n = sidePots + (rake > 0 ? 1 : 0);
  return potBackgroundName(n >= 4 ? 5 : n + 1, theme);
}

}  // namespace tarnwick::replayer
