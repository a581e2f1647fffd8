/*
 * Checks the date functions mostly through one round trip: a helper reads a text and writes the
 * resulting instant back, so a single expected string covers both the day and the time of day.
 * Tables of cases pair accepted spellings with near misses, with the reader's two options at their
 * defaults first and then set. The later tests work on the instant itself, comparing its calendar
 * parts, its day number and its order in time.
 */
#include "data/lang/date.h"

#include <gtest/gtest.h>

#include <string>

namespace data {
namespace {

// What read_date makes of a text: DATE's form of the instant, or "-" when it is no date.
std::string read(std::string_view text, DateOrder order = DateOrder::kNone,
                 bool eight_digits = false) {
  DateTime d;
  // The mark for a refusal cannot be confused with a date, since a written date starts with its
  // four-digit year.
  if (!read_date(text, d, order, eight_digits)) return "-";
  char buffer[kDateTextSize];
  // The view points into the local buffer, so it is copied into a string before the buffer goes
  // away.
  return std::string(date_text(d, buffer));
}

struct Case {
  std::string_view text;
  std::string_view shown;
};

TEST(Date, ReadsEveryFormAndRefusesTheRest) {
  // The near misses stop at different checks. "2024-01-5" first passes as the month form 2024-01,
  // and is then refused because a '-' follows instead of a space or T. "2024-01-01T00:30+01:00"
  // gives minus 30 minutes, so the day steps back by one and the time becomes 23:30.
  static constexpr Case kCases[] = {
      // Each form.
      {"2024-01-05", "2024-01-05"},
      {"2024/01/05", "2024-01-05"},
      {"2024-02", "2024-02-01"},
      {"Jan 5 2024", "2024-01-05"},
      {"jan 5, 2024", "2024-01-05"},
      {"5 JAN 2024", "2024-01-05"},
      {"January 5, 2024", "2024-01-05"},
      {"September 30 1999", "1999-09-30"},
      {"  2024-01-05\t", "2024-01-05"},
      {"0000-01-01", "0000-01-01"},
      {"9999-12-31", "9999-12-31"},
      // Times, their fractions and zones.
      {"2024-01-05 10:30", "2024-01-05T10:30:00"},
      {"2024-01-05T10:30:15", "2024-01-05T10:30:15"},
      {"2015/01/01 01:00:00", "2015-01-01T01:00:00"},
      {"2024-01-05 9:05", "2024-01-05T09:05:00"},
      {"2024-01-05T00:00:00", "2024-01-05"},
      {"2024-01-05T10:30:00.25", "2024-01-05T10:30:00.250"},
      {"2024-01-05T10:30:00.000001", "2024-01-05T10:30:00.000001"},
      {"2024-01-05T10:30:00.1234567891", "2024-01-05T10:30:00.123456789"},
      {"2024-01-05T10:30Z", "2024-01-05T10:30:00"},
      {"2024-01-05T10:30+02:00", "2024-01-05T08:30:00"},
      {"2024-01-05 10:30 -0130", "2024-01-05T12:00:00"},
      {"2024-01-01T00:30+01:00", "2023-12-31T23:30:00"},
      {"2024-12-31T23:30-01:00", "2025-01-01T00:30:00"},
      {"Jan 5 2024 10:30", "2024-01-05T10:30:00"},
      // Anything after a space or T that does not start as a time is ignored.
      {"2024-02-29T10", "2024-02-29"},
      {"2024-01-05 (Friday)", "2024-01-05"},
      // Not real days or times.
      {"2023-02-29", "-"},
      {"1900-02-29", "-"},
      {"2000-02-29", "2000-02-29"},
      {"2024-04-31", "-"},
      {"2024-13-01", "-"},
      {"2024-00-10", "-"},
      {"Feb 30 2024", "-"},
      {"2024-01-05 24:00", "-"},
      {"2024-01-05 10:60", "-"},
      {"2024-01-05 10:30:60", "-"},
      {"2024-01-05 10:3", "-"},
      {"2024-01-05 10:30:00.", "-"},
      {"2024-01-05 10:30 PM", "-"},
      {"2024-01-05T10:30+01", "-"},
      {"2024-01-05T10:30+24:00", "-"},
      {"0000-01-01T00:30+01:00", "-"},
      {"9999-12-31T23:30-01:00", "-"},
      // Not dates at all.
      {"", "-"},
      {"2024", "-"},
      {"2024-1-05", "-"},
      {"2024-01-5", "-"},
      {"2024-01-01x", "-"},
      {"2024/01", "-"},
      {"2024-01-05-", "-"},
      {"20240105", "-"},
      {"Jun 2024", "-"},
      {"Sept 5 2024", "-"},
      {"5 Jan 24", "-"},
      {"Jan 5 20245", "-"},
      // Ambiguous without an order.
      {"05/01/2024", "-"},
      {"5.1.2024", "-"},
  };
  // The text is added to the message because a failure inside the loop would otherwise not tell
  // which case it was.
  for (const Case& c : kCases) EXPECT_EQ(read(c.text), c.shown) << c.text;
}

TEST(Date, ReadsDayMonthYearInTheOrderGiven) {
  struct Ordered {
    std::string_view text;
    std::string_view day_first, month_first;
  };
  // With an order given there is no fallback to the other one: "25-12-2024" read month first has
  // month 25 and is refused. The ISO row reads alike under both, since that form is tried before
  // the ordered one.
  static constexpr Ordered kCases[] = {
      {"05/01/2024", "2024-01-05", "2024-05-01"},
      {"5.1.2024 10:30", "2024-01-05T10:30:00", "2024-05-01T10:30:00"},
      {"25-12-2024", "2024-12-25", "-"},
      {"12/25/2024", "-", "2024-12-25"},
      {"5/1-2024", "-", "-"},
      {"5/1/24", "-", "-"},
      {"2024-01-05", "2024-01-05", "2024-01-05"},
  };
  for (const Ordered& c : kCases) {
    EXPECT_EQ(read(c.text, DateOrder::kDayMonthYear), c.day_first) << c.text;
    EXPECT_EQ(read(c.text, DateOrder::kMonthDayYear), c.month_first) << c.text;
  }
}

// Seven and nine digits are both refused, so the option does not take the first eight of a longer
// number. In "20240105.5" the eight digits are read, but a '.' may not follow a date.
TEST(Date, ReadsEightDigitsOnlyWhenAsked) {
  EXPECT_EQ(read("20240105", DateOrder::kNone, true), "2024-01-05");
  EXPECT_EQ(read("20240105 10:00", DateOrder::kNone, true), "2024-01-05T10:00:00");
  EXPECT_EQ(read("20240230", DateOrder::kNone, true), "-");
  EXPECT_EQ(read("2024010", DateOrder::kNone, true), "-");
  EXPECT_EQ(read("202401051", DateOrder::kNone, true), "-");
  EXPECT_EQ(read("20240105.5", DateOrder::kNone, true), "-");
}

TEST(Date, GivesItsParts) {
  struct Parts {
    std::string_view text;
    int quarter, weekday, week, hour;
    double days;
  };
  // For 2021-01-03, a Sunday with day number 18630, the Thursday of its week is 18630 - 7 + 4 =
  // 18627, which is 2020-12-31. That is 365 days after 2020-01-01, and 365 / 7 + 1 gives week 53.
  static constexpr Parts kCases[] = {
      {"1970-01-01", 1, 4, 1, 0, 0},
      {"1970-01-02T12:00", 1, 5, 1, 12, 1.5},
      {"1969-12-31T18:00", 4, 3, 1, 18, -0.25},
      {"2024-01-01", 1, 1, 1, 0, 19723},
      {"2021-01-03", 1, 7, 53, 0, 18630},  // in the last ISO week of 2020
      {"2020-12-31", 4, 4, 53, 0, 18627},
      {"2019-12-30", 4, 1, 1, 0, 18260},  // in the first ISO week of 2020
      {"2024-09-30T23:59", 3, 1, 40, 23, 19996 + 1439.0 / 1440},
      {"0000-03-01", 1, 3, 9, 0, -719468},
  };
  for (const Parts& c : kCases) {
    DateTime d;
    // An assertion that ends the test, since the parts of a date that was not read would mean
    // nothing.
    ASSERT_TRUE(read_date(c.text, d)) << c.text;
    EXPECT_EQ(date_quarter(d), c.quarter) << c.text;
    EXPECT_EQ(date_weekday(d), c.weekday) << c.text;
    EXPECT_EQ(date_iso_week(d), c.week) << c.text;
    EXPECT_EQ(date_hour(d), c.hour) << c.text;
    EXPECT_DOUBLE_EQ(date_days(d), c.days) << c.text;
    // Taking the date apart and building it again must give the same day number, which ties the
    // two conversions to each other, also before 1970.
    CivilDate civil = civil_date(d);
    DateTime again;
    ASSERT_TRUE(date_from_parts(civil.year, civil.month, civil.day, again));
    EXPECT_EQ(again.day, d.day) << c.text;
  }
}

TEST(Date, OrdersInstantsAndMergesSpellings) {
  DateTime a, b, c;
  ASSERT_TRUE(read_date("Jan 5 2024", a));
  ASSERT_TRUE(read_date("2024-01-05T00:00:00Z", b));
  EXPECT_EQ(a, b);
  ASSERT_TRUE(read_date("2024-01-05T00:00:00.000000001", c));
  EXPECT_LT(a, c);
  // This instant has the larger time of day but the earlier day, so it shows that days are
  // compared before nanoseconds.
  ASSERT_TRUE(read_date("2024-01-04T23:59:59.999", c));
  EXPECT_LT(c, a);
}

}  // namespace
}  // namespace data
