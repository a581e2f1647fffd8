// Value axes on "nice" steps, and numbers written for people: 1, 2 or 5 × 10^n between
// ticks, thousands separated by commas.
#pragma once

#include <string>
#include <vector>

namespace chart {

struct Axis {
  double low = 0, high = 1;  // the ends, on ticks
  double step = 1;
  int decimals = 0;  // that the tick labels need
  std::vector<double> ticks;
};

// An axis from at most low to at least high with about target steps (at least 1), whose
// span (high - low) is always positive and finite. An empty span (low == high) is widened
// around the value (by 1 where a tenth of it is 0 or subnormal); non-finite ends give
// 0..1, and ends beyond ±1e300 are taken as ±1e300.
Axis nice_axis(double low, double high, int target);

// How far along the axis value lies, as a fraction of its span from low (0) to high (1):
// finite for every value but NaN, a value beyond ±1e300 taken as ±1e300 as the ends are,
// and at most a million spans off either end.
double axis_fraction(const Axis& axis, double value);

// The ends of an axis made safe to divide: a non-finite or reversed pair becomes 0..1, and
// each end is taken at most farthest from 0.
void bound_span(double& low, double& high, double farthest);

// The number with exactly decimals decimals and commas between thousands ("-1,234.5");
// -0 is "0". Magnitudes from 1e15 up are written with an exponent.
std::string format_number(double value, int decimals);
// The number to significant digits ("0.001234", "12,350", "1.5e+20"); -0 is "0".
std::string format_significant(double value, int digits);

}  // namespace chart
