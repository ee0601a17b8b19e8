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

// Times f(r) for r = 0..repeats-1: the median and slowest wall time, and the
// process CPU time per run (the mean).
struct Spread {
  double median, slowest, cpu;  // ms
};
Spread timeSpread(int repeats, const std::function<void(int)>& f);

}  // namespace tarnwick::bench
