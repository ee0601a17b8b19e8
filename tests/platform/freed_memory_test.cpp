// Freed memory handed back: after a burst of small allocations is freed,
// the process's resident memory goes back down instead of staying at the
// burst's height.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/mem/FreedMemory.h"

namespace tarnwick {
namespace {

// Resident anonymous memory of this process in kB, or -1.
long residentAnonKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "RssAnon:") {
      long kb = -1;
      status >> kb;
      return kb;
    }
    std::getline(status, key);
  }
  return -1;
}

TEST(FreedMemory, ABurstOfSmallBlocksFreedLeavesTheResidentMemory) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the allocator in use cannot hand memory back";
#endif
  if (residentAnonKb() < 0) GTEST_SKIP() << "no /proc/self/status";
  returnFreedMemory();
  const long before = residentAnonKb();
  {
    // 128 MB in blocks far below the size the allocator maps on their own,
    // written so that every page is resident, as a parsed session's are.
    std::vector<std::unique_ptr<char[]>> blocks;
    blocks.reserve(128 * 1024);
    for (int i = 0; i < 128 * 1024; ++i) {
      blocks.emplace_back(new char[1000]);
      std::fill_n(blocks.back().get(), 1000, static_cast<char>(i));
    }
    // One block kept at the far end, as a long-lived allocation made in
    // the middle of an import would be: the heap's top cannot shrink past
    // it, only the free pages below it can go back.
    static std::unique_ptr<char[]> kept;
    kept.reset(new char[1000]);
    ASSERT_GT(residentAnonKb(), before + 100 * 1024);
  }
  EXPECT_TRUE(returnFreedMemory());
  EXPECT_LT(residentAnonKb(), before + 16 * 1024);
}

}  // namespace
}  // namespace tarnwick
