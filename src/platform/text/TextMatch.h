#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

// Wildcard matching of search terms: in `pattern`, "*" stands for any run of
// characters and "?" for one character; every other character, "%", "_",
// quotes and backslashes included, stands for itself. With `ignoreCase` both
// sides are compared under Unicode case folding ("josé" matches "JOSÉ").
// Texts are UTF-8; invalid bytes compare as themselves.
bool wildcardMatch(std::string_view pattern, std::string_view text, bool ignoreCase);

// Unicode case folding of UTF-8 text (ASCII folded directly).
std::string foldCase(std::string_view text);

// Whether `text` begins (ends) with `affix`, comparing code point by code
// point under simple Unicode case folding (one code point for one). For a
// beginning, `affixBytesInText` receives how many bytes of `text` the affix
// covered, which differs from its own length when the cases differ in
// length ("É" and "é" are both two bytes, "K" and the Kelvin sign are not).
// An empty affix never matches.
bool startsWithIgnoringCase(std::string_view text, std::string_view affix,
                            std::size_t* affixBytesInText = nullptr);
bool endsWithIgnoringCase(std::string_view text, std::string_view affix);

}  // namespace tarnwick
