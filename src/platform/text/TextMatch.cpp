#include "platform/text/TextMatch.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

namespace tarnwick {
namespace {

bool isAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Code points of UTF-8 text; an invalid byte stands for itself (as U+DC80 +
// byte, which no valid text produces), so it still compares equal to itself.
std::u32string codePoints(std::string_view s, bool fold) {
  std::u32string out;
  out.reserve(s.size());
  int32_t i = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  int32_t length = static_cast<int32_t>(s.size());
  while (i < length) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      out.push_back(0xDC80 + bytes[start]);
      i = start + 1;
      continue;
    }
    if (fold) {
      // Full folding can expand a character ("ß" -> "ss").
      UChar src[2];
      int32_t n = 0;
      U16_APPEND_UNSAFE(src, n, c);
      UChar dst[8];
      UErrorCode err = U_ZERO_ERROR;
      int32_t m = u_strFoldCase(dst, 8, src, n, U_FOLD_CASE_DEFAULT, &err);
      if (U_FAILURE(err) || m > 8) {
        out.push_back(static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT)));
        continue;
      }
      for (int32_t k = 0; k < m;) {
        UChar32 f;
        U16_NEXT(dst, k, m, f);
        out.push_back(static_cast<char32_t>(f));
      }
    } else {
      out.push_back(static_cast<char32_t>(c));
    }
  }
  return out;
}

template <class S>
bool globMatch(const S& p, const S& t) {
  size_t pi = 0, ti = 0, star = S::npos, mark = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ti;
    } else if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti])) {
      ++pi;
      ++ti;
    } else if (star != S::npos) {
      pi = star + 1;
      ti = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::string foldCase(std::string_view text) {
  if (isAscii(text)) return asciiLower(text);
  std::u32string cps = codePoints(text, true);
  std::string out;
  out.reserve(text.size());
  for (char32_t c : cps) {
    uint8_t buf[4];
    int32_t n = 0;
    UBool err = false;
    U8_APPEND(buf, n, 4, static_cast<UChar32>(c), err);
    if (err || (c >= 0xDC80 && c <= 0xDCFF))
      out.push_back(static_cast<char>(c - 0xDC80));
    else
      out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
  }
  return out;
}

namespace {

// The next code point of UTF-8 text at `i` under simple folding; an invalid
// byte stands for itself (U+DC80 + byte).
UChar32 nextFolded(std::string_view s, int32_t& i) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  const auto length = static_cast<int32_t>(s.size());
  if (bytes[i] < 0x80) {
    const uint8_t b = bytes[i++];
    return b >= 'A' && b <= 'Z' ? b + 32 : b;
  }
  const int32_t start = i;
  UChar32 c;
  U8_NEXT(bytes, i, length, c);
  if (c < 0) {
    i = start + 1;
    return 0xDC80 + bytes[start];
  }
  return u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

}  // namespace

// Both compare code point by code point and stop at the first difference,
// so a long text costs no more than the affix does.
bool startsWithIgnoringCase(std::string_view text, std::string_view affix,
                            std::size_t* affixBytesInText) {
  if (affix.empty()) return false;
  int32_t ti = 0, ai = 0;
  const auto tlen = static_cast<int32_t>(text.size());
  const auto alen = static_cast<int32_t>(affix.size());
  while (ai < alen) {
    if (ti >= tlen || nextFolded(text, ti) != nextFolded(affix, ai)) return false;
  }
  if (affixBytesInText) *affixBytesInText = static_cast<std::size_t>(ti);
  return true;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view affix) {
  if (affix.empty()) return false;
  // A code point takes one to four bytes: an affix of more than four times
  // the text's bytes holds more code points than the text.
  if (affix.size() > 4 * text.size()) return false;
  std::vector<UChar32> t, a;
  for (int32_t i = 0; i < static_cast<int32_t>(text.size());) t.push_back(nextFolded(text, i));
  for (int32_t i = 0; i < static_cast<int32_t>(affix.size());) a.push_back(nextFolded(affix, i));
  return a.size() <= t.size() && std::equal(a.begin(), a.end(), t.end() - static_cast<std::ptrdiff_t>(a.size()));
}

bool wildcardMatch(std::string_view pattern, std::string_view text, bool ignoreCase) {
  if (isAscii(pattern) && isAscii(text)) {
    if (!ignoreCase) return globMatch(pattern, text);
    return globMatch(std::string_view(asciiLower(pattern)), std::string_view(asciiLower(text)));
  }
  std::u32string p = codePoints(pattern, ignoreCase);
  std::u32string t = codePoints(text, ignoreCase);
  return globMatch(p, t);
}

}  // namespace tarnwick
