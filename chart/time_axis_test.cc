/*
 * Checks the axis through its labels and its ticks, and the conversion from days to a calendar
 * date that the labels are made from. The table of spans fixes which step is chosen, from minutes
 * up to decades, and then holds each axis to the general rules: one label per tick, ends on ticks,
 * ticks ascending. The other two tests go to the limits, with huge spans, tiny targets and dates
 * far from 1970.
 */
#include "chart/time_axis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace chart {
namespace {

// This day is a Monday (19723 - 4 is 7 * 2817), so week ticks fall on it.
constexpr double k2024Jan1 = 19723;  // days since 1970-01-01
// Not exact in binary, so sums of hours land near the tick times rather than on them. The 12:30
// end below still adds no 13:00 tick, because ticks_of allows a small slack.
constexpr double kHour = 1.0 / 24;

// The target counts steps, not labels, so 8 allows nine labels. In the weeks case, steps of two
// days would need more than 20, while weeks from Jan 1 to Feb 26 make exactly 8.
TEST(TimeAxis, TicksOnTheFinestCalendarStepThatFits) {
  struct Case {
    const char* span;
    double low, high;
    int target;
    std::vector<std::string> labels;
  } cases[] = {
      {"hours",
       k2024Jan1 + 4 + 9.2 * kHour,
       k2024Jan1 + 4 + 14.8 * kHour,
       8,
       {"09:00", "10:00", "11:00", "12:00", "13:00", "14:00", "15:00"}},
      {"hours over midnight",
       k2024Jan1 + 3 + 20 * kHour,
       k2024Jan1 + 5 + 2 * kHour,
       8,
       {"18:00", "Jan 5", "06:00", "12:00", "18:00", "Jan 6", "06:00"}},
      {"half hours",
       k2024Jan1 + 10.25 * kHour,
       k2024Jan1 + 12.5 * kHour,
       6,
       {"10:00", "10:30", "11:00", "11:30", "12:00", "12:30"}},
      {"days",
       k2024Jan1 + 4,
       k2024Jan1 + 10,
       8,
       {"Jan 5", "Jan 6", "Jan 7", "Jan 8", "Jan 9", "Jan 10", "Jan 11"}},
      {"weeks from Monday",
       k2024Jan1 + 4,
       k2024Jan1 + 50,
       8,
       {"Jan 1", "Jan 8", "Jan 15", "Jan 22", "Jan 29", "Feb 5", "Feb 12", "Feb 19", "Feb 26"}},
      {"before 1970", -2, 1, 6, {"Dec 30", "12:00", "Dec 31", "12:00", "Jan 1", "12:00", "Jan 2"}},
      {"months",
       k2024Jan1 + 14,
       k2024Jan1 + 201,
       8,
       {"Jan 2024", "Feb 2024", "Mar 2024", "Apr 2024", "May 2024", "Jun 2024", "Jul 2024",
        "Aug 2024"}},
      {"quarters",
       k2024Jan1 + 14,
       20240,
       8,
       {"Jan 2024", "Apr 2024", "Jul 2024", "Oct 2024", "Jan 2025", "Apr 2025", "Jul 2025"}},
      {"years", 18230, k2024Jan1 + 74, 8, {"2019", "2020", "2021", "2022", "2023", "2024", "2025"}},
      {"decades",
       7425,
       k2024Jan1 + 74,
       8,
       {"1990", "1995", "2000", "2005", "2010", "2015", "2020", "2025"}},
      {"a century",
       -25567,
       k2024Jan1 + 74,
       8,
       {"1900", "1920", "1940", "1960", "1980", "2000", "2020", "2040"}},
      {"one instant: the day around it",
       k2024Jan1 + 4,
       k2024Jan1 + 4,
       8,
       {"12:00", "15:00", "18:00", "21:00", "Jan 5", "03:00", "06:00", "09:00", "12:00"}},
      {"not finite",
       NAN,
       1,
       8,
       {"Jan 1", "03:00", "06:00", "09:00", "12:00", "15:00", "18:00", "21:00", "Jan 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    TimeAxis axis = time_axis(c.low, c.high, c.target);
    EXPECT_EQ(axis.labels, c.labels);
    ASSERT_EQ(axis.ticks.size(), axis.labels.size());
    EXPECT_EQ(axis.ticks.front(), axis.low);
    EXPECT_EQ(axis.ticks.back(), axis.high);
    // A NaN end cannot be compared, and a single instant has no span to cover, so both skip this
    // check.
    if (std::isfinite(c.low) && c.low < c.high) {
      EXPECT_LE(axis.low, c.low);
      EXPECT_GE(axis.high, c.high);
    }
    for (std::size_t i = 1; i < axis.ticks.size(); ++i) {
      EXPECT_LT(axis.ticks[i - 1], axis.ticks[i]);
    }
  }
}

TEST(TimeAxis, FarEndsAndTinyTargetsStayBounded) {
  // The first element names std::tuple, which gives the plain braces after it their type. From
  // 1970 to the far limit, a target of 1 is first met by 500,000 years. The last span crosses year
  // 0, a tick of every year step, so it always needs two steps and falls back to a million years.
  for (auto [low, high, target] : {std::tuple{-1e300, 1e300, 8},
                                   {0.0, 1e9, 1},
                                   {k2024Jan1, k2024Jan1 + 1e-12, 8},
                                   {-1e8, 1e8, 1}}) {
    TimeAxis axis = time_axis(low, high, target);
    EXPECT_GE(axis.ticks.size(), 2u);
    // At most 1000 steps, and one more tick to close the last.
    EXPECT_LE(axis.ticks.size(), 1001u);
    EXPECT_LT(axis.low, axis.high);
    EXPECT_TRUE(std::isfinite(axis.low) && std::isfinite(axis.high));
  }
}

// Years are counted with a year 0, so the day before 0000-01-01 is in year -1. An instant of 2e9
// days gives the same date as 1e8, where the axis ends.
TEST(TimeAxis, CivilTimeOfAnInstant) {
  struct Case {
    double days;
    long long year;
    int month, day, minute;
  } cases[] = {
      {0, 1970, 1, 1, 0},
      {-1, 1969, 12, 31, 0},
      {k2024Jan1 + 59, 2024, 2, 29, 0},
      {k2024Jan1 + 0.5, 2024, 1, 1, 720},
      {k2024Jan1 - 1e-12, 2024, 1, 1, 0},  // a rounding error before midnight is midnight
      {-719468, 0, 3, 1, 0},
      {-719529, -1, 12, 31, 0},
      {-12000000, -30885, 2, 13, 0},
      // The axis's ends, far beyond the years a calendar library counts.
      {1e8, 275760, 9, 13, 0},
      {-1e8, -271821, 4, 20, 0},
      {2e9, 275760, 9, 13, 0},
      {NAN, 1970, 1, 1, 0},
  };
  for (const Case& c : cases) {
    CivilTime t = civil_time(c.days);
    EXPECT_EQ(t.year, c.year) << c.days;
    EXPECT_EQ(t.month, c.month) << c.days;
    EXPECT_EQ(t.day, c.day) << c.days;
    EXPECT_EQ(t.minute, c.minute) << c.days;
  }
}

}  // namespace
}  // namespace chart
