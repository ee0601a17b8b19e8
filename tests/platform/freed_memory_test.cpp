// Freed memory handed back: after a burst of small allocations is freed,
// or of large blocks after the allocator saw a larger one freed, the
// process's resident memory goes back down instead of staying at the
// burst's height.

#include <gtest/gtest.h>

#include <cstdlib>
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
#if !defined(__GLIBC__) || defined(TARNWICK_SANITIZED)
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

// Without a fixed size, freeing a block of several MB raises the size the
// allocator maps blocks on their own from, and 1 MB blocks are then cut from
// the heap between lasting small allocations, so freeing them gives nothing
// back until a trim. Run in a fresh process: free chunks that earlier tests
// left in the heap would serve the blocks whatever the size.
void freeLargeBlocksAfterABiggerOne() {
  mapLargeBlocksApart();
  {
    std::unique_ptr<char[]> big(new char[8 << 20]);
    std::fill_n(big.get(), 8 << 20, 'x');
  }
  const long before = residentAnonKb();
  std::vector<std::unique_ptr<char[]>> kept;
  {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 64; ++i) {
      blocks.emplace_back(new char[1 << 20]);
      std::fill_n(blocks.back().get(), 1 << 20, static_cast<char>(i));
      kept.emplace_back(new char[64]);
    }
    if (residentAnonKb() < before + 60 * 1024) std::exit(2);  // never resident
  }
  std::exit(residentAnonKb() < before + 8 * 1024 ? 0 : 1);
}

TEST(FreedMemory, LargeBlocksGoBackAsSoonAsTheyAreFreed) {
#if !defined(__GLIBC__) || defined(TARNWICK_SANITIZED)
  GTEST_SKIP() << "the allocator in use cannot hand memory back";
#endif
  if (residentAnonKb() < 0) GTEST_SKIP() << "no /proc/self/status";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(freeLargeBlocksAfterABiggerOne(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tarnwick
