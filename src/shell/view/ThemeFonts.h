#pragma once

// The program's one font family, DejaVu Sans (regular and bold), loaded
// once from the installed font files so that text widths are the same on
// every machine and under the offscreen platform; and the width of a text
// in it, for the core's text cutting.

#include <QFont>
#include <QString>
#include <string_view>

namespace tarnwick {

// "DejaVu Sans" as the application knows it (loaded on first use).
QString themeFontFamily();
// The font at a pixel size, bold or not, without hinting.
QFont themeFont(double pixelSize, bool bold = false);
// The width of UTF-8 text in that font, in pixels.
double themeTextWidth(std::string_view text, double pixelSize, bool bold);

}  // namespace tarnwick
