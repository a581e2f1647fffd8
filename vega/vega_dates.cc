// The date reader in Vega: each form a regular expression whose groups give the year,
// month, day and the rest; the rest read as a time and zone by another; the day counted
// with the same integer arithmetic as data/lang/date.cc, which doubles hold exactly.
#include "vega/vega_dates.h"

#include <string_view>

namespace vega {

namespace {

// A date travels through these expressions as [days since 1970-01-01, nanoseconds into that day],
// or as null. This length of a day is kept as text because it is spliced into the expressions;
// 8.64e13 is far below 2^53, so sums of a few days' nanoseconds stay exact in doubles.
constexpr std::string_view kNanosPerDay = "86400000000000";

// The forms, in the order data::read_date tries them; each ends with the rest as a group.
constexpr std::string_view kIsoDay =
    R"(/^([0-9]{4})([-\/])([0-9]{2})\2([0-9]{2})(?![0-9])([\s\S]*)$/)";
// Tried only after the full day form, so "2024-01-5", whose day has one digit, matches here with
// "-5" left as the rest. That rest starts with neither a space nor T, so the text ends up null
// rather than as January.
constexpr std::string_view kIsoMonth = R"(/^([0-9]{4})-([0-9]{2})(?![0-9])([\s\S]*)$/)";
// All eight digits form one group that vega_date_of splits by arithmetic; the lookahead keeps a
// longer run of digits from being read as a date.
constexpr std::string_view kEightDigits = R"(/^([0-9]{8})(?![0-9])([\s\S]*)$/)";
#define GRF_MONTH_NAME                                                                  \
  "(jan|january|feb|february|mar|march|apr|april|may|jun|june|jul|july|aug|august|sep|" \
  "september|oct|october|nov|november|dec|december)"
// Groups: 1 name, 2 day, 3 year, 4 rest. The day-first form swaps 1 and 2, so the numbers passed
// to named_parts must change with either pattern.
constexpr std::string_view kMonthFirst =
    "/^" GRF_MONTH_NAME R"([ \t]+([0-9]{1,2}),?[ \t]+([0-9]{4})(?![0-9])([\s\S]*)$/i)";
constexpr std::string_view kDayFirst =
    R"(/^([0-9]{1,2})[ \t]+)" GRF_MONTH_NAME R"([ \t]+([0-9]{4})(?![0-9])([\s\S]*)$/i)";
#undef GRF_MONTH_NAME
// Groups: 1 and 3 are the day and month in an order the text alone does not settle, 4 the year, 5
// the rest. \2 demands the same separator twice, so "5/1-2024" does not match.
constexpr std::string_view kOrdered =
    R"(/^([0-9]{1,2})([\/.-])([0-9]{1,2})\2([0-9]{4})(?![0-9])([\s\S]*)$/)";
// A time and zone, to the end: hour, minute, second, fraction, the zone's sign, hours and
// minutes.
constexpr std::string_view kTime =
    R"(/^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:[.]([0-9]+))?)?[ \t]*(?:Z|([-+])([0-9]{2}):?([0-9]{2}))?[ \t]*$/)";

// Works because every form is anchored at both ends: the match is the whole text, so replacing it
// leaves just the group. A text that does not match comes back unchanged, so test the form first.
std::string group(const std::string& text, std::string_view form, int n) {
  return "replace(" + text + ", " + std::string(form) + ", '$" + std::to_string(n) + "')";
}

// The leading '0' turns an optional group that took no part, such as missing seconds, into 0
// instead of the null toNumber gives for an empty text; it does not change other digits ("08"
// becomes "008", still 8).
std::string number_group(const std::string& text, std::string_view form, int n) {
  return "toNumber('0' + " + group(text, form, n) + ")";
}

// [year, month, day, rest] of a form whose groups are given by number (0: the day is 1).
std::string parts(const std::string& t, std::string_view form, int year, int month, int day,
                  int rest) {
  return "[" + number_group(t, form, year) + ", " + number_group(t, form, month) + ", " +
         (day == 0 ? std::string("1") : number_group(t, form, day)) + ", " + group(t, form, rest) +
         "]";
}

// A month's name (any case, full or three letters) as its number.
std::string month_number(const std::string& name) {
  // Each name takes three letters of the list, so "March" is found at 6 and gives 6 / 3 + 1 = 3.
  // An unknown name would give a wrong number, but the patterns admit only real ones.
  return "(indexof('janfebmaraprmayjunjulaugsepoctnovdec', substring(lower(" + name +
         "), 0, 3)) / 3 + 1)";
}

std::string named_parts(const std::string& t, std::string_view form, int name, int day, int year,
                        int rest) {
  return "[" + number_group(t, form, year) + ", " + month_number(group(t, form, name)) + ", " +
         number_group(t, form, day) + ", " + group(t, form, rest) + "]";
}

std::string floor_of(const std::string& e) { return "floor(" + e + ")"; }

// Days since 1970-01-01 of a day given as numbers (expressions without side effects).
std::string days_from_civil(const std::string& y, const std::string& m, const std::string& d) {
  // The year is counted from March, so a leap day falls at its end and January and February belong
  // to the year before. For 2024-01-05: yy 2023, era 5, yoe 23, doy 306 + 5 - 1 = 310, doe 8710,
  // and 5 * 146097 + 8710 - 719468 = 19727. Floor, not truncation, keeps January of year 0 right,
  // where yy is -1.
  std::string yy = "(" + y + " - (" + m + " <= 2 ? 1 : 0))";
  std::string era = floor_of(yy + " / 400");
  std::string yoe = "(" + yy + " - " + era + " * 400)";
  std::string doy = "(" +
                    floor_of("(153 * (" + m + " > 2 ? " + m + " - 3 : " + m + " + 9) + 2) / 5") +
                    " + " + d + " - 1)";
  std::string doe = "(" + yoe + " * 365 + " + floor_of(yoe + " / 4") + " - " +
                    floor_of(yoe + " / 100") + " + " + doy + ")";
  return "(" + era + " * 146097 + " + doe + " - 719468)";
}

// Whether y, m, d (numbers) make a real day of the years 0 to 9999.
std::string real_day(const std::string& y, const std::string& m, const std::string& d) {
  // The arguments are spliced in without parentheses, so pass references or plain numbers: a sum
  // would bind wrongly to the %.
  std::string leap = "((" + y + " % 4 === 0 && " + y + " % 100 !== 0) || " + y + " % 400 === 0)";
  std::string last = "(" + m + " === 2 ? (" + leap + " ? 29 : 28) : " + m + " === 4 || " + m +
                     " === 6 || " + m + " === 9 || " + m + " === 11 ? 30 : 31)";
  return "(" + y + " >= 0 && " + y + " <= 9999 && " + m + " >= 1 && " + m + " <= 12 && " + d +
         " >= 1 && " + d + " <= " + last + ")";
}

// [year, month, day] of a day number (a reference to a number, not null).
std::string civil_of(const std::string& day, const VegaStepAdder& step) {
  // The inverse of days_from_civil. Values used repeatedly become steps, as splicing their text in
  // again would multiply its length. For 19727: era 5 and doe 8710, then yoe 23, then doy 310 and
  // mp 10 (months since March), which give [2024, 1, 5].
  std::string z = "(" + day + " + 719468)";
  std::string a = step("[" + floor_of(z + " / 146097") + ", " + z + " - " +
                       floor_of(z + " / 146097") + " * 146097]");
  std::string era = a + "[0]", doe = a + "[1]";
  std::string b =
      step("[" + era + ", " + doe + ", " +
           floor_of("(" + doe + " - " + floor_of(doe + " / 1460") + " + " +
                    floor_of(doe + " / 36524") + " - " + floor_of(doe + " / 146096") + ") / 365") +
           "]");
  std::string yoe = b + "[2]";
  std::string doy = "(" + b + "[1] - (365 * " + yoe + " + " + floor_of(yoe + " / 4") + " - " +
                    floor_of(yoe + " / 100") + "))";
  std::string c = step("[" + b + "[0], " + yoe + ", " + doy + ", " +
                       floor_of("(5 * " + doy + " + 2) / 153") + "]");
  std::string mp = c + "[3]";
  std::string month = "(" + mp + " < 10 ? " + mp + " + 3 : " + mp + " - 9)";
  return step("[" + c + "[1] + " + c + "[0] * 400 + (" + month + " <= 2 ? 1 : 0), " + month + ", " +
              c + "[2] - " + floor_of("(153 * " + mp + " + 2) / 5") + " + 1]");
}

// A number below 10^width with its leading zeros.
std::string padded(const std::string& n, int width) {
  // Adding 10^width puts a 1 in front that substring drops: 5 at width 2 becomes 105, then "05". A
  // larger number would lose its leading digit.
  return "substring((" + std::string("1") + std::string(static_cast<std::size_t>(width), '0') +
         " + " + n + ") + '', 1)";
}

}  // namespace

std::string vega_date_of(const std::string& text, const VegaDateReading& how,
                         const VegaStepAdder& step) {
  // Trimming here lets the patterns anchor at the first character, and leaves no trailing blanks
  // after the day.
  std::string t =
      step("(" + text + " == null ? null : replace(" + text + ", /^[ \\t]+|[ \\t]+$/g, ''))");
  // The forms make one chain of conditionals in which the first match wins, even if its day later
  // proves unreal; no later form is then tried.
  std::string forms = "test(" + std::string(kIsoDay) + ", " + t + ") ? " +
                      parts(t, kIsoDay, 1, 3, 4, 5) + " : test(" + std::string(kIsoMonth) + ", " +
                      t + ") ? " + parts(t, kIsoMonth, 1, 2, 0, 3);
  if (how.eight_digits) {
    std::string all = number_group(t, kEightDigits, 1);
    // 20240105 gives 2024, then 202401 % 100 = 1, then 5.
    forms += " : test(" + std::string(kEightDigits) + ", " + t + ") ? [" +
             floor_of(all + " / 10000") + ", " + floor_of(all + " / 100") + " % 100, " + all +
             " % 100, " + group(t, kEightDigits, 2) + "]";
  }
  forms += " : test(" + std::string(kMonthFirst) + ", " + t + ") ? " +
           named_parts(t, kMonthFirst, 1, 2, 3, 4) + " : test(" + std::string(kDayFirst) + ", " +
           t + ") ? " + named_parts(t, kDayFirst, 2, 1, 3, 4);
  if (!how.order.empty()) {
    std::string first = number_group(t, kOrdered, 1), second = number_group(t, kOrdered, 3);
    std::string o = "(" + how.order + ")";
    // The order is itself an expression, evaluated in the chart: 0 turns this form off, 1 puts the
    // day first, any other number the month. "05/01/2024" is 5 January under 1 and May 1 under 2.
    forms += " : " + o + " !== 0 && test(" + std::string(kOrdered) + ", " + t + ") ? [" +
             number_group(t, kOrdered, 4) + ", " + o + " === 1 ? " + second + " : " + first + ", " +
             o + " === 1 ? " + first + " : " + second + ", " + group(t, kOrdered, 5) + "]";
  }
  // A null order makes the whole result null, even for an ISO text that would not need it.
  std::string null_order = how.order.empty() ? "" : " || (" + how.order + ") == null";
  std::string p = step("(" + t + " == null" + null_order + " ? null : " + forms + " : null)");
  std::string q = step("(" + p + " == null || !" + real_day(p + "[0]", p + "[1]", p + "[2]") +
                       " ? null : " + p + ")");
  // After the day: nothing, or a space or T and what follows, a time when it starts as one.
  std::string rest = q + "[3]";
  std::string r = step("(" + q + " == null ? null : " + rest + " === '' ? '' : !test(/^[ T]/, " +
                       rest + ") ? null : replace(substring(" + rest + ", 1), /^[ \\t]+/, ''))");
  std::string h = number_group(r, kTime, 1), mi = number_group(r, kTime, 2),
              s = number_group(r, kTime, 3), zh = number_group(r, kTime, 6),
              zm = number_group(r, kTime, 7);
  // Padding on the right before cutting to nine digits makes ".25" 250000000 nanoseconds and a
  // missing fraction 0; digits past the ninth are dropped.
  std::string fraction = "toNumber(substring(" + group(r, kTime, 4) + " + '000000000', 0, 9))";
  // A zone ahead of UTC is subtracted to reach UTC: 10:30+02:00 is 08:30. Without a zone the
  // offset is 0, so the sign does not matter.
  std::string sign = "(" + group(r, kTime, 5) + " === '+' ? -1 : 1)";
  // A rest that does not start like a time is ignored and gives midnight, as in "2024-01-05 noon".
  // One that starts like a time must match to the end, so "10:30x" makes the date null.
  std::string time = step("(" + r + " == null ? null : !test(/^[0-9][0-9]?:/, " + r +
                          ") ? [0, 0, 0, 0, 1, 0, 0] : test(" + std::string(kTime) + ", " + r +
                          ") ? [" + h + ", " + mi + ", " + s + ", " + fraction + ", " + sign +
                          ", " + zh + ", " + zm + "] : null)");
  std::string ok_time = "(" + time + "[0] <= 23 && " + time + "[1] <= 59 && " + time +
                        "[2] <= 59 && " + time + "[5] <= 23 && " + time + "[6] <= 59)";
  std::string nanos = "((" + time + "[0] * 60 + " + time + "[1]) * 60 + " + time +
                      "[2]) * 1000000000 + " + time + "[3] + " + time + "[4] * (" + time +
                      "[5] * 60 + " + time + "[6]) * 60000000000";
  std::string u = step("(" + time + " == null || !" + ok_time + " ? null : [" +
                       days_from_civil(q + "[0]", q + "[1]", q + "[2]") + ", " + nanos + "])");
  std::string day = std::string(kNanosPerDay);
  // The offset is below 24 hours, so one day's carry is enough: 01:00+02:00 on day 19727 becomes
  // 23:00 on day 19726.
  std::string v = step("(" + u + " == null ? null : " + u + "[1] < 0 ? [" + u + "[0] - 1, " + u +
                       "[1] + " + day + "] : " + u + "[1] >= " + day + " ? [" + u + "[0] + 1, " +
                       u + "[1] - " + day + "] : " + u + ")");
  // Checked after the carry, since a zone can push a real day outside 0000-01-01 to 9999-12-31,
  // the two bounds here.
  return step("(" + v + " == null || " + v + "[0] < -719528 || " + v +
              "[0] > 2932896 ? null : " + v + ")");
}

std::string vega_date_from_parts(const std::string& year, const std::string& month,
                                 const std::string& day, const VegaStepAdder& step) {
  std::string whole;
  for (const std::string* n : {&year, &month, &day}) {
    // Fractions, NaN and huge values fail here and give null. Nothing rolls over: 30 February is
    // null too, by real_day.
    whole += (whole.empty() ? "" : " && ") + *n + " != null && " + *n + " === floor(" + *n +
             ") && abs(" + *n + ") < 1e9";
  }
  return step("(" + whole + " && " + real_day(year, month, day) + " ? [" +
              days_from_civil(year, month, day) + ", 0] : null)");
}

std::string vega_date_part(const std::string& date, data::DatePart part,
                           const VegaStepAdder& step) {
  using data::DatePart;
  std::string d = date + "[0]", n = date + "[1]";
  auto guarded = [&](const std::string& e) {
    return step("(" + date + " == null ? null : " + e + ")");
  };
  // Monday is 1 and Sunday 7. Day 0, a Thursday, gives (0 + 7 + 3) % 7 + 1 = 4; the added 7 is for
  // days before 1970, whose remainder is negative in JavaScript.
  std::string weekday = "((" + d + " % 7 + 7 + 3) % 7 + 1)";
  // The parts of the civil date: [year, month, day].
  auto civil = [&] { return civil_of("(" + date + " == null ? 0 : " + d + ")", step); };
  switch (part) {
    case DatePart::kWeekday:
      return guarded(weekday);
    case DatePart::kHour:
      return guarded(floor_of(n + " / 3600000000000"));
    case DatePart::kDays:
      // Fractional days: 10:30 on day 19727 is 19727.4375.
      return guarded(d + " + " + n + " / " + std::string(kNanosPerDay));
    case DatePart::kWeek: {
      // The week holding the date's Thursday is the week of that Thursday's year.
      std::string thursday = guarded(d + " - " + weekday + " + 4");
      std::string of_thursday = civil_of("(" + thursday + " == null ? 0 : " + thursday + ")", step);
      // Monday 2024-12-30 has its Thursday on 2025-01-02, one day after that year's first, so it
      // is in week 1.
      return guarded(floor_of("(" + thursday + " - " +
                              days_from_civil(of_thursday + "[0]", "1", "1") + ") / 7") +
                     " + 1");
    }
    case DatePart::kYear:
      return guarded(civil() + "[0]");
    case DatePart::kMonth:
      return guarded(civil() + "[1]");
    case DatePart::kDay:
      return guarded(civil() + "[2]");
    case DatePart::kQuarter:
      break;
  }
  // Only the quarter gets here: May gives floor(4 / 3) + 1 = 2.
  return guarded(floor_of("(" + civil() + "[1] - 1) / 3") + " + 1");
}

std::string vega_date_text(const std::string& date, const VegaStepAdder& step) {
  std::string civil = civil_of("(" + date + " == null ? 0 : " + date + "[0])", step);
  std::string n = date + "[1]";
  std::string fraction = "(" + n + " % 1000000000)";
  // The end position for substring, one past the digits because of the leading 1: 3, 6 or 9
  // digits, the fewest of these that lose nothing. 250000000 is written ".250".
  std::string digits =
      "(" + fraction + " % 1000000 === 0 ? 4 : " + fraction + " % 1000 === 0 ? 7 : 10)";
  std::string time = "'T' + " + padded(floor_of(n + " / 3600000000000"), 2) + " + ':' + " +
                     padded(floor_of(n + " / 60000000000") + " % 60", 2) + " + ':' + " +
                     padded(floor_of(n + " / 1000000000") + " % 60", 2) + " + (" + fraction +
                     " === 0 ? '' : '.' + substring((1000000000 + " + fraction + ") + '', 1, " +
                     digits + "))";
  // At exactly midnight only the day is written, so a text with an explicit 00:00 does not get its
  // time back.
  return step("(" + date + " == null ? null : " + padded(civil + "[0]", 4) + " + '-' + " +
              padded(civil + "[1]", 2) + " + '-' + " + padded(civil + "[2]", 2) + " + (" + n +
              " === 0 ? '' : " + time + "))");
}

}  // namespace vega
