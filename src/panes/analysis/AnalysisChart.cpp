/*
 * Draws the analysis bar chart and its two axes, and turns a click on the chart into an info text
 * and, for some settings, a list of hands. Drawing and clicking take the columns from
 * analysisLayout, the value range from analysisScale and the number of a bar from displayedCount,
 * so a change to one of these moves both together. graphAnalysis lays the background and grid
 * first, then gives each column to one of three Painter methods, chosen by the analysis type.
 * Nothing is kept between calls, and y runs upwards.
 */
#include "panes/analysis/AnalysisChart.h"

#include <algorithm>
#include <cmath>

#include "panes/ChartBackground.h"

namespace tarnwick::panes {

namespace {

constexpr double kBarFont = 10;
constexpr double kAxisFont = 12;
// The least size of the x axis captions, the size below which the short
// captions are tried, and the room kept between two.
constexpr double kLeastCaptionFont = 8;
constexpr double kComfortableCaptionFont = 10;
constexpr double kCaptionGap = 4;
// Bars stand one unit above the canvas's bottom edge; every y taken from a bar height has this
// added where lines and fills are placed.
constexpr int kBaseline = 1;

// Cuts toward zero, so 3.9 gives 3 and -3.9 gives -3. Converting a double that does not fit an int
// is undefined in C++, hence the clamp, and NaN or infinity becomes 0.
int trunc(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// The state one drawing shares between its bars. graphAnalysis fills it as an aggregate, so the
// order of the data members must match the initialiser there. Each bar method takes the bar's
// index and the left edge of the bar.
struct Painter {
  Canvas& c;
  const AnalysisPublished& p;
  const ThemeColours colours;
  AnalysisScale scale;
  AnalysisLayout layout;
  double ypixelsize;
  int theme;

  const AnalysisBars& bars() const { return p.result.bars; }
  // Turns a count into a height: with a maximum of 50 on a canvas 400 high, 20 gives 160. A
  // maximum of 0 gives 0 instead of dividing by it.
  double scaled(double v) const { return scale.ymaxvalue > 0 ? v / scale.ymaxvalue * ypixelsize : 0; }
  Rgba light() const { return kWhite; }
  Rgba dark() const { return colours.getDarkTextColor(); }

  void centred(const std::string& text, double cx, double y, Rgba colour) {
    // Only the half width is cut to a whole number; a fraction in cx stays in the text's position.
    c.drawText(text, cx - trunc(c.textWidth(text, kBarFont) / 2), y, kBarFont, colour);
  }

  void shadow(double x, double h) {
    // Shifted 5 to the right and ending 5 below the bar's top, so it must be painted before the
    // bar, which then covers all but the strip on the right. A bar of height 5 or less has none.
    if (h > 5) c.fillRect({x + 5, kBaseline, static_cast<double>(layout.barwidth), h - 5},
                          colours.getDropShadowColor());
  }

  void outline(double x, double h, bool counted, float alpha) {
    const Rgba edge = kWhite.withAlpha(alpha);
    const double top = trunc(h) + kBaseline;
    c.frameRect({x, kBaseline, 1, top - kBaseline}, edge);
    c.frameRect({x + layout.barwidth, kBaseline, 1, top - kBaseline}, edge);
    // A bar that fills the canvas would have its top line outside it. At height 400 the line is
    // put at trunc(398.9) + 1 = 399, the last row, instead of 401.
    const double y = h >= ypixelsize - 1 ? trunc(ypixelsize - 1.1) + kBaseline : top;
    // One unit wider than the bar because the right edge line stands at x + barwidth. An empty bar
    // gets a black line, which marks its place on the baseline.
    c.frameRect({x, y, static_cast<double>(layout.barwidth) + 1, 1}, counted ? kWhite : kBlack);
  }

  // The won/lost mark of a segment: the lost part at its foot, the won
  // part above, a line between them with "+" over and "-" under; a single
  // sign when one part fills the segment.
  void divider(int height, int barHeight, double x, double yoffset, int count, int segmentWon) {
    // Near zero when the lost part reaches barHeight, which leaves no won part to separate. For 20
    // hands with 5 won, at 8 units a hand and no offset, the lost part is 120 of 160: d is -40 and
    // the line goes to y = 121.
    const double d = height + yoffset - barHeight;
    bool drawn = false;
    // The signs centre near the left quarter of the bar and the line spans its left half.
    const double signX = x + layout.barwidth / 4.0 - 5;
    if (!(d > -1 && d < 1) && height != 0) {
      const double y = height + kBaseline + trunc(yoffset);
      c.fillRect({x, y, layout.barwidth / 2.0, 1}, kBlack);
      centred("+", signX, y + 1, kBlack);
      centred("-", signX, y - 13, kBlack);
      drawn = true;
    }
    // Reached without a line when the lost part has no height or fills the segment; the won count
    // then decides the single sign.
    if (count != 0 && !drawn) centred(segmentWon != 0 ? "+" : "-", signX, yoffset + kBaseline, kBlack);
  }

  void label(const std::string& text, double x, double h) {
    const double bw = layout.barwidth;
    // Wide bars carry level text: inside, 15 below the top, when the bar is at least 18 high,
    // otherwise just above it in the dark colour, since it then stands on the background.
    if (bw > 34) {
      if (h >= 18)
        centred(text, x + bw / 2, h - 15, light());
      else
        centred(text, x + bw / 2, h + 2, dark());
      return;
    }
    const double w = c.textWidth(text, kBarFont);
    const PointF pivot{x + bw, 0};
    // Turned text needs its own length plus 4 inside the bar. With a length of 20 in a bar of 100
    // it starts at 76 and ends 4 short of the top; in a bar of 20 it starts at 24, above the bar.
    if (w + 4 > h)
      c.drawTextTurned(text, pivot, h + 4, bw / 2 - 6, kBarFont, dark());
    else
      c.drawTextTurned(text, pivot, h - w - 4, bw / 2 - 6, kBarFont, light());
  }

  // Paints a bar of one colour whose height is its displayed count. The order matters: shadow,
  // fill, expected line, won/lost mark, label and outline each lie over what came before.
  void single(int k, double x) {
    const int count = displayedCount(p, k);
    const double h = scaled(count);
    shadow(x, h);
    c.fillRect({x, kBaseline, static_cast<double>(layout.barwidth), h},
               count ? colours.getLightBlueColor() : kBlack);
    if (p.settings.analysisType == kHoleCards) {
      const double t = scaled(bars().theoreticalcounts[at(k)]);
      // An expected count drawn at height 10 or lower gets no line.
      if (t > 10) {
        // Yellow shows up against the filled bar; at or above the bar's top the line lies on the
        // background and takes black, or white in theme 3.
        const Rgba line = t < h ? rgb(1, 1, 0) : theme == 3 ? kWhite : kBlack;
        c.fillRect({x, trunc(t) + static_cast<double>(kBaseline), static_cast<double>(layout.barwidth), 1}, line);
      }
    }
    const int won = bars().wincounts[at(k)][0];
    // The lost hands are what remains of the count after the wins, and they form the foot of the
    // bar.
    divider(trunc(scaled(count - won)), trunc(h), x, 0, count, won);
    std::string text = std::to_string(count);
    // Only a zero is replaced: a bar that has hands shows its count even where barNotApplicable
    // would hold.
    if (count == 0 && barNotApplicable(p.settings.analysisType, k, p.settings.street)) text = "n/a";
    label(text, x, h);
    outline(x, h, count != 0, 0.8f);
  }

  // Paints a draw bar in two parts, missed draws in red at the foot and completed ones in green on
  // top, each with its own won/lost mark and count.
  void twoSegments(int k, double x) {
    const int n = bars().hitcounts[at(k)];
    const int done = bars().drawhitcounts[at(k)];
    // The parts add up to the whole: 20 draws with 8 completed, at 8 units each, give ht = 160, hh
    // = 64 and hm = 96.
    const double ht = scaled(n), hh = scaled(done), hm = scaled(n - done);
    const double bw = layout.barwidth;
    if (n > 0) shadow(x, ht);
    if (hm > 0) c.fillRect({x, kBaseline, bw, hm}, rgb(1, 0, 0));
    if (hh > 0) c.fillRect({x, kBaseline + hm, bw, hh}, colours.getAnalysisGreenColor());
    if (n == 0) centred("0", x + bw / 2, ht + 2, dark());
    if (n > 0) {
      // Where completed and missed would meet had the draws come in as
      // often as their outs promise.
      const double e = bars().oddstotal[at(k)] / n * ht;
      // Measured down from the top, because the completed part is the upper one. An oddstotal of 5
      // over 20 draws in a bar of 160 gives e = 40 and a line at 121.
      if (e != 0) c.fillRect({x, trunc(ht - e) + static_cast<double>(kBaseline), bw, 1}, rgb(1, 1, 0));
    }
    const int wonDone = bars().wincounts[at(k)][0], wonMissed = bars().wincounts[at(k)][1];
    // The upper mark starts at hm, so its limit is the top of the whole bar; the lower one starts
    // at 0 and ends at hm.
    if (hh > 0) divider(trunc(scaled(done - wonDone)), trunc(ht), x, hm, n, wonDone);
    if (hm > 0) divider(trunc(scaled(n - done - wonMissed)), trunc(hm), x, 0, n, wonMissed);
    // A segment under 16 high has its count written above its own top. When both are short, say 10
    // and 12, the texts would land at 24 and 14 and overlap, so the completed count moves to the
    // left quarter and the missed one to the right.
    const bool shortDone = hh > 0 && hh < 16, shortMissed = hm > 0 && hm < 16;
    if (hh > 0) {
      const std::string t = std::to_string(done);
      if (hh >= 16)
        centred(t, x + bw / 2, ht - 15, light());
      else
        centred(t, shortMissed ? x + bw / 4 : x + bw / 2, ht + 2, dark());
    }
    if (hm > 0) {
      const std::string t = std::to_string(n - done);
      if (hm >= 16)
        centred(t, x + bw / 2, hm - 15, light());
      else
        centred(t, shortDone ? x + bw / 4 * 3 : x + bw / 2, hm + 2, dark());
    }
    outline(x, ht, n != 0, 1.0f);
  }

  // Paints a bet or call bar. Its height comes from the percentage, a fraction where 1 fills the
  // canvas, and not from the count; the hands only divide that height into folded, called and won,
  // from the foot up.
  void threeSegments(int k, double x) {
    const int n = bars().hitcounts[at(k)];
    const double h = bars().percentages[at(k)] * ypixelsize;
    const double bw = layout.barwidth;
    double won = 0, called = 0, folded = 0;
    // Without hands there is nothing to divide by: the parts keep height 0 and the label reads
    // "n/a". With 10 hands, a height of 200 and 2 folded, 5 called and 3 won, the parts are 40,
    // 100 and 60.
    if (n > 0) {
      won = static_cast<double>(bars().betwincounts[at(k)]) / n * h;
      called = static_cast<double>(bars().betcallcounts[at(k)]) / n * h;
      folded = static_cast<double>(bars().betfoldcounts[at(k)]) / n * h;
      shadow(x, h);
    }
    c.fillRect({x, kBaseline, bw, folded}, rgb(1, 0, 0));
    c.fillRect({x, kBaseline + folded, bw, called}, colours.getLightBlueColor());
    c.fillRect({x, kBaseline + folded + called, bw, won}, colours.getAnalysisGreenColor());
    if (p.settings.street == 3 && h > 0) {
      const int wins = bars().wincounts[at(k)][0];
      // For bets the wins are set against the called bets alone, so the lost share is taken of the
      // called part; for calls it is taken of the whole height.
      if (p.settings.analysisType == kBets) {
        const int calls = bars().betcallcounts[at(k)];
        if (called > 0 && calls > 0)
          divider(trunc(static_cast<double>(calls - wins) / calls * called), trunc(called), x, folded, n,
                  wins);
      } else if (n > 0) {
        divider(trunc(static_cast<double>(n - wins) / n * h), trunc(h), x, folded, n, wins);
      }
    }
    const std::string text = n >= 1 ? percentOf(bars().percentages[at(k)]) : "n/a";
    if (h >= 18)
      centred(text, x + bw / 2, h - 15, light());
    else
      centred(text, x + bw / 2, h + 2, dark());
    outline(x, h, n != 0, 0.8f);
  }
};

}  // namespace

// Picks round steps for a y axis that holds m. The first row whose limit is at least m gives the
// step, and the levels are rounded up: 37 takes step 5, (37 + 4) / 5 = 8 levels and a maximum of
// 40. The rows must stay in ascending order.
AnalysisScale scaleForMaximum(int m) {
  static constexpr std::pair<int, int> kSteps[] = {
      {10, 1},           {50, 5},           {100, 10},         {200, 20},
      {500, 50},         {1000, 100},       {2000, 200},       {5000, 500},
      {10000, 1000},     {20000, 2000},     {50000, 5000},     {100000, 10000},
      {200000, 20000},   {500000, 50000},   {1000000, 100000}, {2000000, 200000},
      {5000000, 500000}, {10000000, 1000000}, {20000000, 2000000}};
  AnalysisScale s;
  // Stays in force above the table's last limit: 27,000,000 gets 6 levels up to 30,000,000.
  s.levelincrement = 5000000;
  for (const auto& [upTo, step] : kSteps)
    if (m <= upTo) {
      s.levelincrement = step;
      break;
    }
  // Small maxima keep a fixed number of levels of 1, so even m = 0 gives an axis up to 5 and
  // ymaxvalue is never 0 for it.
  if (m <= 5)
    s.levelcount = 5;
  else if (m <= 10)
    s.levelcount = 10;
  else
    s.levelcount = (m + s.levelincrement - 1) / s.levelincrement;
  s.ymaxvalue = s.levelincrement * s.levelcount;
  return s;
}

AnalysisScale analysisScale(const AnalysisPublished& shown) {
  const int type = shown.settings.analysisType;
  // Percentages always use the full range of 0 to 100 in ten levels, whatever the counts are.
  if (type == kBets || type == kCalls) return {100, 10, 10, true};
  const AnalysisBars& b = shown.result.bars;
  int m = 0;
  // Goes through displayedCount, so a bar shown as 0 does not stretch the axis; the second bound
  // keeps the index inside the bar arrays.
  for (int k = 0; k < shown.result.graphcount && k < kAnalysisBars; ++k) m = std::max(m, displayedCount(shown, k));
  // Expected counts take part too, rounded up, or their lines could lie above the chart when few
  // hands were dealt.
  if (type == kHoleCards)
    for (int k = 0; k < 11; ++k) m = std::max(m, static_cast<int>(std::ceil(b.theoreticalcounts[at(k)])));
  return scaleForMaximum(m);
}

// Splits the width into equal whole columns, each leaving 20 free beside its bar. A width of 800
// with 10 bars gives columns of 80 and bars of 60; with 4 bars the column is 200, the bar is held
// at 70 and the margin is 65. A graphcount of 0 or less returns the default layout, which callers
// detect by its groupwidth.
AnalysisLayout analysisLayout(double width, int graphcount) {
  AnalysisLayout l;
  if (graphcount <= 0) return l;
  l.groupwidth = trunc(width / graphcount);
  l.barwidth = l.groupwidth - 20;
  if (l.barwidth > 70) {
    l.barwidth = 70;
    l.margin = (l.groupwidth - 70) / 2;
  }
  return l;
}

// The number a bar shows, which can differ from its stored hit count: for kPlays, bar 3 reads 0
// unless the street is 3 or -1. An index outside the arrays also gives 0.
int displayedCount(const AnalysisPublished& shown, int bar) {
  if (bar < 0 || bar >= kAnalysisBars) return 0;
  if (shown.settings.analysisType == kPlays && bar == 3 && shown.settings.street != 3 &&
      shown.settings.street != -1)
    return 0;
  return shown.result.bars.hitcounts[at(bar)];
}

void graphAnalysis(Canvas& canvas, const AnalysisPublished* shown, int theme) {
  // Painted before the checks, so a pane without a result still shows its background.
  drawChartBackground(canvas, BackgroundKind::Full, theme);
  if (!shown || shown->result.sessionsplayed == 0) return;
  const double width = canvas.width(), height = canvas.height();
  Painter p{canvas, *shown, ThemeColours(theme), analysisScale(*shown),
            analysisLayout(width, shown->result.graphcount), height, theme};
  // The level count is a divisor just below, and a column of no width leaves no place for a bar.
  if (p.scale.levelcount <= 0 || p.layout.groupwidth <= 0) return;
  const double s = static_cast<double>(trunc(height)) / p.scale.levelcount;
  // Lines go only between levels, not at zero or at the top. A height of 400 with 8 levels gives
  // lines at 51, 101 and so on up to 351. They come before the bars, which cover them.
  for (int i = 1; i < p.scale.levelcount; ++i)
    canvas.frameRect({0, trunc(i * s) + static_cast<double>(kBaseline), width, 1},
                     p.colours.getGridColor());
  const int type = shown->settings.analysisType;
  for (int k = 0; k < shown->result.graphcount; ++k) {
    const double x = p.layout.margin + k * p.layout.groupwidth;
    if (type == kDraws)
      p.twoSegments(k, x);
    else if (type == kBets || type == kCalls)
      p.threeSegments(k, x);
    else
      p.single(k, x);
  }
}

void drawAnalysisXAxis(Canvas& canvas, const AnalysisPublished* shown, int theme) {
  // Cleared before any return, so captions of an earlier result do not remain when there is none
  // now.
  canvas.clear();
  if (!shown) return;
  const ThemeColours colours(theme);
  const int count = shown->result.graphcount;
  if (count <= 0) return;
  // The same whole-number column width as analysisLayout gives for this width; the captions keep
  // in step with the bars only while both cut it alike.
  const int column = trunc(canvas.width() / count);
  const int type = shown->settings.analysisType;
  // One size for every caption: the axis font, or smaller where the widest
  // line would run into its neighbour's column in a narrow pane. Where the
  // words would go below a comfortable size, the short captions are written
  // instead if they read larger.
  const double room = column - kCaptionGap;
  // Measures every line of one caption set at the axis font and, if the widest is too wide,
  // shrinks the font in proportion, taking text width to grow with size. A widest line of 80 in a
  // room of 56 gives 12 * 56 / 80 = 8.4, floored to 8.
  auto fittingSize = [&](Caption (*captionOf)(int, int)) {
    double widest = 0;
    for (int k = 0; k < count; ++k) {
      const Caption cap = captionOf(type, k);
      widest = std::max({widest, canvas.textWidth(cap.line1, kAxisFont),
                         canvas.textWidth(cap.line2, kAxisFont)});
    }
    return widest <= room ? kAxisFont : std::floor(kAxisFont * room / widest);
  };
  const double words = fittingSize(&analysisCaption);
  // The 0 means the short set was not tried, so it cannot win the comparison below; on a tie the
  // full words stay.
  const double shortened = words < kComfortableCaptionFont ? fittingSize(&analysisShortCaption) : 0;
  const bool useShort = shortened > words;
  const double size = std::max(kLeastCaptionFont, useShort ? shortened : words);
  for (int k = 0; k < count; ++k) {
    const Caption cap = useShort ? analysisShortCaption(type, k) : analysisCaption(type, k);
    const double centre = column / 2.0 + k * column;
    // The first line is the upper one, 14 above the second; a one-line caption just leaves its
    // second line empty.
    for (const auto& [text, y] : {std::pair{cap.line1, 18.0}, std::pair{cap.line2, 4.0}}) {
      const std::string t = text;
      if (t.empty()) continue;
      const double x = centre - trunc(canvas.textWidth(t, size) / 2);
      canvas.drawEmbossedText(t, x, y, size, colours.getAxisTextColor(),
                              colours.getEmbossedColor());
    }
  }
}

void drawAnalysisYAxis(Canvas& canvas, const AnalysisPublished* shown, int theme) {
  canvas.clear();
  if (!shown || shown->result.sessionsplayed == 0) return;
  const AnalysisScale scale = analysisScale(*shown);
  if (scale.levelcount <= 0) return;
  const ThemeColours colours(theme);
  const double right = canvas.width() - 6;
  const double step = canvas.height() / scale.levelcount;
  auto put = [&](const std::string& text, double y) {
    // Right-aligned: each text ends 6 from the canvas's right edge, so its start depends on its
    // own width.
    canvas.drawEmbossedText(text, right - canvas.textWidth(text, kAxisFont), y, kAxisFont,
                            colours.getAxisTextColor(), colours.getEmbossedColor());
  };
  // Written apart from the loop because the loop's shift down by 7 would push it below the canvas.
  put(scale.percent ? "0%" : "0", 0);
  for (int i = 1; i <= scale.levelcount; ++i) {
    const int v = i * scale.levelincrement;
    // The shift of 7 sets the text about level with its grid line. The top label has no room above
    // it and drops 6 more: at height 400 with 8 levels, level 4 is at 193 and level 8 at 387.
    double y = trunc(i * step) - 7;
    if (i == scale.levelcount) y -= 6;
    put(std::to_string(v) + (scale.percent ? "%" : ""), y);
  }
}

// ---------------------------------------------------------------------------
// Clicks

namespace {

struct BarTexts {
  const char* count;  // with "%d of %d hands" filled in order
  const char* none;
  const char* label;
};

// Row k belongs to bar k, here and in the tables below, so the rows must keep the order of the bar
// arrays. Each label starts with a space because it is joined straight onto the player's name.
const BarTexts kDrawTexts[] = {
    {"Open-ended straight draws: ", "No open-ended straight draws", " open straight draw"},
    {"Inside straight draws: ", "No inside straight draws", " inside straight draw"},
    {"Ace-high straight draw: ", "No ace-high straight draws", " ace-high straight draw"},
    {"Small flush draw: ", "No small flush draws", " small flush draw"},
    {"Big flush draw: ", "No big flush draws", " big flush draw"},
    {"Ace-high flush draw: ", "No ace-high flush draws", " ace-high flush draw"},
    {"Outside straight + flush draw: ", "No outside straight + flush combo draws", " open combo draw"},
    {"Inside straight + flush draw: ", "No inside straight + flush combo draws", " inside combo draw"},
    {"Straight flush draw: ", "No straight flush draws", " straight flush draw"}};

// Plays: the text around the counts ("Check-raised " + "%d of %d hands").
const BarTexts kPlayTexts[] = {
    {"Check-raised ", "No check-raises", " check-raise"},
    {"Limp-raised ", "No limp-raises", " limp-raise"},
    {"Stop 'n go on ", "No stop 'n go plays", " stop 'n go"},
    {"Value bet river on ", "No value bets on the river", " value bet river"},
    {"Checked down to river on ", "No hands checked to river", " checked it down"},
    {"Called to river on ", "No hands called to river", " called to river"},
    {"Bet out on all streets on ", "No hands open-bet on all streets", " bet all streets"},
    {"Folded to a raise on ", "No hands folded to a raise", " fold to raise"},
    {"Folded to re-raise on ", "No hands folded to a re-raise", " fold to re-raise"},
    {"Trap checks on ", "No trap checks", " trap check"},
    {"Possible blind steal attempts on ", "No blind steal attempts", " possible blind steal"}};

// Ten rows: analysisClick limits the index to 9 for this table, and that limit has to follow any
// change in its length.
const BarTexts kBluffTexts[] = {
    {"One-street bluffs: ", "No one-street bluffs", " 1 barrel bluff"},
    {"Two-street bluffs: ", "No two-street bluffs", " 2 barrel bluff"},
    {"Three- or four-street bluffs: ", "No three- or four-street bluffs", " 3 or 4 barrel bluff"},
    {"Open bet all-in bluffs: ", "No open bet all-in bluffs", " open all-in bluff"},
    {"Raise all-in bluffs: ", "No raise all-in bluffs", " raise all-in bluff"},
    {"Squeeze play bluffs: ", "No squeeze play bluffs", " squeeze play bluff"},
    {"Bluffs against coordinated board: ", "No bluffs against coordinated boards", " scary board bluff"},
    {"Bluffs against rag board: ", "No bluffs against rag boards", " rag board bluff"},
    {"Blind defense bluffs: ", "No blind defense bluffs", " blind defense bluff"},
    {"Blind steal bluffs: ", "No blind steal bluffs", " blind steal bluff"}};

const BarTexts kHandTypeTexts[] = {
    {"High card: ", "No high card hands", " high card"},
    {"One pair: ", "No one pair hands", " one pair"},
    {"Two pair: ", "No two pair hands", " two pair"},
    {"Three of a kind: ", "No three of a kind hands", " three of a kind"},
    {"Straight: ", "No straight hands", " straight"},
    {"Flush: ", "No flush hands", " flush"},
    {"Full house: ", "No full house hands", " full house"},
    {"Four of a kind: ", "No four of a kind hands", " quads"},
    {"Straight flush: ", "No straight flush hands", " straight flush"},
    {"Royal flush: ", "No royal flush hands", " royal flush"}};

// Eleven rows, as many as the expected counts that analysisScale reads for hole cards.
const BarTexts kHoleTexts[] = {
    {"AA to JJ: ", "No big pairs (AA to JJ)", " big pair"},
    {"TT to 77: ", "No medium pairs (TT to 77)", " medium pair"},
    {"66 to 22: ", "No small pairs (66 to 22)", " small pair"},
    {"AK - AJ suited: ", "No ace-face suited hands", " ace-face suited"},
    {"AK - AJ unsuited: ", "NO ace-face unsuited hands", " ace-face unsuited"},
    {"AT - A7 suited: ", "No ace-medium suited hands", " ace-medium suited"},
    {"AT - A7 unsuited: ", "No ace-medium unsuited hands", " ace-medium unsuited"},
    {"A6 to A2 suited: ", "No ace-baby suited hands", " ace-baby suited"},
    {"A6 to A2 unsuited: ", "No ace-baby unsuited hands", " ace-baby unsuited"},
    {"Big cards: ", "No two big card hands", " two big cards"},
    {"Small suited connectors: ", "No small suited connector hands", " small suited conn."}};

// One hand class serves two chart types: cls opens the sentence for both bets and calls, while the
// texts for no hands and the labels come in a pair.
struct BetTexts {
  const char* cls;
  const char* betsNone;
  const char* betsLabel;
  const char* callsNone;
  const char* callsLabel;
};
const BetTexts kBetTexts[] = {
    {"No pair or draw", "No bets or raises with nothing", " bet no pair or draw",
     "No calls with nothing", " called: no pair or draw"},
    {"One pair", "No bets or raises with one pair", " bet one pair", "No calls with one pair",
     " called with one pair"},
    {"Two pair", "No bets or raises with two pair", " bet two pair", "No calls with two pair",
     " called with two pair"},
    {"Three of a kind", "No bets or raises with trips or sets", " bet three of a kind",
     "No calls with trips or sets", " called with three of a kind"},
    {"Straights", "No bets or raises with straights", " bet a straight", "No calls with straights",
     " called with straight"},
    {"Flushes", "No bets or raises with flushes", " bet a flush", "No calls with flushes",
     " called with flush"},
    {"Full houses", "No bets or raises with full houses", " bet a full house",
     "No calls with full houses", " called with full house"},
    {"Four of a kind", "No bets or raises with quads", " bet four of a kind", "No calls with quads",
     " called with four of a kind"},
    {"Straight flushes", "No bets or raises with straight flushes", " bet a straight flush",
     "No calls with straight flushes", " called with straight flush"},
    {"Draws", "No bets or raises with drawing hands", " bet a draw", "No calls with draws",
     " called with a draw"}};

std::string ofHands(int count, int of) {
  return std::to_string(count) + " of " + std::to_string(of) + " hands";
}

}  // namespace

// Finds the bar under a click and describes it. A click on a draw, bet or call bar itself gives a
// breakdown of its hands; a click above it gives the settings' qualifiers instead. The other types
// add the qualifiers wherever the click falls.
AnalysisClick analysisClick(const AnalysisPublished& shown, double width, double height, double x,
                            double y) {
  AnalysisClick click;
  const AnalysisSettings& s = shown.settings;
  const AnalysisResult& r = shown.result;
  const AnalysisBars& b = r.bars;
  const AnalysisLayout layout = analysisLayout(width, r.graphcount);
  if (layout.groupwidth <= 0) return click;
  // The whole column counts, gaps included: with columns of 80, x = 170 gives bar 2. Clicks beyond
  // either end go to the nearest bar. The early return above ensures graphcount is at least 1,
  // which clamp needs for its bounds.
  const int k = std::clamp(trunc(x / layout.groupwidth), 0, r.graphcount - 1);
  const auto kk = at(k);
  const int count = displayedCount(shown, k);
  const AnalysisScale scale = analysisScale(shown);
  std::string& t = click.infoText;
  bool qualifiers = true;
  std::string label;
  // Adds to the text already in t, so it must run after the sentence has been assigned; an empty
  // bar gets no addition.
  auto wonPart = [&] {
    if (count >= 1) t += " (won " + std::to_string(b.wincounts[kk][0]) + ")";
  };
  switch (s.analysisType) {
    case kDraws: {
      // The limit is the table's last row, so a higher bar index reuses that row rather than
      // reading past the end.
      const BarTexts& bt = kDrawTexts[std::min<std::size_t>(kk, 8)];
      t = count == 0 ? bt.none : std::string(bt.count) + ofHands(count, r.ptfcount);
      label = bt.label;
      // The same height as Painter::scaled gives, so the test below matches the bar as drawn when
      // the canvas height is the same.
      const double h = scale.ymaxvalue > 0 ? static_cast<double>(count) / scale.ymaxvalue * height : 0;
      if (y <= h) {
        qualifiers = false;
        if (count > 0) {
          const int done = b.drawhitcounts[kk], missed = count - done;
          t += " (";
          // With 20 draws, 8 of them hit, the text reads like "(hit 8 and won 3, missed 12 and won
          // 2)"; a part without hands is left out along with its comma.
          if (done > 0) t += "hit " + std::to_string(done) + " and won " + std::to_string(b.wincounts[kk][0]);
          if (missed > 0) {
            if (done > 0) t += ", ";
            t += "missed " + std::to_string(missed) + " and won " + std::to_string(b.wincounts[kk][1]);
          }
          t += ")";
        }
      }
      break;
    }
    case kPlays: {
      const BarTexts& bt = kPlayTexts[std::min<std::size_t>(kk, 10)];
      t = count == 0 ? bt.none : std::string(bt.count) + ofHands(count, r.thpcount);
      label = bt.label;
      // Bars 7 and 8 are the two fold rows of kPlayTexts, where the player gave the hand up, so no
      // won count is added.
      if (k != 7 && k != 8) wonPart();
      break;
    }
    case kBluffs:
    case kHandTypes:
    case kHoleCards: {
      const BarTexts& bt = s.analysisType == kBluffs      ? kBluffTexts[std::min<std::size_t>(kk, 9)]
                           : s.analysisType == kHandTypes ? kHandTypeTexts[std::min<std::size_t>(kk, 9)]
                                                          : kHoleTexts[std::min<std::size_t>(kk, 10)];
      t = count == 0 ? bt.none : std::string(bt.count) + ofHands(count, r.thpcount);
      label = bt.label;
      wonPart();
      break;
    }
    case kBets:
    case kCalls: {
      const BetTexts& bt = kBetTexts[std::min<std::size_t>(kk, 9)];
      const bool bets = s.analysisType == kBets;
      // The sentence names this count, while the choice of the "none" text rests on the displayed
      // count.
      const int hands = b.handcounts[kk];
      if (count == 0) {
        t = bets ? bt.betsNone : bt.callsNone;
      } else {
        t = std::string(bt.cls) + (bets ? ": bet or raised to " : ": called ") +
            percentOf(b.percentages[kk]) + " of stack on " + std::to_string(hands) +
            (hands == 1 ? " hand" : " hands");
      }
      label = bets ? bt.betsLabel : bt.callsLabel;
      // Taken from the percentage as in threeSegments, not from the count scale.
      const double h = b.percentages[kk] * height;
      if (y <= h) {
        qualifiers = false;
        t += " (";
        bool any = false;
        // Joins the parts with commas: any is false only until the first part is written, so zero
        // parts can be skipped in any position.
        auto part = [&](const std::string& p) {
          if (any) t += ", ";
          t += p;
          any = true;
        };
        if (bets) {
          if (b.betwincounts[kk] > 0) part("won uncalled: " + std::to_string(b.betwincounts[kk]));
          if (b.betcallcounts[kk] > 0) part("got called: " + std::to_string(b.betcallcounts[kk]));
          if (b.betfoldcounts[kk] >= 1) part("folded: " + std::to_string(b.betfoldcounts[kk]));
        } else if (s.street == 3) {
          // At street 3 a call is split by its result, and the lost hands are the rest of the
          // count; on other streets the split is between seeing the next card and folding.
          const int won = b.wincounts[kk][0];
          if (won > 0) part("won " + std::to_string(won));
          if (count > won) part("lost " + std::to_string(count - won));
        } else {
          if (b.betcallcounts[kk] > 0) part("saw next card: " + std::to_string(b.betcallcounts[kk]));
          if (b.betfoldcounts[kk] >= 1) part("folded: " + std::to_string(b.betfoldcounts[kk]));
        }
        t += ")";
      }
      break;
    }
    default: break;
  }
  if (qualifiers) appendQualifiers(t, s, r.sessionsplayed);
  // Only interval 0 offers the hands behind the bar; otherwise listHands is not set here and just
  // the info text is filled. A missing player name adds nothing before the label.
  if (s.interval == 0) {
    click.listHands = true;
    click.hands = b.handlists[kk];
    click.label = s.playername.value_or("") + label;
  }
  return click;
}

}  // namespace tarnwick::panes
