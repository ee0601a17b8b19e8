/*
 * Turns a theme id, and where needed a seat look, chip index, button or line count, into the name
 * of a picture or into a colour. It builds names only and loads no picture, so each result has to
 * match the name the picture is kept under. Ids outside 0-3 go through orLast (theme 3) or orFirst
 * (theme 0) before they index a table, and which of the two applies depends on the picture.
 */
#include "settings/Theme.h"

namespace tarnwick {

namespace {

// 0-3, or 3 for any other id (the default most pictures fall back to).
int orLast(int theme) { return theme >= 0 && theme < kThemeCount ? theme : 3; }
// 0-3, or 0 for any other id.
int orFirst(int theme) { return theme >= 0 && theme < kThemeCount ? theme : 0; }

std::string numbered(std::string_view stem, int n) {
  std::string s(stem);
  s += std::to_string(n);
  return s;
}

}  // namespace

char themeLetter(int theme) {
  static constexpr char kLetters[] = {'f', 'o', 'g', 'l'};
  return kLetters[orLast(theme)];
}

Rgba tableBannerColour(int theme) {
  switch (theme) {
    case 1: return rgb(1.0f, 1.0f, 0.0f, 0.7f);
    case 2: return rgb(0.8f, 0.8f, 1.0f, 1.0f);
    default: return rgb(0.0f, 0.9f, 0.0f, 0.7f);
  }
}

Rgba chipTextColour(int) { return TableColours::white; }

std::string tableBackgroundName(int theme) { return numbered("background", orLast(theme) + 1); }

// The row is used for folded and busted seats only and goes into the name unchecked, so the caller
// keeps it in range. Row 2 gives "seatfoldedrow2" for theme 0 and "seatfoldedrow2-3" for theme 2.
std::string seatImageName(SeatLook look, int theme, int row) {
  const int k = orLast(theme) + 1;
  switch (look) {
    case SeatLook::Empty: return "seatempty1";
    case SeatLook::Normal: return numbered("seatnormal", k);
    case SeatLook::Next: return numbered("seatnext", k);
    case SeatLook::Win: return numbered("seatwin", k);
    case SeatLook::Lose: return numbered("seatlose", k);
    case SeatLook::Folded:
    case SeatLook::Busted: {
      std::string s = numbered(look == SeatLook::Folded ? "seatfoldedrow" : "seatbustedrow", row);
      if (k > 1) s += '-' + std::to_string(k);
      return s;
    }
  }
  return {};
}

char chipSetLetter(int theme) { return theme == 2 ? 's' : 'g'; }

// Each run of nine indexes shares a power of ten. Index 31 is in run 3 with remainder 4, so it
// gives 5 * 1000 = 5000, and chipAmountName gives "5k". An index out of range gives 0.
int64_t chipAmount(int index) {
  if (index < 0 || index >= kChipAmounts) return 0;
  int64_t place = 1;
  for (int i = 0; i < index / 9; ++i) place *= 10;
  return (index % 9 + 1) * place;
}

std::string chipAmountName(int index) {
  if (index < 0 || index >= kChipAmounts) return {};
  // One suffix for each run of nine, six in all for the 54 amounts. A larger kChipAmounts needs
  // more entries here, or the lookup would run past the end.
  static constexpr const char* kSuffix[] = {"", "0", "00", "k", "0k", "00k"};
  return std::to_string(index % 9 + 1) + kSuffix[index / 9];
}

std::string chipImageName(int index, int theme) {
  return "chips" + chipAmountName(index) + chipSetLetter(theme);
}

std::string potImageName(int index, int theme) {
  return "pot" + chipAmountName(index) + chipSetLetter(theme);
}

std::string dealerButtonName(int theme) {
  static constexpr const char* kNames[] = {"button", "buttono", "buttong", "buttonl"};
  return kNames[orFirst(theme)];
}

std::string welcomeBannerName(int theme) { return numbered("welcomebackground", orFirst(theme) + 1); }

std::string cardBackName(int theme) {
  std::string s = "??";
  s += static_cast<char>(themeLetter(theme) - 'a' + 'A');
  return s + ".png";
}

std::string futureStreetName(int theme, bool withExtension) {
  std::string s = "futurestreet";
  s += themeLetter(theme);
  if (withExtension) s += ".png";
  return s;
}

std::string noStreetName(int theme) {
  static constexpr const char* kNames[] = {"nostreet", "nostreeto", "nostreetg", "nostreetl"};
  return kNames[orLast(theme)];
}

std::string tableButtonName(TableButton button, int theme) {
  static constexpr const char* kStems[] = {"play", "pause", "prev", "next", "start", "end"};
  std::string s = kStems[static_cast<int>(button)];
  // orFirst comes first because themeLetter alone would read an unknown id as theme 3: id 9
  // becomes 0 and gives "f", not "l".
  s += themeLetter(orFirst(theme));
  return s;
}

std::string potBackgroundName(int lines, int theme) {
  return numbered("potbackground", lines < 1 ? 1 : lines > 5 ? 5 : lines) + themeLetter(theme);
}

// Chart pictures are numbered from 0, so the id is used without the 1 that tableBackgroundName
// adds.
std::string graphFullBackgroundName(int theme) { return numbered("graph", orLast(theme)); }
std::string graphFlippedBackgroundName(int theme) {
  const int t = orLast(theme);
  return t == 3 ? "graph3" : numbered("graphflipped", t);
}
std::string graphSplitBackgroundName(int theme) {
  const int t = orLast(theme);
  return t == 3 ? "graph3" : numbered("graphsplit", t);
}

// The result points into the caller's characters, which must outlive it. A name that is only
// ".png" is kept whole.
std::string_view pictureKey(std::string_view name) {
  if (name.size() > 4 && name.substr(name.size() - 4) == ".png") name.remove_suffix(4);
  return name;
}

}  // namespace tarnwick
