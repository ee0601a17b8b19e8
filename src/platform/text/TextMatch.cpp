#include "platform/text/TextMatch.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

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
    if (err || c >= 0xDC80 && c <= 0xDCFF)
      out.push_back(static_cast<char>(c - 0xDC80));
    else
      out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
  }
  return out;
}

namespace {

// Code points under simple folding, with the byte offset where each starts
// (one more entry: the text's length).
void simpleFolded(std::string_view s, std::u32string& cps, std::vector<std::size_t>* offsets) {
  cps.clear();
  if (offsets) offsets->clear();
  int32_t i = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  const auto length = static_cast<int32_t>(s.size());
  while (i < length) {
    int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (offsets) offsets->push_back(static_cast<std::size_t>(start));
    if (c < 0) {
      cps.push_back(0xDC80 + bytes[start]);
      i = start + 1;
      continue;
    }
    cps.push_back(static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT)));
  }
  if (offsets) offsets->push_back(s.size());
}

}  // namespace

bool startsWithIgnoringCase(std::string_view text, std::string_view affix,
                            std::size_t* affixBytesInText) {
  if (affix.empty()) return false;
  if (isAscii(text) && isAscii(affix)) {
    if (affix.size() > text.size() || asciiLower(text.substr(0, affix.size())) != asciiLower(affix))
      return false;
    if (affixBytesInText) *affixBytesInText = affix.size();
    return true;
  }
  std::u32string t, a;
  std::vector<std::size_t> offsets;
  simpleFolded(text, t, &offsets);
  simpleFolded(affix, a, nullptr);
  if (a.size() > t.size() || t.compare(0, a.size(), a) != 0) return false;
  if (affixBytesInText) *affixBytesInText = offsets[a.size()];
  return true;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view affix) {
  if (affix.empty()) return false;
  if (isAscii(text) && isAscii(affix))
    return affix.size() <= text.size() &&
           asciiLower(text.substr(text.size() - affix.size())) == asciiLower(affix);
  std::u32string t, a;
  simpleFolded(text, t, nullptr);
  simpleFolded(affix, a, nullptr);
  return a.size() <= t.size() && t.compare(t.size() - a.size(), a.size(), a) == 0;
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
