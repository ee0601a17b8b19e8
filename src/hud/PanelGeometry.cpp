// Panel positions, seat rotation, panel images and the text layout inside a
// seat panel (see PanelGeometry.h).

#include "hud/PanelGeometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <tuple>

#include "hud/HudSnapshot.h"
#include "replayer/ReplayerSession.h"
#include "replayer/TableLayout.h"

namespace tarnwick::hud {

namespace {

using Row = std::vector<PanelPoint>;

constexpr float kDefaultWidths[3] = {794, 760, 712};
constexpr float kDefaultHeights[3] = {569, 548, 654};

// PokerStars, eight seats.
const Row kEight = {{427, 431}, {231, 391}, {28, 331},  {24, 152},
                    {157, 31},  {553, 31},  {687, 152}, {679, 330}};
// PokerStars classic theme, ten seats.
const Row kStars10 = {{442, 458}, {346, 424}, {52, 380},  {26, 305}, {23, 150},
                      {158, 94},  {553, 94},  {686, 150}, {686, 305}, {583, 413}};
const Row kStars10Tall = {{442, 472}, {346, 424}, {52, 380},  {26, 319}, {23, 165},
                          {157, 109}, {552, 109}, {685, 165}, {685, 319}, {583, 427}};
// Full Tilt, nine seats, both styles (style 0 without avatars).
const Row kTilt0Nine = {{369, 540}, {251, 468}, {107, 361}, {139, 205}, {320, 132},
                        {414, 132}, {594, 205}, {627, 361}, {480, 468}};
const Row kTilt1Nine = {{435, 493}, {43, 434},  {0, 360},   {0, 221},  {107, 58},
                        {623, 58},  {734, 221}, {734, 360}, {684, 434}};

// Seat panels spread on an ellipse around a window of the default size:
// index 0 at the bottom (the right-hand one where two share it), clockwise.
Row ellipse(int windowClass, int n, bool threeRows) {
  const float w = kDefaultWidths[windowClass], h = kDefaultHeights[windowClass];
  const float cx = w / 2, cy = h / 2, rx = 0.42f * w, ry = 0.38f * h;
  const float start = (n % 2 == 0 && n > 2) ? -180.0f / static_cast<float>(n) : 0.0f;
  Row row;
  for (int i = 0; i < n; ++i) {
    const float a = (start + 360.0f * static_cast<float>(i) / static_cast<float>(n)) *
                    std::numbers::pi_v<float> / 180.0f;
    const float px = cx - rx * std::sin(a), py = cy + ry * std::cos(a);
    row.push_back({static_cast<int>(std::lround(px - 30)),
                   static_cast<int>(std::lround(py + 17 + (threeRows ? 15 : 0)))});
  }
  return row;
}

// A seat panel's size in window units at its class's default width.
struct PanelUnits {
  int w = 60, h = 35;
};

// The seat at which the replayer shows the hero, by seat count.
int replayerHeroScreenSeat(int n) { return n == 6 ? 2 : (n == 9 || n == 10) ? 4 : 0; }

// The program's own replayer table: the window given for it is the table
// scene as drawn (its default width stands for the scene's width). Each
// seat's panel lies on a free place of the scene: clear of every seat's
// plate (name, stack, cards, percentages), made-hand label, bet and its
// amount, the board and the pot, the header texts above the table and the
// status line and playback buttons below it, of every seat's dealer button
// place, and of the panels already placed; the free place nearest its own
// seat, and nearer it than any other seat. Position p shows the seat `p - start` after the
// hero's (see seatsByPosition), drawn where the replayer draws that seat
// for this hero. The place is worked out for the tallest panel; a shorter
// one keeps its top. `size` is the panel's size in window units at the
// default width: 60 x 35 or 50, more where a small table's panels are kept
// large enough for their texts (the place is then worked out for that
// size, so that the larger panel too stays clear of the names).
Row computeReplayerRow(int n, PanelUnits size, int hero) {
  namespace r = replayer;
  using r::TableRect;
  const TableRect scene = r::kSceneArea;
  const double k = kDefaultWidths[kClassReplayer] / scene.w;  // window units per table point
  const double panelW = std::max(60, size.w) / k, tallH = std::max(50, size.h) / k,
               panelH = size.h / k;
  constexpr double kWidestMadeHand = 150, kGap = 2, kStep = 2;
  const r::TableLayout layout = r::setUpDisplayOffsets(n);
  const std::array<int8_t, r::kSeats> slots = r::arrangePlayerSeats(hero, n);

  std::vector<TableRect> blocked, buttons;
  std::vector<std::pair<double, double>> centres(static_cast<std::size_t>(n));
  for (int seat = 0; seat < n; ++seat) {
    const int slot = slots[static_cast<std::size_t>(seat)];
    if (slot < 0 || slot >= r::kSeats) continue;
    const r::SeatPlaces& p = layout.places[static_cast<std::size_t>(slot)];
    const TableRect plate = p.backgroundRect();
    centres[static_cast<std::size_t>(seat)] = {plate.x + plate.w / 2, plate.y + plate.h / 2};
    blocked.push_back(plate);
    blocked.push_back(r::madeHandRect(p, kWidestMadeHand));
    blocked.push_back({p.chipsBet.x, p.chipsBet.y, r::kChipSize, r::kChipSize});
    // The bet's amount, which may spread a little beyond its chips.
    blocked.push_back({p.chipsBet.x - 10, p.chipsBet.y + 12, r::kChipSize + 20, r::kChipTextHeight});
    buttons.push_back({p.dealerButton.x, p.dealerButton.y, r::kButtonSize, r::kButtonSize});
  }
  const r::TablePoint firstCard = r::kBoardPlaces.front(), lastCard = r::kBoardPlaces.back();
  blocked.push_back({firstCard.x, firstCard.y, lastCard.x + r::kCardWidth - firstCard.x, r::kCardHeight});
  blocked.push_back({r::kPotStackPlaces[3].x, r::kPotStackPlaces[3].y, r::kPotStackWidth,
                     r::kPotStackPlaces[0].y - r::kPotStackPlaces[3].y + r::kPotStackHeight});
  blocked.push_back(r::kPotTextArea);
  // The header (hand, blinds, banner, hero and counts) and, below the
  // table, the status line and the playback buttons.
  blocked.push_back({scene.x, r::kHeaderArea.y, scene.w, scene.top() - r::kHeaderArea.y});
  blocked.push_back({scene.x, scene.y, scene.w, r::kStatusArea.top() - scene.y});

  const int start = positionIndexOfSeat(replayerHeroScreenSeat(n), n);
  Row row(static_cast<std::size_t>(n));
  for (int pos = 0; pos < n; ++pos) {
    const int seat = (hero + ((pos - start) % n + n) % n) % n;
    const int slot = slots[static_cast<std::size_t>(seat)];
    if (slot < 0 || slot >= r::kSeats) continue;
    const auto [cx, cy] = centres[static_cast<std::size_t>(seat)];
    // A free place clear of the dealer button's places too (the button
    // stands at each seat in turn); were there none, one that may lie over
    // a button rather than none.
    auto search = [&](bool clearOfButtons) {
      std::optional<TableRect> best;
      double bestDistance = 0;
      for (double y = scene.y; y + tallH <= scene.top(); y += kStep) {
        for (double x = scene.x; x + panelW <= scene.right(); x += kStep) {
          const TableRect panel{x, y, panelW, tallH};
          const double px = x + panelW / 2, py = y + tallH / 2;
          const double mine = std::hypot(px - cx, py - cy);
          if (best && mine >= bestDistance) continue;
          const TableRect clear{x - kGap, y - kGap, panelW + 2 * kGap, tallH + 2 * kGap};
          auto isFree = [&](const TableRect& b) { return !b.intersects(clear); };
          if (!std::all_of(blocked.begin(), blocked.end(), isFree)) continue;
          if (clearOfButtons && !std::all_of(buttons.begin(), buttons.end(), isFree)) continue;
          bool nearest = true;
          for (int other = 0; other < n && nearest; ++other) {
            if (other == seat || slots[static_cast<std::size_t>(other)] < 0) continue;
            const auto [ox, oy] = centres[static_cast<std::size_t>(other)];
            nearest = std::hypot(px - ox, py - oy) > mine;
          }
          if (!nearest) continue;
          best = panel;
          bestDistance = mine;
        }
      }
      return best;
    };
    std::optional<TableRect> best = search(true);
    // A panel larger than the unscaled one that finds no free place: none
    // of its size (the caller keeps the unscaled places).
    if (!best && (size.w > 60 || size.h > 50)) return {};
    if (!best) best = search(false);
    if (!best) {
      // No free place (never at the table's seat counts): on the plate's
      // outer edge.
      best = TableRect{cx - panelW / 2, cy - tallH / 2, panelW, tallH};
    }
    blocked.push_back(*best);
    const double bottom = best->top() - panelH;  // the lower edge; the top is kept
    row[static_cast<std::size_t>(pos)] = {
        static_cast<int>(std::lround((best->x - scene.x) * k)),
        static_cast<int>(std::lround((scene.top() - bottom) * k))};
  }
  // Last, the table panel: the free place nearest the middle of the cloth
  // below the pot's texts, clear of the dealer button's places too.
  blocked.insert(blocked.end(), buttons.begin(), buttons.end());
  const double tableW = kTablePanelWidth / k, tableH = kTablePanelHeight / k;
  const double tx = r::kPotTextArea.x + r::kPotTextArea.w / 2, ty = r::kPotTextArea.y - tableH;
  std::optional<TableRect> spot;
  double spotDistance = 0;
  for (double y = scene.y; y + tableH <= scene.top(); y += kStep / 2) {
    for (double x = scene.x; x + tableW <= scene.right(); x += kStep / 2) {
      const double d = std::hypot(x + tableW / 2 - tx, y + tableH / 2 - ty);
      if (spot && d >= spotDistance) continue;
      const TableRect clear{x - kGap, y - kGap, tableW + 2 * kGap, tableH + 2 * kGap};
      if (std::any_of(blocked.begin(), blocked.end(),
                      [&](const TableRect& b) { return b.intersects(clear); }))
        continue;
      spot = TableRect{x, y, tableW, tableH};
      spotDistance = d;
    }
  }
  if (!spot) spot = TableRect{tx - tableW / 2, ty, tableW, tableH};
  row.push_back({static_cast<int>(std::lround((spot->x - scene.x) * k)),
                 static_cast<int>(std::lround((scene.top() - spot->y) * k))});
  return row;
}

// The rows, worked out once per seat count, panel size and hero seat:
// the seat panels' places, then the table panel's.
const Row& replayerPlaces(int n, PanelUnits size, int hero) {
  static std::mutex mutex;
  static std::map<std::tuple<int, int, int, int>, Row> rows;
  const auto key = std::make_tuple(n, size.w, size.h, hero);
  std::lock_guard<std::mutex> lock(mutex);
  auto it = rows.find(key);
  if (it == rows.end()) it = rows.emplace(key, computeReplayerRow(n, size, hero)).first;
  return it->second;
}

Row replayerRow(int n, PanelUnits size, int hero) {
  const Row& places = replayerPlaces(n, size, hero);
  if (places.empty()) return {};
  return Row(places.begin(), places.end() - 1);
}

// A 1- and 2-row row made a 3-row one: the taller panel keeps its top.
Row taller(Row row) {
  for (PanelPoint& p : row) p.y += 15;
  return row;
}

}  // namespace

float defaultWindowWidth(int windowClass) {
  return kDefaultWidths[std::clamp(windowClass, 0, 2)];
}

int windowClassOf(const HudTable& table) {
  if (table.replayer) return kClassReplayer;
  return table.site == "ft" ? kClassFullTilt : kClassPokerStars;
}

std::vector<PanelPoint> playerPositions(int style, int n, bool threeRows, bool avatarsOn) {
  if (n < 2 || n > 10 || style < 0 || style > kReplayerTableStyle) return {};
  if (style == kReplayerTableStyle) return replayerRow(n, {60, threeRows ? 50 : 35}, 0);
  if (style >= 2) {
    if (n == 10 && style == 2) return threeRows ? kStars10Tall : kStars10;
    if (n == 8) return kEight;
    return ellipse(kClassPokerStars, n, threeRows);
  }
  // Full Tilt styles 0 and 1.
  Row row;
  if (n == 9) {
    row = style == 0 ? kTilt0Nine : kTilt1Nine;
    if (threeRows) row = taller(row);
    if (style == 0) {
      if (threeRows) row[0] = avatarsOn ? PanelPoint{290, 526} : PanelPoint{369, 547};
      else if (avatarsOn) row[0] = {286, 525};
    }
    return row;
  }
  row = ellipse(kClassFullTilt, n, threeRows);
  if (n == 8 && style == 0) {
    if (threeRows) row[0] = avatarsOn ? PanelPoint{288, 545} : PanelPoint{365, 547};
    else row[0] = avatarsOn ? PanelPoint{288, 534} : PanelPoint{365, 541};
  }
  if (n == 8 && style == 1) {
    const int xs[4] = {550, 329, 284, 613};
    const int at[4] = {0, 1, 4, 5};
    for (int i = 0; i < 4; ++i) row[at[i]].x = xs[i] - (avatarsOn ? 10 : 0);
  }
  return row;
}

PanelPoint tablePanelPosition(int style, int n) {
  switch (style) {
    case 2:
    case 11: return {348, 60};
    case 4: return {342, 61};
    case 5:
    case 7: return {347, 60};
    case 8: return {349, 90};
    case 9: return {353, 42};
    case 10: return {343, 60};
    case 12: return {346, 57};
    default: break;
  }
  // The tables given for 10, 9, 8, 6, 4 and 2 seats; 7 seats takes the
  // 6-seat entry, Full Tilt's missing 10 and 4 their neighbours'.
  struct Entry {
    int n;
    PanelPoint p;
  };
  std::vector<Entry> entries;
  switch (style) {
    case 0:
      entries = {{9, {360, 55}}, {8, {360, 5}}, {6, {360, 27}}, {2, {360, 27}}};
      break;
    case 1: entries = {{9, {360, 55}}, {8, {360, 55}}, {6, {360, 55}}, {2, {360, 55}}}; break;
    case 3:
      entries = {{10, {342, 27}}, {9, {350, 27}}, {8, {358, 60}}, {6, {350, 27}}, {4, {350, 27}},
                 {2, {350, 27}}};
      break;
    case 6:
      entries = {{10, {347, 100}}, {9, {347, 99}}, {8, {348, 60}}, {6, {347, 99}}, {4, {347, 99}},
                 {2, {344, 99}}};
      break;
    default:  // the replayer table
      entries = {{10, {320, 5}}, {9, {319, 5}}, {8, {346, 5}}, {6, {319, 5}}, {4, {319, 5}},
                 {2, {319, 5}}};
      break;
  }
  int want = n;
  if (n == 7) want = 6;
  if ((style == 0 || style == 1) && n == 10) want = 9;
  if ((style == 0 || style == 1) && n == 4) want = 6;
  for (const Entry& e : entries)
    if (e.n == want) return e.p;
  return entries.back().p;  // the 2-seat entry
}

int positionIndexOfSeat(int seat, int n) {
  int k = 0;
  switch (n) {
    case 2: k = 0; break;
    case 4: k = 1; break;
    case 6: k = 2; break;
    case 7:
    case 8: k = 3; break;
    case 9:
    case 10: k = 4; break;
    default: return 0;
  }
  return ((seat - k) % n + n) % n;
}

TableStyle tableStyleOf(const HudTable& table, const ClientStyleState& styles, bool ftIsDotcom) {
  TableStyle t;
  t.windowClass = windowClassOf(table);
  if (t.windowClass == kClassReplayer) {
    t.style = kReplayerTableStyle;
  } else if (t.windowClass == kClassFullTilt) {
    t.style = ftIsDotcom ? styles.ftTableStyle : styles.ftnetTableStyle;
    t.avatarsOn = ftIsDotcom ? styles.ftAvatarsOn : styles.ftnetAvatarsOn;
  } else {
    t.style = std::clamp(styles.psTableStyle, 2, 12);
  }
  t.scale = static_cast<float>(table.window.w) / defaultWindowWidth(t.windowClass);
  if (!(t.scale > 0)) t.scale = 1;
  return t;
}

int heroScreenSeat(const HudTable& table, const ClientStyleState& styles, bool ftIsDotcom) {
  const int n = table.seatCount;
  int v = table.heroSeat;
  switch (windowClassOf(table)) {
    case kClassReplayer: v = replayerHeroScreenSeat(n); break;
    case kClassPokerStars:
      if (n >= 2 && n <= 10 && styles.heroPreferredSeat[n] >= 0) v = styles.heroPreferredSeat[n];
      break;
    default:
      if (ftIsDotcom ? styles.ftAutoRotate : styles.ftnetAutoRotate) {
        v = (n == 3 || n == 4) ? 1 : (n == 5 || n == 6) ? 2 : (n == 7 || n == 8) ? 3 : n == 9 ? 4 : 0;
      }
      break;
  }
  return v >= 0 && v < n ? v : std::max(table.heroSeat, 0);
}

std::vector<int> seatsByPosition(const HudTable& table, const ClientStyleState& styles,
                                 bool ftIsDotcom) {
  const int n = table.seatCount;
  if (table.heroSeat < 0 || n < 2 || n > kHudSeats) return {};
  const int start = positionIndexOfSeat(heroScreenSeat(table, styles, ftIsDotcom), n);
  std::vector<int> seats(static_cast<std::size_t>(n), -1);
  for (int j = 0; j < n; ++j) {
    const int seat = (table.heroSeat + j) % n;
    if (!table.seats[seat].name.empty()) seats[(start + j) % n] = seat;
  }
  return seats;
}

// ------------------------------------------------------------ layout

const char* panelImageName(PanelImage image) {
  switch (image) {
    case PanelImage::one: return "playerhud1";
    case PanelImage::twoStacked: return "playerhud2a";
    case PanelImage::twoSide: return "playerhud2b";
    case PanelImage::threeA: return "playerhud3a";
    case PanelImage::threeB: return "playerhud3b";
    case PanelImage::threeC: return "playerhud3c";
    case PanelImage::four: return "playerhud4";
    case PanelImage::fourA: return "playerhud4a";
    case PanelImage::fourB: return "playerhud4b";
    case PanelImage::fourC: return "playerhud4c";
    case PanelImage::fiveA: return "playerhud5a";
    case PanelImage::fiveB: return "playerhud5b";
    case PanelImage::fiveC: return "playerhud5c";
    case PanelImage::six: return "playerhud6";
  }
  return "playerhud1";
}

namespace {

struct Offsets {
  float dx, dy;      // ordinary statistic
  float hx, hy;      // the hole cards
  bool cards;        // the hole cards in the cards font
};

SlotPlace place(int row, Place where, Offsets o, bool holeCards, float gx, float gy) {
  SlotPlace p;
  p.row = row;
  p.place = where;
  p.dx = holeCards ? o.hx : o.dx;
  p.dy = holeCards ? o.hy : o.dy;
  p.cardsFont = holeCards && o.cards;
  p.gx = gx;
  p.gy = gy;
  return p;
}

}  // namespace

PanelLayout panelLayout(const StatSlots& slots) {
  PanelLayout L;
  std::array<bool, kPanelSlots> filled{};
  int n = 0;
  for (int k = 0; k < kPanelSlots; ++k) n += (filled[k] = slots.id(k) != 0) ? 1 : 0;
  auto hole = [&](int k) { return slots.id(k) == kStatHoleCards; };

  if (n <= 1) {
    int k = 0;
    for (int i = 0; i < kPanelSlots; ++i)
      if (filled[i]) k = i;
    L.places[k] = place(0, Place::centre, {0, 0, 1, 0, false}, hole(k), 2, -5.0f / 3);
    return L;
  }
  if (n == 2) {
    int a = -1, b = -1;
    for (int k = 0; k < kPanelSlots; ++k)
      if (filled[k]) (a < 0 ? a : b) = k;
    if (a % 2 != b % 2) {
      L.image = PanelImage::twoSide;
      L.rowCounts = {2, 0, 0};
      const int left = a % 2 == 0 ? a : b, right = a % 2 == 0 ? b : a;
      L.places[left] = place(0, Place::left, {0, 0, 0, 1, true}, hole(left), 3.5f, -5.0f / 3);
      L.places[right] = place(0, Place::right, {0, 0, 0, 1, true}, hole(right), 0.5f, -5.0f / 3);
    } else {
      L.image = PanelImage::twoStacked;
      L.layoutRows = 2;
      L.rowCounts = {1, 0, 1};
      L.places[a] = place(0, Place::centre, {0, -1, 1, -1, false}, hole(a), 2, -5.0f / 3);
      L.places[b] = place(1, Place::centre, {0, 1, 1, 1, false}, hole(b), 2, 4.0f / 3);
    }
    return L;
  }

  // Physical rows (0,1), (2,3), (4,5) with the statistics each holds.
  std::array<int, 3> counts{};
  for (int r = 0; r < 3; ++r) counts[r] = (filled[2 * r] ? 1 : 0) + (filled[2 * r + 1] ? 1 : 0);

  if (n == 3 || n == 4) {
    std::vector<int> rows;  // the physical rows kept, in order
    for (int r = 0; r < 3; ++r)
      if (counts[r] > 0) rows.push_back(r);
    const int layoutRows = static_cast<int>(rows.size());
    L.layoutRows = layoutRows;
    if (layoutRows == 2) {
      L.rows = 2;
      L.rowCounts = {counts[rows[0]], 0, counts[rows[1]]};
      if (n == 4) L.image = PanelImage::four;
      else L.image = counts[rows[0]] == 2 ? PanelImage::threeB : PanelImage::threeA;
    } else {
      L.rows = 3;
      L.rowCounts = counts;
      if (n == 3) L.image = PanelImage::threeC;
      else if (counts[0] == 2) L.image = PanelImage::fourA;
      else if (counts[1] == 2) L.image = PanelImage::fourB;
      else L.image = PanelImage::fourC;
    }
    for (int lr = 0; lr < layoutRows; ++lr) {
      const int r = rows[static_cast<std::size_t>(lr)];
      const bool pair = counts[r] == 2;
      const float gy = layoutRows == 2 ? (lr == 0 ? -5.0f / 3 : 4.0f / 3)
                                       : (lr == 0 ? 1.0f / 3 : lr == 1 ? 7.0f / 3 : 13.0f / 3);
      Offsets left{}, right{}, single{};
      if (layoutRows == 2) {
        const bool upper = lr == 0;
        if (n == 4 || pair) {
          if (n == 3 && !upper) {  // single over pair: the lower pair
            left = {1, 0, 1, 2, true};
            right = {-2, 0, -1, 2, true};
          } else if (upper) {
            left = {1, -1, 2, 0, true};
            right = {-1, -1, 0, 0, true};
          } else {
            left = {1, 1, 1, 2, true};
            right = {-1, 1, -1, 2, true};
          }
        } else {
          single = upper ? Offsets{0, -1, 0, -1, false} : Offsets{0, 1, 0, 1, false};
        }
      } else if (n == 3) {
        const float dy = static_cast<float>(lr - 1);
        single = {1, dy, 1, dy, false};
      } else {
        left = right = {0, 0, 0, 1, true};
        const float dy = static_cast<float>(lr - 1);
        single = {0, dy, 1, dy, false};
      }
      const float centreGx = (n == 3 && layoutRows == 2) ? 2.5f : 2;
      if (pair) {
        L.places[2 * r] = place(lr, Place::left, left, hole(2 * r), 3.5f, gy);
        L.places[2 * r + 1] = place(lr, Place::right, right, hole(2 * r + 1), 0.5f, gy);
      } else {
        const int k = filled[2 * r] ? 2 * r : 2 * r + 1;
        L.places[k] = place(lr, Place::centre, single, hole(k), centreGx, gy);
      }
    }
    return L;
  }

  // Five and six statistics: the physical rows as they are.
  L.rows = 3;
  L.layoutRows = 3;
  if (n == 5) {
    L.rowCounts = counts;
    L.image = counts[0] < 2 ? PanelImage::fiveA : counts[1] < 2 ? PanelImage::fiveB
                                                                : PanelImage::fiveC;
  } else {
    L.image = PanelImage::six;
  }
  for (int r = 0; r < 3; ++r) {
    const float dy = static_cast<float>(2 * (r - 1));
    const float gy = r == 0 ? 1.0f / 3 : r == 1 ? 7.0f / 3 : 13.0f / 3;
    if (counts[r] == 2) {
      const Offsets left{0, dy, 1, dy + 1, true};
      const Offsets right{0, dy, n == 5 ? 0.0f : 1.0f, dy + 1, true};
      L.places[2 * r] = place(r, Place::left, left, hole(2 * r), 3.5f, gy);
      L.places[2 * r + 1] = place(r, Place::right, right, hole(2 * r + 1), 0.5f, gy);
    } else if (counts[r] == 1) {
      const int k = filled[2 * r] ? 2 * r : 2 * r + 1;
      L.places[k] = place(r, Place::centre, {0, dy, 1, dy, false}, hole(k), 2, gy);
    }
  }
  return L;
}

float panelFontSize(float scale) {
  return scale >= 1 ? kFontSizeMax : std::max(scale * kFontSizeMax, kFontSizeMin);
}

float slotFontSize(const SlotPlace& place, float fontSize) {
  return place.cardsFont ? std::max(fontSize * kCardsFontShare, kFontSizeMin) : fontSize;
}

namespace {

// Where a layout row stands: its centre's height over the panel's lower
// edge, as a share of the panel's height.
float rowShare(int layoutRows, int row) {
  if (layoutRows == 2) return row == 0 ? 0.75f : 0.25f;
  if (layoutRows == 3) return row == 0 ? 5.0f / 6 : row == 1 ? 0.5f : 1.0f / 6;
  return 0.5f;
}

}  // namespace

SlotGeometry slotGeometry(const PanelLayout& layout, const SlotPlace& p, float W, float H,
                          float s, float fontSize, const std::string& text,
                          const MeasureText& measure) {
  SlotGeometry g;
  g.fontSize = slotFontSize(p, fontSize);
  const float col = p.place == Place::left ? W / 4 : p.place == Place::right ? 3 * W / 4 : W / 2;
  // Rows measured up from the panel's lower edge.
  const float rowUp = H * rowShare(layout.layoutRows, p.row);
  const TextSize size = measure ? measure(text, g.fontSize) : TextSize{};
  g.text = {col + p.dx - size.w / 2, H - rowUp - p.dy - size.h / 2, size.w, size.h};
  g.graphX = col - s * W / 4 + s * p.gx;
  g.graphY = H - (rowUp - s * H / 6 + s * p.gy);
  return g;
}

PanelSize textRoom(const PanelLayout& layout, const std::array<std::string, kStatSlots>& texts,
                   float fontSize, const MeasureText& measure) {
  PanelSize room;
  if (!measure) return room;
  // Per layout row: its texts' places, sizes and offsets.
  struct Placed {
    const SlotPlace* place;
    TextSize size;
  };
  std::array<std::vector<Placed>, 3> rows;
  for (int k = 0; k < kPanelSlots; ++k) {
    const std::optional<SlotPlace>& p = layout.places[static_cast<std::size_t>(k)];
    if (!p || texts[static_cast<std::size_t>(k)].empty() || p->row < 0 || p->row > 2) continue;
    rows[static_cast<std::size_t>(p->row)].push_back(
        {&*p, measure(texts[static_cast<std::size_t>(k)], slotFontSize(*p, fontSize))});
  }
  const float m = kTextMargin;
  for (const std::vector<Placed>& row : rows) {
    for (const Placed& a : row) {
      const float w = a.size.w, dx = a.place->dx;
      // Text centres at W/4, 3W/4 or W/2 (plus dx), each inside the margins.
      switch (a.place->place) {
        case Place::left:
          room.w = std::max({room.w, 4 * (m - dx) + 2 * w, (4 * (m + dx) + 2 * w) / 3});
          break;
        case Place::right:
          room.w = std::max({room.w, 4 * (m + dx) + 2 * w, (4 * (m - dx) + 2 * w) / 3});
          break;
        case Place::centre: room.w = std::max(room.w, w + 2 * m + 2 * std::abs(dx)); break;
      }
      for (const Placed& b : row) {
        if (a.place->place != Place::left || b.place->place != Place::right) continue;
        // Left and right text kTextGap apart: W/2 + dxR - dxL >= gap + (wL + wR) / 2.
        room.w = std::max(room.w, 2 * (kTextGap + (a.size.w + b.size.w) / 2 - b.place->dx + dx));
      }
    }
  }
  // Heights: the top-left y of a text is H (1 - share) - dy - h / 2.
  const int n = std::clamp(layout.layoutRows, 1, 3);
  for (int r = 0; r < n; ++r) {
    for (const Placed& a : rows[static_cast<std::size_t>(r)]) {
      const float share = rowShare(n, r), h = a.size.h, dy = a.place->dy;
      // Inside the top and bottom margins.
      if (share < 1) room.h = std::max(room.h, (m + dy + h / 2) / (1 - share));
      room.h = std::max(room.h, (m - dy + h / 2) / share);
      // Clear of every text of the next row down.
      if (r + 1 >= n) continue;
      const float below = rowShare(n, r + 1);
      for (const Placed& b : rows[static_cast<std::size_t>(r + 1)])
        room.h = std::max(room.h, ((h + b.size.h) / 2 + b.place->dy - dy) / (share - below));
    }
  }
  return room;
}

PanelSize labelRoom(const std::string& label, float fontSize, const MeasureText& measure) {
  if (!measure) return {};
  const TextSize size = measure(label, fontSize);
  return {size.w + 2 * kTextMargin, size.h};
}

// ------------------------------------------------------------ rectangles

namespace {

// A panel is kept inside its table window's content where it fits there:
// its panels are stacked with the window and seen only where the window
// is, so a panel hanging over an edge would be drawn over whatever lies
// beside the table.
RectF keptInside(RectF r, const TableWindow& w) {
  const float x = static_cast<float>(w.x), y = static_cast<float>(w.y);
  const float ww = static_cast<float>(w.w), wh = static_cast<float>(w.h);
  if (r.w <= ww) r.x = std::clamp(r.x, x, x + ww - r.w);
  if (r.h <= wh) r.y = std::clamp(r.y, y, y + wh - r.h);
  return r;
}

}  // namespace

namespace {

// A panel of the shrunk size `w` x `h` whose lower-left corner is (x, y),
// grown to the room its texts take up to the unscaled size `fullW` x
// `fullH`, about its centre.
RectF grownToRoom(float x, float y, float w, float h, float fullW, float fullH, PanelSize room) {
  const float W = std::max(w, std::min(room.w, fullW)), H = std::max(h, std::min(room.h, fullH));
  return {x + (w - W) / 2, y - h / 2 - H / 2, W, H};
}

}  // namespace

namespace {

bool onReplayerTable(const HudTable& table, const TableStyle& style) {
  return style.style == kReplayerTableStyle && table.seatCount >= 2 && table.seatCount <= 10 &&
         table.heroSeat >= 0;
}

// A seat panel's size at scale s: shrunk with a small window, but not
// below the room its texts take (up to the unscaled size).
PanelSize seatPanelSize(const PanelLayout& layout, float s, PanelSize room) {
  const float shrink = std::min(s, 1.0f);
  return {std::max(layout.width() * shrink, std::min(room.w, layout.width())),
          std::max(layout.height() * shrink, std::min(room.h, layout.height()))};
}

// The size the replayer table's places are worked out for: the panel's
// size over the scale, never below the unscaled size (a panel kept larger
// than the small table's share gets a place of its size).
PanelUnits replayerUnits(const PanelLayout& layout, float s, PanelSize room) {
  const PanelSize size = seatPanelSize(layout, s, room);
  // A hundredth of a unit spared: a panel that merely shrinks with the
  // table keeps the unscaled size's places.
  auto units = [&](float v, float least) {
    return static_cast<int>(std::max(least, std::ceil(v / std::max(s, 0.01f) - 0.01f)));
  };
  return {units(size.w, layout.width()), units(size.h, layout.height())};
}

}  // namespace

std::optional<RectF> seatPanelRect(const HudTable& table, const TableStyle& style,
                                   const PanelLayout& layout, int position, PanelSize room) {
  const float s = style.scale, shrink = std::min(s, 1.0f);
  const float lift = s < 1 ? 3 * (1 - s) : 0;
  const std::vector<PanelPoint> grownRow =
      onReplayerTable(table, style)
          ? replayerRow(table.seatCount, replayerUnits(layout, s, room),
                        table.heroSeat % table.seatCount)
          : std::vector<PanelPoint>{};
  if (!grownRow.empty()) {
    // The place was found for the panel as drawn: its lower-left corner.
    const std::vector<PanelPoint>& row = grownRow;
    if (position < 0 || position >= static_cast<int>(row.size())) return std::nullopt;
    const PanelPoint p = row[static_cast<std::size_t>(position)];
    const PanelSize size = seatPanelSize(layout, s, room);
    return keptInside({static_cast<float>(table.window.x) + static_cast<float>(p.x) * s,
                       static_cast<float>(table.window.y) + static_cast<float>(p.y) * s - lift -
                           size.h,
                       size.w, size.h},
                      table.window);
  }
  // Elsewhere, or where the small replayer table has no free place of the
  // larger size, the unscaled places, the panel grown about its centre.
  const std::vector<PanelPoint> row =
      onReplayerTable(table, style)
          ? replayerRow(table.seatCount, {60, layout.rows == 3 ? 50 : 35},
                        table.heroSeat % table.seatCount)
          : playerPositions(style.style, table.seatCount, layout.rows == 3, style.avatarsOn);
  if (position < 0 || position >= static_cast<int>(row.size())) return std::nullopt;
  const float pw = layout.width() * shrink, ph = layout.height() * shrink;
  const PanelPoint p = row[static_cast<std::size_t>(position)];
  return keptInside(
      grownToRoom(static_cast<float>(table.window.x) + static_cast<float>(p.x) * s,
                  static_cast<float>(table.window.y) + static_cast<float>(p.y) * s - lift, pw, ph,
                  layout.width(), layout.height(), room),
      table.window);
}

RectF tablePanelRect(const HudTable& table, const TableStyle& style, PanelSize room,
                     const PanelLayout& seats, PanelSize seatRoom) {
  PanelPoint p = tablePanelPosition(style.style, table.seatCount);
  if (onReplayerTable(table, style)) {
    const int hero = table.heroSeat % table.seatCount;
    const Row& grown =
        replayerPlaces(table.seatCount, replayerUnits(seats, style.scale, seatRoom), hero);
    p = grown.empty() ? replayerPlaces(table.seatCount, {60, 35}, hero).back() : grown.back();
  }
  const float s = style.scale, shrink = std::min(s, 1.0f);
  const float tw = kTablePanelWidth * shrink, th = kTablePanelHeight * shrink;
  // A few rows hold the panel's lower edge just under the content top: it
  // is kept below the top like every panel.
  return keptInside(grownToRoom(static_cast<float>(table.window.x) + static_cast<float>(p.x) * s,
                                static_cast<float>(table.window.y) + static_cast<float>(p.y) * s,
                                tw, th, kTablePanelWidth, kTablePanelHeight, room),
                    table.window);
}

}  // namespace tarnwick::hud
