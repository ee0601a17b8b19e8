// Handing freed memory back to the system, where the C library can.

#include "platform/mem/FreedMemory.h"

#include <cstdlib>  // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarnwick {

void mapLargeBlocksApart() {
#if defined(__GLIBC__)
  // A size set here also stops the allocator from moving it.
  ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

bool returnFreedMemory() {
#if defined(__GLIBC__)
  // Every arena, and the free pages inside each, not only the heap's top.
  return ::malloc_trim(0) != 0;
#else
  return false;
#endif
}

}  // namespace tarnwick
