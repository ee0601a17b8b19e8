#pragma once

// Waiting on an event instead of on time, for tests of code with threads:
// the wait ends as soon as the event happens; its limit only ends a test
// whose event never comes, so it is generous enough for a loaded machine
// and the sanitizers.

#include <chrono>

namespace tarnwick::testing {

inline constexpr std::chrono::seconds kEventLimit{30};

// Looks at `done` until it holds, calling `between` (a drain of the
// main-thread queue, a short sleep) between looks; false when `limit` ran
// out first.
template <class Done, class Between>
bool waitUntil(Done done, Between between, std::chrono::milliseconds limit = kEventLimit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    between();
  }
  return true;
}

}  // namespace tarnwick::testing
