// The overlay's painting list and click areas (see HudScene.h).

#include "hud/HudScene.h"

#include <algorithm>

#include "hud/HudTexts.h"

namespace tarnwick::hud {

namespace {

// Turns one published snapshot into a flat paint list with click areas, and turns a click back
// into a panel action. buildScene picks the tables, and addTable appends each one's seat panels,
// texts and bars, then its table panel. Tables share the same vectors, so order carries meaning: a
// later item paints over an earlier one, and clickAt takes the first area that matches. For
// graphs, barValue and averageValue reduce the counts to numbers that addGraph turns into
// rectangles. Nothing is kept between calls.
constexpr Rgba kSlotColours[kPanelSlots] = {
    {0.9f, 0.9f, 0.0f, 1}, {0.2f, 0.8f, 0.3f, 1}, {0.9f, 0.5f, 0.0f, 1},
    {0.9f, 0.0f, 0.8f, 1}, {1.0f, 0.1f, 0.1f, 1}, {0.2f, 0.4f, 1.0f, 1},
};

// Statistics drawn as three or four street bars with separators and, where averageValue has one,
// an average line. The other IDs that hasGraph accepts get a single centred bar.
bool isMultiBar(int id) {
  return id == 3 || id == 4 || (id >= 6 && id <= 10) || id == 12 || id == 13 ||
         (id >= 22 && id <= 26);
}

SceneItem fill(RectF r, Rgba c) {
  SceneItem i;
  i.kind = SceneItem::Kind::fill;
  i.rect = r;
  i.colour = c;
  return i;
}

// The first slot holding a statistic, -1 when none does.
int firstSlotOf(const StatSlots& slots, int id) {
  for (int k = 0; k < kStatSlots; ++k)
    if (slots.id(k) == id) return k;
  return -1;
}

// These helpers do arithmetic on the enum, so b1-b4, b1faced-b4faced and f1-f4 must each stay
// adjacent and in this order. For example kStatThreeBet gives level 9 - 7 = 2, which is b3.
Count betCount(int level) { return static_cast<Count>(static_cast<int>(Count::b1) + level); }
Count foldCount(int level) { return static_cast<Count>(static_cast<int>(Count::f1) + level); }
Count facedCount(int level) {
  return static_cast<Count>(static_cast<int>(Count::b1faced) + level);
}

// The value of one bar; below 0 for "no calls" (-1 with bets, -2 without)
// and "nothing faced" (-1 with a fold, -2 without).
float barValue(int id, const SeatStats& seat, int t) {
  const SeatCounts& c = seat.counts;
  // Both operands become float before dividing; an integer division would turn 3 of 4 into 0.
  auto ratio = [](std::int64_t n, std::int64_t d) {
    return static_cast<float>(n) / static_cast<float>(d);
  };
  if (id == kStatAggression) {
    // The quotients cover street indexes 0-4 only, so index 5 must not be read. A quotient of 0
    // falls through as well: with no bets or raises counted it ends as -2.
    const float af = t < 5 ? seat.afquotient[t] : -1;
    if (af > 0) return af;
    return c.at(Count::betraise, t) > 0 ? -1.0f : -2.0f;
  }
  if (id >= kStatFoldToCbet && id <= kStatFoldToFourBet) {
    // IDs 23-26 map to levels 0-3. The continuation bet has its own pair of counts outside that
    // run. Folding 6 of 8 faced bets gives 0.75.
    const Count faced = id == kStatFoldToCbet ? Count::bcfaced : facedCount(id - 23);
    const Count fold = id == kStatFoldToCbet ? Count::fc : foldCount(id - 23);
    if (c.at(faced, t) > 0) return ratio(c.at(fold, t), c.at(faced, t));
    return c.at(fold, t) != 0 ? -1.0f : -2.0f;
  }
  // Hands played is the usual denominator. Continuation bets and the bet levels divide by the
  // times the street was seen, showdowns won by the showdowns reached.
  std::int64_t d = c.thp, n = 0;
  switch (id) {
    case kStatVpip: n = c.at(Count::vpp, t); break;
    case kStatPreflopRaise: n = c.at(Count::prp, t); break;
    case kStatFlopsSeen: n = c.at(Count::ss, t); break;
    case kStatContinuationBet: d = c.at(Count::ss, t); n = c.at(Count::bc, t); break;
    case kStatOneBet:
    case kStatTwoBet:
    case kStatThreeBet:
    case kStatFourBet: d = c.at(Count::ss, t); n = c.at(betCount(id - kStatOneBet), t); break;
    case kStatUncalled: n = c.at(Count::ubp, t); break;
    case kStatAllIn: n = c.at(Count::ai, t); break;
    case kStatShowdowns: n = c.sd; break;
    case kStatShowdownsWon: d = c.sd; n = c.swp; break;
    default: return 0;
  }
  // A zero denominator gives 0 and not a negative value, so the bar is drawn as an ordinary
  // minimum bar and not as a "no calls" one.
  return d > 0 ? ratio(n, d) : 0.0f;
}

// The average line's value and whether there is one.
std::optional<float> averageValue(int id, const SeatCounts& c) {
  std::int64_t n = 0, d = c.thp;
  switch (id) {
    case kStatAggression:
      n = c.at(Count::betraise, 0);
      d = c.at(Count::calls, 0);
      if (d <= 0) return std::nullopt;
      // The extra division by 10 puts the factor on the scale of the bars, where 10 is full
      // height: 50 raises over 20 calls is 2.5, so the line sits at 0.25.
      return static_cast<float>(n) / static_cast<float>(d) / 10.0f;
    case kStatOneBet:
    case kStatTwoBet:
    case kStatThreeBet:
    case kStatFourBet: n = c.at(betCount(id - kStatOneBet), 0); break;
    case kStatUncalled: n = c.at(Count::ubp, 0); break;
    case kStatAllIn: n = c.at(Count::ai, 0); break;
    default: return std::nullopt;
  }
  if (d <= 0) return std::nullopt;
  return static_cast<float>(n) / static_cast<float>(d);
}

}  // namespace

Rgba slotColour(int slot, bool translucent) {
  // Out-of-range slots are pulled to the nearest end, so -1 gives the first colour and 9 the last.
  // Callers that want gray for "no slot" must test for it first, as addGraph does.
  Rgba c = kSlotColours[std::clamp(slot, 0, kPanelSlots - 1)];
  if (translucent) c.a = 0.5f;
  return c;
}

namespace {

bool isPanel(const SceneItem& i) {
  return i.kind == SceneItem::Kind::seatPanel || i.kind == SceneItem::Kind::tablePanel;
}

}  // namespace

std::vector<RectF> HudScene::panelRects() const {
  std::vector<RectF> rects;
  for (const SceneItem& i : items)
    if (isPanel(i)) rects.push_back(i.rect);
  return rects;
}

std::vector<RectF> HudScene::panelRects(const SceneTable& table) const {
  std::vector<RectF> rects;
  // The second bound keeps the loop inside the list if the table's range does not belong to this
  // scene.
  for (std::size_t k = table.firstItem; k < table.endItem && k < items.size(); ++k)
    if (isPanel(items[k])) rects.push_back(items[k].rect);
  return rects;
}

bool hasGraph(int id) {
  return isMultiBar(id) || id == kStatVpip || id == kStatPreflopRaise || id == kStatShowdowns ||
         id == kStatShowdownsWon;
}

void addGraph(std::vector<SceneItem>& items, int id, const SeatStats& seat, float x, float y,
              float s, bool afIncludesPreflop, int colourSlot, bool gray) {
  // Street indexes to draw: preflop to river by default, from the flop for IDs 6, 7, 22 and 23,
  // and flop to showdown for flops seen. The showdown statistics have no street value, so one pass
  // at index 0 is enough.
  int first = 1, last = 4;
  if (id == 6 || id == 7 || id == 22 || id == 23) first = 2;
  if (id == kStatFlopsSeen) first = 2, last = 5;
  if (id == kStatShowdowns || id == kStatShowdownsWon) first = last = 0;
  if (id == kStatVpip || id == kStatPreflopRaise) first = last = 1;
  const bool multi = isMultiBar(id);
  const float G = 24 * s;
  // The bars fill the graph width G: three of 8 or four of 6 pixels at scale 1. The full height M
  // follows the square of the scale, 12 at scale 1 but 3 at 0.5.
  const float b = (id == 6 || id == 7 || id == 22 || id == 23) ? G / 3 : G / 4;
  const float M = 12 * s * s;
  const bool noSlot = colourSlot < 0;
  // A single bar is centred: at scale 1 it starts 9 pixels in and is 6 wide, leaving 9 on the
  // right.
  float barX = multi ? x : x + 1.5f * b;
  for (int t = first; t <= last; ++t) {
    const float r = barValue(id, seat, t);
    float h = 1;
    Rgba colour;
    if (r >= 0) {
      if (r > 0) {
        // At scale 1 a factor of 2.5 is 3 pixels high, and anything over 10 stops at 12. For the
        // other statistics a ratio above 1 is drawn at the minimum height.
        if (id == kStatAggression) h = r > 10 ? M : r * M / 10;
        else h = r <= 1 ? r * M : 1;
      }
      h = std::max(h, 1.0f);
      colour = gray || noSlot ? kLightGray : slotColour(colourSlot);
    } else {
      // -1 (bets without calls, or folds without a faced bet) is a full-height translucent bar, -2
      // a one-pixel one. The exact float comparison holds because barValue returns these literals
      // unchanged.
      h = r == -1.0f ? M : 1;
      if (gray || noSlot) colour = {0.5f, 0.5f, 0.5f, h == 1 ? 0.7f : 0.5f};
      else colour = slotColour(colourSlot, true);
    }
    items.push_back(fill({barX, y - h, b, h}, colour));
    if (multi) {
      barX += b;
      // The separator on the bar's right edge is at least 2 pixels high, so it still stands out
      // beside a one-pixel bar.
      const float fh = std::max(2.0f, h);
      items.push_back(fill({barX - 1, y - fh, 1, fh}, kBlack));
    }
  }
  if (!multi) return;
  const std::optional<float> a = averageValue(id, seat.counts);
  if (!a || *a <= 0) return;
  const float v = std::min(*a, 1.0f);
  // The line stops where the last separator begins. When preflop is left out of the aggression
  // factor it starts one bar later: at scale 1, 6 pixels in and 17 wide instead of 23.
  float lx = x, lw = G - 1;
  if (id == kStatAggression && !afIncludesPreflop) lx = x + b, lw = G - b - 1;
  items.push_back(fill({lx, y - M * v, lw, 1}, gray || noSlot ? kLightGray : slotColour(colourSlot)));
}

namespace {

void addTable(HudScene& scene, const HudSnapshot& snap, const HudTable& table,
              const MeasureText& measure) {
  const HudSettings& set = snap.settings;
  const std::vector<int> seats = seatsByPosition(table, snap.styles, snap.ftIsDotcom);
  // Must come before anything is appended, so that a table without seats leaves no items, hits or
  // part behind.
  if (seats.empty()) return;
  SceneTable part;
  part.key = table.key;
  part.windowId = table.window.id;
  part.replayer = table.replayer;
  part.firstItem = scene.items.size();
  const TableStyle style = tableStyleOf(table, snap.styles, snap.ftIsDotcom);
  const PanelLayout layout = panelLayout(set.statSlots);
  const float s = style.scale;
  const float font = panelFontSize(s);
  const int filled = set.statSlots.filledCount();
  const NameRule names{set.hideHeroName, set.hideAllNames, table.heroSeat};
  const RectF window{static_cast<float>(table.window.x), static_cast<float>(table.window.y),
                     static_cast<float>(table.window.w), static_cast<float>(table.window.h)};

  // The seat panels of a table share one size: shrunk with a small window,
  // but not below the room the texts of any of its players take.
  std::array<std::array<std::string, kStatSlots>, kHudSeats> seatTexts;
  PanelSize room;
  for (const int q : seats) {
    if (q < 0 || q >= kHudSeats) continue;
    auto& texts = seatTexts[static_cast<std::size_t>(q)];
    texts = statTexts(set.statSlots, table.seats[static_cast<std::size_t>(q)], q, names);
    // Only tables drawn below full scale need the room measured. The texts are still made first,
    // because the drawing loop reads them at any scale.
    if (s >= 1) continue;
    // Slots drawn as bar graphs show no text.
    std::array<std::string, kStatSlots> shown = texts;
    for (int k = 0; k < kPanelSlots; ++k)
      if (set.showGraphs && filled > 0 && hasGraph(set.statSlots.id(k)))
        shown[static_cast<std::size_t>(k)].clear();
    const PanelSize need = textRoom(layout, shown, font, measure);
    // Width and height grow separately: needs of 40x20 and 30x26 give 40x26.
    room = {std::max(room.w, need.w), std::max(room.h, need.h)};
  }

  // Held back until the table panel's area has been added, since that panel lies on top and must
  // be tested first.
  std::vector<HitArea> seatHits;
  for (int p = 0; p < static_cast<int>(seats.size()); ++p) {
    const int q = seats[static_cast<std::size_t>(p)];
    if (q < 0 || q >= kHudSeats) continue;
    const std::optional<RectF> rect = seatPanelRect(table, style, layout, p, room);
    if (!rect) continue;
    const SeatStats& seat = table.seats[static_cast<std::size_t>(q)];
    SceneItem panel;
    panel.kind = SceneItem::Kind::seatPanel;
    panel.rect = *rect;
    panel.image = layout.image;
    scene.items.push_back(panel);
    seatHits.push_back({rect->grown(kSeatHitMargin), table.key, q, seat.name, window});

    const std::array<std::string, kStatSlots>& texts = seatTexts[static_cast<std::size_t>(q)];
    // Small sample: 29 hands are still gray, 30 take the slot colours.
    const bool gray = set.grayText && seat.counts.thp <= 29;
    for (int k = 0; k < kPanelSlots; ++k) {
      const std::optional<SlotPlace>& place = layout.places[static_cast<std::size_t>(k)];
      if (!place) continue;
      const int id = set.statSlots.id(k);
      const SlotGeometry g =
          slotGeometry(layout, *place, rect->w, rect->h, s, font, texts[k], measure);
      if (set.showGraphs && filled > 0 && hasGraph(id)) {
        // A statistic held by two slots takes the first slot's colour in both graphs, while texts
        // use the colour of their own slot.
        addGraph(scene.items, id, seat, rect->x + g.graphX, rect->y + g.graphY, s,
                 set.afIncludesPreflop, firstSlotOf(set.statSlots, id), gray);
        continue;
      }
      if (texts[k].empty()) continue;
      SceneItem text;
      text.kind = SceneItem::Kind::text;
      text.text = texts[k];
      text.pixelSize = g.fontSize;
      text.colour = gray ? kLightGray : slotColour(k);
      text.maxWidth = rect->w - 2;
      // A text wider than the panel is cut to it and kept inside.
      RectF r = g.text;
      // The inner max keeps the upper bound from dropping below 1, which std::clamp requires. In a
      // panel 50 wide, a text of 60 is cut to 48 and starts at 1, leaving a pixel on each side.
      r.x = std::clamp(r.x, 1.0f, std::max(1.0f, rect->w - 1 - std::min(r.w, text.maxWidth)));
      r.w = std::min(r.w, text.maxWidth);
      text.rect = {rect->x + r.x, rect->y + r.y, r.w, r.h};
      scene.items.push_back(std::move(text));
    }
  }

  // The table panel, over the seat panels.
  const int n = table.handCount;
  const std::string label = formatText("%d hand%s", n, n == 1 ? "" : "s");
  const RectF tr = tablePanelRect(table, style, s < 1 ? labelRoom(label, font, measure) : PanelSize{},
                                  layout, room);
  SceneItem panel;
  panel.kind = SceneItem::Kind::tablePanel;
  panel.rect = tr;
  scene.items.push_back(panel);
  // measure may be an empty function, and calling that would throw.
  const TextSize size = measure ? measure(label, font) : TextSize{};
  SceneItem text;
  text.kind = SceneItem::Kind::text;
  text.text = label;
  text.pixelSize = font;
  text.colour = n <= 29 ? kOrange : kLightGray;
  text.maxWidth = tr.w - 2;
  const float w = std::min(size.w, text.maxWidth);
  text.rect = {tr.x + (tr.w - w) / 2, tr.y + (tr.h - size.h) / 2, w, size.h};
  scene.items.push_back(std::move(text));

  scene.hits.push_back({tr.grown(kTableHitMargin), table.key, -1, {}, window});
  scene.hits.insert(scene.hits.end(), seatHits.begin(), seatHits.end());

  part.window = window;
  // Taken after the last append, because the range is half-open and must include the table panel's
  // label.
  part.endItem = scene.items.size();
  float left = tr.x, top = tr.y, right = tr.x + tr.w, bottom = tr.y + tr.h;
  for (std::size_t k = part.firstItem; k < part.endItem; ++k) {
    const RectF& r = scene.items[k].rect;
    // Texts and bars do not widen the bounds; only panel rectangles count.
    if (!isPanel(scene.items[k])) continue;
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.w);
    bottom = std::max(bottom, r.y + r.h);
  }
  part.bounds = {left, top, right - left, bottom - top};
  scene.tables.push_back(std::move(part));
}

}  // namespace

HudScene buildScene(const HudSnapshot& snap, const MeasureText& measure) {
  HudScene scene;
  for (std::size_t i = 0; i < snap.tables.size(); ++i) {
    const HudTable& t = snap.tables[i];
    // Tested before the overlap rule, so a replayer table in front that may not be shown leaves
    // the scene empty and no other table takes its place.
    if (t.replayer && !(snap.playbackPaneVisible && snap.settings.hudOnPlayback)) continue;
    if (snap.windowsOverlap) {
      if (static_cast<int>(i) != snap.frontWindow) continue;
      addTable(scene, snap, t, measure);
      break;
    }
    addTable(scene, snap, t, measure);
  }
  return scene;
}

PanelClick clickAt(const HudScene& scene, const HudSettings& settings, float x, float y,
                   const std::string* table) {
  PanelClick click;
  // The first matching area wins. Without a table filter, areas of tables added earlier come
  // before later ones.
  for (const HitArea& hit : scene.hits) {
    if (table && hit.table != *table) continue;
    if (!hit.rect.contains(x, y)) continue;
    click.hit = hit;
    if (hit.seat < 0) {
      const bool same = settings.tablePanel && *settings.tablePanel == hit.table;
      click.kind = same ? PanelClick::Kind::closeTable : PanelClick::Kind::openTable;
    } else {
      // The open panel is matched by table and player name, not by seat, so a second click on the
      // same player closes it even after a change of seat.
      const bool same = settings.playerPanel && settings.playerPanel->tableKey == hit.table &&
                        settings.playerPanel->playerName == hit.player;
      click.kind = same ? PanelClick::Kind::closePlayer : PanelClick::Kind::openPlayer;
    }
    return click;
  }
  // Nothing was hit: the kind is still none and the hit is a default one, whose seat of -1 must
  // not be read as a table panel.
  return click;
}

}  // namespace tarnwick::hud
