#pragma once

// The two-line message that every chart pane draws over its chart (import
// progress, the import summary): set from any thread, drawn last in a box
// at the top right, erased 6.0 seconds after it was last drawn (the view
// keeps the timer).

#include <optional>
#include <string>

#include "panes/Canvas.h"

namespace tarnwick::panes {

struct ViewMessage {
  std::optional<std::string> line1, line2;
  // A message was set (cleared only by the next set).
  bool show = false;

  // setViewMessageLine1:line2: — two none lines clear the message; answers
  // whether the view must be redrawn.
  bool set(std::optional<std::string> first, std::optional<std::string> second);
  // The erase timer's action: drops both lines; `show` stays, so the next
  // drawing draws no box. The view redraws.
  void erase();
};

inline constexpr double kViewMessageTop = 395;
inline constexpr double kViewMessageFontSize = 10;

// drawViewMessage: the box and its lines; true when something was drawn
// (the view then restarts its erase timer).
bool drawViewMessage(Canvas& canvas, const ViewMessage& message, int theme);

}  // namespace tarnwick::panes
