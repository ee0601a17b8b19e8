#pragma once

// What the overlay paints for one published HUD snapshot, made ready in
// advance: per table one panel per seated player (its background, its
// statistic texts or bar graphs) and the table panel with the hand count,
// in painting order, plus the areas a click may hit. The overlay window
// only paints the items; its input mask is the panels' rectangles.
//
// Which tables: those of the snapshot, the program's replayer table only
// while the replayer pane is in front and the HUD-over-replayer option is
// on; when followed windows overlap only the table in front. A table whose
// hero is not seated shows nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hud/HudSnapshot.h"
#include "hud/PanelGeometry.h"

namespace tarnwick::hud {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Rgba&) const = default;
};
// The slot colours 0-5 (yellow, green, orange, magenta, red, blue).
Rgba slotColour(int slot, bool translucent = false);
inline constexpr Rgba kLightGray{2.0f / 3, 2.0f / 3, 2.0f / 3, 1};
inline constexpr Rgba kOrange{1.0f, 0.5f, 0.0f, 1};
inline constexpr Rgba kBlack{0, 0, 0, 1};

struct SceneItem {
  enum class Kind { seatPanel, tablePanel, text, fill };
  Kind kind = Kind::fill;
  RectF rect;
  Rgba colour;
  PanelImage image = PanelImage::one;  // seat panels
  std::string text;                    // texts: plain text, cut to maxWidth
  float pixelSize = 10;
  float maxWidth = 0;
  bool operator==(const SceneItem&) const = default;
};

// A panel a click can hit.
struct HitArea {
  RectF rect;         // the drawn panel grown by the click margin
  std::string table;  // the live sessions key
  int seat = -1;      // -1: the table panel
  std::string player; // the seat's player (his real name)
  RectF window;       // the table window's content
};

// The part of the scene drawn over one table: its items are
// items[firstItem, endItem). The panels of a table are shown stacked with
// its window (`windowId`), so that they are seen exactly where the table is.
struct SceneTable {
  std::string key;            // the live sessions key
  std::uint32_t windowId = 0; // the table window's display id (0 unknown)
  RectF window;               // the table window's content
  bool replayer = false;      // the program's own replayer table
  std::size_t firstItem = 0, endItem = 0;
  // The bounding rectangle of the table's panels.
  RectF bounds;
};

struct HudScene {
  std::vector<SceneItem> items;
  std::vector<HitArea> hits;         // in the order they are tested
  std::vector<SceneTable> tables;    // in painting order
  std::vector<RectF> panelRects() const;
  // The panel rectangles of one table.
  std::vector<RectF> panelRects(const SceneTable& table) const;
  bool empty() const { return items.empty(); }
};

// Click margins: seat panels 3 pixels, the table panel 2.
inline constexpr float kSeatHitMargin = 3, kTableHitMargin = 2;

HudScene buildScene(const HudSnapshot& snapshot, const MeasureText& measure);

// The bars of one statistic's graph for a seat, lower-left corner (x, y)
// with y down, in the colour of slot `colourSlot` (light gray when it is
// -1 or `gray`, the small-sample mode).
void addGraph(std::vector<SceneItem>& items, int statId, const SeatStats& seat, float x, float y,
              float scale, bool afIncludesPreflop, int colourSlot, bool gray);
// The statistics drawn as bars when graphs are on.
bool hasGraph(int statId);

// A left click on the overlay: what it does to the data panels.
struct PanelClick {
  enum class Kind { none, openPlayer, closePlayer, openTable, closeTable };
  Kind kind = Kind::none;
  HitArea hit;
};
// `table`: only the panels of that table (its live sessions key) count.
PanelClick clickAt(const HudScene& scene, const HudSettings& settings, float x, float y,
                   const std::string* table = nullptr);

}  // namespace tarnwick::hud
