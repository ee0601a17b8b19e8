/*
 * Measures benchmark steps by running them repeatedly and sorting the samples, so that one
 * disturbed run does not move the median. Both runners need at least one repeat, since they index
 * into the sorted samples.
 */
#include "BenchTiming.h"

#include <time.h>

#include <algorithm>
#include <vector>

namespace tarnwick::bench {

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

Timing timeMedian(int repeats, const std::function<void()>& before,
                  const std::function<void()>& f) {
  std::vector<double> wall, cpu, all;
  for (int i = 0; i < repeats; ++i) {
    if (before) before();
    const auto start = Clock::now();
    const double c0 = threadCpuMs();
    const double p0 = processCpuMs();
    f();
    cpu.push_back(threadCpuMs() - c0);
    all.push_back(processCpuMs() - p0);
    wall.push_back(msSince(start));
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  std::sort(all.begin(), all.end());
  // Each list was sorted by itself, so the three figures may come from different runs. With an
  // even count the upper middle is taken: of 4 samples, the third smallest.
  return {wall[wall.size() / 2], cpu[cpu.size() / 2], all[all.size() / 2]};
}

Spread timeSpread(int repeats, const std::function<void(int)>& f) {
  std::vector<double> t;
  const double c0 = processCpuMs();
  for (int r = 0; r < repeats; ++r) {
    const auto start = Clock::now();
    f(r);
    t.push_back(msSince(start));
  }
  // One reading around the whole loop, so this mean also holds the small cost of the timing
  // itself.
  const double cpu = (processCpuMs() - c0) / repeats;
  std::sort(t.begin(), t.end());
  return {t[t.size() / 2], t.back(), cpu};
}

}  // namespace tarnwick::bench
