// The graph pane's two drawings, their shared marks and the axes.
// Coordinates are the chart's own, y up from the bottom edge; the results
// box stands 5 below the top edge and the window pointers at the two ends
// (a chart at least 640 wide and 400 high has room for both).

#include "panes/graph/GraphChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "model/CashCurrency.h"
#include "panes/AxisSteps.h"
#include "panes/FillLayer.h"
#include "platform/text/CForms.h"
#include "settings/ThemeColours.h"

namespace tarnwick::panes {

namespace {

constexpr double kLabelSize = 10;
// The line box of a label, and the room kept between a label and its
// player's stack line (half the line's width and a little air).
constexpr double kLabelLine = 12;
constexpr double kLineClearance = 4;
constexpr double kBlindTextSize = 9;
constexpr double kBlindLine = 11;
constexpr double kAxisTextSize = 12;
// The line box of an axis text, and the air kept between two.
constexpr double kAxisLine = 14;
constexpr double kAxisAir = 3;
// Room between a blind level's step and its text.
constexpr double kBlindTextStepAir = 3;
constexpr double kBoxBelowTop = 5;

double trunc(double v) { return std::trunc(v); }

std::string number(std::int64_t v) { return std::to_string(v); }

std::string currencySign(const GraphSettings& s) {
  if (!s.realmoney) return "";
  return std::string(tarnwick::currencySign(s.currency_type));
}

int floatWidth(double f) {
  if (f >= 1000000) return 7;
  if (f > 100000) return 6;
  if (f > 10000) return 5;
  if (f > 1000) return 4;
  if (f > 100) return 3;
  if (f > 10) return 2;
  if (f > 1) return 1;
  return 0;
}

// The width of the money and big-blind formats by the amount.
int amountWidth(std::int64_t v, bool money) {
  if (v > 999999999) return money ? 8 : 7;
  if (v > 99999999) return 7;
  if (v > 9999999) return 6;
  if (v > 999999) return 5;
  if (v > 99999) return 4;
  if (v > 9999) return 3;
  if (v >= 1000) return 2;
  return 1;
}

// A path of many pieces: a move starts a new piece.
struct Lines {
  std::vector<std::vector<PointF>> pieces;
  void moveTo(PointF p) {
    if (!pieces.empty() && pieces.back().size() == 1)
      pieces.back()[0] = p;
    else
      pieces.push_back({p});
  }
  void lineTo(PointF p) {
    if (pieces.empty()) pieces.push_back({p});
    pieces.back().push_back(p);
  }
  // The pieces that draw something.
  std::vector<std::vector<PointF>> drawn() const {
    std::vector<std::vector<PointF>> out;
    for (const auto& piece : pieces)
      if (piece.size() >= 2) out.push_back(piece);
    return out;
  }
};

// More hands shown than the canvas has pixel columns: the fills and solid
// lines are composed in memory and drawn as images.
bool drawnByColumns(const Canvas& canvas, const GraphPublished& shown, const GraphView& view) {
  const GraphResult& r = shown.result;
  return !view.everyHand && r.hasSession &&
         r.lastShown - r.firstShown + 1 > canvas.width() * canvas.pixelRatio();
}

// What the texts placed on the chart so far cover, kept in strips of the
// chart's width so that a new label is tried against the few near it: the
// texts' boxes and the labels' ticks (a label's tick runs from its point
// to its box). A label whose box would overlap one of them, or whose tick
// would cross another text, is left out; labels stacked over one point
// share its tick.
class TextBoxes {
 public:
  explicit TextBoxes(double width)
      : strips_(static_cast<std::size_t>(std::max(1.0, std::ceil(width / kStrip)))) {}

  // A box clear of every text and tick placed, by the air kept across
  // between two texts on one line.
  bool free(const RectF& box) const {
    return none(box, [](const Mark&) { return true; });
  }
  // A tick of the point at x clear of every box but those of labels of the
  // same point.
  bool clearTick(const RectF& tick, double x) const {
    return none(tick, [x](const Mark& m) { return !m.tick && m.point != x; });
  }
  // A text not a label (no point).
  void add(const RectF& box) { put(Mark{box, false, kNoPoint}); }
  // A label of the point at x, with its tick.
  void addLabel(const RectF& box, const RectF& tick, double x) {
    put(Mark{box, false, x});
    if (tick.h > 0) put(Mark{tick, true, x});
  }

 private:
  struct Mark {
    RectF r;
    bool tick;
    double point;
  };
  static constexpr double kStrip = 32, kAir = 2, kNoPoint = -1e9;

  template <typename Blocks>
  bool none(const RectF& r, Blocks blocks) const {
    const auto [first, last] = stripsOf(r);
    for (std::size_t k = first; k <= last; ++k)
      for (const Mark& m : strips_[k]) {
        const RectF& b = m.r;
        if (r.x < b.x + b.w + kAir && b.x < r.x + r.w + kAir && r.y < b.y + b.h &&
            b.y < r.y + r.h && blocks(m))
          return false;
      }
    return true;
  }
  void put(const Mark& m) {
    const auto [first, last] = stripsOf(m.r);
    for (std::size_t k = first; k <= last; ++k) strips_[k].push_back(m);
  }
  std::pair<std::size_t, std::size_t> stripsOf(const RectF& r) const {
    const double last = static_cast<double>(strips_.size() - 1);
    auto strip = [last](double x) {
      return static_cast<std::size_t>(std::clamp(std::floor(x / kStrip), 0.0, last));
    };
    return {strip(r.x - kAir), strip(r.x + r.w + kAir)};
  }
  std::vector<std::vector<Mark>> strips_;
};

// The step of the hand numbers along an x axis `width` wide: room for the
// widest number and some air between two.
std::int64_t handAxisStep(const Canvas& measure, int minhand, int maxhand, double width) {
  if (maxhand <= minhand) return 1;
  const double widest = measure.textWidth(number(maxhand), kAxisTextSize);
  const double perHand = width / (maxhand + 1 - minhand);
  return roundStep(std::max(kAxisLabelSpacing, widest + 3 * kAxisAir + 6) / perHand);
}

// The state of one drawing, shared by both graphs.
struct Drawing {
  Canvas& c;
  const GraphSettings& s;
  const GraphResult& r;
  const GraphView& v;
  ThemeColours colours;
  double W, H;        // the chart's size, truncated
  TextBoxes texts;    // where the labels and marks drawn so far lie
  int minhand, maxhand;
  double w = 0;       // column width
  double scale = 0;   // points per chip
  GraphDrawn out;

  // Player-count marks.
  int lastbustout = -1, playertextlevel = 1, lastCount = -1;
  // The hero's stretch in use, and the table last named by a label.
  std::size_t heroRange = 0;
  std::optional<std::string> labelledTable;
  bool tournamentMove = false;
  std::size_t match = 0;
  // Per player: name, running result.
  std::array<std::int64_t, kGraphPlayers> running{};
  std::int64_t totalRake = 0;

  Drawing(Canvas& canvas, const GraphPublished& shown, const GraphView& view)
      : c(canvas), s(shown.settings), r(shown.result), v(view), colours(view.theme),
        W(trunc(canvas.width())), H(trunc(canvas.height())), texts(W),
        minhand(shown.result.firstShown),
        maxhand(shown.result.lastShown) {}

  int span() const { return maxhand - minhand; }
  Rgba grid() const { return colours.getGridColor(); }
  Rgba playerColour(int k) const { return colours.playerColor(k); }
  bool anyHands() const { return maxhand >= minhand && !r.hands.empty(); }

  // The info line, the column width and the scale; false when there is
  // nothing to draw (no session, no hands).
  bool begin(const GraphPublished& shown) {
    out.infoLine = graphInfoLine(shown, v);
    if (!r.hasSession || !anyHands()) return false;
    out.drawn = true;
    w = W / (maxhand - minhand + 1);
    out.xpixelsperhand = w;
    scale = H / static_cast<double>(r.maxchips + 1);
    tournamentMove = !r.heroRanges.empty() && r.heroRanges.front().lasthand != maxhand && !s.cash();
    return true;
  }

  // highlightCurrentHand
  void highlightCurrentHand() {
    const int cur = v.curhand;
    if (span() <= 0 || cur < minhand || cur > maxhand) return;
    double x = w * (cur - minhand), width = w;
    if (cur == minhand) {
      x = 1.0;
      width = w - 1.0;
    } else if (cur == maxhand) {
      width = w - 1.0;
    }
    Rgba colour = v.theme == 2   ? cmyk(0.9f, 0.9f, 0.9f, 0.0f, 0.8f)
                  : v.theme == 3 ? grey(1.0f, 0.2f)
                                 : cmyk(0.0f, 0.0f, 1.0f, 0.0f, 0.5f);
    c.fillRect({x, 1.0, width, H - 2}, colour);
  }

  // The y axis's range and levels, handed to the axis beside the chart.
  void yAxis(std::int64_t lo, std::int64_t hi, double zero, double perUnit) {
    out.minY = lo, out.maxY = hi, out.yZero = zero, out.yPerUnit = perUnit;
  }

  // Horizontal lines at the y axis's labelled levels (inside the chart),
  // vertical lines at hand edges (every hand up to ten hands shown, else
  // every tenth).
  void grid(double left, double width) {
    if (out.maxY > out.minY)
      for (const std::int64_t v : axisScale(out.minY, out.maxY, H).values) {
        const double y = trunc(out.yZero + static_cast<double>(v) * out.yPerUnit);
        if (y >= 1 && y < H - 1) c.frameRect({left, y, width, 1.0}, grid());
      }
    // Between hands: after each hand the x axis numbers.
    const std::int64_t step = handAxisStep(c, minhand, maxhand, W);
    double x = 0;
    for (int i = minhand - 1; i <= maxhand - 1; ++i) {
      if (i > 0 && i % step == 0) c.frameRect({trunc(x), 0, 1.0, H}, grid());
      x += w;
    }
  }

  // graphPlayerCount:inHand: at the first hand shown and when the count
  // changes.
  void playerCountMark(int h, const GraphHand& hand) {
    if (!s.showplayercount) return;
    if (h != minhand && hand.pcount == lastCount) return;
    lastCount = hand.pcount;
    const int i = h - 1;
    std::string text = number(hand.pcount);
    if (span() <= 13) text += " players";
    const int L = lastbustout;
    playertextlevel = 0;
    if ((L >= 0 && L == i - 1 && span() > 70) ||
        (L == 0 && i == 1 && r.player_count_at_start == 10 && span() > 13))
      playertextlevel = 1;
    lastbustout = i;
    const double tw = c.textWidth(text, kLabelSize);
    // Centred on the hand's column, kept inside the chart; left out where
    // another text stands.
    const double x = std::clamp(
        trunc(trunc((i - minhand + 1) * w + 1.0) + static_cast<int>(trunc(w)) / 2 - 0.5 * tw), 0.0,
        std::max(0.0, W - tw));
    const double y = H - 12 * (playertextlevel + 1);
    const RectF box{x, y, tw, kLabelLine};
    if (!texts.free(box)) return;
    c.drawText(text, x, y, kLabelSize, grid());
    texts.add(box);
  }

  // The table label or the new opponent's name, turned, right of the
  // column of hand h whose right edge is xr.
  void tableLabel(int h, double xr) {
    const int startsMatch = h >= minhand && h - minhand < static_cast<int>(r.matchStart.size())
                                ? r.matchStart[static_cast<std::size_t>(h - minhand)]
                                : -1;
    const GraphRange* hero =
        heroRange < r.heroRanges.size() ? &r.heroRanges[heroRange] : nullptr;
    const bool atMove = hero && hero->firsthand == h && tournamentMove;
    const bool unless = hero && hero->lasthand == h && h != maxhand;
    // A stretch at the table already named (the hero changed seats) names
    // it again only at a match start.
    const bool sameTable = hero && startsMatch < 0 && labelledTable && *labelledTable == hero->tablename;
    if ((atMove || startsMatch >= 0) && !unless && !sameTable) {
      std::string text;
      bool villain = false;
      if (startsMatch >= 0 && static_cast<std::size_t>(startsMatch) < r.villain_names.size()) {
        text = r.villain_names[static_cast<std::size_t>(startsMatch)];
        villain = true;
      } else if (hero) {
        text = "table " + hero->tablename;
      }
      if (hero && startsMatch < 0) labelledTable = hero->tablename;
      Rgba colour = grid();
      for (int k = 0; k < kGraphPlayers; ++k)
        if (r.players[static_cast<std::size_t>(k)].name == text) {
          colour = playerColour(k);
          break;
        }
      if (villain) text = v.names(text);
      const double tw = trunc(c.textWidth(text, kLabelSize));
      // Turned, reading upward just right of the column's left edge; its
      // line box kept inside the chart, clear of the other texts.
      double across = w;
      RectF box{xr + 10.0 - across - kLabelLine, H - tw - 15, kLabelLine, tw};
      if (box.x < 0) {
        across += box.x;
        box.x = 0;
      }
      if (box.x + box.w <= W && box.y >= 0 && texts.free(box)) {
        c.drawTextTurned(text, {xr + 10.0, 0}, box.y, across, kLabelSize, colour);
        texts.add(box);
      }
    }
    if (hero && hero->lasthand == h) ++heroRange;
  }

  // The blind-level line and its texts. Base line y0 and scale sy.
  void blindLine(bool stacks, double y0, double sy, Rgba colour) {
    const std::int64_t first = r.firstHandCostPerRound;
    std::int64_t previous = 0;
    double textEnd = 0, x = 0;
    // The texts go on after the whole line, so that no later step of it
    // is drawn over them.
    struct Text {
      std::string t;
      double x, y;
    };
    std::vector<Text> shown;
    for (int h = minhand; h <= maxhand; ++h) {
      const GraphHand* hand = r.hand(h);
      if (!hand) break;
      const std::int64_t ante = hand->anamount, b = hand->sbamount, B = hand->bbamount;
      const std::int64_t K = hand->costPerRound();
      const double y = y0 + static_cast<double>(K) * sy;
      c.frameRect({trunc(x), trunc(y), 1.0 + w, 1.0}, colour);
      bool text = false;
      if (K != previous) {
        const double py = trunc(y0 + static_cast<double>(previous) * sy);
        const double lo = std::min(py, trunc(y)), hi = std::max(py, trunc(y));
        c.frameRect({trunc(x), lo, 1.0, hi - lo + 1.0}, colour);
        text = K > previous || K == first || (stacks && B == 2 * b);
      }
      if (text) {
        const std::string t = blindText(ante, b, B);
        const double tw = c.textWidth(t, kBlindTextSize);
        // Beside the level's step, not on it.
        double tx = trunc(x) + kBlindTextStepAir;
        const bool centred = stacks ? !s.allhands : y < 14.0;
        if (centred) {
          tx = trunc(static_cast<int>(trunc(w)) / 2 + trunc(x) - 0.5 * tw);
          if (y < 14.0) {
            if (h == minhand && h != 1) tx += 15;
            if (h == maxhand && h != r.xmaxvalue) tx -= 15;
          }
        }
        // Inside the chart and clear of the texts drawn so far (the
        // levels' texts before it among them); else left out.
        tx = std::clamp(tx, 0.0, std::max(0.0, W - tw));
        const double ty = std::clamp(y, 0.0, std::max(0.0, H - kBlindLine));
        const RectF box{tx, ty, tw, kBlindLine};
        if (tx >= textEnd && texts.free(box)) {
          shown.push_back({t, tx, ty});
          texts.add(box);
          textEnd = tx + tw;
        }
      }
      x += w;
      previous = K;
    }
    for (const Text& t : shown) c.drawText(t.t, t.x, t.y, kBlindTextSize, colour);
  }

  std::string blindText(std::int64_t ante, std::int64_t b, std::int64_t B) const {
    if (s.cashgame) {
      if (s.showdecimal) {
        std::string t;
        if (ante > 0) t += floatText(ante / 100.0) + "/";
        return t + floatText(b / 100.0) + "/" + floatText(B / 100.0);
      }
      const std::string sign = currencySign(s);
      if (ante > 0)
        return sign + number(ante / 100) + "/" + sign + number(b / 100) + "/" + sign + number(B / 100);
      return sign + number(b / 100) + "/" + sign + number(B / 100);
    }
    if (ante > 0) return number(ante) + "/" + number(b) + "/" + number(B);
    return number(b) + "/" + number(B);
  }

  struct ResultsRow {
    std::string name, money, bb;
    Rgba colour;
  };
  struct Results {
    std::vector<ResultsRow> rows;
    double N = 0, M = 0, G = 0;  // the name, money and big-blind columns' widths
    RectF box;
  };
  double resultsWidth(const std::string& t) const {
    return std::max(0.0, trunc(c.textWidth(t, kLabelSize)));
  }

  // The results box's rows and place, by the running results and rake.
  std::optional<Results> resultsLayout(std::int64_t bigBlind) const {
    Results out;
    for (int k = 0; k < kGraphPlayers; ++k) {
      const GraphPlayer& p = r.players[static_cast<std::size_t>(k)];
      if (p.index <= 0 || !p.name) continue;
      const std::int64_t res = running[static_cast<std::size_t>(k)];
      const std::int64_t a = std::llabs(res);
      const std::string sign = res >= 0 ? "+" : "-";
      ResultsRow row;
      row.name = v.names(*p.name);
      row.money = sign + (s.realmoney ? moneyText(a, s.currency_type) : number(a / 100));
      if (bigBlind > 0) row.bb = sign + bigBlindText(static_cast<double>(a) / bigBlind, a);
      row.colour = playerColour(k);
      out.rows.push_back(std::move(row));
    }
    if (s.realmoney)
      out.rows.push_back({"total rake", moneyText(totalRake, s.currency_type), "",
                          v.theme >= 2 ? grey(0.7f) : grey(0.3f)});
    if (out.rows.empty()) return std::nullopt;
    for (const ResultsRow& row : out.rows) {
      out.N = std::max(out.N, resultsWidth(row.name));
      out.M = std::max(out.M, resultsWidth(row.money));
      out.G = std::max(out.G, resultsWidth(row.bb));
    }
    out.N += 14;
    const double h = 10 + 15.0 * static_cast<double>(out.rows.size());
    out.box = {5, H - kBoxBelowTop - h, out.N + out.M + out.G + 24, h};
    return out;
  }

  void drawResults(const Results& results) {
    const RectF& box = results.box;
    const double N = results.N, M = results.M, G = results.G;
    c.fillRect(box, v.theme >= 2 ? grey(0.2f, 0.7f) : grey(1.0f, 0.7f));
    c.strokePath({{box.x, box.y}, {box.x + box.w, box.y}, {box.x + box.w, box.y + box.h},
                  {box.x, box.y + box.h}},
                 Pen{kGrayColor, 0.5, {}}, true);
    double y = box.y + box.h - 20;
    for (const ResultsRow& row : results.rows) {
      c.drawText(row.name, N - resultsWidth(row.name), y, kLabelSize, row.colour);
      c.drawText(row.money, N + M + 10 - resultsWidth(row.money), y, kLabelSize, row.colour);
      if (!row.bb.empty())
        c.drawText(row.bb, N + M + G + 20 - resultsWidth(row.bb), y, kLabelSize, row.colour);
      y -= 15;
    }
  }

  // The results box of a cash game: the chosen players' results over the
  // hands shown, and the total rake.
  void resultsBox(std::int64_t bigBlind) {
    if (const auto results = resultsLayout(bigBlind)) drawResults(*results);
  }

  // drawPrevPotsPointer / drawNextPotsPointer in the 10-hand window.
  void windowPointers() {
    if (s.allhands) return;
    if (minhand > 1) c.fillPolygon({{25, 15}, {10, 10}, {25, 5}}, kGrayColor);
    if (maxhand < r.xmaxvalue) c.fillPolygon({{W - 15, 15}, {W, 10}, {W - 15, 5}}, kGrayColor);
  }
};

// The M-zone and big-blind labels of the stacks graph and their places.
struct Labels {
  Drawing& d;
  std::array<int, kGraphPlayers> prevmx{}, prevzone{}, curhandmy{}, curhandcy{}, prevcy{};
  std::array<std::int64_t, kGraphPlayers> prevcpr{};
  int handid = 0;

  explicit Labels(Drawing& drawing) : d(drawing) {
    curhandmy.fill(-1);
    curhandcy.fill(-1);
    prevcy.fill(-1);
  }

  void newHand(int h) {
    if (handid == h) return;
    curhandmy.fill(-1);
    curhandcy.fill(-1);
    handid = h;
  }

  void drawM(std::int64_t stack, std::int64_t cpr, int k, int h, double x, bool precise) {
    if (cpr <= 0) return;  // no cost per round: no M
    const std::int64_t M = stack / cpr;
    const int zone = M > 499 ? 8 : M > 199 ? 7 : M > 99 ? 6 : M > 39 ? 5 : M > 19 ? 4
                   : M > 9   ? 3 : M > 4   ? 2 : M > 0  ? 1 : 0;
    const auto i = static_cast<std::size_t>(k);
    if (prevzone[i] == zone && prevcpr[i] == cpr) return;
    newHand(h);
    std::string text;
    if (precise)
      text = "m=" + number(M);
    else
      text = M > 499 ? "m>500" : M > 199 ? "m>200" : M > 99 ? "m>100" : M > 39 ? "m>40"
           : M > 19  ? "m>20"  : M > 9   ? "m>10"  : M > 4  ? "m>5"   : M > 0  ? "m>1" : "m<1";
    place(text, stack, k, x);
    prevzone[i] = zone;
    prevcpr[i] = cpr;
  }

  void drawBB(std::int64_t stack, std::int64_t bigBlind, int k, int h, double x) {
    newHand(h);
    place(number(stack / bigBlind) + " bb", stack, k, x);
  }

  // Per player and unit-wide column of the chart, the lowest and highest
  // point of his stack line over it (the chart's height and 0 where he has
  // none), made at the first label: a place is tried against a few dozen
  // columns whatever the number of hands.
  // Per player, level L holds the extent over the 2^L unit columns from
  // each column on (level 0: the column's own), so that any stretch is the
  // union of two entries.
  std::array<std::vector<std::vector<std::pair<double, double>>>, kGraphPlayers> columnExtent;
  bool extentsMade = false;

  void makeExtents() {
    extentsMade = true;
    const int n = static_cast<int>(d.W) + 1;
    for (std::size_t k = 0; k < kGraphPlayers; ++k) {
      auto& levels = columnExtent[k];
      levels.assign(1, std::vector<std::pair<double, double>>(static_cast<std::size_t>(n), {d.H, 0.0}));
      auto& columns = levels[0];
      static const std::vector<PlayerHand> kNone;
      for (const PlayerHand& ph : d.r.players[k].index > 0 ? d.r.players[k].hands : kNone) {
        if (ph.hand < d.minhand || ph.hand > d.maxhand) continue;
        const double a = static_cast<double>(ph.start) * d.scale;
        const double b = static_cast<double>(ph.after) * d.scale;
        // The line runs straight across the hand's column [left, left + w]:
        // every unit column that touches it.
        const double left = (ph.hand - d.minhand) * d.w;
        const int c0 = std::max(0, static_cast<int>(std::ceil(left)) - 1);
        const int c1 = std::min(n - 1, static_cast<int>(std::floor(left + d.w)));
        for (int c = c0; c <= c1; ++c) {
          auto& [low, high] = columns[static_cast<std::size_t>(c)];
          low = std::min({low, a, b});
          high = std::max({high, a, b});
        }
      }
      for (std::size_t span = 1; 2 * span <= static_cast<std::size_t>(n); span *= 2) {
        const auto& below = levels.back();
        std::vector<std::pair<double, double>> level(below.size() - span);
        for (std::size_t c = 0; c < level.size(); ++c)
          level[c] = {std::min(below[c].first, below[c + span].first),
                      std::max(below[c].second, below[c + span].second)};
        levels.push_back(std::move(level));
      }
    }
  }

  // The lowest and highest point of player k's stack line between the x
  // positions `from` and `to`.
  std::pair<double, double> lineExtent(std::size_t k, double from, double to) {
    if (!extentsMade) makeExtents();
    const auto& levels = columnExtent[k];
    const int c0 = std::max(0, static_cast<int>(std::ceil(from)) - 1);
    const int c1 = std::min(static_cast<int>(levels[0].size()) - 1, static_cast<int>(std::floor(to)));
    if (c0 > c1) return {d.H, 0.0};
    // The stretch as two (overlapping) runs of the largest level that fits.
    std::size_t level = 0;
    while ((std::size_t{2} << level) <= static_cast<std::size_t>(c1 - c0 + 1)) ++level;
    const auto& runs = levels[level];
    const auto& a = runs[static_cast<std::size_t>(c0)];
    const auto& b = runs[static_cast<std::size_t>(c1 + 1) - (std::size_t{1} << level)];
    return {std::min(a.first, b.first), std::max(a.second, b.second)};
  }

  // The tick of a label at height ty of the point (x, y).
  static RectF tickOf(double x, int y, int ty) {
    return ty >= y ? RectF{x, static_cast<double>(y), 1.0, static_cast<double>(ty - y)}
                   : RectF{x, ty + kLabelLine, 1.0, std::max(0.0, y - ty - kLabelLine)};
  }

  // A label's line box at (tx, ty) for the point (x, y) lies inside the
  // chart, it and its tick clear of every text placed so far, the box
  // clear of the stack lines of the players other than k.
  bool fits(std::size_t k, double tx, int ty, double tw, double x, int y) {
    if (tx < 0 || tx + tw > d.W || ty < 0 || ty + kLabelLine > d.H) return false;
    // The lines first: in a dense graph they rule out most places, each at
    // the cost of two table entries.
    for (std::size_t j = 0; j < kGraphPlayers; ++j) {
      if (j == k) continue;
      const auto [low, high] = lineExtent(j, tx - 2, tx + tw + 2);
      if (ty + kLabelLine + kLineClearance > low && ty < high + kLineClearance) return false;
    }
    return d.texts.free({tx, static_cast<double>(ty), tw, kLabelLine}) &&
           d.texts.clearTick(tickOf(x, y, ty), x);
  }

  void place(const std::string& text, std::int64_t stack, int k, double x) {
    const auto i = static_cast<std::size_t>(k);
    const Rgba colour = d.playerColour(k);
    const double tw = d.c.textWidth(text, kLabelSize);
    const int y = static_cast<int>(trunc(static_cast<double>(stack) * d.scale));
    const double shift = x <= 14 ? 15 : x > d.W - 12 ? -12 : 0;
    int tx = static_cast<int>(trunc(x + shift - 0.5 * tw));
    bool below = y > d.H - 37;
    const int first = below ? y - 26 : y + 18;
    curhandmy[i] = first;
    int e = first;
    bool clash = false;
    auto better = [&](int candidate) { return below ? candidate <= e : candidate >= e; };
    for (int before = e - 1; before != e;) {
      before = e;
      for (std::size_t j = 0; j < kGraphPlayers; ++j)
        if (prevcy[j] > 0 && std::abs(e - prevcy[j]) <= 11 && tx - prevmx[j] <= 34) {
          clash = true;
          if (better(prevcy[j])) e = prevcy[j];
        }
    }
    for (std::size_t j = 0; j < kGraphPlayers; ++j)
      if (curhandcy[j] > 0 && std::abs(first - curhandmy[j]) <= 11) {
        clash = true;
        if (better(curhandcy[j])) e = curhandcy[j];
      }
    int ty = first, tick = 18;
    if (clash) {
      if (below) {
        ty = e - 12;
        tick = first - e + 30;
      } else {
        ty = e + 12;
        tick = ty - first + 18;
      }
    }
    // Off the player's own line and clear of the other texts and lines:
    // of the places beside the point (the label centred over it, to its
    // right, to its left; above or below) the nearest one where the line
    // over the label's width keeps clear of it, inside the chart. Where no
    // such place is free, the label is left out: a dense graph keeps the
    // labels there is room for.
    bool fitsHere = fits(i, tx, ty, tw, x, y);
    if (fitsHere) {
      const auto [low0, high0] = lineExtent(i, tx - 2, tx + tw + 2);
      fitsHere = below ? ty + kLabelLine + kLineClearance <= low0 : ty >= high0 + kLineClearance;
    }
    if (!fitsHere) {
      int bestCost = -1;
      int bestX = tx, bestY = ty;
      bool bestBelow = below;
      for (const bool side : {below, !below}) {
        for (double cx : {static_cast<double>(tx), x + 3, x - 3 - tw}) {
          cx = std::clamp(cx, 0.0, std::max(0.0, d.W - tw));
          const auto [low, high] = lineExtent(i, cx - 2, cx + tw + 2);
          int cy, cost;
          if (!side) {
            cy = std::max(side == below ? ty : y + 18,
                          static_cast<int>(std::ceil(high + kLineClearance)));
            cost = cy - y;
          } else {
            cy = std::min(side == below ? ty : y - 26,
                          static_cast<int>(std::floor(low - kLineClearance - kLabelLine)));
            cost = y - cy - static_cast<int>(kLabelLine);
          }
          // The usual side and the centred place win a tie.
          cost += static_cast<int>(std::fabs(cx - tx)) / 4 + (side != below ? 8 : 0);
          if ((bestCost < 0 || cost < bestCost) && fits(i, cx, cy, tw, x, y)) {
            bestCost = cost;
            bestX = static_cast<int>(cx);
            bestY = cy;
            bestBelow = side;
          }
        }
      }
      if (bestCost < 0) return;  // no room: left out
      if (bestX != tx || bestY != ty) {
        // The tick reaches from the point to the label's near edge.
        tx = bestX;
        ty = bestY;
        below = bestBelow;
        tick = below ? std::max(0, y - ty - static_cast<int>(kLabelLine)) : std::max(0, ty - y);
      }
    }
    curhandcy[i] = ty;
    d.c.frameRect({x, below ? static_cast<double>(y - tick) : static_cast<double>(y), 1.0,
                   static_cast<double>(tick)},
                  colour);
    d.c.drawText(text, tx, ty, kLabelSize, colour);
    d.texts.addLabel({static_cast<double>(tx), static_cast<double>(ty), tw, kLabelLine},
                     tickOf(x, y, ty), x);
    prevcy[i] = ty;
    prevmx[i] = tx;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Texts

std::string floatText(double value) {
  char buf[64];
  snprintfC(buf, sizeof buf, "%*.2f", floatWidth(value), value);
  return buf;
}

std::string moneyText(std::int64_t cents, int currencyType) {
  char buf[64];
  const int width = amountWidth(cents, true);
  if (currencyType == 2)
    snprintfC(buf, sizeof buf, "€%*.2f ", width, cents / 100.0);
  else
    snprintfC(buf, sizeof buf, "%s%*.2f", std::string(tarnwick::currencySign(currencyType)).c_str(),
                  width, cents / 100.0);
  return buf;
}

std::string bigBlindText(double bigBlinds, std::int64_t reference) {
  char buf[64];
  snprintfC(buf, sizeof buf, "%*.1f bb", amountWidth(reference, false), bigBlinds);
  return buf;
}

std::string changeText(std::int64_t change, const GraphSettings& s) {
  if (!s.cashgame) return (change >= 0 ? "+" : "") + number(change);
  const std::string sign = currencySign(s);
  const std::int64_t a = std::llabs(change);
  if (s.showdecimal) return (change >= 0 ? "+" : "-") + sign + floatText(a / 100.0);
  return (change >= 0 ? "+" : "-") + sign + number(a / 100);
}

// ---------------------------------------------------------------------------
// The stacks graph

GraphDrawn graphStacks(Canvas& target, const GraphPublished& shown, const GraphView& view,
                       GraphLayer layer) {
  std::optional<FillLayer> fills;
  if (drawnByColumns(target, shown, view)) fills.emplace(target);
  Canvas& canvas = fills ? static_cast<Canvas&>(*fills) : target;
  Drawing d(canvas, shown, view);
  const GraphResult& r = d.r;
  const GraphSettings& s = d.s;
  if (!d.begin(shown)) return d.out;
  d.yAxis(0, r.maxchips, 0, d.scale);

  if (layer != GraphLayer::Over) {
    d.highlightCurrentHand();
    d.grid(2.0, d.W - 4);
  }
  if (layer == GraphLayer::Under) return d.out;

  // The running results and rake first: the results box's place is kept
  // free of labels.
  for (int h = d.minhand; h <= d.maxhand; ++h) {
    const GraphHand* hand = r.hand(h);
    if (!hand) break;
    for (std::size_t i = 0; i < kGraphPlayers; ++i)
      if (const PlayerHand* ph = r.players[i].index > 0 ? r.players[i].at(h) : nullptr; ph && s.cash())
        d.running[i] += ph->change;
    if (s.realmoney && s.cashgame) d.totalRake += hand->totalrake;
  }
  std::optional<Drawing::Results> results;
  if (s.showresults && s.cashgame) {
    const GraphHand* last = r.hand(d.maxhand);
    results = d.resultsLayout(last ? last->bbamount : 0);
    if (results) d.texts.add(results->box);
  }
  // The blind-level line first, so that the labels keep off its texts.
  if (s.showblinds)
    d.blindLine(true, 0, d.scale,
                view.theme == 2 || view.theme == 3 ? d.grid() : kDarkGrayColor);
  std::array<Lines, kGraphPlayers> stackLines, sitOutLines;
  Labels labels(d);
  const bool anyLabels = s.showinflections || s.showbigblinds;
  std::array<bool, kGraphPlayers> drawnBefore{};
  std::array<std::int64_t, kGraphPlayers> prevStart{}, prevChange{}, prevAfter{}, bbCount{};
  std::int64_t bigBlind = 0, prevBigBlind = 0;

  double x = 0;
  for (int h = d.minhand; h <= d.maxhand; ++h) {
    const GraphHand* hand = r.hand(h);
    if (!hand) break;
    d.playerCountMark(h, *hand);
    if (anyLabels) {
      prevBigBlind = bigBlind;
      bigBlind = hand->bbamount;
    }
    const bool matchStart = h - d.minhand < static_cast<int>(r.matchStart.size()) &&
                            r.matchStart[static_cast<std::size_t>(h - d.minhand)] >= 0;
    const double xl = trunc(x);
    for (int k = kGraphPlayers - 1; k >= 0; --k) {
      const auto i = static_cast<std::size_t>(k);
      const GraphPlayer& p = r.players[i];
      const PlayerHand* ph = p.index > 0 ? p.at(h) : nullptr;
      if (!ph) continue;
      const bool drawn = r.position == kAnyPosition || hand->isSeatInPosition(ph->seat, r.position);
      if (drawn) {
        const PointF from{xl, static_cast<double>(ph->start) * d.scale};
        if (ph->firstOfRange || h == d.minhand || !drawnBefore[i] || s.cash() || matchStart) {
          stackLines[i].moveTo(from);
          sitOutLines[i].moveTo(from);
        } else if (ph->start != prevAfter[i]) {
          // Chips that came or went between the hands (a rebuy, an add-on,
          // hands missing from the history): a riser at the column's edge.
          (ph->sittingOut ? sitOutLines[i] : stackLines[i]).lineTo(from);
          (ph->sittingOut ? stackLines[i] : sitOutLines[i]).moveTo(from);
        }
        const PointF to{trunc(x + d.w), static_cast<double>(ph->after) * d.scale};
        if (!ph->sittingOut) {
          stackLines[i].lineTo(to);
          sitOutLines[i].moveTo(to);
        } else {
          sitOutLines[i].lineTo(to);
          stackLines[i].moveTo(to);
        }
        const std::int64_t S = ph->start;
        if (s.showinflections) {
          if (prevChange[i] != 0 || ph->firstOfRange || ph->lastOfRange || ph->after == 0)
            labels.drawM(S, hand->costPerRound(), k, h, xl, S == 0 || ph->firstOfRange);
        } else if (s.showbigblinds && bigBlind > 0) {
          // The big-blind test: a label where the stack in big blinds moved
          // by more than a tenth, the stack by more than a tenth, or the
          // blinds changed.
          const std::int64_t P = prevStart[i];
          bool stackMoved = false;
          if (P != S && S != 0)
            stackMoved = trunc(std::fabs(static_cast<double>(P - S)) / static_cast<double>(S) * 100) > 10;
          std::int64_t& b = bbCount[i];
          const std::int64_t dcount = b - S / bigBlind;
          bool draw = false;
          if (dcount != 0 && b > 0 &&
              trunc(std::fabs(static_cast<double>(dcount)) / static_cast<double>(b) * 100) > 10)
            draw = true;
          else if (stackMoved || bigBlind != prevBigBlind)
            draw = true;
          else if (S == 0 && P != 0)
            b = 0;
          if (draw) {
            if (S > 0) labels.drawBB(S, bigBlind, k, h, xl);
            b = S / bigBlind;
          }
        }
      }
      drawnBefore[i] = drawn;
    }
    d.tableLabel(h, x + d.w);
    x += d.w;
    for (int k = 0; k < kGraphPlayers; ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (const PlayerHand* ph = r.players[i].at(h)) {
        prevStart[i] = ph->start;
        prevChange[i] = ph->change;
        prevAfter[i] = ph->after;
      }
    }
  }

  if (results) d.drawResults(*results);
  d.windowPointers();
  const Pen stackPen{kBlack, 3.0, {}};
  for (int k = kGraphPlayers - 1; k >= 0; --k) {
    Pen pen{d.playerColour(k), 1.5, {3.0, 3.0}};
    canvas.strokeLines(sitOutLines[static_cast<std::size_t>(k)].drawn(), pen);
  }
  for (int k = kGraphPlayers - 1; k >= 0; --k) {
    Pen pen = stackPen;
    pen.colour = d.playerColour(k);
    canvas.strokeLines(stackLines[static_cast<std::size_t>(k)].drawn(), pen);
  }
  return d.out;
}

// ---------------------------------------------------------------------------
// The pots graph

GraphDrawn graphPots(Canvas& target, const GraphPublished& shown, const GraphView& view,
                     GraphLayer layer) {
  std::optional<FillLayer> fills;
  if (drawnByColumns(target, shown, view)) fills.emplace(target);
  Canvas& canvas = fills ? static_cast<Canvas&>(*fills) : target;
  Drawing d(canvas, shown, view);
  const GraphResult& r = d.r;
  const GraphSettings& s = d.s;
  if (!d.begin(shown)) return d.out;
  const int view0 = s.wonorlost == 1 ? 1 : s.wonorlost == 2 ? 2 : 0;  // 0 all, 1 won, 2 lost
  double baseline = 0;
  if (view0 == 0) {
    baseline = static_cast<int>(d.H) / 2;
    d.scale *= 0.5;
  }
  d.yAxis(view0 == 1 ? 0 : -r.maxchips, view0 == 2 ? 0 : r.maxchips, view0 == 2 ? d.H : baseline,
          d.scale);

  // The highest street of the hands shown decides whether the street
  // filter applies: a filter above it draws as any street.
  int highest = -1;
  for (int h = d.minhand; h <= d.maxhand; ++h) {
    const GraphHand* hand = r.hand(h);
    if (!hand) break;
    if (view0 != 2) highest = std::max(highest, hand->winstreet);
    for (const GraphPlayer& p : r.players)
      if (const PlayerHand* ph = p.index > 0 ? p.at(h) : nullptr; ph && view0 == 2 && ph->change < 0)
        highest = std::max(highest, hand->fold[static_cast<std::size_t>(std::clamp(ph->seat, 0, 9))]);
  }
  d.out.highestStreet = highest;
  const int filter = s.winstreet > highest ? kAnyStreet : s.winstreet;

  if (layer != GraphLayer::Over) {
    d.highlightCurrentHand();
    d.grid(0, d.W);
  }
  if (layer == GraphLayer::Under) return d.out;

  // Pot bars.
  if (view0 != 2) {
    double x = 0;
    const double offset = d.span() <= 20 ? 5.0 : 2.0;
    for (int h = d.minhand; h <= d.maxhand; ++h) {
      const GraphHand* hand = r.hand(h);
      if (!hand) break;
      d.playerCountMark(h, *hand);
      const double p = static_cast<double>(hand->totalpot) * d.scale;
      canvas.fillRect({x + offset, baseline, d.w, p - offset}, d.colours.getDropShadowColor());
      canvas.fillRect({x, baseline, d.w, p}, d.colours.getLightGrayBarColor());
      if (s.cash() && s.realmoney && hand->totalrake > 0)
        canvas.fillRect({x, baseline + p - static_cast<double>(hand->totalrake) * d.scale, d.w, 1.0},
                        rgb(1, 1, 0));
      x += d.w;
    }
  }
  if (view0 == 2) baseline = d.H;

  double x = 0;
  int previousShadow = 0;
  for (int h = d.minhand; h <= d.maxhand; ++h) {
    const GraphHand* hand = r.hand(h);
    if (!hand) break;
    double top = baseline;
    double bottom = baseline;
    std::array<double, kGraphPlayers> loss{};
    double lossSum = 0;
    for (int k = kGraphPlayers - 1; k >= 0; --k) {
      const auto i = static_cast<std::size_t>(k);
      const PlayerHand* ph = r.players[i].index > 0 ? r.players[i].at(h) : nullptr;
      if (!ph) continue;
      if (ph->change < 0) loss[i] = trunc(static_cast<double>(-ph->change) * d.scale);
      lossSum += loss[i];
      if (s.cash() && s.showresults) d.running[i] += ph->change;
    }
    if (view0 != 1) {
      const double p = trunc(static_cast<double>(hand->totalpot) * d.scale);
      const int o = p > 5 ? (d.span() < 21 ? 5 : 2) : 2;
      const int xo = previousShadow == 5 || o == 5 ? 5 : 2;
      const double T = o + lossSum;
      const double height = p <= 5 ? 2.0 : T;
      const double width = d.w - (xo - o);
      canvas.fillRect({x + xo, baseline - T, width, height}, d.colours.getDropShadowColor());
      canvas.fillRect({x + xo - o, baseline - T + o, width, height - o},
                      d.colours.getLightGrayBarColor());
      previousShadow = o;
    }
    const double xh = (h - d.minhand) * d.w;
    for (int k = kGraphPlayers - 1; k >= 0; --k) {
      const auto i = static_cast<std::size_t>(k);
      const PlayerHand* ph = r.players[i].index > 0 ? r.players[i].at(h) : nullptr;
      if (!ph) continue;
      const Rgba colour = d.playerColour(k);
      const std::int64_t won = hand->seatValue(hand->winpot, ph->seat) + hand->seatValue(hand->tiepot, ph->seat);
      if (won > 0 && view0 != 2 && (filter == kAnyStreet || filter == hand->winstreet)) {
        canvas.fillRect({xh, top, d.w, static_cast<double>(won) * d.scale}, colour);
        top += static_cast<double>(won) * d.scale;
      }
      const int fold = hand->fold[static_cast<std::size_t>(std::clamp(ph->seat, 0, 9))];
      if (ph->change < 0 && view0 != 1 && (filter == kAnyStreet || filter == fold)) {
        bottom = trunc(bottom - loss[i]);
        canvas.fillRect({xh, bottom, d.w, loss[i]}, colour);
      }
    }
    d.tableLabel(h, x + d.w);
    if (d.span() <= 99) {
      const double X = trunc(x), w2 = trunc(d.w);
      const double p = static_cast<double>(hand->totalpot) * d.scale;
      if (view0 != 2) {
        canvas.frameRect({X, baseline, 1.0, trunc(p)}, kWhite);
        canvas.frameRect({X + w2, baseline, 1.0, trunc(p)}, kWhite);
        canvas.frameRect({X, trunc(baseline + p), w2 + 1, 1.0}, kWhite);
      }
      if (view0 != 1 && lossSum > 0) {
        const double y = trunc(baseline - lossSum);
        canvas.frameRect({X, y, 1.0, trunc(lossSum)}, kWhite);
        canvas.frameRect({X + w2, y, 1.0, trunc(lossSum)}, kWhite);
        canvas.frameRect({X, y, w2, 1.0}, kWhite);
      }
    }
    if (s.cash() && s.realmoney && hand->totalrake > 0) d.totalRake += hand->totalrake;
    x += d.w;
  }
  if (view0 == 0) canvas.frameRect({0, baseline, d.W, 1.0}, d.grid());

  std::int64_t resultsBigBlind = s.cash() ? r.firstHandBigBlind : 0;
  if (s.showblinds) {
    const double y0 = view0 == 0 ? static_cast<int>(d.H) / 2 : 0;
    d.blindLine(false, y0, d.scale,
                view.theme == 2 && view0 == 2 ? d.grid() : kDarkGrayColor);
    if (const GraphHand* last = r.hand(d.maxhand)) resultsBigBlind = last->bbamount;
  }
  if (s.showresults && s.cashgame) d.resultsBox(resultsBigBlind);
  d.windowPointers();
  return d.out;
}

GraphDrawn drawGraph(Canvas& canvas, const GraphPublished& shown, const GraphView& view,
                     GraphLayer layer) {
  return shown.settings.graphtype == kStacksGraph ? graphStacks(canvas, shown, view, layer)
                                                  : graphPots(canvas, shown, view, layer);
}

std::string graphInfoLine(const GraphPublished& shown, const GraphView& view) {
  const GraphResult& r = shown.result;
  if (!r.hasSession) return kNoSessionsFound;
  std::string line = r.anyPlayerChosen() ? " " : "Please choose some players";
  if (view.curhand < r.firstShown || view.curhand > r.lastShown) return line;
  for (const GraphPlayer& p : r.players) {
    const PlayerHand* ph = p.index > 0 ? p.at(view.curhand) : nullptr;
    if (!ph) continue;
    std::string name;
    if (ph->seat >= 0 && ph->seat < kGraphSeats) name = view.seatNames[static_cast<std::size_t>(ph->seat)];
    if (name.empty()) name = view.names(p.name.value_or(""));
    line += name + " (" + changeText(ph->change, shown.settings) + ") ";
  }
  return line;
}

// ---------------------------------------------------------------------------
// Axes

void drawGraphXAxis(Canvas& canvas, const GraphXAxisState& a, int theme) {
  canvas.clear();
  if (a.maxhand <= 0) return;
  const ThemeColours colours(theme);
  const int n = a.maxhand + 1 - a.minhand;
  if (n <= 0) return;
  const double p = trunc(canvas.width()) / n;
  if (a.erase) return;
  // Each number centred under its hand's column, inside the view and clear
  // of the number before; else left out. The caption stands apart, left of
  // the axis (drawGraphXAxisCaption), so the first hand's column keeps its
  // number.
  const double W = trunc(canvas.width());
  const std::int64_t step = handAxisStep(canvas, a.minhand, a.maxhand, W);
  double end = -kAxisAir;
  for (std::int64_t h = (a.minhand + step - 1) / step * step; h <= a.maxhand; h += step) {
    const std::string text = number(h);
    const double tw = canvas.textWidth(text, kAxisTextSize);
    const double x = std::clamp(trunc((static_cast<double>(h - a.minhand) + 0.5) * p - tw / 2), 0.0,
                                std::max(0.0, W - tw));
    if (x < end + kAxisAir) continue;
    canvas.drawEmbossedText(text, x, 7, kAxisTextSize, colours.getAxisTextColor(),
                            colours.getEmbossedColor());
    end = x + tw;
  }
}

void drawGraphXAxisCaption(Canvas& canvas, const GraphXAxisState& a, int theme) {
  canvas.clear();
  if (a.maxhand <= 0 || a.erase) return;
  const ThemeColours colours(theme);
  // Right-aligned as the y axis's caption above it, level with the numbers.
  const std::string caption = "hands";
  canvas.drawEmbossedText(caption, std::max(0.0, canvas.width() - 4 - canvas.textWidth(caption, kAxisTextSize)),
                          7, kAxisTextSize, colours.getAxisTextColor(), colours.getEmbossedColor());
}

namespace {

AxisFormat yAxisFormat(const GraphYAxisState& a, std::int64_t step) {
  if (!a.cashgame) return {};
  return moneyAxisFormat(step,
                         !a.realmoney ? "" : std::string(tarnwick::currencySign(a.currency_type)));
}

}  // namespace

std::vector<AxisLabel> graphYAxisLabels(const GraphYAxisState& a, double height) {
  std::vector<AxisLabel> out;
  if (a.maxY <= a.minY || !(a.yPerUnit > 0)) return out;
  // The axis spans the rows the range takes in the chart.
  const double length = static_cast<double>(a.maxY - a.minY) * a.yPerUnit;
  const AxisScale scale = axisScale(a.minY, a.maxY, std::min(length, height));
  const AxisFormat format = yAxisFormat(a, scale.step);
  for (const std::int64_t v : scale.values) out.push_back({v, axisLabel(v, format)});
  return out;
}

double graphYAxisWidth(const GraphYAxisState& a, double height, const Canvas& measure,
                       double least) {
  double widest = measure.textWidth(graphYAxisCaption(a), kAxisTextSize);
  for (const AxisLabel& l : graphYAxisLabels(a, height))
    widest = std::max(widest, measure.textWidth(l.text, kAxisTextSize));
  return std::max(least, std::ceil(widest + 8));
}

std::string graphYAxisCaption(const GraphYAxisState& a) {
  if (a.cashgame && a.realmoney)
    return a.currency_type == 2 ? "euros" : a.currency_type == 3 ? "pounds" : "dollars";
  return "chips";
}

void drawGraphYAxis(Canvas& canvas, const GraphYAxisState& a, int theme) {
  canvas.clear();
  const ThemeColours colours(theme);
  const double W = canvas.width(), H = canvas.height();
  // What the values are, right-aligned with them, at the foot.
  const std::string caption = a.erase ? "" : graphYAxisCaption(a);
  canvas.drawEmbossedText(caption, W - 4 - canvas.textWidth(caption, kAxisTextSize), 1,
                          kAxisTextSize, colours.getAxisTextColor(), colours.getEmbossedColor());
  if (a.erase) return;
  // Each label right-aligned beside its level and centred on it, kept
  // inside the view; one that would reach the caption or the label below
  // it is left out (the steps keep them apart elsewhere).
  // An embossed text takes its line and the copy's one unit below it.
  constexpr double kEmbossedLine = kAxisLine + 1;
  double below = caption.empty() ? -kAxisAir : kEmbossedLine;  // the top of what is below
  for (const AxisLabel& l : graphYAxisLabels(a, H)) {
    const double level = a.yZero + static_cast<double>(l.value) * a.yPerUnit;
    const double bottom = std::clamp(trunc(level) - 8, 0.0, std::max(0.0, H - kEmbossedLine));
    if (bottom < below + kAxisAir) continue;
    const double tw = canvas.textWidth(l.text, kAxisTextSize);
    const double x = std::max(0.0, W - 4 - tw);
    canvas.drawEmbossedText(l.text, x, bottom + 1, kAxisTextSize, colours.getAxisTextColor(),
                            colours.getEmbossedColor());
    below = bottom + kEmbossedLine;
  }
}

}  // namespace tarnwick::panes
