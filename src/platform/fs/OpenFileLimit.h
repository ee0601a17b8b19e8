#pragma once

// How many files the process may hold open at once, for code that keeps
// many files open (the import's shard connections) and must stay well
// inside the limit.

#include <cstddef>

namespace tarnwick {

// The process's soft limit on open file descriptors; 0 when it is
// unlimited or cannot be read.
std::size_t openFileLimit();

}  // namespace tarnwick
