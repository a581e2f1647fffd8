// The spellings in which SQL engines differ, as a table of functions: the translation
// writes each of these constructs through the dialect it is given, and every other text it
// writes is SQL that the engines share. PostgreSQL's is the one dialect.
#pragma once

#include <string>
#include <string_view>

namespace data {

// The types a query casts its values to.
enum class SqlType {
  kDouble,    // a double precision number
  kBigInt,    // a 64-bit integer
  kInteger,   // a 32-bit integer
  kNumeric,   // an exact decimal
  kText,      // a text
  kIntegers,  // an array of 32-bit integers (a match's groups as numbers)
};

// The parts of a date that the query extracts.
enum class SqlDatePart {
  kDay,         // the day of the month
  kQuarter,     // 1 to 4
  kIsoWeekday,  // Monday 1 to Sunday 7
  kIsoWeek,     // the ISO 8601 week of the year
};

// How a text is matched against a regular expression.
enum class SqlMatch { kMatches, kDoesNotMatch, kMatchesIgnoringCase };

struct SqlDialect {
  // value cast to the type.
  std::string (*cast)(const std::string& value, SqlType type);
  // A text written with backslash escapes (\t a tab, \\ a backslash, \' a quote) as a
  // literal; the caller writes the escapes.
  std::string (*escaped_text)(std::string_view escaped);
  // The aggregate over the rows in which condition holds.
  std::string (*filtered)(const std::string& aggregate, const std::string& condition);
  // Whether every row's logical holds, or whether any does, as aggregates.
  std::string (*all_rows)(const std::string& logical);
  std::string (*any_row)(const std::string& logical);
  // The text compared in byte order rather than the collation's.
  std::string (*in_byte_order)(const std::string& text);
  // The groups of pattern's first match in text, NULL without a match; group() gives
  // group i (from 1) of such a result.
  std::string (*regex_groups)(const std::string& text, const std::string& pattern);
  std::string (*group)(const std::string& groups, int i);
  // text with pattern's first match replaced (\1 in replacement its first group...).
  std::string (*regex_replace)(const std::string& text, const std::string& pattern,
                               const std::string& replacement);
  // Whether text matches pattern, as said.
  std::string (*matches)(const std::string& text, const std::string& pattern, SqlMatch how);
  // The date of a year, month and day (numbers known to make one).
  std::string (*make_date)(const std::string& year, const std::string& month,
                           const std::string& day);
  // The last day of the month that starts on the date first.
  std::string (*month_end)(const std::string& first);
  // A part of a date, as a number.
  std::string (*date_part)(SqlDatePart part, const std::string& date);
  // The days from 1970-01-01 to the date, as an integer.
  std::string (*days_since_epoch)(const std::string& date);
  // The date as the text YYYY-MM-DD.
  std::string (*date_text)(const std::string& date);
  // A FROM list's item joining the row to the one row of select, named alias; fenced: the
  // planner computes it once for the row rather than in place of each reference.
  std::string (*lateral)(const std::string& select, bool fenced, const std::string& alias);
  // A double's infinity, or its negative.
  std::string (*infinity)(bool negative);
  // Whether a number of a floating or numeric type is NaN or infinite.
  std::string (*not_finite)(const std::string& number);
  // base raised to exponent, as doubles.
  std::string (*raised)(const std::string& base, const std::string& exponent);
  // The middle value of a group's values of number (an aggregate): of an even count the
  // lower of the two middle ones, or with upper the higher; of an odd count the middle one.
  std::string (*middle_value)(const std::string& number, bool upper);
  // Whether a value of any type, told apart as the query runs, is of a number type, or of
  // the logical type.
  std::string (*of_number_type)(const std::string& value);
  std::string (*of_logical_type)(const std::string& value);
};

// PostgreSQL's SQL.
const SqlDialect& postgres_dialect();

}  // namespace data
