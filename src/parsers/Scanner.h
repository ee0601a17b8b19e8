#pragma once

// A small forward scanner over one line of hand-history text (UTF-8), in the
// manner of a string scanner: a position that the scan operations move.
// No locale is consulted; the decimal separator of scanDecimal is explicit.
//
// Like the classic string scanners it skips blanks (space, tab) before every
// scan by default; setSkipsBlanks(false) turns that off. A failed scan leaves
// the position where it was.
//
//   Scanner sc(line);
//   sc.scanPast("Seat ");          // after the first "Seat "
//   int64_t seat; sc.scanInt(&seat);
//   std::string name; sc.scanUpTo(" (", &name);

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick {

class Scanner {
 public:
  explicit Scanner(std::string_view text, size_t location = 0)
      : text_(text), loc_(location > text.size() ? text.size() : location) {}

  std::string_view text() const { return text_; }
  size_t location() const { return loc_; }
  void setLocation(size_t loc) { loc_ = loc > text_.size() ? text_.size() : loc; }
  bool isAtEnd() const { return loc_ >= text_.size(); }
  // The text from the position to the end.
  std::string_view rest() const { return text_.substr(loc_); }

  bool skipsBlanks() const { return skipBlanks_; }
  void setSkipsBlanks(bool skip) { skipBlanks_ = skip; }
  // Moves past blanks (space, tab) at the position.
  void skipBlanks();

  // Collects the text from the position up to (not including) `stop`, or to
  // the end when `stop` does not occur. False when nothing was collected.
  bool scanUpTo(std::string_view stop, std::string* into = nullptr);
  // When the text at the position starts with `s`, moves past it.
  bool scanString(std::string_view s);
  // Moves past the next occurrence of `s` (at the position or later);
  // false, position unchanged, when there is none.
  bool scanPast(std::string_view s);
  // Reads an optionally signed decimal integer. False when no digit stands
  // at the position or the value does not fit in int64 (position unchanged).
  bool scanInt(int64_t* value);
  // Reads a decimal number whose fraction follows `separator` ('.' or ',').
  // False when no digit stands at the position.
  bool scanDecimal(double* value, char separator = '.');

 private:
  void maybeSkip() {
    if (skipBlanks_) skipBlanks();
  }
  std::string_view text_;
  size_t loc_ = 0;
  bool skipBlanks_ = true;
};

}  // namespace tarnwick
