#pragma once

// Where the HUD's panels go over a table window: the position tables (per
// table style and seat count, for the client's window at its default size),
// the scale of a window against that size, which seat is drawn at which
// panel position, the panel image and size a statistic layout needs, and
// where each statistic's text and bar graph sit inside a seat panel.
//
// Coordinates are the overlay's: x to the right, y down, in pixels. A
// position (x, y) from the tables puts a panel's left edge x to the right of
// the window's content left edge and its lower edge y below the content top.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hud/ClientStyles.h"
#include "hud/HudStatistics.h"

namespace tarnwick::hud {

struct HudTable;

struct PanelPoint {
  int x = 0, y = 0;
  bool operator==(const PanelPoint&) const = default;
};

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
  RectF grown(float m) const { return {x - m, y - m, w + 2 * m, h + 2 * m}; }
  bool operator==(const RectF&) const = default;
};

// Window class: 0 Full Tilt, 1 PokerStars, 2 the program's replayer table;
// their default widths 794, 760, 712.
enum WindowClass : int { kClassFullTilt = 0, kClassPokerStars = 1, kClassReplayer = 2 };
float defaultWindowWidth(int windowClass);
int windowClassOf(const HudTable& table);

// The panel positions of a style (0-13) and seat count, index 0 first
// (clockwise from the lowest). The given rows come from the clients' table
// artwork; the gaps (7 seats, Full Tilt 10 and 4 seats, 3 and 5 seats, the
// client rows not tuned yet) are spread on an ellipse around the table.
// The replayer table's row follows its seat places (for a hero at seat 0;
// seatPanelRect takes the table's hero). Empty for a seat count outside 2-10.
std::vector<PanelPoint> playerPositions(int style, int seatCount, bool threeRows, bool avatarsOn);
// The table panel's position (the 2-seat entry for counts without one).
PanelPoint tablePanelPosition(int style, int seatCount);

// The panel position index of the client's seat number t at a table of n
// seats: (t - k) mod n with k 0, 1, 2, 3, 3, 4, 4 for 2, 4, 6, 7, 8, 9, 10
// seats; 0 for any other count.
int positionIndexOfSeat(int seat, int seatCount);

// The style, avatar setting and hero screen seat a table is drawn with.
struct TableStyle {
  int windowClass = kClassPokerStars;
  int style = 2;
  bool avatarsOn = false;
  float scale = 1;  // the window's width over its class's default width
};
TableStyle tableStyleOf(const HudTable& table, const ClientStyleState& styles, bool ftIsDotcom);
// The seat at which the client shows the hero: the replayer's fixed seat,
// the PokerStars preferred seat, or the Full Tilt auto-rotate seat; the
// hero's own seat otherwise. Within 0..n-1 (an out-of-range preferred seat
// counts as none).
int heroScreenSeat(const HudTable& table, const ClientStyleState& styles, bool ftIsDotcom);
// Per panel position, the seat index drawn there; -1 where no player sits.
// Empty when the hero is not seated.
std::vector<int> seatsByPosition(const HudTable& table, const ClientStyleState& styles,
                                 bool ftIsDotcom);

// ---- The panel images and the text layout

// The background of a seat panel, by the filled slots and their layout.
enum class PanelImage {
  one,        // "playerhud1": one statistic, or the name
  twoStacked, // "playerhud2a"
  twoSide,    // "playerhud2b"
  threeA,     // single over pair
  threeB,     // pair over single
  threeC,     // three singles
  four,       // pair over pair
  fourA,      // rows 2, 1, 1
  fourB,      // rows 1, 2, 1
  fourC,      // rows 1, 1, 2
  fiveA,      // empty slot in the top row
  fiveB,      // in the middle row
  fiveC,      // in the bottom row
  six,
};
const char* panelImageName(PanelImage image);

enum class Place { centre, left, right };

// Where one slot stands in the layout.
struct SlotPlace {
  int row = 0;  // layout row, 0 on top
  Place place = Place::centre;
  float dx = 0, dy = 0;     // text offset, y up
  bool cardsFont = false;   // the hole cards in the smaller font
  float gx = 2, gy = -5.0f / 3;  // bar graph offsets
};

struct PanelLayout {
  PanelImage image = PanelImage::one;
  int rows = 1;            // 1, 2 or 3: the row class of the image
  int layoutRows = 1;      // rows the statistics stand in
  std::array<int, 3> rowCounts{0, 0, 0};
  std::array<std::optional<SlotPlace>, kPanelSlots> places;
  float width() const { return 60; }
  float height() const { return rows == 3 ? 50 : 35; }
};
// The layout of the six panel slots (with no statistic: slot 0 centred).
PanelLayout panelLayout(const StatSlots& ids);

inline constexpr float kFontSizeMax = 10, kFontSizeMin = 7, kCardsFontShare = 0.8f;
// Pixel size of the panel texts at a scale.
float panelFontSize(float scale);
// Pixel size of a slot's text in a panel whose texts are `fontSize`: the
// hole cards beside another statistic in the smaller cards font, never
// below the smallest size.
float slotFontSize(const SlotPlace& place, float fontSize);

// The size of a text in a font of a pixel size.
struct TextSize {
  float w = 0, h = 0;
};
using MeasureText = std::function<TextSize(const std::string& text, float pixelSize)>;

// Where a slot's text goes inside a panel of size W x H (top-left origin,
// y down) and where its bar graph's lower-left corner is.
struct SlotGeometry {
  RectF text;
  float fontSize = 10;
  float graphX = 0, graphY = 0;  // lower-left corner of the bars, y down
};
SlotGeometry slotGeometry(const PanelLayout& layout, const SlotPlace& place, float W, float H,
                          float scale, float fontSize, const std::string& text,
                          const MeasureText& measure);

// The room a seat panel's texts take: the smallest panel in which each
// text of the layout stands whole, `kTextMargin` inside the panel's edge,
// `kTextGap` from the other text of its row and clear of the rows above
// and below. `texts` are the slot texts of one seat.
struct PanelSize {
  float w = 0, h = 0;
};
inline constexpr float kTextMargin = 2, kTextGap = 3;
PanelSize textRoom(const PanelLayout& layout, const std::array<std::string, kStatSlots>& texts,
                   float fontSize, const MeasureText& measure);
// The room of the table panel's one centred text.
PanelSize labelRoom(const std::string& label, float fontSize, const MeasureText& measure);

// ---- Rectangles over the window

// Seat and table panel sizes (the table panel's image is ours: 64 x 18).
inline constexpr float kTablePanelWidth = 64, kTablePanelHeight = 18;
// A seat panel at position index `position`; nullopt when the style has no
// such position. Positions scale with the window; sizes shrink with it
// below scale 1, but not below the `room` its texts take (up to the
// unscaled size): a panel kept larger stays centred where the shrunk one
// would be, except on the replayer's table, whose places are found for the
// panel's size as drawn (its lower-left corner at the place). A small
// window lifts the seat panels by 3 (1 - s). Both kinds of panel are kept
// inside the window's content where they fit (a window shorter or narrower
// than its class's proportions would leave some hanging over an edge).
std::optional<RectF> seatPanelRect(const HudTable& table, const TableStyle& style,
                                   const PanelLayout& layout, int position,
                                   PanelSize room = {});
// The table panel; on the replayer's table clear of the seat panels of
// layout `seats` and text room `seatRoom` (as given to seatPanelRect).
RectF tablePanelRect(const HudTable& table, const TableStyle& style, PanelSize room = {},
                     const PanelLayout& seats = {}, PanelSize seatRoom = {});

}  // namespace tarnwick::hud
