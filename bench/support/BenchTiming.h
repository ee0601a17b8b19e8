#pragma once

// Timing of benchmark steps: the median of repeated runs, as wall time and
// as CPU time of the calling thread (on a busy machine the fairer figure of
// the work done).

#include <chrono>
#include <functional>

namespace tarnwick::bench {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start);
// CPU time of the calling thread, in ms.
double threadCpuMs();
// CPU time of every thread of the process, in ms.
double processCpuMs();

struct Timing {
  double wall, cpu;  // ms
  double processCpu = 0;  // ms, every thread of the process (work shared out to threads)
};

// Runs `before` (untimed) and then `f` (timed) `repeats` times.
Timing timeMedian(int repeats, const std::function<void()>& before, const std::function<void()>& f);

}  // namespace tarnwick::bench
