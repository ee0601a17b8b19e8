/*
 * Moves a position through one line of text by matching literals and reading numbers. Every scan
 * except scanPast goes through maybeSkip first, so the old position is saved beforehand and put
 * back on failure, blanks included. A caller can therefore try another scan at the same place
 * after a false.
 */
#include "parsers/Scanner.h"

#include <limits>

namespace tarnwick {

void Scanner::skipBlanks() {
  while (loc_ < text_.size() && (text_[loc_] == ' ' || text_[loc_] == '\t')) ++loc_;
}

bool Scanner::scanUpTo(std::string_view stop, std::string* into) {
  size_t start = loc_;
  maybeSkip();
  size_t from = loc_;
  // The search starts after the skipped blanks, so a stop that begins with a blank cannot match at
  // them. An empty stop takes the rest of the line.
  size_t end = stop.empty() ? std::string_view::npos : text_.find(stop, from);
  if (end == std::string_view::npos) end = text_.size();
  if (end == from) {
    loc_ = start;
    return false;
  }
  if (into) into->assign(text_.substr(from, end - from));
  loc_ = end;
  return true;
}

bool Scanner::scanString(std::string_view s) {
  size_t start = loc_;
  maybeSkip();
  if (!s.empty() && text_.substr(loc_).starts_with(s)) {
    loc_ += s.size();
    return true;
  }
  loc_ = start;
  return false;
}

bool Scanner::scanPast(std::string_view s) {
  if (s.empty()) return false;
  size_t at = text_.find(s, loc_);
  if (at == std::string_view::npos) return false;
  loc_ = at + s.size();
  return true;
}

bool Scanner::scanInt(int64_t* value) {
  size_t start = loc_;
  maybeSkip();
  size_t i = loc_;
  bool negative = false;
  if (i < text_.size() && (text_[i] == '-' || text_[i] == '+')) negative = text_[i++] == '-';
  int64_t v = 0;
  bool any = false;
  for (; i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; ++i) {
    int digit = text_[i] - '0';
    // Tested before multiplying, so v cannot overflow: after 922337203685477580 a digit 7 still
    // fits, an 8 is refused.
    if (v > (std::numeric_limits<int64_t>::max() - digit) / 10) {
      loc_ = start;
      return false;
    }
    v = v * 10 + digit;
    any = true;
  }
  if (!any) {
    loc_ = start;
    return false;
  }
  if (value) *value = negative ? -v : v;
  loc_ = i;
  return true;
}

bool Scanner::scanDecimal(double* value, char separator) {
  size_t start = loc_;
  maybeSkip();
  size_t i = loc_;
  bool negative = false;
  if (i < text_.size() && (text_[i] == '-' || text_[i] == '+')) negative = text_[i++] == '-';
  double v = 0;
  bool any = false;
  for (; i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; ++i) {
    v = v * 10 + (text_[i] - '0');
    any = true;
  }
  // The separator is consumed only when a digit follows: "12." gives 12 and stays at the ".",
  // while ".5" gives 0.5.
  if (i + 1 < text_.size() && text_[i] == separator && text_[i + 1] >= '0' &&
      text_[i + 1] <= '9') {
    ++i;
    double scale = 0.1;
    for (; i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; ++i) {
      v += (text_[i] - '0') * scale;
      scale /= 10;
      any = true;
    }
  }
  if (!any) {
    loc_ = start;
    return false;
  }
  if (value) *value = negative ? -v : v;
  loc_ = i;
  return true;
}

}  // namespace tarnwick
