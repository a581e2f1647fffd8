// Nice tick steps and number texts.
#include "chart/axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace chart {
namespace {

constexpr double kLargest = 1e15;
constexpr int kMostTicks = 50;
constexpr double kFarthest = 1e300;
constexpr double kMostSpansOff = 1e6;

// Commas between the thousands of the integer part of a plain decimal text.
std::string group_thousands(std::string text) {
  std::size_t start = text[0] == '-' ? 1 : 0;
  std::size_t end = text.find_first_of(".e", start);
  if (end == std::string::npos) end = text.size();
  for (std::size_t k = end; k > start + 3; k -= 3) text.insert(k - 3, 1, ',');
  return text;
}

std::string without_minus_zero(std::string text) {
  if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  return text;
}

}  // namespace

void bound_span(double& low, double& high, double farthest) {
  if (!std::isfinite(low) || !std::isfinite(high) || low > high) {
    low = 0;
    high = 1;
  }
  low = std::clamp(low, -farthest, farthest);
  high = std::clamp(high, -farthest, farthest);
}

Axis nice_axis(double low, double high, int target) {
  Axis axis;
  // Beyond kFarthest no picture can tell values apart; clamped, the span stays finite.
  bound_span(low, high, kFarthest);
  if (low == high) {
    // A tenth of the value either side; 1 around 0, and around a value so near it that its
    // tenth is not a normal number (that of 1.5e-323 is 0, which would leave no span).
    double spread = std::fabs(low) * 0.1;
    if (!std::isnormal(spread)) spread = 1;
    low -= spread;
    high += spread;
  }
  if (target < 1) target = 1;
  double raw = (high - low) / target;
  double magnitude = std::pow(10, std::floor(std::log10(raw)));
  double step = 10 * magnitude;
  for (double f : {1.0, 2.0, 5.0}) {
    if (f * magnitude >= raw * (1 - 1e-9)) {
      step = f * magnitude;
      break;
    }
  }
  // Ends a rounding error past a tick stay on it.
  double first = std::floor(low / step + 1e-9);
  double last = std::ceil(high / step - 1e-9);
  // Ticks are counted in whole steps from first, exactly while first and last are below
  // 2^52; a span that narrow so far from 0 (1e17 to 1e17 + 16) gets its two ends.
  // (Steps that are not normal numbers, for spans nearly as narrow, may round the ends
  // onto one tick.)
  if (!std::isfinite(step) || step <= 0 || last - first > kMostTicks ||
      std::max(std::fabs(first), std::fabs(last)) > 0x1p52 || !(last * step > first * step)) {
    axis.low = low;
    axis.high = high;
    axis.step = high - low;
    axis.ticks = {low, high};
    axis.decimals = 0;
    return axis;
  }
  axis.step = step;
  axis.low = first * step;
  axis.high = last * step;
  for (double k = first; k <= last; ++k) axis.ticks.push_back(k * step);
  axis.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  return axis;
}

double axis_fraction(const Axis& axis, double value) {
  double fraction = (std::clamp(value, -kFarthest, kFarthest) - axis.low) / (axis.high - axis.low);
  return std::clamp(fraction, -kMostSpansOff, kMostSpansOff);
}

std::string format_number(double value, int decimals) {
  char buf[400];
  if (!std::isfinite(value)) return value != value ? "nan" : value > 0 ? "inf" : "-inf";
  if (std::fabs(value) >= kLargest) {
    std::snprintf(buf, sizeof buf, "%.3g", value);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return group_thousands(without_minus_zero(buf));
}

std::string format_significant(double value, int digits) {
  char buf[64];
  if (!std::isfinite(value)) return value != value ? "nan" : value > 0 ? "inf" : "-inf";
  double magnitude = std::fabs(value);
  if (magnitude >= kLargest || (magnitude < 1e-4 && magnitude > 0)) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    return without_minus_zero(buf);
  }
  int whole = magnitude == 0 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
  std::snprintf(buf, sizeof buf, "%.*f", std::max(0, digits - whole), value);
  std::string text = buf;
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return group_thousands(without_minus_zero(text));
}

}  // namespace chart
