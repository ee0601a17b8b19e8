#include "panes/statistics/StatisticsChart.h"

#include <algorithm>
#include <cmath>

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

Rgba StatisticsChartColours::markBox(int p, int theme) {
  if (!darkTheme(theme)) {
    static constexpr Rgba light[] = {rgb(0.5f, 0.5f, 0.5f, 0.5f), rgb(0.4f, 0.4f, 1.0f, 0.5f),
                                     rgb(0.8f, 0.3f, 0.3f, 0.5f), rgb(0.2f, 0.8f, 0.2f, 0.5f)};
    return light[p & 3];
  }
  static constexpr Rgba dark[] = {rgb(0.7f, 0.7f, 0.7f, 0.5f), rgb(0.4f, 0.4f, 1.0f, 0.5f),
                                  rgb(1.0f, 0.4f, 0.4f, 0.5f), rgb(0.4f, 1.0f, 0.4f, 0.5f)};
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
  if (w > 34) {
    const bool insideBar = h >= 18;
    canvas.drawText(caption, x + halfw - cw / 2 + 2, insideBar ? h - 15 : h + 2, fs,
                    insideBar ? StatisticsChartColours::inside(p, theme)
                              : StatisticsChartColours::above(p, theme, false));
  } else if (cw + 4 > h) {
    canvas.drawTextTurned(caption, {x + w, 0}, h + 4, halfw - 6, fs,
                          StatisticsChartColours::above(p, theme, false));
  } else {
    canvas.drawTextTurned(caption, {x + w, 0}, h - cw - 4, halfw - 6, fs,
                          StatisticsChartColours::inside(p, theme));
  }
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
  const double fs = std::min(sw, 10);
  const auto values = perStreetValues(r.players[static_cast<std::size_t>(p & 3)], t);

  // The all-streets mark.
  const float v0 = hasMark(def->shape) ? values[0] : 0.0f;
  heights.set(p, g, 0, 0);
  double M = 0, yl = 0, yb = 0, ly = 0, spanX = x, spanW = r.barwidth;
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
    yb = yl - static_cast<int>(fs) / 2 + 1;
    ly = yb >= 5 ? yb - 2 : 0;
    if (M == H) ly -= 8;
  }

  const Rgba shadow = ThemeColours(theme).getDropShadowColor();
  const Rgba above = StatisticsChartColours::above(p, theme, true);
  for (int k = 0; k < n; ++k) {
    const int s = firstStreet + k;
    const double xk = x + k * sw;
    const float v = values[static_cast<std::size_t>(s)];
    std::string caption;
    double height = 0;
    bool infinite = false;
    if (v >= 0) {
      caption = af ? ratioText(v) : percentText(v);
      const float Hf = static_cast<float>(H);
      if (af)
        height = std::min(v, 10.0f) * Hf / 10;
      else
        height = v >= 1 ? H - 1.1 : v * Hf;
    } else if (v == kInfinite) {
      caption = "inf";
      height = H - 1.1;
      infinite = true;
    } else {
      caption = "n/a";
    }
    heights.set(p, g, s, trunc(height));
    if (height > 0) canvas.fillRect({xk + sw, infinite ? y0 : y0 - 5, 5, height}, shadow);
    canvas.fillRect({xk, y0, static_cast<double>(sw), height > 0 ? height : 1.0},
                    infinite ? StatisticsChartColours::infinite(p) : colour);
    const Rgba edge = height > 0 ? kWhite : above;
    canvas.frameRect({xk, y0, 1, height + y0}, edge);
    canvas.frameRect({xk + sw, y0, 1, height + y0}, edge);
    if (!infinite) {
      const double top = height >= H ? height - 1.1 : height;
      canvas.frameRect({xk, top + y0, sw + 1.0, 1}, edge);
    }

    if (fs > 6) {
      const double cw = canvas.textWidth(caption, fs);
      const double across = sw / 2 - static_cast<int>(fs) / 2 - 2;
      const double a = height < 26 ? height + 4 : 4;
      const bool skipOverlap = afPreflopOff && k == 0;
      double along;
      Rgba c;
      if (mark && !skipOverlap && ly + fs > a && a + cw > ly) {
        along = std::max(height, ly + fs) + 4;
        c = above;
      } else if (cw + 4 <= height) {
        along = a;
        c = height < 26 ? above : StatisticsChartColours::inside(p, theme);
      } else {
        along = height + 4;
        c = above;
      }
      canvas.drawTextTurned(caption, {xk + sw, 0}, along, across, fs, c);
    }
  }

  if (mark) {
    canvas.frameRect({spanX, yl, spanW, 1}, StatisticsChartColours::markLine(p));
    canvas.fillRect({spanX, yb, spanW, fs}, StatisticsChartColours::markBox(p, theme));
    const double mfs = spanW < 25 ? 8 : fs;
    const double cw = canvas.textWidth(markCaption, mfs);
    canvas.drawText(markCaption, spanX + spanW / 2 - cw / 2, ly, mfs, kWhite);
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
  for (int level = 10; level <= 90; level += 10)
    canvas.frameRect({2, static_cast<double>(trunc(level * scale)), W - 4, 1},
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

void drawStatisticsYAxis(Canvas& canvas, int levelcount, int pixelheight, int theme) {
  canvas.clear();
  if (levelcount <= 0) return;
  const ThemeColours colours(theme);
  const double fs = kAxisFontSize;
  const double step = static_cast<double>(pixelheight) / levelcount;
  canvas.drawEmbossedText("0%", 38, 0, fs, colours.getAxisTextColor(), colours.getEmbossedColor());
  for (int i = 1; i <= levelcount; ++i) {
    const int value = 10 * i;
    double y = trunc(i * step);
    if (value >= 100) y -= 6;
    const double x = value >= 100 ? 24 : 31;
    canvas.drawEmbossedText(std::to_string(value) + "%", x, y - 7, fs,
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
