// Dates and times as the expression language reads and shows them: the text forms a date
// may take, the instant (a day and a time of day, in UTC) it names, and that instant's
// parts and text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace data {

// An instant of the proleptic Gregorian calendar, from 0000-01-01 to 9999-12-31, to the
// nanosecond: ordered as time goes.
struct DateTime {
  std::int64_t day = 0;         // days since 1970-01-01 (negative before it)
  std::int64_t nanosecond = 0;  // since midnight, UTC: 0 to 86399999999999
  auto operator<=>(const DateTime&) const = default;
};

// How read_date takes day-month-year texts with one- or two-digit parts separated by '/',
// '.' or '-' ("5/1/2024"), which are ambiguous without an order: as no date, as day first
// or as month first.
enum class DateOrder : unsigned char { kNone, kDayMonthYear, kMonthDayYear };

// Reads a date: YYYY-MM-DD, YYYY/MM/DD, YYYY-MM (its first day), a month name in English
// (full or three letters, any case) as in "Jan 5 2024", "Jan 5, 2024", "5 Jan 2024" and
// "January 5, 2024", with eight_digits also YYYYMMDD, and with an order D/M/YYYY or
// M/D/YYYY. Blanks around the text are ignored. After the date may follow a space or 'T'
// and a time H:MM or HH:MM[:SS[.fraction]] (nanoseconds are kept, further digits dropped)
// with an optional zone Z, ±HH:MM or ±HHMM that converts it to UTC; a space or 'T'
// followed by anything that does not start as a time (a digit or two and ':') is ignored.
// False when the text is no date, or not a real calendar day and time.
bool read_date(std::string_view text, DateTime& out, DateOrder order = DateOrder::kNone,
               bool eight_digits = false);

// The day of year, month and day; false when it is not a real calendar day of the years
// 0 to 9999.
bool date_from_parts(std::int64_t year, std::int64_t month, std::int64_t day, DateTime& out);

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
};
CivilDate civil_date(const DateTime& d);

int date_quarter(const DateTime& d);   // 1 to 4
int date_weekday(const DateTime& d);   // 1 (Monday) to 7 (Sunday)
int date_iso_week(const DateTime& d);  // 1 to 53, the ISO 8601 week of the year
int date_hour(const DateTime& d);      // 0 to 23
// Days since 1970-01-01 with the time of day as their fraction (noon is .5).
double date_days(const DateTime& d);

// Room for the text of any date.
constexpr std::size_t kDateTextSize = 32;

// The date as DATE shows it: YYYY-MM-DD, or YYYY-MM-DDTHH:MM:SS when its time is not
// midnight, with a fraction of the second in groups of three digits when it has one
// ("2024-01-05T10:30:00.250"). Writes into buffer and returns the view of what it wrote.
std::string_view date_text(const DateTime& d, char (&buffer)[kDateTextSize]);

}  // namespace data
