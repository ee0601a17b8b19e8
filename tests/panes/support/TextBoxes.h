#pragma once

// The line boxes of the texts a drawing recorded, for the tests that check
// that no two texts of a chart or axis overlap and none leaves its view.
// A text's box is its advance width by the line height of the program's
// font (ascent and descent of DejaVu Sans: 1.164 of the size); an embossed
// text and its copy one unit below it make one box; a turned text's box
// stands across its pivot's left side, along the text.

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "panes/RecordingCanvas.h"

namespace tarnwick::panes::testing {

inline double fontLine(double size) { return std::ceil(size * 1.164); }

struct TextBox {
  std::string text;
  RectF r;
};

inline std::vector<TextBox> textBoxes(const RecordingCanvas& c) {
  std::vector<TextBox> out;
  const Shape* previous = nullptr;
  for (const Shape& s : c.shapes()) {
    if (s.kind == Shape::Kind::Text) {
      if (s.text.empty() || s.text == " ") continue;
      const double w = c.textWidth(s.text, s.size), h = fontLine(s.size);
      if (previous && previous->text == s.text && previous->at.x == s.at.x &&
          previous->size == s.size && previous->at.y + 1 == s.at.y) {
        out.back().r.h += 1;  // the embossed copy under it
      } else {
        out.push_back({s.text, {s.at.x, s.at.y, w, h}});
      }
      previous = &s;
    } else if (s.kind == Shape::Kind::TurnedText) {
      const double w = c.textWidth(s.text, s.size), h = fontLine(s.size);
      out.push_back({s.text, {s.at.x - s.across - h, s.at.y + s.along, h, w}});
      previous = nullptr;
    }
  }
  return out;
}

// What is wrong with the texts of a view `width` x `height`: each text
// that leaves it and each pair that overlaps; empty when all is well.
inline std::vector<std::string> crowdedTexts(const std::vector<TextBox>& boxes, double width,
                                             double height) {
  constexpr double e = 0.01;
  std::vector<std::string> out;
  auto at = [](const TextBox& b) {
    std::ostringstream o;
    o << "\"" << b.text << "\" at (" << b.r.x << ", " << b.r.y << ", " << b.r.w << " x " << b.r.h
      << ")";
    return o.str();
  };
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const RectF& p = boxes[i].r;
    if (p.x < -e || p.y < -e || p.x + p.w > width + e || p.y + p.h > height + e)
      out.push_back(at(boxes[i]) + " leaves the view");
    for (std::size_t j = 0; j < i; ++j) {
      const RectF& q = boxes[j].r;
      if (p.x + e < q.x + q.w && q.x + e < p.x + p.w && p.y + e < q.y + q.h && q.y + e < p.y + p.h)
        out.push_back(at(boxes[i]) + " overlaps " + at(boxes[j]));
    }
  }
  return out;
}

}  // namespace tarnwick::panes::testing
