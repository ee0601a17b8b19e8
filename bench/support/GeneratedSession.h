#pragma once

// One generated PokerStars cash session of a given number of hands, written
// as hand-history text and parsed into its session file: the file that the
// replayer and session-file benchmarks read.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarnwick::bench {

// The path of the session file, under `dir`. Throws std::runtime_error when
// the history cannot be written or parsed.
std::string generatedSessionFile(const std::filesystem::path& dir, int64_t hands);

}  // namespace tarnwick::bench
