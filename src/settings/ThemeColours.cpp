/*
 * Supplies the chart colours for the theme held in theme_. The first two player colours depend on
 * dark() and the grid colour on theme_, while the other getters return one fixed colour each.
 * playerColor calls the player getters, so a colour changed there also changes for callers that go
 * by slot.
 */
#include "settings/ThemeColours.h"

namespace tarnwick {

Rgba ThemeColours::getPlayer1Color() const { return dark() ? cmyk(0, 0, 1.0f, 0.1f) : kBlack; }
Rgba ThemeColours::getPlayer2Color() const {
  return dark() ? rgb(0.4f, 0.4f, 1.0f) : rgb(0, 0, 1);
}
Rgba ThemeColours::getPlayer3Color() const { return rgb(1, 0, 0); }
Rgba ThemeColours::getPlayer4Color() const { return rgb(0, 0.75f, 0); }

// Slots count from 0, so slot 1 gives player 2's colour. Any number outside 0-2, a negative one
// included, gives player 4's.
Rgba ThemeColours::playerColor(int slot) const {
  switch (slot) {
    case 0: return getPlayer1Color();
    case 1: return getPlayer2Color();
    case 2: return getPlayer3Color();
    default: return getPlayer4Color();
  }
}

Rgba ThemeColours::getGridColor() const {
  switch (theme_) {
    case 0: return cmyk(0.7f, 0, 0.5f, 0);             // green
    case 1: return cmyk(0.1f, 0.1f, 0.9f, 0.1f);       // yellow
    case 2: return rgb(0.8f, 0.8f, 1.0f);              // blue
    // Covers theme 3 and any id outside 0-3.
    default: return cmyk(0.1f, 0.1f, 0.1f, 0.1f, 0.7f);  // grey
  }
}

Rgba ThemeColours::getAxisTextColor() const { return cmyk(0, 0, 0, 1.0f, 0.8f); }
Rgba ThemeColours::getEmbossedColor() const { return rgb(0.8f, 0.8f, 0.8f, 0.7f); }
Rgba ThemeColours::getDropShadowColor() const { return cmyk(0.5f, 0.5f, 0, 1.0f, 0.3f); }
Rgba ThemeColours::getLightGrayBarColor() const { return cmyk(0.1f, 0.1f, 0.1f, 0.2f); }
Rgba ThemeColours::getAnalysisGreenColor() const { return rgb(0, 0.85f, 0); }
Rgba ThemeColours::getLightBlueColor() const { return rgb(0.2f, 0.4f, 1.0f); }
Rgba ThemeColours::getDarkTextColor() const { return kGrayColor; }
Rgba ThemeColours::getLightGreenClubColor() const { return rgb(0, 0.55f, 0); }
Rgba ThemeColours::getDarkGreenClubColor() const { return rgb(0, 0.3f, 0); }
Rgba ThemeColours::getLightRedHeartColor() const { return rgb(1, 0, 0); }
Rgba ThemeColours::getDarkRedHeartColor() const { return rgb(0.45f, 0, 0); }
Rgba ThemeColours::getLightBlueDiamondColor() const { return rgb(0, 0, 1); }
Rgba ThemeColours::getDarkBlueDiamondColor() const { return rgb(0, 0, 0.55f); }

}  // namespace tarnwick
