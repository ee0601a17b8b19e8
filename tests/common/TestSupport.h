#pragma once

// Helpers shared by the test programs: a scratch folder per test and the
// location of the real hand-history corpus.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <optional>
#include <string>

namespace tarnwick::testing {

// A fresh folder under the temporary directory, removed when the object dies.
class ScratchDir {
 public:
  ScratchDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "tarnwick_" + std::to_string(::getpid()) + "_" +
                       std::to_string(counter++) + "_" + (info ? info->name() : "x");
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

 private:
  std::filesystem::path path_;
};

// Sets TZ for one scope and puts the old value back. POSIX rule strings need
// no time-zone database: kBerlinZone and kNewYorkZone give the rules of
// Europe/Berlin and America/New_York since 2007.
inline constexpr const char* kBerlinZone = "CET-1CEST,M3.5.0,M10.5.0/3";
inline constexpr const char* kNewYorkZone = "EST5EDT,M3.2.0,M11.1.0";

class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  ZoneScope(const ZoneScope&) = delete;
  ZoneScope& operator=(const ZoneScope&) = delete;

 private:
  std::optional<std::string> old_;
};

// The real hand histories: $TARNWICK_CORPUS, else ../shared/corpus beside
// the checkout. nullopt when neither exists.
inline std::optional<std::filesystem::path> corpusDir() {
  if (const char* env = std::getenv("TARNWICK_CORPUS"); env && *env) {
    if (std::filesystem::is_directory(env)) return std::filesystem::path(env);
    return std::nullopt;
  }
#ifdef TARNWICK_DEFAULT_CORPUS
  if (std::filesystem::is_directory(TARNWICK_DEFAULT_CORPUS))
    return std::filesystem::path(TARNWICK_DEFAULT_CORPUS);
#endif
  return std::nullopt;
}

}  // namespace tarnwick::testing

// Skips the current test with a clear message when the corpus is absent.
#define TARNWICK_REQUIRE_CORPUS(var)                                                     \
  auto var##_opt = ::tarnwick::testing::corpusDir();                                     \
  if (!var##_opt) GTEST_SKIP() << "hand-history corpus not found (set TARNWICK_CORPUS)"; \
  const std::filesystem::path var = *var##_opt
