// The HUD's panels without a display: where seat and table panels go over
// a table window (positions, scale, rotation of the seats), the panel image
// and text layout of each slot choice, what a repaint paints (texts, gray
// texts of small samples, bar graphs, the table panel, which tables), the
// clicks that open, switch and close the data panels, and the data panels'
// texts and rows.

#include <gtest/gtest.h>

#include "hud/HudScene.h"
#include "hud/HudTexts.h"
#include "hud/PanelData.h"
#include "hud/PanelGeometry.h"
#include "replayer/ReplayerSession.h"
#include "replayer/TableLayout.h"

namespace tarnwick::hud {
namespace {

// Every character 6 pixels wide, 12 high at 10 pixels.
TextSize fakeMeasure(const std::string& text, float px) {
  return {static_cast<float>(text.size()) * 0.6f * px, 1.2f * px};
}

// A PokerStars table of `seats` seats "P0".."P<n-1>", the hero "Hero" at
// `hero`, its window's content at (200, 100), 760 wide.
HudTable table(int seats, int hero, double width = 760) {
  HudTable t;
  t.key = t.sessionId = "Aquila II Hold'em No Limit ($0.01/$0.02 USD) - 2010/05/01";
  t.site = "ps";
  t.entry.seats = seats;
  t.window = {"Aquila II - $0.01/$0.02 USD - No Limit Hold'em", "PokerStars", 200, 100, width,
              width * 548 / 760, true};
  t.seatCount = seats;
  t.computed = true;
  for (int i = 0; i < seats; ++i) {
    t.seats[i].name = i == hero ? "Hero" : "P" + std::to_string(i);
    t.seats[i].counts.thp = 40;
  }
  t.heroSeat = hero;
  t.heroName = "Hero";
  t.handCount = 40;
  return t;
}

StatSlots slotsOf(std::array<int, kPanelSlots> ids) {
  StatSlots s;
  for (int k = 0; k < kPanelSlots; ++k) s.set(ids[k], k);
  return s;
}

HudSnapshot snapshotOf(std::vector<HudTable> tables, StatSlots slots) {
  HudSnapshot s;
  s.tables = std::move(tables);
  s.settings.statSlots = slots;
  s.frontWindow = 0;
  return s;
}

const SceneItem* textItem(const HudScene& scene, const std::string& text) {
  for (const SceneItem& i : scene.items)
    if (i.kind == SceneItem::Kind::text && i.text == text) return &i;
  return nullptr;
}

int count(const HudScene& scene, SceneItem::Kind kind) {
  int n = 0;
  for (const SceneItem& i : scene.items) n += i.kind == kind ? 1 : 0;
  return n;
}

// ------------------------------------------------------------ geometry

TEST(PanelGeometry, PlacesTheSeatAndTablePanelsOverAPokerStarsTable) {
  const StatSlots five = slotsOf({17, 0, 1, 2, 3, 20});
  const PanelLayout layout = panelLayout(five);
  EXPECT_STREQ(panelImageName(layout.image), "playerhud5a");
  EXPECT_EQ(layout.height(), 50);

  HudTable t = table(10, 6);
  const ClientStyleState styles;  // classic theme, no preferred seat
  const TableStyle style = tableStyleOf(t, styles, true);
  EXPECT_EQ(style.style, 2);
  const std::vector<int> seats = seatsByPosition(t, styles, true);
  // The hero at seat 6 is drawn at position 2, seat 7 at 3, seat 5 at 1.
  EXPECT_EQ(seats[2], 6);
  EXPECT_EQ(seats[3], 7);
  EXPECT_EQ(seats[1], 5);
  EXPECT_EQ(seatPanelRect(t, style, layout, 2), (RectF{252, 430, 60, 50}));
  EXPECT_EQ(seatPanelRect(t, style, layout, 3), (RectF{226, 369, 60, 50}));
  EXPECT_EQ(seatPanelRect(t, style, layout, 1), (RectF{546, 474, 60, 50}));
  const RectF tp = tablePanelRect(t, style);
  EXPECT_EQ(tp.x, 548);
  EXPECT_EQ(tp.y + tp.h, 160);

  // A narrower window: positions and panels shrink, seat panels rise a little.
  HudTable small = table(10, 6, 570);
  const TableStyle s075 = tableStyleOf(small, styles, true);
  EXPECT_FLOAT_EQ(s075.scale, 0.75f);
  EXPECT_EQ(seatPanelRect(small, s075, layout, 2), (RectF{239, 346.75f, 45, 37.5f}));
  // A wider one spreads the panels but keeps their size.
  HudTable wide = table(10, 6, 1520);
  EXPECT_EQ(seatPanelRect(wide, tableStyleOf(wide, styles, true), layout, 2),
            (RectF{304, 810, 60, 50}));
}

TEST(PanelGeometry, RotatesTheSeatsAroundTheHeroScreenSeat) {
  struct Case {
    int seats, hero;
    int preferred;  // PokerStars preferred seat, -1 none
    int position;   // where the hero is drawn
  } cases[] = {
      {9, 6, -1, 2}, {9, 1, -1, 6},  // (t - 4) mod 9, never negative
      {9, 6, 3, 8},                  // the preferred seat decides
      {6, 0, -1, 4}, {2, 1, -1, 1}, {4, 0, -1, 3}, {8, 2, -1, 7},
      {9, 6, 12, 2},                 // a preferred seat off the table counts as none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seats << " seats, hero " << c.hero);
    HudTable t = table(c.seats, c.hero);
    ClientStyleState styles;
    if (c.preferred >= 0) styles.heroPreferredSeat[c.seats] = c.preferred;
    const std::vector<int> seats = seatsByPosition(t, styles, true);
    ASSERT_EQ(static_cast<int>(seats.size()), c.seats);
    EXPECT_EQ(seats[c.position], c.hero);
    // Every other player follows in seat order.
    EXPECT_EQ(seats[(c.position + 1) % c.seats], (c.hero + 1) % c.seats);
  }
  // The replayer's six-seat table shows the hero at position 0.
  HudTable replayer = table(6, 3);
  replayer.replayer = true;
  EXPECT_EQ(seatsByPosition(replayer, {}, true)[0], 3);
  // No hero seated: nothing.
  HudTable noHero = table(6, 0);
  noHero.heroSeat = -1;
  EXPECT_TRUE(seatsByPosition(noHero, {}, true).empty());
  // An empty seat stays empty.
  HudTable gap = table(6, 0);
  gap.seats[2].name.clear();
  EXPECT_EQ(seatsByPosition(gap, {}, true)[0], -1);  // seat 2 at position (4 + 2) mod 6
}

// Over the program's own replayer table (its scene drawn 712 pixels wide,
// or small with panels kept at their full size for their texts), every
// seat's panel lies inside the scene, beside its own seat, and covers no
// seat's name, cards or percentages, no place of the dealer button and no
// other panel, whichever seat the hero has.
TEST(PanelGeometry, ReplayerPanelsCoverNoSeatOfTheReplayerTable) {
  namespace r = replayer;
  struct Size {
    float scale;
    PanelSize room;
  };
  for (const Size size : {Size{1, {}}, Size{0.85f, {60, 50}}}) {
    // A small table of more than six seats has no free place for panels
    // kept at the full size: they stay on the unscaled places.
    for (int n = 2; n <= (size.scale < 1 ? 6 : 10); ++n)
      for (int hero = 0; hero < n; ++hero)
        for (int rows : {1, 3}) {
          SCOPED_TRACE(testing::Message() << n << " seats, hero " << hero << ", rows " << rows
                                          << ", scale " << size.scale);
          const double k = defaultWindowWidth(kClassReplayer) * size.scale / r::kSceneArea.w;
          auto toTable = [&](const RectF& p) {
            return r::TableRect{p.x / k + r::kSceneArea.x, r::kSceneArea.top() - (p.y + p.h) / k,
                                p.w / k, p.h / k};
          };
          HudTable t = table(n, hero, defaultWindowWidth(kClassReplayer) * size.scale);
          t.replayer = true;
          t.window.x = t.window.y = 0;
          const TableStyle style = tableStyleOf(t, {}, true);
          PanelLayout layout;
          layout.rows = rows;
          const std::vector<int> seats = seatsByPosition(t, {}, true);
          const r::TableLayout places = r::setUpDisplayOffsets(n);
          const auto slots = r::arrangePlayerSeats(hero, n);
          std::vector<r::TableRect> panels, contents, buttons;
          std::vector<int> own;
          for (int seat = 0; seat < n; ++seat) {
            const r::SeatPlaces& place = places.places[static_cast<size_t>(slots[seat])];
            const r::TableRect box = place.backgroundRect();
            contents.push_back({box.x, place.hole[0].y, box.w, box.top() - place.hole[0].y});
            buttons.push_back({place.dealerButton.x, place.dealerButton.y, r::kButtonSize, r::kButtonSize});
          }
          for (int pos = 0; pos < n; ++pos) {
            const std::optional<RectF> rect = seatPanelRect(t, style, layout, pos, size.room);
            ASSERT_TRUE(rect);
            if (size.room.w > 0) {
              EXPECT_EQ(rect->w, 60) << "kept whole for its texts";
            }
            panels.push_back(toTable(*rect));
            own.push_back(seats[static_cast<size_t>(pos)]);
          }
          for (size_t i = 0; i < panels.size(); ++i) {
            EXPECT_TRUE(r::kSceneArea.contains(panels[i])) << "panel " << i;
            for (size_t j = 0; j < contents.size(); ++j)
              EXPECT_FALSE(panels[i].intersects(contents[j])) << "panel " << i << ", seat " << j;
            for (size_t j = 0; j < buttons.size(); ++j)
              EXPECT_FALSE(panels[i].intersects(buttons[j])) << "panel " << i << ", button of seat " << j;
            for (size_t j = i + 1; j < panels.size(); ++j)
              EXPECT_FALSE(panels[i].intersects(panels[j])) << "panels " << i << " and " << j;
            // Its own seat is the nearest one.
            const r::TableRect& mine = contents[static_cast<size_t>(own[i])];
            auto gap = [&](const r::TableRect& c) {
              return std::abs(c.x + c.w / 2 - panels[i].x - panels[i].w / 2) +
                     std::abs(c.y + c.h / 2 - panels[i].y - panels[i].h / 2);
            };
            for (const r::TableRect& c : contents) EXPECT_LE(gap(mine), gap(c)) << "panel " << i;
          }
        }
  }
}

TEST(PanelGeometry, EveryStyleAndSeatCountHasPositionsInsideTheWindow) {
  for (int style = 0; style <= kReplayerTableStyle; ++style)
    for (int n = 2; n <= 10; ++n)
      for (bool tall : {false, true}) {
        SCOPED_TRACE(testing::Message() << "style " << style << ", " << n << " seats");
        const std::vector<PanelPoint> row = playerPositions(style, n, tall, false);
        ASSERT_EQ(static_cast<int>(row.size()), n);
        const int cls = style == 13 ? 2 : style < 2 ? 0 : 1;
        for (const PanelPoint& p : row) {
          EXPECT_GE(p.x, -60);
          EXPECT_LE(p.x, defaultWindowWidth(cls));
          EXPECT_GT(p.y, 0);
        }
        const PanelPoint tp = tablePanelPosition(style, n);
        EXPECT_GT(tp.x, 0);
      }
  EXPECT_TRUE(playerPositions(2, 11, false, false).empty());
  // Full Tilt's avatars move the bottom seat.
  EXPECT_EQ(playerPositions(0, 9, false, false)[0], (PanelPoint{369, 540}));
  EXPECT_EQ(playerPositions(0, 9, false, true)[0], (PanelPoint{286, 525}));
  EXPECT_EQ(playerPositions(1, 8, true, true)[4].x, 274);
}

// A table's panels are stacked with its window and seen only where it is:
// every panel stays inside the window's content, whatever its size.
TEST(PanelGeometry, PanelsStayInsideTheirTableWindow) {
  const struct {
    double w, h;
  } sizes[] = {{620, 410}, {794, 569}, {760, 548}, {480, 300}, {1200, 640}, {700, 700}};
  for (int style = 0; style < kReplayerTableStyle; ++style)
    for (int n = 2; n <= 10; ++n)
      for (int rows : {1, 3})
        for (bool avatars : {false, true})
          for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << "style " << style << ", " << n << " seats, "
                                            << size.w << " x " << size.h << ", rows " << rows);
            HudTable t = table(n, 0);
            t.site = style < 2 ? "ft" : "ps";
            t.window.w = size.w;
            t.window.h = size.h;
            TableStyle ts;
            ts.windowClass = style < 2 ? kClassFullTilt : kClassPokerStars;
            ts.style = style;
            ts.avatarsOn = avatars;
            ts.scale = static_cast<float>(size.w / defaultWindowWidth(ts.windowClass));
            PanelLayout layout;
            layout.rows = rows;
            const float left = 200, top = 100;
            const float right = left + static_cast<float>(size.w);
            const float bottom = top + static_cast<float>(size.h);
            auto inside = [&](const RectF& r) {
              return r.x >= left && r.y >= top && r.x + r.w <= right && r.y + r.h <= bottom;
            };
            for (int p = 0; p < n; ++p) {
              const std::optional<RectF> r = seatPanelRect(t, ts, layout, p);
              ASSERT_TRUE(r);
              EXPECT_TRUE(inside(*r)) << "position " << p << " at " << r->x << ", " << r->y;
            }
            const RectF tp = tablePanelRect(t, ts);
            EXPECT_TRUE(inside(tp)) << "the table panel at " << tp.x << ", " << tp.y;
          }

  // A Full Tilt nine-seat table squeezed to 620 x 410: the bottom seat's
  // panel (369, 540 scaled by 620/794, lifted 3 (1 - s)) would reach 11
  // pixels below the window; it sits on the window's lower edge instead,
  // where it is drawn and clicked alike.
  HudTable ft = table(9, 0, 620);
  ft.site = "ft";
  ft.window.h = 410;
  TableStyle ts;
  ts.windowClass = kClassFullTilt;
  ts.style = 0;
  ts.scale = 620.0f / 794;
  const PanelLayout two = panelLayout(slotsOf({1, 2, 0, 0, 0, 0}));
  const std::optional<RectF> bottomSeat = seatPanelRect(ft, ts, two, 0);
  ASSERT_TRUE(bottomSeat);
  EXPECT_FLOAT_EQ(bottomSeat->y + bottomSeat->h, 100 + 410);
  EXPECT_FLOAT_EQ(bottomSeat->x, 200 + 369 * ts.scale);
}

TEST(PanelGeometry, ChoosesTheImageAndPlacesEachSlot) {
  struct Case {
    std::array<int, kPanelSlots> ids;
    const char* image;
    int rows;
    // slot -> layout row and place ('c', 'l', 'r'), '-' for none
    const char* places;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0}, "playerhud1", 1, "0c-----"},
      {{0, 0, 0, 0, 1, 0}, "playerhud1", 1, "----0c-"},
      {{0, 1, 2, 0, 0, 0}, "playerhud2b", 1, "-0r0l---"},  // slot 2 on the left
      {{1, 0, 0, 0, 2, 0}, "playerhud2a", 1, "0c------1c-"},
      {{1, 2, 0, 0, 3, 0}, "playerhud3b", 2, "0l0r----1c-"},
      {{1, 0, 0, 0, 2, 3}, "playerhud3a", 2, "0c------1l1r"},
      {{1, 0, 2, 0, 3, 0}, "playerhud3c", 3, "0c--1c--2c-"},
      {{1, 2, 0, 0, 3, 4}, "playerhud4", 2, "0l0r----1l1r"},
      {{1, 2, 3, 0, 4, 0}, "playerhud4a", 3, "0l0r1c--2c-"},
      {{1, 0, 2, 3, 4, 0}, "playerhud4b", 3, "0c--1l1r2c-"},
      {{1, 2, 3, 0, 4, 6}, "playerhud5b", 3, "0l0r1c--2l2r"},
      {{1, 0, 3, 4, 6, 7}, "playerhud5a", 3, "0c--1l1r2l2r"},
      {{1, 2, 3, 4, 6, 7}, "playerhud6", 3, "0l0r1l1r2l2r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    const PanelLayout L = panelLayout(slotsOf(c.ids));
    EXPECT_STREQ(panelImageName(L.image), c.image);
    EXPECT_EQ(L.rows, c.rows);
    std::string places;
    for (int k = 0; k < kPanelSlots; ++k) {
      if (!L.places[k]) {
        places += '-';
        continue;
      }
      places += static_cast<char>('0' + L.places[k]->row);
      places += L.places[k]->place == Place::left ? 'l' : L.places[k]->place == Place::right ? 'r' : 'c';
    }
    // Compare without the padding dashes.
    std::string want = c.places;
    auto strip = [](std::string s) {
      s.erase(std::remove(s.begin(), s.end(), '-'), s.end());
      return s;
    };
    EXPECT_EQ(strip(places), strip(want));
  }
}

TEST(PanelGeometry, HoleCardsShareARowInTheSmallerFont) {
  // Alone in its row: the normal font; beside another statistic: smaller.
  PanelLayout alone = panelLayout(slotsOf({17, 0, 0, 0, 1, 0}));
  EXPECT_FALSE(alone.places[0]->cardsFont);
  PanelLayout shared = panelLayout(slotsOf({17, 1, 0, 0, 0, 0}));
  EXPECT_TRUE(shared.places[0]->cardsFont);
  const SlotGeometry g =
      slotGeometry(shared, *shared.places[0], 60, 35, 1, 10, "A\u2660K\u2665", fakeMeasure);
  EXPECT_FLOAT_EQ(g.fontSize, 8);
  // Every slot's text stays inside a full panel at scale 1.
  const StatSlots all = slotsOf({1, 2, 3, 4, 6, 7});
  const PanelLayout six = panelLayout(all);
  for (int k = 0; k < kPanelSlots; ++k) {
    const SlotGeometry s = slotGeometry(six, *six.places[k], 60, 50, 1, 10, "12%", fakeMeasure);
    EXPECT_GE(s.text.y, 0) << k;
    EXPECT_LE(s.text.y + s.text.h, 50) << k;
  }
}

// ------------------------------------------------------------ painting

TEST(HudScene, PaintsEverySeatTheTablePanelAndGrayTextsOfSmallSamples) {
  HudTable t = table(6, 0);
  t.seats[1].counts.thp = 29;
  t.seats[1].counts.at(Count::vpp, 1) = 3;
  t.seats[2].counts.thp = 30;
  t.seats[2].counts.at(Count::vpp, 1) = 3;
  HudSnapshot snap = snapshotOf({t}, slotsOf({1, 0, 0, 0, 0, 0}));
  snap.settings.grayText = true;
  HudScene scene = buildScene(snap, fakeMeasure);
  EXPECT_EQ(count(scene, SceneItem::Kind::seatPanel), 6);
  EXPECT_EQ(count(scene, SceneItem::Kind::tablePanel), 1);
  EXPECT_EQ(scene.panelRects().size(), 7u);
  // 3 of 29 and 3 of 30: gray below 30 hands, the slot colour from 30.
  std::vector<Rgba> colours;
  for (const SceneItem& i : scene.items)
    if (i.kind == SceneItem::Kind::text && i.text == "10%") colours.push_back(i.colour);
  EXPECT_EQ(colours.size(), 2u);
  EXPECT_EQ(std::count(colours.begin(), colours.end(), kLightGray), 1);
  EXPECT_EQ(std::count(colours.begin(), colours.end(), slotColour(0)), 1);

  // The table panel: its hand count, orange up to 29, light gray from 30.
  struct Case {
    int hands;
    const char* text;
    Rgba colour;
  } cases[] = {{0, "0 hands", kOrange}, {1, "1 hand", kOrange}, {29, "29 hands", kOrange},
               {30, "30 hands", kLightGray}};
  for (const Case& c : cases) {
    snap.tables[0].handCount = c.hands;
    const HudScene scene = buildScene(snap, fakeMeasure);
    const SceneItem* text = textItem(scene, c.text);
    ASSERT_NE(text, nullptr) << c.text;
    EXPECT_EQ(text->colour, c.colour) << c.text;
  }
}

TEST(HudScene, ChoosesTheTablesItPaints) {
  HudTable live = table(6, 0);
  HudTable replayer = table(9, 0);
  replayer.key = kReplayerKey;
  replayer.replayer = true;
  replayer.window.x = 1000;
  HudSnapshot snap = snapshotOf({live, replayer}, slotsOf({1, 0, 0, 0, 0, 0}));
  auto tables = [&] { return count(buildScene(snap, fakeMeasure), SceneItem::Kind::tablePanel); };
  EXPECT_EQ(tables(), 1) << "the replayer table needs its pane in front and the option";
  snap.playbackPaneVisible = true;
  EXPECT_EQ(tables(), 1);
  snap.settings.hudOnPlayback = true;
  EXPECT_EQ(tables(), 2);
  // Overlapping windows: the front table only, or none when no table is in front.
  snap.windowsOverlap = true;
  snap.frontWindow = 1;
  HudScene front = buildScene(snap, fakeMeasure);
  EXPECT_EQ(count(front, SceneItem::Kind::seatPanel), 9);
  snap.frontWindow = kFrontWindowNone;
  EXPECT_TRUE(buildScene(snap, fakeMeasure).empty());
  // A hero who is not seated: nothing for that table.
  snap.windowsOverlap = false;
  snap.tables[0].heroSeat = -1;
  EXPECT_EQ(tables(), 1);
}

TEST(HudScene, BarGraphsFollowTheirValues) {
  const float y = 100, M = 12;  // scale 1
  struct Case {
    const char* what;
    int betraise, calls;
    float height;
    float alpha;
  } cases[] = {
      {"an aggression factor of 12: full height", 12, 1, M, 1},
      {"bets without calls: full height, translucent", 3, 0, M, 0.5f},
      {"neither bets nor calls: one point, translucent", 0, 0, 1, 0.5f},
      {"a factor of 2.5: a quarter", 5, 2, M * 0.25f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SeatStats seat;
    seat.counts.thp = 40;
    seat.counts.at(Count::betraise, 2) = c.betraise;
    seat.counts.at(Count::calls, 2) = c.calls;
    seat.afquotient = aggressionQuotients(seat.counts);
    std::vector<SceneItem> items;
    addGraph(items, kStatAggression, seat, 10, y, 1, true, 3, false);
    // Preflop, flop, turn, river: a bar and a black separator each.
    ASSERT_GE(items.size(), 8u);
    const SceneItem& flop = items[2];
    EXPECT_FLOAT_EQ(flop.rect.h, c.height);
    EXPECT_FLOAT_EQ(flop.rect.y + flop.rect.h, y);
    EXPECT_FLOAT_EQ(flop.colour.a, c.alpha);
    EXPECT_EQ(flop.colour.r, slotColour(3).r);
    EXPECT_EQ(items[3].colour, kBlack);
  }
  // Gray mode and a single bar centred in its group.
  SeatStats seat;
  seat.counts.thp = 10;
  seat.counts.at(Count::vpp, 1) = 5;
  std::vector<SceneItem> items;
  addGraph(items, kStatVpip, seat, 10, y, 1, true, 0, true);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FLOAT_EQ(items[0].rect.x, 10 + 1.5f * 6);
  EXPECT_FLOAT_EQ(items[0].rect.h, M / 2);
  EXPECT_EQ(items[0].colour, kLightGray);
}

TEST(HudScene, LongAndMarkedUpNamesStayPlainTextInsideTheirPanel) {
  HudTable t = table(6, 0);
  t.seats[1].name = std::string(200, 'W');
  t.seats[2].name = "<b>Bob</b>";
  HudSnapshot snap = snapshotOf({t}, slotsOf({0, 0, 0, 0, 0, 0}));
  const HudScene scene = buildScene(snap, fakeMeasure);
  ASSERT_NE(textItem(scene, "WWWW\u2026"), nullptr) << "a cut name shows that it is cut";
  ASSERT_NE(textItem(scene, "<b>B\u2026"), nullptr) << "markup is shown as it stands";
  for (const SceneItem& i : scene.items) {
    if (i.kind == SceneItem::Kind::text) {
      EXPECT_LE(i.rect.w, i.maxWidth) << i.text;
    }
  }
}

// ------------------------------------------------------------ clicks

TEST(HudClicks, OpenSwitchAndCloseTheDataPanels) {
  HudTable t = table(10, 6);
  t.seats[5].name = "Bob";
  HudSnapshot snap = snapshotOf({t}, slotsOf({17, 0, 1, 2, 3, 20}));
  const HudScene scene = buildScene(snap, fakeMeasure);
  HudSettings s = snap.settings;
  // Bob at seat 5 is drawn at (546, 474, 60, 50).
  PanelClick c = clickAt(scene, s, 570, 524 - 2);
  ASSERT_EQ(c.kind, PanelClick::Kind::openPlayer);
  EXPECT_EQ(c.hit.player, "Bob");
  EXPECT_EQ(c.hit.table, t.key);
  EXPECT_EQ(c.hit.window.x, 200);
  s.playerPanel = PlayerPanelTarget{t.key, "Bob"};
  EXPECT_EQ(clickAt(scene, s, 570, 524 - 2).kind, PanelClick::Kind::closePlayer);
  // Another seat switches; 10 pixels above a panel or between panels: nothing.
  c = clickAt(scene, s, 280, 460);
  EXPECT_EQ(c.kind, PanelClick::Kind::openPlayer);
  EXPECT_EQ(c.hit.player, "Hero");
  EXPECT_EQ(clickAt(scene, s, 570, 474 - 10).kind, PanelClick::Kind::none);
  EXPECT_EQ(clickAt(scene, s, 570, 524 + 4).kind, PanelClick::Kind::none);
  EXPECT_EQ(clickAt(scene, s, 546 + 60 + 4, 500).kind, PanelClick::Kind::none);
  EXPECT_EQ(clickAt(scene, s, 10, 10).kind, PanelClick::Kind::none);
  // The table panel.
  c = clickAt(scene, s, 560, 150);
  ASSERT_EQ(c.kind, PanelClick::Kind::openTable);
  EXPECT_EQ(c.hit.seat, -1);
  s.tablePanel = t.key;
  EXPECT_EQ(clickAt(scene, s, 560, 150).kind, PanelClick::Kind::closeTable);
}

// ------------------------------------------------------------ data panels

TEST(PanelData, PlayerDictionaryTexts) {
  HudTable t = table(6, 0);
  HudSettings s;
  SeatCounts& c = t.seats[1].counts;
  c.thp = 12;
  c.at(Count::vpp, 1) = 3;
  c.at(Count::betraise, 0) = 2;
  c.at(Count::calls, 0) = 4;
  c.at(Count::ss, 2) = 3;
  c.at(Count::ss, 3) = 3;
  c.at(Count::fc, 3) = 2;
  c.at(Count::bcfaced, 3) = 2;
  c.at(Count::fc, 2) = 1;
  c.at(Count::bcfaced, 2) = 1;
  c.at(Count::ai, 2) = 12;
  t.seats[1].afquotient = aggressionQuotients(c);
  t.seats[1].mvalue = 123.5f;
  t.seats[1].bbcount = 7.25f;
  t.seats[1].cashResults = -1234;
  t.sessionSeconds = 5400;
  PanelDict d = playerPanelDict(t, 1, s);
  EXPECT_EQ(d["pname"], "P1");
  EXPECT_EQ(d["vpp"], "25.00");
  EXPECT_EQ(d["af"], "0.50");
  EXPECT_EQ(d["cbf"], "0") << "a c-bet key with flops seen but none made";
  EXPECT_EQ(d["cbr"], "0") << "no river seen";
  EXPECT_EQ(d["fcf"], "100");
  EXPECT_EQ(d["fct"], "100.00");
  EXPECT_EQ(d["aipf"], "100.00");
  EXPECT_EQ(d["f1f"], "-") << "nothing faced";
  EXPECT_EQ(d["m"], "123");
  EXPECT_EQ(d["bb"], "7.25");
  EXPECT_EQ(d["hands"], "12");
  EXPECT_EQ(d["hours"], "  1.50");
  EXPECT_EQ(d["results"], "-$12.34");
  EXPECT_EQ(d.count("hr"), 0u) << "the hourly rate is the hero's only";
  EXPECT_EQ(d["long"], "0");

  // The hero: his rate; with no time passed, "...".
  t.seats[0].cashResults = 3000;
  EXPECT_EQ(playerPanelDict(t, 0, s)["hr"], "+$20.00");
  t.sessionSeconds = 0;
  EXPECT_EQ(playerPanelDict(t, 0, s)["hr"], "...");
  t.sessionSeconds = -1;
  EXPECT_EQ(playerPanelDict(t, 0, s).count("hr"), 0u);

  // No hands: dashes everywhere.
  t.seats[2].counts = {};
  d = playerPanelDict(t, 2, s);
  EXPECT_EQ(d["vpp"], "-");
  EXPECT_EQ(d["af"], "-");
  EXPECT_EQ(d["2bp"], "-");
  EXPECT_EQ(d["hands"], "0");

  // Long-term: no stack, hours, results; sessions counted.
  s.interval = 5;
  t.seats[1].longTermSessions = 6;
  d = playerPanelDict(t, 1, s);
  EXPECT_EQ(d["long"], "1");
  EXPECT_EQ(d["sess"], "7");
  for (const char* key : {"m", "bb", "hours", "results", "hr"}) EXPECT_EQ(d.count(key), 0u) << key;

  // Hidden names.
  s.interval = 2;
  s.hideAllNames = true;
  EXPECT_EQ(playerPanelDict(t, 0, s)["pname"], "Hero");
  EXPECT_EQ(playerPanelDict(t, 4, s)["pname"], "Seat 5");
}

TEST(PanelData, TableDictionaryTexts) {
  HudTable t = table(6, 0);
  HudSettings s;
  TableTotals tot;
  tot.handsSummed = tot.handCount = 120;
  tot.pot = 120 * 250;
  tot.rake = 1500;
  tot.showdowns = 30;
  tot.seconds = 5400;
  t.totals = tot;
  PanelDict d = tablePanelDict(t, s);
  EXPECT_EQ(d["sname"], t.key);
  EXPECT_EQ(d["hands"], "120");
  EXPECT_EQ(d["dur"], "1.50");
  EXPECT_EQ(d["hph"], "80");
  EXPECT_EQ(d["aps"], "$2.50");
  EXPECT_EQ(d["sdp"], "25.00");
  EXPECT_EQ(d["tr"], "$15.00");
  t.totals->seconds = 0;
  EXPECT_EQ(tablePanelDict(t, s)["hph"], "inf.");
  // A tournament: chips, rounded; no rake line without rake.
  t.entry.tournament = true;
  t.totals->rake = 0;
  t.totals->pot = 120 * 1505 + 60;
  d = tablePanelDict(t, s);
  EXPECT_EQ(d["aps"], "1505");
  EXPECT_EQ(d.count("tr"), 0u);
  // No hands, no duration.
  t.totals.reset();
  d = tablePanelDict(t, s);
  EXPECT_EQ(d["aps"], "n/a");
  EXPECT_EQ(d["hands"], "0");
  EXPECT_EQ(d.count("dur"), 0u);
  const PanelColumns cols = tablePanelColumns(d);
  EXPECT_EQ(cols.labels,
            (std::vector<std::string>{"avg. pot", "showdowns", "hands", "hours", "hands/hour"}));
  EXPECT_EQ(cols.values[3], "0");
  EXPECT_EQ(cols.values[4], "0");
}

// Every table's amounts are in its own session's currency: a euro table
// beside a dollar one, whichever session the replayer shows.
TEST(PanelData, EachTableShowsItsOwnSessionsCurrency) {
  HudTable dollars = table(6, 0);
  HudTable euros = table(6, 0);
  euros.key = euros.sessionId = "Lampland Hold'em No Limit (0.05/0.10 EUR) - 2009/11/02";
  euros.entry.currency = 2;
  HudSettings s;
  TableTotals tot;
  tot.handsSummed = tot.handCount = 10;
  tot.pot = 10 * 746;
  tot.rake = 120;
  tot.seconds = 3600;
  for (HudTable* t : {&dollars, &euros}) {
    t->seats[0].cashResults = 746;
    t->sessionSeconds = 3600;
    t->totals = tot;
  }
  const std::string euro = "\xE2\x82\xAC";
  const struct {
    const HudTable& table;
    const char* key;
    std::string text;
  } cases[] = {
      {dollars, "results", "+$7.46"}, {euros, "results", "+" + euro + "7.46 "},
      {dollars, "hr", "+$7.46"},      {euros, "hr", "+" + euro + "7.46 "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(playerPanelDict(c.table, 0, s)[c.key], c.text) << c.table.key << " " << c.key;
  EXPECT_EQ(tablePanelDict(dollars, s)["aps"], "$7.46");
  EXPECT_EQ(tablePanelDict(euros, s)["aps"], euro + "7.46 ");
  EXPECT_EQ(tablePanelDict(euros, s)["tr"], euro + "1.20 ");
}

TEST(PanelData, PlayerPanelRowsAndColumns) {
  PanelDict d = {{"pname", "Bob"}, {"vpp", "25.00"}, {"prp", "-"}, {"af", "inf."},
                 {"hands", "123456"}, {"long", "0"}, {"hr", "..."}, {"2bp", "7.69"},
                 {"afp", "0.50"}, {"ssf", "-"}};
  PanelColumns c = playerPanelColumns(d);
  EXPECT_EQ(c.title, "Bob");
  ASSERT_EQ(c.labels.size(), 20u) << "no M, BB, sess, results or hours";
  EXPECT_EQ(c.labels[18], "hands");
  EXPECT_EQ(c.values[18], "123.5K");
  EXPECT_EQ(c.labels[19], "hourly");
  EXPECT_EQ(c.values[19], "...");
  EXPECT_EQ(c.percents[0], "%");
  EXPECT_EQ(c.percents[1], "") << "no percent sign beside a dash";
  EXPECT_EQ(c.percents[2], "") << "AF has none";
  // Per street: the AF row first; preflop has no SSP, CBP, 1BP, FCP.
  EXPECT_EQ(c.streets[0][0], "0.50");
  EXPECT_EQ(c.streetPercents[0][0], "");
  EXPECT_EQ(c.streets[0][1], "-");
  EXPECT_EQ(c.streets[0][4], "7.69");
  EXPECT_EQ(c.streetPercents[0][4], "%");
  EXPECT_EQ(c.streets[4].size(), 14u);

  d["m"] = "7.30";
  d["bb"] = "12.00";
  d["long"] = "1";
  d["sess"] = "3";
  d["results"] = "+$1.00";
  d["hours"] = "  0.50";
  c = playerPanelColumns(d);
  EXPECT_EQ(c.labels, (std::vector<std::string>{
                          "VPP", "PRP", "AF",  "SSP", "CBP", "1BP", "2BP",  "3BP",     "4BP",
                          "FCP", "F1P", "F2P", "F3P", "F4P", "UBP", "AIP",  "SDP",     "SWP",
                          "M",   "BB",  "hands", "sess", "results", "hours", "hourly"}));
}

}  // namespace
}  // namespace tarnwick::hud
