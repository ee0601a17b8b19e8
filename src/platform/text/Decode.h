#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Decodes the bytes of a hand-history file to UTF-8, once, when it is read:
// a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE (the mark is
// dropped, and so is a second one after it); otherwise valid UTF-8 is kept as it is, an incomplete last
// character (a file cut while the client writes) being dropped rather than
// switching the whole file to 8 bits; anything else is read as Windows-1252.
std::string decodeHandHistoryText(std::string_view bytes);

// The most hand titles a reader keeps: from the title after them on, the
// text is not split into lines (a table of more hands than a session keeps
// costs no more memory than the hands it keeps).
struct TitleLimit {
  std::vector<std::string_view> prefixes;  // a line that starts with one is a title
  size_t maxTitles = static_cast<size_t>(-1);
};

// Splits text into lines at "\n" (or at "\r" when the text holds no "\n"),
// stripping one trailing "\r" from every line. A final empty piece after the
// last newline is not a line.
std::vector<std::string> splitLines(std::string_view text, const TitleLimit& limit = {});

// The most a hand-history file is read to, in bytes and in lines (up to the
// title past a limit, when one is given): beyond either the file is too
// large to be one. A session keeps at most 10,000 hands; the corpus's
// heaviest hands take 2.8 KB and 174 lines each (a UTF-16 file twice the
// bytes), so its longest session stays well within both (28 MB, 56 MB in
// UTF-16; 1.74 million lines), while a file of a gigabyte without a title
// costs no more than these to turn away.
inline constexpr size_t kMaxHandHistoryBytes = size_t{64} << 20;
inline constexpr size_t kMaxHandHistoryLines = 4'000'000;

// Reads, decodes and splits a hand-history file; nullopt when unreadable or,
// with `tooLarge` then set, when the text read passes either bound above.
// With a limit, an 8-bit or UTF-8 file is read only up to the first title
// past it (its encoding then told by what was read), so a long table costs
// no more memory than the hands it keeps.
std::optional<std::vector<std::string>> readHandHistoryLines(const std::string& path,
                                                             const TitleLimit& limit = {},
                                                             bool* tooLarge = nullptr);

// Reads and decodes a hand-history file as readHandHistoryLines does, without
// splitting it into lines.
std::optional<std::string> readHandHistoryText(const std::string& path, const TitleLimit& limit = {},
                                               bool* tooLarge = nullptr);

// True when `bytes` is valid UTF-8 (an incomplete sequence at the very end is
// accepted when `allowCutTail`).
bool isValidUtf8(std::string_view bytes, bool allowCutTail = false);

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace tarnwick
