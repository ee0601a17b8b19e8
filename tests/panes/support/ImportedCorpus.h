#pragma once

// Files of the real hand-history corpus imported into a private store, for
// the panes' tests on real data: each file copied into a scratch history
// folder, imported headless once, with the session each file became, its
// start and the file's text for the tests' own count.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"

namespace tarnwick::panes::testing {

struct ImportedCorpus {
  tarnwick::testing::ScratchDir dir;
  std::filesystem::path data = dir / "data";
  // One entry per file, in the order given.
  std::vector<std::string> texts;
  std::vector<std::string> sessionIds;
  std::vector<std::int64_t> sessionDates;

  // Copies and imports the files (paths below the corpus folder); nullptr
  // when the corpus is absent. Import failures are test failures.
  static std::unique_ptr<ImportedCorpus> import(const std::vector<std::string>& files);
};

std::string readWholeTextFile(const std::filesystem::path& path);

}  // namespace tarnwick::panes::testing
