#include "platform/text/Decode.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/fs/RegularFile.h"

namespace tarnwick {
namespace {

// Windows-1252 code points for bytes 0x80-0x9F; the rest are Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of the UTF-8 sequence at s[i] when valid, 0 when invalid, and -1
// when the text ends inside an otherwise valid sequence.
int utf8SequenceLength(std::string_view s, size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return 1;
  int len;
  char32_t min;
  if ((b & 0xE0) == 0xC0) {
    len = 2;
    min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3;
    min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  char32_t cp = b & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    if (i + k >= s.size()) return -1;
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

std::string decodeUtf16(std::string_view bytes, bool littleEndian) {
  std::string out;
  out.reserve(bytes.size());
  size_t n = bytes.size() / 2;  // an odd last byte is dropped
  auto unit = [&](size_t k) -> char16_t {
    auto lo = static_cast<unsigned char>(bytes[2 * k + (littleEndian ? 0 : 1)]);
    auto hi = static_cast<unsigned char>(bytes[2 * k + (littleEndian ? 1 : 0)]);
    return static_cast<char16_t>(lo | (hi << 8));
  };
  for (size_t k = 0; k < n; ++k) {
    char16_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (k + 1 < n) {
        char16_t v = unit(k + 1);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(v) - 0xDC00));
          ++k;
          continue;
        }
      } else {
        break;  // cut inside a surrogate pair
      }
      appendUtf8(out, 0xFFFD);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

std::string decodeCp1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x80)
      out.push_back(ch);
    else if (b < 0xA0)
      appendUtf8(out, kCp1252High[b - 0x80]);
    else
      appendUtf8(out, b);
  }
  return out;
}

}  // namespace

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool isValidUtf8(std::string_view bytes, bool allowCutTail) {
  size_t i = 0;
  while (i < bytes.size()) {
    // Fast path over ASCII.
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    int len = utf8SequenceLength(bytes, i);
    if (len == -1) return allowCutTail;
    if (len == 0) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

namespace {

// The length of valid UTF-8 text without an incomplete last character (left
// by a write in progress), which must never switch the whole file to 8 bits.
size_t withoutCutTail(std::string_view bytes) {
  size_t end = bytes.size();
  size_t start = end;
  while (start > 0 && end - start < 4 &&
         (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80)
    --start;
  if (start > 0 && static_cast<unsigned char>(bytes[start - 1]) >= 0xC0) {
    --start;
    if (utf8SequenceLength(bytes, start) == -1) end = start;
  }
  return end;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool utf16Bom(std::string_view bytes) {
  return bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
}

// The length of the byte-order marks a text begins with: a file may carry
// the mark twice (written by a program that added its own), and a second
// one would hide the file's first title.
size_t leadingMarks(std::string_view text) {
  size_t n = 0;
  while (text.substr(n, 3) == kUtf8Bom) n += 3;
  return n;
}

}  // namespace

std::string decodeHandHistoryText(std::string_view bytes) {
  if (bytes.substr(0, 3) == kUtf8Bom) {
    bytes.remove_prefix(leadingMarks(bytes));
  } else if (utf16Bom(bytes)) {
    std::string text = decodeUtf16(bytes.substr(2), bytes[0] == '\xFF');
    text.erase(0, leadingMarks(text));
    return text;
  }
  if (isValidUtf8(bytes, true)) return std::string(bytes.substr(0, withoutCutTail(bytes)));
  return decodeCp1252(bytes);
}

namespace {

// Decodes as decodeHandHistoryText does, valid UTF-8 in place (no second
// copy of a large file).
std::string decodeInPlace(std::string&& bytes) {
  std::string_view text(bytes);
  const size_t marks = text.substr(0, 3) == kUtf8Bom ? leadingMarks(text) : 0;
  text.remove_prefix(marks);
  if ((marks == 0 && utf16Bom(text)) || !isValidUtf8(text, true))
    return decodeHandHistoryText(std::string_view(bytes));
  // Valid UTF-8: the same text, made in place.
  bytes.resize(marks + withoutCutTail(text));
  bytes.erase(0, marks);
  return std::move(bytes);
}

// Reads a file up to the start of the title past `limit` (a line that
// starts with one of its prefixes); a file in UTF-16, whose titles do not
// show in its bytes, is read whole. Reading stops, with `tooLarge` set,
// once more than kMaxHandHistoryBytes were read.
std::optional<std::string> readUpToLimit(const std::string& path, const TitleLimit& limit,
                                         bool& tooLarge) {
  // A FIFO or a device where a hand history was found is not waited on.
  std::optional<RegularFileHandle> file = openRegularFile(path);
  if (!file) return std::nullopt;
  const int fd = file->fd();
  size_t longest = 0;
  for (std::string_view p : limit.prefixes) longest = std::max(longest, p.size());
  std::string bytes;
  size_t titles = 0;
  size_t next = 0;          // where the next line starts, or where to look for it
  bool atLineStart = true;  // `next` is a line start (else: look for a newline from it)
  bool counting = !limit.prefixes.empty() && limit.maxTitles != static_cast<size_t>(-1);
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > kMaxHandHistoryBytes) {
      tooLarge = true;
      return std::nullopt;
    }
    bytes.append(buf, static_cast<size_t>(n));
    if (bytes.size() >= 2 && utf16Bom(bytes)) counting = false;
    while (counting) {
      const std::string_view all(bytes);
      if (!atLineStart) {
        const size_t eol = all.find('\n', next);
        if (eol == std::string_view::npos) {
          next = all.size();
          break;
        }
        next = eol + 1;
        atLineStart = true;
      }
      std::string_view line = all.substr(next);
      if (next == 0) line.remove_prefix(leadingMarks(line));
      // Decided once the line's first bytes are all here.
      if (line.size() < longest + 3 && line.find('\n') == std::string_view::npos) break;
      for (std::string_view p : limit.prefixes) {
        if (line.substr(0, p.size()) != p || ++titles <= limit.maxTitles) continue;
        bytes.resize(next);
        return bytes;
      }
      atLineStart = false;
    }
  }
  return bytes;
}

}  // namespace

std::vector<std::string> splitLines(std::string_view text, const TitleLimit& limit) {
  std::vector<std::string> lines;
  char sep = text.find('\n') != std::string_view::npos ? '\n' : '\r';
  size_t pos = 0;
  size_t titles = 0;
  while (pos < text.size()) {
    size_t nl = text.find(sep, pos);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (std::string_view prefix : limit.prefixes)
      if (line.substr(0, prefix.size()) == prefix && ++titles > limit.maxTitles) return lines;
    lines.emplace_back(line);
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return lines;
}

std::optional<std::string> readHandHistoryText(const std::string& path, const TitleLimit& limit,
                                               bool* tooLarge) {
  bool large = false;
  if (tooLarge) *tooLarge = false;
  auto bytes = readUpToLimit(path, limit, large);
  if (!bytes) {
    if (tooLarge) *tooLarge = large;
    return std::nullopt;
  }
  return decodeInPlace(std::move(*bytes));
}

std::optional<std::vector<std::string>> readHandHistoryLines(const std::string& path,
                                                             const TitleLimit& limit,
                                                             bool* tooLarge) {
  std::optional<std::string> read = readHandHistoryText(path, limit, tooLarge);
  if (!read) return std::nullopt;
  std::string& text = *read;
  // Counted before they are made: a file of nothing but line ends would
  // otherwise take some thirty times its size in empty lines.
  const char sep = text.find('\n') != std::string::npos ? '\n' : '\r';
  if (static_cast<size_t>(std::count(text.begin(), text.end(), sep)) > kMaxHandHistoryLines) {
    if (tooLarge) *tooLarge = true;
    return std::nullopt;
  }
  return splitLines(text, limit);
}

}  // namespace tarnwick
