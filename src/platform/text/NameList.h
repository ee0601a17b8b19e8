#pragma once

// Naming the items a command could not handle, in a message short enough
// for the status line: the first few in full, the rest counted.

#include <cstddef>
#include <string>
#include <vector>

namespace tarnwick {

// "a, b, c and 2 more": the first `shown` items joined with ", ", then
// " and <n> more" for those left out; "" when there is none.
std::string nameList(const std::vector<std::string>& items, std::size_t shown = 3);

}  // namespace tarnwick
