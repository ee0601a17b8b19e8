/*
 * Paints a chart's backdrop, a vertical gradient with a one-unit zero line over it, and names the
 * picture for a kind and theme. Each function taking a theme passes it through clampTheme, so
 * name, colours and line agree on an out-of-range number.
 */
#include "panes/ChartBackground.h"

namespace tarnwick::panes {

namespace {

// Out-of-range themes become 3, not the nearest: -1 gives 3 rather than 0.
int clampTheme(int theme) { return theme >= 0 && theme <= 3 ? theme : 3; }

}  // namespace

std::string backgroundName(BackgroundKind kind, int theme) {
  theme = clampTheme(theme);
  const std::string k = std::to_string(theme);
  if (theme == 3) return "graph3";
  switch (kind) {
    case BackgroundKind::Full: return "graph" + k;
    case BackgroundKind::Split: return "graphsplit" + k;
    case BackgroundKind::Flipped: return "graphflipped" + k;
  }
  return "graph" + k;
}

Rgba backgroundTop(int theme) {
  switch (clampTheme(theme)) {
    case 0: return rgb(0.985f, 0.995f, 0.985f);
    case 1: return rgb(0.995f, 0.99f, 0.955f);
    case 2: return rgb(0.20f, 0.22f, 0.33f);
    default: return rgb(0.27f, 0.27f, 0.29f);
  }
}

Rgba backgroundBottom(int theme) {
  switch (clampTheme(theme)) {
    case 0: return rgb(0.89f, 0.94f, 0.90f);
    case 1: return rgb(0.94f, 0.91f, 0.82f);
    case 2: return rgb(0.07f, 0.08f, 0.14f);
    default: return rgb(0.11f, 0.11f, 0.12f);
  }
}

void drawChartBackground(Canvas& canvas, BackgroundKind kind, int theme) {
  const double w = canvas.width(), h = canvas.height();
  canvas.fillGradient({0, 0, w, h}, backgroundTop(theme), backgroundBottom(theme));
  const bool dark = clampTheme(theme) >= 2;
  const Rgba zero = dark ? grey(0.75f, 0.6f) : grey(0.35f, 0.6f);
  // Theme 3 draws one picture for all three kinds: the full one.
  if (clampTheme(theme) == 3) kind = BackgroundKind::Full;
  // y runs upward, so h - 1 keeps the line inside the top edge: a height of 200 puts it at 0, 100
  // or 199.
  const double y = kind == BackgroundKind::Full ? 0 : kind == BackgroundKind::Split ? h / 2 : h - 1;
  canvas.fillRect({0, y, w, 1}, zero);
}

}  // namespace tarnwick::panes
