// Time axes: ticks on whole years, quarters, months, weeks, days, hours or minutes, chosen
// for the room there is, and labelled as calendars are ("2024", "Jan 2024", "Jan 5",
// "12:00"). Instants are days since 1970-01-01 (UTC), fractions for the time of day.
#pragma once

#include <string>
#include <vector>

namespace chart {

struct TimeAxis {
  double low = 0, high = 1;         // the ends, on ticks
  std::vector<double> ticks;        // ascending, from low to high
  std::vector<std::string> labels;  // one per tick
};

// An axis from at most low to at least high with the finest calendar step that gives at
// most target steps (at least 1). A single instant is widened to the day around it;
// non-finite ends give 1970-01-01..02, and ends beyond about ±270,000 years are taken at
// that limit.
TimeAxis time_axis(double low, double high, int target);

// The calendar day and time of an instant: its year, month (1..12), day (1..31) and the
// minutes since midnight (0..1439), rounded to the minute; taken at the axis's limits
// beyond them, and at 1970-01-01 when not finite.
struct CivilTime {
  long long year = 1970;
  int month = 1, day = 1, minute = 0;
};
CivilTime civil_time(double days);

}  // namespace chart
