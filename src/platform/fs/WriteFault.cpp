/*
 * Keeps process-wide atomics with the number of noted faults and the latest one; a caller takes
 * writeFaultCount before its work and passes that number to writeFaultSince afterwards.
 */
#include "platform/fs/WriteFault.h"

#include <atomic>
#include <cerrno>

namespace tarnwick {
namespace {

std::atomic<std::uint64_t> g_count{0};
std::atomic<int> g_last{static_cast<int>(WriteFault::None)};
std::atomic<int> g_failure{0};

}  // namespace

WriteFault writeFaultOfErrno(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT: return WriteFault::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM: return WriteFault::ReadOnly;
    default: return WriteFault::None;
  }
}

void noteWriteFault(WriteFault fault) {
  if (fault == WriteFault::None) return;
  // Stored before the count rises, so a reader that sees the new count finds this fault or a later
  // one.
  g_last = static_cast<int>(fault);
  ++g_count;
}

std::uint64_t writeFaultCount() { return g_count.load(); }

WriteFault writeFaultSince(std::uint64_t count) {
  return g_count.load() > count ? static_cast<WriteFault>(g_last.load()) : WriteFault::None;
}

void setWriteFailureForTesting(int err) { g_failure = err; }
int writeFailureForTesting() { return g_failure.load(); }

}  // namespace tarnwick
