/*
 * Estimates spare processors from the system load: 8 at load 2.5 give 5, and an unknown processor
 * count gives 0.
 */
#include "platform/threads/IdleProcessors.h"

#include <cstdlib>
#include <thread>

namespace tarnwick {

int idleProcessors() {
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  double load[1] = {0};
  if (processors <= 0) return 0;
  if (getloadavg(load, 1) != 1) return processors - 1;
  const double idle = processors - load[0];
  return idle > 0 ? static_cast<int>(idle) : 0;
}

}  // namespace tarnwick
