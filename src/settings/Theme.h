#pragma once

// The four themes of the main window beside their chart colours
// (ThemeColours.h): the pictures each theme shows on the replayer table
// (table, seats, chips, pots, card backs, board placeholders, dealer button,
// playback buttons, pot panel, welcome banner), the charts' background
// pictures, and the fixed colours of the table's texts. Pictures are named
// as the program has always named them; the images themselves are drawn at
// start-up (see replayer/view/TableArt.h).
//
// Theme ids run 0-3 ("Green", "Gold", "Blue" and "Grey Table"); each call
// says what an id outside that range reads as, which is not always the same
// theme.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ThemeColours.h"

namespace tarnwick {

inline constexpr int kThemeCount = 4;

// The theme menu's titles, by id.
inline constexpr std::array<const char*, kThemeCount> kThemeTitles = {
    "Green Table", "Gold Table", "Blue Table", "Grey Table"};

// The picture letter of a theme: "f", "o", "g", "l" for themes 0-3 (the
// card-back letter is the same in capitals); any other id reads as theme 3.
char themeLetter(int theme);

// -- table colours ----------------------------------------------------------

// The text and layer colours of the replayer table (the same in every
// theme).
struct TableColours {
  static constexpr Rgba black = grey(0.0f);
  static constexpr Rgba white = grey(1.0f);
  static constexpr Rgba medium = grey(0.7f);  // medium_layer_color
  static constexpr Rgba dark = grey(0.5f);    // dark_layer_color
  static constexpr Rgba orange = rgb(1.0f, 0.5f, 0.0f);
  static constexpr Rgba yellow = rgb(1.0f, 1.0f, 0.0f);
  static constexpr Rgba green = rgb(0.0f, 1.0f, 0.0f);
  static constexpr Rgba lightGreenStack = rgb(0.3f, 1.0f, 0.3f);  // light_green_stack_color
  static constexpr Rgba lightGray = grey(2.0f / 3.0f);             // the currency sign
};

// The colour of the table banner and of the pot label: green for themes 0
// and 3 (and any other id), yellow for theme 1, light blue for theme 2.
Rgba tableBannerColour(int theme);
// The colour of the bet and won-chip amounts: white in every theme.
Rgba chipTextColour(int theme);

// -- pictures of a theme ----------------------------------------------------

// The table picture behind the layers: "background1" .. "background4"
// (other ids: "background4").
std::string tableBackgroundName(int theme);

// Seat backgrounds.
enum class SeatLook : uint8_t { Empty, Normal, Next, Win, Lose, Folded, Busted };
// "seatempty1" for every theme; "seatnormal1".."4", "seatnext1".."4",
// "seatwin1".."4", "seatlose1".."4"; folded and busted seats by their row
// 1-5: "seatfoldedrow<r>" (theme 0) or "seatfoldedrow<r>-<k>" with k = theme
// + 1 (themes 1-3), and likewise "seatbustedrow". Other ids read as theme 3.
std::string seatImageName(SeatLook look, int theme, int row = 1);

// The chip set suffix: "s" for theme 2, "g" for every other theme.
char chipSetLetter(int theme);
// The 54 bet-chip amounts (1-9, 10-90, ... 100,000-900,000), their names as
// written in the picture names ("1", "10", "100", "1k", "10k", "100k"...).
inline constexpr int kChipAmounts = 54;
int64_t chipAmount(int index);             // index 0-53
std::string chipAmountName(int index);     // "1" .. "900k"
// "chips" + amount name + set letter ("chips5kg", "chips900ks").
std::string chipImageName(int index, int theme);
// "pot" + amount name + set letter ("pot1g" .. "pot900ks").
std::string potImageName(int index, int theme);

// The dealer button: "button", "buttono", "buttong", "buttonl" for themes
// 0-3; any other id "button". A seat without the button shows "nobutton".
std::string dealerButtonName(int theme);
inline constexpr std::string_view kNoButtonImage = "nobutton";
// The welcome banner: "welcomebackground1".."4"; any other id
// "welcomebackground1".
std::string welcomeBannerName(int theme);

// Card pictures: the back "??F.png", "??O.png", "??G.png", "??L.png", the
// board placeholders "futurestreetf".."l" and "nostreet", "nostreeto",
// "nostreetg", "nostreetl" (other ids as theme 3); "nocards" shows no card.
std::string cardBackName(int theme);
std::string futureStreetName(int theme, bool withExtension);
std::string noStreetName(int theme);
inline constexpr std::string_view kNoCardsImage = "nocards";

// The table's playback buttons.
enum class TableButton : uint8_t { Play, Pause, Prev, Next, Start, End };
inline constexpr int kTableButtons = 6;
// "play", "pause", "prev", "next", "start", "end" + the theme letter (the
// letter of theme 0 for ids outside 0-3).
std::string tableButtonName(TableButton button, int theme);

// The panel behind the pot texts for `lines` lines (1-5): "potbackground" +
// lines + the theme letter.
std::string potBackgroundName(int lines, int theme);

// The chart backgrounds of the graph, statistics, analysis and results
// panes: "graph0".."3", "graphflipped0".."2", "graphsplit0".."2" (theme 3
// uses "graph3" for all three).
std::string graphFullBackgroundName(int theme);
std::string graphFlippedBackgroundName(int theme);
std::string graphSplitBackgroundName(int theme);

// A picture name without its ".png" extension ("??F.png" and "??F" are one
// picture).
std::string_view pictureKey(std::string_view name);

}  // namespace tarnwick
