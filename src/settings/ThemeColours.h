#pragma once

// The colours the controller hands to the panes, by theme (0-3): the four
// player colours, the grid, the axis texts and their embossed copy, the bar
// shadows and the other fixed colours of the charts. Plain RGBA values with
// no toolkit type, so the chart code in the core draws with them and the
// tests compare them. The CMYK colours of the design are turned into RGB
// the naive way (r = (1 - c)(1 - k), and so on).

#include <cstdint>

namespace tarnwick {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Rgba&) const = default;
  // The same colour with another alpha.
  constexpr Rgba withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

constexpr Rgba rgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }
constexpr Rgba grey(float level, float a = 1.0f) { return {level, level, level, a}; }
constexpr Rgba cmyk(float c, float m, float y, float k, float a = 1.0f) {
  return {(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k), a};
}

inline constexpr Rgba kBlack = grey(0.0f);
inline constexpr Rgba kWhite = grey(1.0f);
inline constexpr Rgba kGrayColor = grey(0.5f);            // the system grey
inline constexpr Rgba kDarkGrayColor = grey(1.0f / 3.0f);
inline constexpr Rgba kTransparent = {0, 0, 0, 0};

// The colour getters of the controller for one theme. Themes 0 and 1 are the
// light ones, 2 and 3 the dark ones; an id outside 0-3 reads as theme 3
// where the colour depends on it.
class ThemeColours {
 public:
  explicit constexpr ThemeColours(int theme) : theme_(theme) {}

  int theme() const { return theme_; }
  bool dark() const { return theme_ == 2 || theme_ == 3; }

  Rgba getPlayer1Color() const;
  Rgba getPlayer2Color() const;
  Rgba getPlayer3Color() const;
  Rgba getPlayer4Color() const;
  // The colour of player slot 0-3 (getPlayer1Color .. getPlayer4Color).
  Rgba playerColor(int slot) const;
  Rgba getGridColor() const;
  Rgba getAxisTextColor() const;
  Rgba getEmbossedColor() const;
  Rgba getDropShadowColor() const;
  Rgba getLightGrayBarColor() const;
  Rgba getAnalysisGreenColor() const;
  Rgba getLightBlueColor() const;
  Rgba getDarkTextColor() const;
  Rgba getLightGreenClubColor() const;
  Rgba getDarkGreenClubColor() const;
  Rgba getLightRedHeartColor() const;
  Rgba getDarkRedHeartColor() const;
  Rgba getLightBlueDiamondColor() const;
  Rgba getDarkBlueDiamondColor() const;

 private:
  int theme_;
};

}  // namespace tarnwick
