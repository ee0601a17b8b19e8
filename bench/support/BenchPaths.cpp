/*
 * Picks the folder benchmarks read real histories from and the one they write to; an empty
 * TARNWICK_CORPUS counts as unset, and the process id keeps simultaneous runs apart.
 */
#include "BenchPaths.h"

#include <unistd.h>

#include <cstdlib>

namespace tarnwick::bench {

namespace fs = std::filesystem;

fs::path corpusDir() {
  if (const char* env = std::getenv("TARNWICK_CORPUS"); env && *env) return env;
  return fs::path(TARNWICK_SOURCE_DIR) / ".." / "shared" / "corpus";
}

fs::path scratchDir(const std::string& tag) {
  fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path dir = base / ("tarnwick_bench_" + tag + "_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

}  // namespace tarnwick::bench
