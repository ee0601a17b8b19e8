/*
 * Turns a value range and a pixel length into label positions and label texts. axisScale converts
 * the wanted spacing into a least step in value units, roundStep climbs to it through
 * nextRoundStep, and the labelled values are the multiples of that step. moneyAxisFormat needs the
 * chosen step, so the scale comes before the format, and axisLabel comes last.
 */
#include "panes/AxisSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace tarnwick::panes {

namespace {

// The round step after this one, 10^19, does not fit in a signed 64-bit integer.
constexpr std::int64_t kLargestStep = std::int64_t{5'000'000'000'000'000'000};

std::uint64_t magnitude(std::int64_t v) {
  // Negating as unsigned keeps the lowest 64-bit value defined, where -v would overflow.
  return v < 0 ? 0ull - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

}  // namespace

std::int64_t roundStep(double least) {
  std::int64_t step = 1;
  if (!(least > 1)) return step;  // NaN and anything up to 1
  while (step < least && step < kLargestStep) step = nextRoundStep(step);
  return step;
}

std::int64_t nextRoundStep(std::int64_t step) {
  if (step < 1) return 1;
  if (step >= kLargestStep) return kLargestStep;
  // The leading figure of a round step is 1, 2 or 5.
  std::int64_t power = 1;
  while (step / power >= 10) power *= 10;
  const std::int64_t lead = step / power;
  return lead < 2 ? 2 * power : lead < 5 ? 5 * power : 10 * power;
}

AxisScale axisScale(std::int64_t lo, std::int64_t hi, double length, double spacing) {
  AxisScale a;
  if (hi <= lo || !(length > 0)) return a;
  // Subtracted as doubles, because hi - lo can overflow in integers.
  const double span = static_cast<double>(hi) - static_cast<double>(lo);
  a.step = roundStep(span * std::max(spacing, 1.0) / length);
  // The first multiple of the step at or above lo.
  std::int64_t v = lo / a.step * a.step;
  // Division truncates toward zero: with step 5, lo 7 gives 5 and moves up to 10, while lo -7
  // gives -5 already.
  if (v < lo) v += a.step;
  for (; v <= hi; v += a.step) {
    a.values.push_back(v);
    if (v > std::numeric_limits<std::int64_t>::max() - a.step) break;
  }
  return a;
}

AxisFormat moneyAxisFormat(std::int64_t step, std::string sign, bool signAfter) {
  AxisFormat f;
  f.money = true;
  f.sign = std::move(sign);
  f.signAfter = signAfter;
  f.decimals = step % 100 == 0 ? 0 : 2;
  return f;
}

std::string axisLabel(std::int64_t value, const AxisFormat& f) {
  const std::uint64_t a = magnitude(value);
  std::string figures;
  if (f.money) {
    figures = std::to_string(a / 100);
    if (f.decimals > 0) {
      char fraction[4];
      std::snprintf(fraction, sizeof fraction, "%02u", static_cast<unsigned>(a % 100));
      figures += ".";
      figures += fraction;
    }
  } else {
    figures = std::to_string(a);
  }
  std::string out = value < 0 ? "-" : "";
  if (!f.signAfter) out += f.sign;
  out += figures;
  if (f.signAfter) out += f.sign;
  return out + f.suffix;
}

}  // namespace tarnwick::panes
