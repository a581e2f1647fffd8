// The date reader: each form tried in turn on the text, then the time and zone after it.
#include "data/lang/date.h"

#include <chrono>
#include <cstdio>

#include "io/ascii_case.h"

namespace data {

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr std::int64_t kNanosPerSecond = 1000000000;
constexpr std::int64_t kNanosPerDay = 86400 * kNanosPerSecond;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The calendar day of a day since 1970-01-01, and back; <chrono>'s years reach far
// beyond 0 to 9999 on both sides.
year_month_day civil_of(std::int64_t day) { return sys_days{std::chrono::days{day}}; }
std::int64_t days_of(const year_month_day& date) {
  return sys_days{date}.time_since_epoch().count();
}

// Days since 1970-01-01 of the first day of a year.
std::int64_t new_year(int year) {
  return days_of(std::chrono::year{year} / std::chrono::January / 1);
}

constexpr std::string_view kMonthNames[12] = {"january",   "february", "march",    "april",
                                              "may",       "june",     "july",     "august",
                                              "september", "october",  "november", "december"};

// A text read from the front, one piece at a time.
class Cursor {
 public:
  explicit Cursor(std::string_view t) : t_(t) {}

  bool at_end() const { return i_ == t_.size(); }
  char peek(std::size_t ahead = 0) const { return i_ + ahead < t_.size() ? t_[i_ + ahead] : '\0'; }
  std::string_view rest() const { return t_.substr(i_); }
  std::size_t position() const { return i_; }
  void seek(std::size_t at) { i_ = at; }

  bool take(char c) {
    if (peek() != c) return false;
    ++i_;
    return true;
  }
  // From min to max digits, as many as there are.
  bool digits(int min, int max, std::int64_t& value) {
    value = 0;
    int n = 0;
    while (n < max && is_digit(peek())) {
      value = value * 10 + (t_[i_++] - '0');
      ++n;
    }
    return n >= min;
  }
  // A month's name, full or its first three letters, in any case: 1 to 12.
  bool month_name(std::int64_t& month) {
    std::size_t j = i_;
    while (j < t_.size() && is_letter(t_[j])) ++j;
    std::string_view word = t_.substr(i_, j - i_);
    for (int m = 0; m < 12; ++m) {
      std::string_view name = kMonthNames[m];
      if (io::same_without_case(word, name) || io::same_without_case(word, name.substr(0, 3))) {
        month = m + 1;
        i_ = j;
        return true;
      }
    }
    return false;
  }
  bool blanks() {
    std::size_t from = i_;
    while (is_blank(peek())) ++i_;
    return i_ > from;
  }

 private:
  std::string_view t_;
  std::size_t i_ = 0;
};

struct Parts {
  std::int64_t year = 0, month = 0, day = 1;
};

// The day part of each form, from the cursor's start; false (the cursor anywhere) when it
// is not that form.
bool iso_form(Cursor& c, Parts& p) {
  if (!c.digits(4, 4, p.year)) return false;
  char separator = c.peek();
  if (separator != '-' && separator != '/') return false;
  c.take(separator);
  if (!c.digits(2, 2, p.month)) return false;
  std::size_t month_end = c.position();
  if (c.take(separator) && c.digits(2, 2, p.day) && !is_digit(c.peek())) return true;
  // YYYY-MM names its month.
  c.seek(month_end);
  p.day = 1;
  return separator == '-' && !is_digit(c.peek());
}

bool eight_digit_form(Cursor& c, Parts& p) {
  std::int64_t all;
  if (!c.digits(8, 8, all) || is_digit(c.peek())) return false;
  p.year = all / 10000;
  p.month = all / 100 % 100;
  p.day = all % 100;
  return true;
}

// "Jan 5 2024", "Jan 5, 2024", "January 5, 2024".
bool month_first_form(Cursor& c, Parts& p) {
  if (!c.month_name(p.month) || !c.blanks() || !c.digits(1, 2, p.day)) return false;
  c.take(',');
  return c.blanks() && c.digits(4, 4, p.year) && !is_digit(c.peek());
}

// "5 Jan 2024".
bool day_first_form(Cursor& c, Parts& p) {
  if (!c.digits(1, 2, p.day) || !c.blanks() || !c.month_name(p.month) || !c.blanks()) return false;
  return c.digits(4, 4, p.year) && !is_digit(c.peek());
}

// "5/1/2024", "05.01.2024", "5-1-2024", in the order given.
bool ordered_form(Cursor& c, Parts& p, DateOrder order) {
  std::int64_t first, second;
  if (!c.digits(1, 2, first)) return false;
  char separator = c.peek();
  if (separator != '/' && separator != '.' && separator != '-') return false;
  c.take(separator);
  if (!c.digits(1, 2, second) || !c.take(separator)) return false;
  if (!c.digits(4, 4, p.year) || is_digit(c.peek())) return false;
  p.day = order == DateOrder::kDayMonthYear ? first : second;
  p.month = order == DateOrder::kDayMonthYear ? second : first;
  return true;
}

// H:MM or HH:MM[:SS[.fraction]] and an optional zone, then the text's end: the time in
// UTC as nanoseconds from the day's midnight (below 0 or beyond a day when the zone moves
// it to another day).
bool read_time(Cursor& c, std::int64_t& nanos) {
  std::int64_t hour, minute, second = 0, fraction = 0;
  if (!c.digits(1, 2, hour) || !c.take(':') || !c.digits(2, 2, minute)) return false;
  if (c.take(':')) {
    if (!c.digits(2, 2, second)) return false;
    if (c.take('.')) {
      std::int64_t scale = kNanosPerSecond;
      int count = 0;
      while (is_digit(c.peek())) {
        int digit = c.rest()[0] - '0';
        c.seek(c.position() + 1);
        ++count;
        if (scale > 1) {
          scale /= 10;
          fraction += digit * scale;
        }
      }
      if (count == 0) return false;
    }
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  nanos = ((hour * 60 + minute) * 60 + second) * kNanosPerSecond + fraction;
  c.blanks();
  if (c.take('Z')) {
  } else if (c.peek() == '+' || c.peek() == '-') {
    bool ahead = c.peek() == '+';
    c.take(c.peek());
    std::int64_t zone_hours, zone_minutes;
    if (!c.digits(2, 2, zone_hours)) return false;
    c.take(':');
    if (!c.digits(2, 2, zone_minutes) || zone_hours > 23 || zone_minutes > 59) return false;
    std::int64_t offset = (zone_hours * 60 + zone_minutes) * 60 * kNanosPerSecond;
    nanos += ahead ? -offset : offset;
  }
  c.blanks();
  return c.at_end();
}

}  // namespace

bool date_from_parts(std::int64_t year, std::int64_t month, std::int64_t day, DateTime& out) {
  if (year < 0 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  year_month_day date{std::chrono::year{static_cast<int>(year)},
                      std::chrono::month{static_cast<unsigned>(month)},
                      std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return false;
  out = DateTime{days_of(date), 0};
  return true;
}

bool read_date(std::string_view text, DateTime& out, DateOrder order, bool eight_digits) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  Cursor c(text);
  Parts p;
  auto form = [&](auto read) {
    c.seek(0);
    p = Parts{};
    return read(c, p);
  };
  bool found = form(iso_form) || (eight_digits && form(eight_digit_form)) ||
               form(month_first_form) || form(day_first_form) ||
               (order != DateOrder::kNone &&
                form([order](Cursor& k, Parts& q) { return ordered_form(k, q, order); }));
  if (!found || !date_from_parts(p.year, p.month, p.day, out)) return false;
  if (c.at_end()) return true;
  if (!c.take(' ') && !c.take('T')) return false;
  c.blanks();
  // Only what starts as a time is read as one; anything else after the date is ignored.
  bool time_shaped =
      is_digit(c.peek()) && (c.peek(1) == ':' || (is_digit(c.peek(1)) && c.peek(2) == ':'));
  if (!time_shaped) return true;
  std::int64_t nanos;
  if (!read_time(c, nanos)) return false;
  std::int64_t day = out.day + (nanos < 0 ? -1 : nanos >= kNanosPerDay ? 1 : 0);
  nanos -= (day - out.day) * kNanosPerDay;
  // The zone may not move it out of the years 0 to 9999.
  if (day < new_year(0) || day >= new_year(10000)) return false;
  out = DateTime{day, nanos};
  return true;
}

CivilDate civil_date(const DateTime& d) {
  year_month_day date = civil_of(d.day);
  return CivilDate{static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                   static_cast<int>(unsigned(date.day()))};
}

int date_quarter(const DateTime& d) { return (civil_date(d).month - 1) / 3 + 1; }

int date_weekday(const DateTime& d) {
  return static_cast<int>(std::chrono::weekday{sys_days{std::chrono::days{d.day}}}.iso_encoding());
}

int date_iso_week(const DateTime& d) {
  // The week holding the date's Thursday is the week of that Thursday's year.
  std::int64_t thursday = d.day - date_weekday(d) + 4;
  return static_cast<int>((thursday - new_year(civil_date(DateTime{thursday, 0}).year)) / 7 + 1);
}

int date_hour(const DateTime& d) {
  return static_cast<int>(d.nanosecond / (3600 * kNanosPerSecond));
}

double date_days(const DateTime& d) {
  return static_cast<double>(d.day) +
         static_cast<double>(d.nanosecond) / static_cast<double>(kNanosPerDay);
}

std::string_view date_text(const DateTime& d, char (&buffer)[kDateTextSize]) {
  CivilDate c = civil_date(d);
  int n = std::snprintf(buffer, kDateTextSize, "%04d-%02d-%02d", c.year, c.month, c.day);
  if (d.nanosecond != 0) {
    std::int64_t seconds = d.nanosecond / kNanosPerSecond;
    std::int64_t fraction = d.nanosecond % kNanosPerSecond;
    n += std::snprintf(buffer + n, kDateTextSize - static_cast<std::size_t>(n), "T%02d:%02d:%02d",
                       static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                       static_cast<int>(seconds % 60));
    if (fraction != 0) {
      // Three digits, six or nine: as few as hold the fraction.
      int digits = fraction % 1000000 == 0 ? 3 : fraction % 1000 == 0 ? 6 : 9;
      std::int64_t shown = digits == 3   ? fraction / 1000000
                           : digits == 6 ? fraction / 1000
                                         : fraction;
      n += std::snprintf(buffer + n, kDateTextSize - static_cast<std::size_t>(n), ".%0*lld", digits,
                         static_cast<long long>(shown));
    }
  }
  return std::string_view(buffer, static_cast<std::size_t>(n));
}

}  // namespace data
