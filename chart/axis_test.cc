/*
 * Checks the axis and number-text functions through their returned values alone, with no fixture
 * or state shared between tests. Tables of inputs run through nice_axis, first for ordinary
 * ranges, then for NaN, infinite, reversed, huge and subnormal ends. The resulting axes also feed
 * axis_fraction, whose clamping must agree with that of the ends. The last test covers the two
 * formatters on rounding, signs, commas and the switch to exponents.
 */
#include "chart/axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace chart {
namespace {

TEST(NiceAxis, StepsOfOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double low, high;
    int target;
    double axis_low, axis_high, step;
    int decimals;
  } cases[] = {
      {0, 80, 4, 0, 80, 20, 0},
      {0, 73, 5, 0, 80, 20, 0},
      {0, 1, 5, 0, 1, 0.2, 1},
      {-37, 120, 5, -40, 120, 40, 0},
      {3.2, 3.9, 5, 3.2, 3.9, 0.1, 1},
      {0, 1234567, 5, 0, 1400000, 200000, 0},
      {-0.003, -0.001, 4, -0.003, -0.001, 0.0005, 4},
      {5, 5, 4, 4.5, 5.5, 0.5, 1},  // a single value is widened around it
      {0, 0, 4, -1, 1, 0.5, 1},
  };
  for (const Case& c : cases) {
    Axis a = nice_axis(c.low, c.high, c.target);
    SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
    // Dividing by the power of ten at or below the step leaves its leading factor: 0.0005 / 0.0001
    // is 5. The comparison needs a tolerance because neither number is exact in binary.
    double mantissa = a.step / std::pow(10, std::floor(std::log10(a.step)));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                std::fabs(mantissa - 5) < 1e-9)
        << a.step;
    // The ends are limits, not exact values: the axis must reach as far as both the data and the
    // row's ends, and may go further.
    EXPECT_LE(a.low, std::min(c.low, c.axis_low) + 1e-12);
    EXPECT_GE(a.high, std::max(c.high, c.axis_high) - 1e-12);
    EXPECT_NEAR(a.ticks.front(), a.low, 1e-12);
    EXPECT_NEAR(a.ticks.back(), a.high, 1e-12);
    // A step of 0.2 has a logarithm of about -0.7, floored to -1, so one decimal; a step of 20
    // would give -1 and is raised to 0.
    EXPECT_EQ(a.decimals, std::max(0, static_cast<int>(-std::floor(std::log10(a.step) + 1e-9))));
    EXPECT_LE(a.ticks.size(), static_cast<std::size_t>(2 * c.target + 2));
  }
}

TEST(NiceAxis, ExactCasesAndOddInput) {
  // 73 / 4 is 18.25, so 10 is too small and 20 is taken; 73 / 20 is 3.65, rounded up to 4 steps,
  // which ends the axis at 80.
  Axis a = nice_axis(0, 73, 4);
  EXPECT_EQ(a.step, 20);
  EXPECT_EQ(a.high, 80);
  EXPECT_EQ(a.ticks, (std::vector<double>{0, 20, 40, 60, 80}));
  Axis b = nice_axis(-37, 120, 4);
  EXPECT_EQ(b.step, 50);
  EXPECT_EQ(b.low, -50);
  EXPECT_EQ(b.high, 150);
  for (auto [low, high] : {std::pair{NAN, 1.0}, {0.0, INFINITY}, {3.0, 1.0}}) {
    Axis c = nice_axis(low, high, 5);
    EXPECT_EQ(c.low, 0);
    EXPECT_EQ(c.high, 1);
  }
  // Unclamped, this span would overflow to infinity; the ends are first brought to ±1e300.
  Axis huge = nice_axis(-1e308, 1e308, 5);
  EXPECT_FALSE(huge.ticks.empty());
  EXPECT_LE(huge.ticks.size(), 60u);
  // Far from 0 a narrow span has more steps below it than a double counts one by one.
  for (auto [low, high] : {std::pair{1e17, 1e17 + 16}, {-1e17 - 16, -1e17}, {9e15, 9e15 + 4}}) {
    // For 1e17 the step is 5 and the first tick index 2e16, above 2^52, so the axis falls back to
    // its two given ends.
    Axis far = nice_axis(low, high, 5);
    EXPECT_LE(far.ticks.size(), 60u) << low;
    EXPECT_LE(far.low, low);
    EXPECT_GE(far.high, high);
  }
}

// Whatever the values, an axis has a span a picture can divide by, holding them.
TEST(NiceAxis, EveryAxisHasAPositiveFiniteSpan) {
  const double smallest = 5e-324, largest = 1.7976931348623157e308, least_normal = 0x1p-1022;
  const std::pair<double, double> spans[] = {
      {1.5e-323, 1.5e-323},
      {smallest, smallest},
      {-smallest, -smallest},
      {-smallest, smallest},
      {smallest, 2 * smallest},
      {1e-310, 2e-310},
      {least_normal, least_normal},
      {3e-307, 3e-307},
      {0, 0},
      {1, 1},
      {-7, -7},
      {1e17, 1e17},
      {1e300, 1e300},
      {largest, largest},
      {-largest, -largest},
      {-largest, largest},
      {1, 1 + 2.220446049250313e-16},
  };
  for (auto [low, high] : spans) {
    for (int target : {1, 5, 50}) {
      SCOPED_TRACE(std::to_string(target) + " steps over " + std::to_string(low) + ".." +
                   std::to_string(high));
      // From 5e-324 to twice that, the step underflows to 0, and only the fallback to the two ends
      // keeps the span positive.
      Axis a = nice_axis(low, high, target);
      double span = a.high - a.low;
      EXPECT_TRUE(std::isfinite(span) && span > 0) << span;
      EXPECT_FALSE(a.ticks.empty());
      for (double t : a.ticks) EXPECT_TRUE(std::isfinite((t - a.low) / span)) << t;
      for (double v : {low, high}) {
        // On the axis, but for a rounding error (larger where the step is subnormal).
        double at = (std::clamp(v, -1e300, 1e300) - a.low) / span;
        EXPECT_TRUE(at > -1e-9 && at < 1 + 1e-9) << at;
      }
    }
  }
  // A tenth of the value either side, or 1 where that tenth is not a normal number.
  EXPECT_EQ(nice_axis(1.5e-323, 1.5e-323, 4).ticks, (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
  EXPECT_EQ(nice_axis(0, 0, 4).ticks, (std::vector<double>{-1, -0.5, 0, 0.5, 1}));
  EXPECT_EQ(nice_axis(10, 10, 2).ticks, (std::vector<double>{9, 10, 11}));
}

// On 0..10, 1e7 lies exactly a million spans along, the limit; larger values stop there too. NaN
// passes through both clamps, since its comparisons are false.
TEST(AxisFraction, IsFiniteForEveryValueButNan) {
  Axis a = nice_axis(0, 10, 5);
  const double largest = 1.7976931348623157e308;
  const std::pair<double, double> cases[] = {
      {0, 0},         {5, 0.5},          {10, 1},      {-10, -1},
      {largest, 1e6}, {-INFINITY, -1e6}, {1e300, 1e6}, {1e7, 1e6},
  };
  for (auto [value, fraction] : cases) EXPECT_EQ(axis_fraction(a, value), fraction) << value;
  EXPECT_TRUE(std::isnan(axis_fraction(a, NAN)));
  // Past ±1e300, as far as the ends of an axis go.
  Axis widest = nice_axis(-largest, largest, 5);
  EXPECT_EQ(axis_fraction(widest, largest), axis_fraction(widest, 1e300));
  EXPECT_EQ(axis_fraction(widest, -INFINITY), axis_fraction(widest, -1e300));
  EXPECT_TRUE(axis_fraction(widest, largest) <= 1);
}

TEST(FormatNumber, ThousandsSeparatorsAndDecimals) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0, 0, "0"},          {-0.0, 1, "0.0"},         {-0.04, 1, "0.0"},
      {999, 0, "999"},      {1000, 0, "1,000"},       {-1234567.25, 2, "-1,234,567.25"},
      {10000, 0, "10,000"}, {0.5, 1, "0.5"},          {123456, 0, "123,456"},
      {1e15, 0, "1e+15"},   {-2.5e20, 0, "-2.5e+20"},
  };
  // -0.04 to one decimal prints as "-0.0" and loses its sign because no nonzero digit is left.
  // From 1e15 up the decimals argument is not used.
  for (const Case& c : cases) EXPECT_EQ(format_number(c.value, c.decimals), c.text) << c.value;
  // Five digits before the point leave 4 - 5 decimals, raised to 0, so the whole part is kept in
  // full.
  EXPECT_EQ(format_significant(12345.678, 4), "12,346");
  EXPECT_EQ(format_significant(0.00123456, 3), "0.00123");
  EXPECT_EQ(format_significant(-0.0, 4), "0");
  EXPECT_EQ(format_significant(1.5e20, 4), "1.5e+20");
  EXPECT_EQ(format_significant(2.5e-7, 3), "2.5e-07");
  // Four decimals are printed first, "0.5000", then the trailing zeros are dropped; -1500 below
  // has no point, so its zeros stay.
  EXPECT_EQ(format_significant(0.5, 4), "0.5");
  EXPECT_EQ(format_significant(-1500, 4), "-1,500");
  EXPECT_EQ(format_significant(0.9871, 3), "0.987");
}

}  // namespace
}  // namespace chart
