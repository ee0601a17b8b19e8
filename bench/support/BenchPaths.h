#pragma once

#include <filesystem>
#include <string>

namespace tarnwick::bench {

// The real hand histories: $TARNWICK_CORPUS, else ../shared/corpus beside
// the checkout.
std::filesystem::path corpusDir();

// A fresh folder for a benchmark's output, in memory when /dev/shm exists;
// `tag` names the benchmark.
std::filesystem::path scratchDir(const std::string& tag);

}  // namespace tarnwick::bench
