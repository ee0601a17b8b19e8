// Reads the process's descriptor limit (getrlimit).

#include "platform/fs/OpenFileLimit.h"

#include <sys/resource.h>

namespace tarnwick {

std::size_t openFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace tarnwick
