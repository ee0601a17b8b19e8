#pragma once

// The value axes of the charts: where their labels stand and how they read.
// Every chart axis takes its step here, so the graph, statistics and
// results axes step alike (1, 2 or 5 times a power of ten, as many labels
// as their length has room for) and each writes all its labels in one
// format, with the currency sign on each where the values are money.

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::panes {

// The room a label of an axis takes along it, with the air kept between
// two: about two lines of axis text, so that a value can be read off the
// labels and none touches the next.
inline constexpr double kAxisLabelSpacing = 30;

// The least step of 1, 2 or 5 times a power of ten (1 at least) that is
// not below `least`.
std::int64_t roundStep(double least);
// The round step after `step` (1 → 2 → 5 → 10 → ...).
std::int64_t nextRoundStep(std::int64_t step);

// An axis from `lo` to `hi` (lo < hi) drawn `length` pixels long: the
// least round step whose labels stand at least `spacing` pixels apart, and
// the multiples of it from lo to hi, ascending.
struct AxisScale {
  std::int64_t step = 0;
  std::vector<std::int64_t> values;
};
AxisScale axisScale(std::int64_t lo, std::int64_t hi, double length,
                    double spacing = kAxisLabelSpacing);

// How the labels of one axis read.
struct AxisFormat {
  bool money = false;      // the values are cents, written in currency units
  std::string sign;        // the currency sign, on every label ("" for none)
  bool signAfter = false;  // "150€" rather than "$150"
  std::string suffix;      // after every label ("%")
  int decimals = 0;        // the same on every label
};
// A money axis stepping by `step` cents: two decimals on every label unless
// the step is whole units.
AxisFormat moneyAxisFormat(std::int64_t step, std::string sign, bool signAfter = false);
// The label of `value`: "-" before a negative value's sign ("-$2.50").
std::string axisLabel(std::int64_t value, const AxisFormat& format);

}  // namespace tarnwick::panes
