#pragma once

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

}  // namespace tarnwick
