// The table message on one line (see StatusLine.h).

#include "shell/StatusLine.h"

#include <vector>

#include "platform/text/CForms.h"

namespace tarnwick {

namespace {

bool blank(char c) { return isAsciiSpace(c); }

// A line with its runs of blanks made one blank and none at its ends.
std::string collapsed(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (blank(c)) {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool endsSentence(const std::string& line) {
  const char last = line.back();
  return last == '.' || last == '!' || last == '?' || last == ':';
}

}  // namespace

std::string statusLineText(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text + '\n') {
    if (c == '\n' || c == '\r') {
      std::string l = collapsed(line);
      if (!l.empty()) lines.push_back(std::move(l));
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (lines.size() == 1) return lines.front();
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out.push_back(' ');
    out += l;
    if (!endsSentence(l)) out.push_back('.');
  }
  return out;
}

}  // namespace tarnwick
