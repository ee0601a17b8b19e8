#pragma once

// The real import of a private copy of the hand-history corpus into a
// scratch data folder, for tests that check what the import stores and
// writes. The copy keeps the shared corpus out of reach of other test
// programs that read it at the same time.

#include <filesystem>
#include <memory>

#include "common/TestSupport.h"
#include "import/HeadlessImport.h"

namespace tarnwick::testing {

class CorpusImport {
 public:
  explicit CorpusImport(const std::filesystem::path& shared)
      : corpus_(dir_.path() / "corpus"), data_(dir_.path() / "data") {
    std::filesystem::copy(shared, corpus_, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(data_);
    import_ = std::make_unique<HeadlessImport>(data_.string(),
                                               std::vector<std::string>{corpus_.string() + "/"});
  }

  // One import of the whole copy without the statistics writer; false when a
  // store did not open or the import did not run.
  bool run() {
    if (!import_->storeProblems().empty()) return false;
    import_->withoutStatistics();
    return import_->run(ImportDriver::Sender::Menu, -1);
  }

  HeadlessImport& import() { return *import_; }
  const std::filesystem::path& data() const { return data_; }

 private:
  ScratchDir dir_;
  std::filesystem::path corpus_;
  std::filesystem::path data_;
  std::unique_ptr<HeadlessImport> import_;
};

}  // namespace tarnwick::testing
