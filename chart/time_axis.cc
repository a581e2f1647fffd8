// Calendar ticks: each step is a count of one calendar unit, tried from the finest up.
#include "chart/time_axis.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "chart/axis.h"

namespace chart {
namespace {

constexpr double kFarthest = 1e8;  // days, about 270,000 years
constexpr double kMinutesPerDay = 24 * 60;
constexpr double kEpsilon = 1e-9;
// 1970-01-05, the first Monday: weeks start on Mondays.
constexpr double kFirstMonday = 4;
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

long long floor_div(long long v, long long n) { return (v >= 0 ? v : v - n + 1) / n; }

// The proleptic Gregorian calendar repeats every 400 years, which are 146,097 days. The
// axis reaches beyond <chrono>'s years (up to ±32,767), so its days are taken to the
// 400 years from 1970 by whole cycles, and the cycles added back to the year.
constexpr long long kCycleYears = 400;
constexpr long long kCycleDays = 146097;

// Days since 1970-01-01 of a calendar day, and back.
long long days_from_civil(long long y, int m, int d) {
  long long cycles = floor_div(y - 1970, kCycleYears);
  std::chrono::year_month_day date{std::chrono::year{static_cast<int>(y - cycles * kCycleYears)},
                                   std::chrono::month{static_cast<unsigned>(m)},
                                   std::chrono::day{static_cast<unsigned>(d)}};
  return std::chrono::sys_days{date}.time_since_epoch().count() + cycles * kCycleDays;
}

CivilTime civil_from_days(long long z) {
  long long cycles = floor_div(z, kCycleDays);
  std::chrono::year_month_day date{
      std::chrono::sys_days{std::chrono::days{z - cycles * kCycleDays}}};
  CivilTime t;
  t.year = static_cast<int>(date.year()) + cycles * kCycleYears;
  t.month = static_cast<int>(unsigned(date.month()));
  t.day = static_cast<int>(unsigned(date.day()));
  return t;
}

enum class Unit { minute, day, month, year };

// A step: count units; minutes and days have a fixed length, months and years do not.
struct Step {
  Unit unit;
  long long count;
  double offset = 0;  // where fixed-length steps start counting (weeks: on a Monday)
};

constexpr Step kFixedSteps[] = {
    {Unit::minute, 1},
    {Unit::minute, 5},
    {Unit::minute, 10},
    {Unit::minute, 15},
    {Unit::minute, 30},
    {Unit::minute, 60},
    {Unit::minute, 120},
    {Unit::minute, 180},
    {Unit::minute, 360},
    {Unit::minute, 720},
    {Unit::day, 1},
    {Unit::day, 2},
    {Unit::day, 7, kFirstMonday},
    {Unit::month, 1},
    {Unit::month, 3},
    {Unit::month, 6},
};

// A month as a count of months since year 0, and its first day.
long long month_index(const CivilTime& t) { return t.year * 12 + (t.month - 1); }
double month_start(long long index) {
  long long year = index >= 0 ? index / 12 : (index - 11) / 12;
  return static_cast<double>(days_from_civil(year, static_cast<int>(index - year * 12) + 1, 1));
}

long long floor_to(long long v, long long n) { return floor_div(v, n) * n; }
long long ceil_to(long long v, long long n) { return -floor_to(-v, n); }

constexpr double kMostTicks = 1000;

// The ticks of step from the last at or before low to the first at or after high (at
// least two), or none when there would be more than kMostTicks.
std::vector<double> ticks_of(const Step& s, double low, double high) {
  std::vector<double> ticks;
  if (s.unit == Unit::minute || s.unit == Unit::day) {
    double length = (s.unit == Unit::minute ? 1 / kMinutesPerDay : 1.0) * double(s.count);
    double first = std::floor((low - s.offset) / length + kEpsilon);
    double last = std::max(first + 1, std::ceil((high - s.offset) / length - kEpsilon));
    if (last - first > kMostTicks) return ticks;
    for (double k = first; k <= last; ++k) ticks.push_back(s.offset + k * length);
    return ticks;
  }
  long long months = s.unit == Unit::year ? 12 * s.count : s.count;
  long long first = floor_to(month_index(civil_time(low)), months);
  CivilTime end = civil_time(high);
  long long last = month_index(end);
  if (month_start(last) < high - kEpsilon) ++last;
  last = std::max(first + months, ceil_to(last, months));
  if (double((last - first) / months) > kMostTicks) return ticks;
  for (long long m = first; m <= last; m += months) ticks.push_back(month_start(m));
  return ticks;
}

std::string label_of(const Step& s, double tick) {
  CivilTime t = civil_time(tick);
  char buf[64];
  if (s.unit == Unit::year) {
    std::snprintf(buf, sizeof buf, "%lld", t.year);
  } else if (s.unit == Unit::month) {
    std::snprintf(buf, sizeof buf, "%s %lld", kMonths[t.month - 1], t.year);
  } else if (s.unit == Unit::day || t.minute == 0) {
    std::snprintf(buf, sizeof buf, "%s %d", kMonths[t.month - 1], t.day);
  } else {
    std::snprintf(buf, sizeof buf, "%02d:%02d", t.minute / 60, t.minute % 60);
  }
  return buf;
}

}  // namespace

CivilTime civil_time(double days) {
  days = std::isfinite(days) ? std::clamp(days, -kFarthest, kFarthest) : 0;
  double day = std::floor(days);
  CivilTime t = civil_from_days(static_cast<long long>(day));
  // Rounded to the minute, so that a tick a rounding error before midnight is midnight.
  double minute = std::round((days - day) * kMinutesPerDay);
  if (minute >= kMinutesPerDay) return civil_from_days(static_cast<long long>(day) + 1);
  t.minute = static_cast<int>(minute);
  return t;
}

TimeAxis time_axis(double low, double high, int target) {
  bound_span(low, high, kFarthest);
  if (low == high) {
    low -= 0.5;
    high += 0.5;
  }
  target = std::max(target, 1);
  // The axis of step, when it has at most target steps or when any will do.
  auto take = [&](const Step& s, bool any) -> std::optional<TimeAxis> {
    std::vector<double> ticks = ticks_of(s, low, high);
    if (ticks.empty() || (!any && ticks.size() > static_cast<std::size_t>(target) + 1)) {
      return std::nullopt;
    }
    TimeAxis axis;
    axis.low = ticks.front();
    axis.high = ticks.back();
    for (double t : ticks) axis.labels.push_back(label_of(s, t));
    axis.ticks = std::move(ticks);
    return axis;
  };
  for (const Step& s : kFixedSteps) {
    if (auto axis = take(s, false)) return *axis;
  }
  // Years: 1, 2 or 5 times a power of ten, up to steps longer than the farthest end.
  constexpr long long kLongestYears = 1'000'000;
  for (long long power = 1; power < kLongestYears; power *= 10) {
    for (long long f : {1, 2, 5}) {
      if (auto axis = take({Unit::year, f * power}, false)) return *axis;
    }
  }
  return *take({Unit::year, kLongestYears}, true);
}

}  // namespace chart
