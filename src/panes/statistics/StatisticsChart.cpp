#include "panes/statistics/StatisticsChart.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "panes/AxisSteps.h"
#include "panes/ChartBackground.h"

namespace tarnwick::panes {

namespace {

bool darkTheme(int theme) { return theme == 2 || theme == 3; }

int trunc(double v) { return static_cast<int>(v); }

}  // namespace

int BarHeights::at(int player, int group, int street) const {
  if (player < 0 || player >= kPlayerSlots || group < 0 || group >= 10 || street < 0 ||
      street >= kStreets)
    return 0;
  return h[static_cast<std::size_t>(player)][static_cast<std::size_t>(group)]
          [static_cast<std::size_t>(street)];
}

void BarHeights::set(int player, int group, int street, int value) {
  if (player < 0 || player >= kPlayerSlots || group < 0 || group >= 10 || street < 0 ||
      street >= kStreets)
    return;
  h[static_cast<std::size_t>(player)][static_cast<std::size_t>(group)]
   [static_cast<std::size_t>(street)] = value;
}

// ---------------------------------------------------------------------------
// Colours

Rgba StatisticsChartColours::above(int p, int theme, bool streetBars) {
  if (!darkTheme(theme)) {
    static constexpr Rgba light[] = {rgb(0.2f, 0.2f, 0.2f), rgb(0.2f, 0.2f, 0.7f),
                                     rgb(0.6f, 0.1f, 0.1f), rgb(0.1f, 0.4f, 0.1f)};
    return light[p & 3];
  }
  static constexpr Rgba dark[] = {rgb(0.7f, 0.7f, 0.0f), rgb(0.6f, 0.6f, 1.0f),
                                  rgb(1.0f, 0.6f, 0.6f), rgb(0.4f, 0.8f, 0.4f)};
  if ((p & 3) == 0 && streetBars) return rgb(0.7f, 0.7f, 0.7f);
  return dark[p & 3];
}

Rgba StatisticsChartColours::inside(int p, int theme) {
  if (darkTheme(theme)) return kBlack;
  static constexpr Rgba light[] = {rgb(0.7f, 0.7f, 0.7f), rgb(0.7f, 0.7f, 1.0f),
                                   rgb(1.0f, 0.8f, 0.8f), rgb(0.7f, 1.0f, 0.7f)};
  return light[p & 3];
}

Rgba StatisticsChartColours::zeroEdge(int p, int theme) {
  const ThemeColours colours(theme);
  if (darkTheme(theme)) {
    if ((p & 3) == 0) return rgb(0.7f, 0.7f, 0.7f);
    if ((p & 3) == 1) return rgb(0.5f, 0.5f, 1.0f);
  }
  return colours.playerColor(p & 3);
}

// Opaque enough that the white caption on it reads over a dark bar and the
// light background alike.
Rgba StatisticsChartColours::markBox(int p, int theme) {
  if (!darkTheme(theme)) {
    static constexpr Rgba light[] = {rgb(0.4f, 0.4f, 0.4f, 0.85f), rgb(0.3f, 0.3f, 0.9f, 0.85f),
                                     rgb(0.7f, 0.2f, 0.2f, 0.85f), rgb(0.1f, 0.5f, 0.1f, 0.85f)};
    return light[p & 3];
  }
  static constexpr Rgba dark[] = {rgb(0.45f, 0.45f, 0.45f, 0.85f), rgb(0.3f, 0.3f, 0.8f, 0.85f),
                                  rgb(0.7f, 0.25f, 0.25f, 0.85f), rgb(0.2f, 0.55f, 0.2f, 0.85f)};
  return dark[p & 3];
}

Rgba StatisticsChartColours::markLine(int p) { return (p & 3) == 0 ? kGrayColor : kBlack; }

Rgba StatisticsChartColours::infinite(int p) {
  static constexpr Rgba colours[] = {rgb(0.3f, 0.3f, 0.3f, 0.4f), rgb(0.0f, 0.0f, 0.5f, 0.4f),
                                     rgb(0.5f, 0.0f, 0.0f, 0.4f), rgb(0.0f, 0.5f, 0.0f, 0.4f)};
  return colours[p & 3];
}

Rgba StatisticsChartColours::groupShade(int theme) {
  return cmyk(0, 0, 0, darkTheme(theme) ? 0.7f : 0.3f, 0.7f);
}

// ---------------------------------------------------------------------------
// Bars

namespace {

// The line height of the program's font at a pixel size (ascent and
// descent), the room a turned caption takes across its column.
double lineHeight(double size) { return std::ceil(size * 1.17); }

// The room an infinite bar leaves at the chart's top for its arrow.
constexpr double kInfiniteCapRoom = 14;

// The size of the turned captions of bars `column` wide: as large as 10
// while neighbouring captions keep 2 pixels apart, none below 7 (0: the
// bars are too narrow for captions; a click on a bar still tells its
// value).
double turnedCaptionSize(double column) {
  const double size = std::min(10.0, std::floor((column - 2) / 1.17));
  return size >= 7 ? size : 0;
}

// Where a turned caption `length` long goes along a bar of `height` in a
// chart `top` high: inside the bar from its foot when the bar is tall, else
// just above it; never across the bar's top edge, never into the span
// [blockLow, blockHigh] (the all-streets mark's caption box; empty when
// blockHigh < blockLow) and never past the top. Empty when no place fits.
std::optional<double> turnedCaptionPlace(double length, double height, double top,
                                         double blockLow, double blockHigh) {
  const double candidates[] = {height >= 26 ? 4.0 : -1.0, height + 4, blockHigh + 3,
                               blockLow - 3 - length, height - 4 - length};
  for (double along : candidates) {
    if (along < 2) continue;
    const bool clearOfEdge = along + length <= height - 2 || along >= height + 2;
    const bool clearOfBlock = blockHigh < blockLow || along + length <= blockLow - 2 ||
                              along >= blockHigh + 2;
    if (clearOfEdge && clearOfBlock && along + length <= top - 2) return along;
  }
  return std::nullopt;
}

}  // namespace

void drawBar(Canvas& canvas, const StatisticsResult& r, int p, float f, const std::string& caption,
             int g, double x, Rgba colour, int theme, BarHeights& heights) {
  const double H = canvas.height();
  const double w = r.barwidth;
  const double y0 = 1;  // ybaseline of a whole-view drawing
  // Single precision, as the fraction is.
  double h;
  if (f > 1 || f < 0) {
    h = H;
    f = 1;
  } else {
    h = f * static_cast<float>(H);
  }
  heights.set(p, g, 0, trunc(h));
  const double filled = f == 0 ? 1.0 : h;
  if (h > 0) canvas.fillRect({x + 5, y0 - 5, w, h}, ThemeColours(theme).getDropShadowColor());
  canvas.fillRect({x, y0, w, filled}, colour);
  const Rgba edge = h > 0 ? kWhite : StatisticsChartColours::zeroEdge(p, theme);
  canvas.frameRect({x, y0, 1, trunc(h) + y0}, edge);
  canvas.frameRect({x + w, y0, 1, trunc(h) + y0}, edge);
  const double top = f == 1 ? trunc(h - 1.1) + y0 : trunc(h) + y0;
  canvas.frameRect({x, top, w + 1, 1}, edge);

  const double fs = kCaptionFontSize;
  const double cw = canvas.textWidth(caption, fs);
  const int halfw = static_cast<int>(w) / 2;
  if (cw + 6 <= w) {
    // Level: inside a bar tall enough, else on top of it.
    const bool insideBar = h >= 18;
    canvas.drawText(caption, x + halfw - cw / 2 + 2, insideBar ? h - 15 : h + 2, fs,
                    insideBar ? StatisticsChartColours::inside(p, theme)
                              : StatisticsChartColours::above(p, theme, false));
    return;
  }
  // Turned, centred across the bar, at a size the bar's width allows.
  const double ts = turnedCaptionSize(w);
  if (ts == 0) return;
  const double tw = canvas.textWidth(caption, ts);
  const auto along = turnedCaptionPlace(tw, h, H, 0, -1);
  if (!along) return;
  canvas.drawTextTurned(caption, {x + w, 0}, *along, (w - lineHeight(ts)) / 2, ts,
                        *along < h ? StatisticsChartColours::inside(p, theme)
                                   : StatisticsChartColours::above(p, theme, false));
}

void drawPerStreetBar(Canvas& canvas, const StatisticsPublished& shown, int p, int g, double x,
                      Rgba colour, int t, int theme, BarHeights& heights) {
  const StatisticDef* def = statisticForChart(t);
  if (!def) return;
  const StatisticsResult& r = shown.result;
  const bool af = t == 92;
  const bool afPreflopOff = af && !shown.settings.afIncludesPreflop;
  const double H = canvas.height();
  const double y0 = 1;
  const int n = streetBarCount(def->shape);
  const int firstStreet = firstStreetBar(def->shape);
  const int sw = n > 0 ? r.barwidth / n : 0;
  const double fs = turnedCaptionSize(sw);
  const auto values = perStreetValues(r.players[static_cast<std::size_t>(p & 3)], t);

  // Each street bar's height (single precision, as the values are) and
  // whether it stands for an infinite value.
  struct Street {
    std::string caption;
    double height = 0;
    bool infinite = false;
  };
  std::vector<Street> streets(static_cast<std::size_t>(std::max(n, 0)));
  for (int k = 0; k < n; ++k) {
    const float v = values[static_cast<std::size_t>(firstStreet + k)];
    Street& st = streets[static_cast<std::size_t>(k)];
    const float Hf = static_cast<float>(H);
    if (v >= 0) {
      st.caption = af ? ratioText(v) : percentText(v);
      if (af)
        st.height = std::min(v, 10.0f) * Hf / 10;
      else
        st.height = v >= 1 ? H - 1.1 : v * Hf;
    } else if (v == kInfinite) {
      // Capped below the top, the room above kept for the arrow that says
      // the value goes on.
      st.caption = "inf";
      st.height = std::max(1.0, H - kInfiniteCapRoom);
      st.infinite = true;
    } else {
      st.caption = "n/a";
    }
  }

  // The all-streets mark: a line at its level across the streets it
  // covers, its caption on a box over the line, as wide as the caption.
  // The box stays clear of the top edges of the street bars under it: it
  // moves up or down from the line by the least that clears them (and
  // stays inside the chart).
  const float v0 = hasMark(def->shape) ? values[0] : 0.0f;
  heights.set(p, g, 0, 0);
  double M = 0, yl = 0, spanX = x, spanW = r.barwidth;
  double markSize = 0, markWidth = 0, boxLow = 0, boxHigh = -1, boxX = 0, boxW = 0;
  std::string markCaption;
  const bool mark = v0 > 0;
  if (mark) {
    const float Hf = static_cast<float>(H);
    if (af)
      M = v0 > 10 ? H : v0 * Hf / 10;
    else
      M = v0 > 1 ? H : v0 * Hf;
    heights.set(p, g, 0, trunc(M));
    markCaption = af ? ratioText(v0) : percentText(v0);
    if (afPreflopOff) {
      spanX = x + sw;
      spanW = 3 * sw;
    }
    yl = y0 + M - 1;
    // The largest size up to 10 at which the caption fits its span.
    for (markSize = kCaptionFontSize; markSize >= 7; --markSize) {
      markWidth = canvas.textWidth(markCaption, markSize);
      if (markWidth + 4 <= spanW) break;
    }
    if (markSize < 7) markSize = 0;
    const double boxHeight = markSize > 0 ? lineHeight(markSize) : 0;
    boxW = markSize > 0 ? std::min(spanW, markWidth + 4) : 0;
    boxX = spanX + spanW / 2 - boxW / 2;
    const double lowest = 1.0, highest = std::max(1.0, H - 1 - boxHeight);
    const double centred = std::clamp(yl - boxHeight / 2, lowest, highest);
    // The top edges (rows y0 + height) of the bars under the box.
    std::vector<double> tops;
    for (int k = 0; k < n; ++k) {
      const Street& st = streets[static_cast<std::size_t>(k)];
      const double xk = x + k * sw;
      // The top edge runs one pixel past the bar's right side.
      if (xk >= boxX + boxW || xk + sw + 1 <= boxX) continue;
      const double height = st.height > 0 ? st.height : 1.0;
      tops.push_back((height >= H ? height - 1.1 : height) + y0);
    }
    auto clear = [&](double low) {
      for (double t : tops)
        if (t + 1 >= low - 1 && t <= low + boxHeight + 1) return false;
      return true;
    };
    boxLow = centred;
    if (boxHeight > 0 && !clear(centred)) {
      for (double d = 1; d <= H; ++d) {
        if (centred + d <= highest && clear(centred + d)) {
          boxLow = centred + d;
          break;
        }
        if (centred - d >= lowest && clear(centred - d)) {
          boxLow = centred - d;
          break;
        }
      }
    }
    boxHigh = boxLow + boxHeight;
  }

  const Rgba shadow = ThemeColours(theme).getDropShadowColor();
  const Rgba above = StatisticsChartColours::above(p, theme, true);
  for (int k = 0; k < n; ++k) {
    const int s = firstStreet + k;
    const double xk = x + k * sw;
    const Street& st = streets[static_cast<std::size_t>(k)];
    const std::string& caption = st.caption;
    const double height = st.height;
    const bool infinite = st.infinite;
    heights.set(p, g, s, trunc(height));
    if (height > 0) canvas.fillRect({xk + sw, y0 - 5, 5, height}, shadow);
    canvas.fillRect({xk, y0, static_cast<double>(sw), height > 0 ? height : 1.0},
                    infinite ? StatisticsChartColours::infinite(p) : colour);
    const Rgba edge = height > 0 ? kWhite : above;
    canvas.frameRect({xk, y0, 1, height + y0}, edge);
    canvas.frameRect({xk + sw, y0, 1, height + y0}, edge);
    const double top = height >= H ? height - 1.1 : height;
    canvas.frameRect({xk, top + y0, sw + 1.0, 1}, edge);
    if (infinite) {
      // An arrow over the capped bar, in the player's colour, pointing up
      // out of the scale.
      const double base = top + y0 + 2, tip = std::max(base + 3, H - 2);
      const double mid = xk + sw / 2.0, half = std::min(sw / 2.0 - 1, tip - base);
      if (half >= 2)
        canvas.fillPolygon({{mid - half, base}, {mid + half, base}, {mid, tip}}, colour);
    }

    // A bar that stands to the top for an infinite value says so even
    // where the bars are too narrow for the other captions (its neighbours
    // then have none), at the largest size whose line fits across it.
    const double infiniteSize = std::min(10.0, std::floor(sw / 1.17));
    const double size = fs > 0 ? fs : infinite && infiniteSize >= 5 ? infiniteSize : 0;
    if (size > 0) {
      const double cw = canvas.textWidth(caption, size);
      const bool underMark =
          mark && markSize > 0 && xk + sw >= boxX && xk <= boxX + boxW;
      const auto along =
          turnedCaptionPlace(cw, height, H, underMark ? boxLow : 0, underMark ? boxHigh : -1);
      if (along) {
        // An infinite bar is see-through: its caption takes the colour of
        // the captions over the chart's background, which reads there.
        const bool inside = *along < height && !infinite;
        const Rgba c = inside ? StatisticsChartColours::inside(p, theme) : above;
        canvas.drawTextTurned(caption, {xk + sw, 0}, *along, (sw - lineHeight(size)) / 2, size,
                              c);
      }
    }
  }

  if (mark) {
    canvas.frameRect({spanX, yl, spanW, 1}, StatisticsChartColours::markLine(p));
    if (markSize > 0) {
      canvas.fillRect({boxX, boxLow, boxW, boxHigh - boxLow},
                      StatisticsChartColours::markBox(p, theme));
      canvas.drawText(markCaption, spanX + spanW / 2 - markWidth / 2, boxLow, markSize, kWhite);
    }
  }
}

// ---------------------------------------------------------------------------
// The chart

void graphStatistics(Canvas& canvas, const StatisticsPublished* shown, int theme,
                     BarHeights& heights) {
  heights = BarHeights{};
  drawChartBackground(canvas, BackgroundKind::Full, theme);
  const double W = canvas.width(), H = canvas.height();
  const double ybaseline = 1;
  const ThemeColours colours(theme);
  const double scale = static_cast<double>(trunc(H)) / 100.0;  // pixels per percent

  const StatisticsResult* r = shown ? &shown->result : nullptr;
  const int players = shown ? shown->settings.playercount() : 0;
  if (r && r->graphcount > 0 && players > 1) {
    for (int g = 1; g < r->graphcount; g += 2) {
      const double w = r->groupwidth + (g == r->graphcount - 1 ? 2 : 0);
      canvas.fillRect({static_cast<double>(g * r->groupwidth), ybaseline, w, H - 2},
                      StatisticsChartColours::groupShade(theme));
    }
  }
  for (const std::int64_t level : axisScale(0, 100, H).values)
    if (level > 0 && level < 100)
      canvas.frameRect({2, static_cast<double>(trunc(static_cast<double>(level) * scale)), W - 4, 1},
                       colours.getGridColor());
  if (!shown || players == 0) return;

  int g = 0;
  double gx = 0;
  for (int id : shown->settings.statisticIds) {
    if (!isStatistic(id)) continue;
    const StatisticDef& def = statisticDef(statisticIdFromInt(id));
    double x = gx + r->groupgap;
    for (int p = 0; p < kPlayerSlots; ++p) {
      if (shown->settings.playerIndex[static_cast<std::size_t>(p)] <= 0) continue;
      const PlayerBars& bars = r->players[static_cast<std::size_t>(p)];
      if (def.shape == ChartShape::Single) {
        const SingleBar v = singleBarValue(bars, def.chartCode);
        drawBar(canvas, *r, p, v.fraction, v.caption, g, x, colours.playerColor(p), theme,
                heights);
      } else {
        drawPerStreetBar(canvas, *shown, p, g, x, colours.playerColor(p), def.chartCode, theme,
                         heights);
      }
      x += r->barwidth;
    }
    ++g;
    gx += r->groupwidth;
  }
}

// ---------------------------------------------------------------------------
// Axis and text views

void drawStatisticsXAxis(Canvas& canvas, const StatisticsPublished* shown, int margin, int theme) {
  canvas.clear();
  if (!shown) return;
  std::array<int, kStatisticSlots> codes{};
  const int graphcount = groupCodes(shown->settings.statisticIds, codes);
  if (graphcount == 0) return;
  const ThemeColours colours(theme);
  const int gw = static_cast<int>((canvas.width() - 2 * margin) / graphcount);
  if (shown->settings.playercount() > 1) {
    for (int g = 1; g < graphcount; g += 2)
      canvas.fillRect({static_cast<double>(g * gw), 4, gw + (g == graphcount - 1 ? 2.0 : 0.0), 28},
                      cmyk(0, 0, 0, 0.5f, 0.8f));
  }
  const double fs = kAxisFontSize;
  for (int k = 0; k < graphcount; ++k) {
    const StatisticDef* def = statisticForChart(codes[static_cast<std::size_t>(k)]);
    if (!def) continue;
    auto line = [&](std::string_view text, double y) {
      const int tw = static_cast<int>(canvas.textWidth(text, fs));
      const double x = gw / 2 - tw / 2 + margin + k * gw;
      canvas.drawEmbossedText(text, x, y, fs, colours.getAxisTextColor(),
                              colours.getEmbossedColor());
    };
    line(def->caption1, 18);
    line(def->caption2, 4);
  }
}

void drawStatisticsYAxis(Canvas& canvas, int pixelheight, int theme) {
  canvas.clear();
  if (pixelheight <= 0) return;
  const ThemeColours colours(theme);
  const double fs = kAxisFontSize;
  // The percent levels of the chart beside it (its scale: the chart's
  // height, truncated, over 100), each label right-aligned and centred on
  // its level, the two ends kept inside.
  const double scale = static_cast<double>(pixelheight) / 100.0;
  const double W = canvas.width(), H = canvas.height();
  AxisFormat format;
  format.suffix = "%";
  for (const std::int64_t level : axisScale(0, 100, pixelheight).values) {
    const std::string text = axisLabel(level, format);
    const double y = std::clamp(static_cast<double>(trunc(static_cast<double>(level) * scale) - 7), 1.0,
                                std::max(0.0, H - lineHeight(fs) - 1));
    canvas.drawEmbossedText(text, std::max(0.0, W - 6 - canvas.textWidth(text, fs)), y, fs,
                            colours.getAxisTextColor(), colours.getEmbossedColor());
  }
}

void drawStatisticsInfoText(Canvas& canvas, const std::string& text, int theme) {
  canvas.clear();
  if (text.empty()) return;
  const double fs = kAxisFontSize;
  const int tw = static_cast<int>(canvas.textWidth(text, fs));
  const double x = static_cast<int>(canvas.width()) / 2 - tw / 2;
  canvas.drawEmbossedText(text, x, 8, fs, kBlack, ThemeColours(theme).getEmbossedColor());
}

}  // namespace tarnwick::panes
