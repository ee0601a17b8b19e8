/*
 * Holds a message of up to two lines and draws it in a translucent box near the right edge; after
 * erase() the lines are gone, so drawing answers false although show is still set.
 */
#include "panes/ViewMessage.h"

#include <algorithm>

namespace tarnwick::panes {

bool ViewMessage::set(std::optional<std::string> first, std::optional<std::string> second) {
  show = false;
  line1 = std::move(first);
  line2 = std::move(second);
  if (line1 || line2) show = true;
  return show;
}

void ViewMessage::erase() {
  line1.reset();
  line2.reset();
}

bool drawViewMessage(Canvas& canvas, const ViewMessage& message, int theme) {
  if (!message.show || (!message.line1 && !message.line2)) return false;
  const double fs = kViewMessageFontSize;
  // Widths are cut to whole units, and a missing line counts as 0.
  const int w1 = message.line1 ? static_cast<int>(canvas.textWidth(*message.line1, fs)) : 0;
  const int w2 = message.line2 ? static_cast<int>(canvas.textWidth(*message.line2, fs)) : 0;
  const int lines = (message.line1 ? 1 : 0) + (message.line2 ? 1 : 0);
  const double h = 10 + 15 * lines;
  const double w = std::max(w1, w2) + 28;
  const double x = canvas.width() - 5 - w;
  // The top edge stays at 395 while the box grows downwards: one line gives y = 370, two give 355.
  // The lowest line's text then sits 5 above the bottom either way, at 375 or 360.
  const double y = kViewMessageTop - h;
  const bool dark = theme == 2 || theme == 3;
  canvas.fillRect({x, y, w, h}, dark ? grey(0.2f, 0.7f) : kWhite.withAlpha(0.7f));
  canvas.strokePath({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, Pen{kGrayColor, 0.5, {}},
                    true);
  const int half = static_cast<int>(w) / 2;
  const double cx = x + half;
  if (message.line1) canvas.drawText(*message.line1, cx - w1 / 2, 375, fs, kGrayColor);
  if (message.line2)
    canvas.drawText(*message.line2, cx - w2 / 2, message.line1 ? 360 : 375, fs, kGrayColor);
  return true;
}

}  // namespace tarnwick::panes
