// Conversions between texts, numbers and logicals.
#include "data/value.h"

#include <fast_float/fast_float.h>

#include <charconv>
#include <cmath>

#include "io/ascii_case.h"

using io::same_without_case;

namespace data {

namespace {

// A carriage return or a newline is no blank here and stays part of the text, so "1\r" does not
// convert.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Each view is of a literal and stays valid for the whole run. kNone leaves the switch and gets
// the closing "no value".
std::string_view missing_reason(Missing why) {
  switch (why) {
    case Missing::kNone:
      break;
    case Missing::kNotANumber:
      return "a text that does not convert to a number";
    case Missing::kDivision:
      return "division by zero";
    case Missing::kBadDate:
      return "not a date";
    case Missing::kOutOfRange:
      return "not a finite number";
    case Missing::kNull:
      return "NULL";
    case Missing::kBeyondRange:
      return "a number beyond the range of a double";
    case Missing::kTooLong:
      return "a text longer than 64 MiB";
    case Missing::kDeliberate:
      return "NULL in the expression";
    case Missing::kNoValue:
      return "an aggregate of no value";
  }
  return "no value";
}

// The first and last byte are read without a check of the length, which is why the text must not
// be empty. On failure number keeps what it held, as it is written only after the last test.
bool text_to_number_parsed(std::string_view text, double& number) {
  const char* p = text.data();
  const char* end = p + text.size();
  // Blanks around a number are rare: looked for only when an end is one.
  if (is_blank(*p) || is_blank(end[-1])) {
    while (p < end && is_blank(*p)) ++p;
    while (end > p && is_blank(end[-1])) --end;
  }
  // The parser also takes "inf", "nan" and a second sign, and no '+': a number starts
  // with a digit or the decimal point after its sign, which the parser reads if a '-'.
  const char* digits = p < end && (*p == '-' || *p == '+') ? p + 1 : p;
  // A text of blanks or a lone sign has nothing left at this point. In "+-1" digits points at the
  // '-', which is refused.
  if (digits == end || !(is_digit(*digits) || *digits == '.')) return false;
  double n;
  auto [stop, ec] = fast_float::from_chars(*p == '+' ? digits : p, end, n);
  // The parser stops at the first byte it cannot use, so a stop before end means that something
  // follows the number: "1,234" stops at the comma, "0x10" at the x.
  if (ec != std::errc() || stop != end || std::isinf(n)) return false;
  number = n;
  return true;
}

std::string_view number_text(double number, char (&buffer)[kNumberTextSize]) {
  double magnitude = std::fabs(number);
  // A negative zero also ends here; to_chars would write it as "-0".
  if (magnitude == 0) {
    buffer[0] = '0';
    return std::string_view(buffer, 1);
  }
  // The bounds keep the fixed form short: at most a sign, "0.", five zeros and 17 digits, 25
  // characters in all, so the buffer cannot run out.
  std::chars_format format = magnitude >= 1e-6 && magnitude < 1e15 ? std::chars_format::fixed
                                                                   : std::chars_format::scientific;
  std::to_chars_result r = std::to_chars(buffer, buffer + kNumberTextSize, number, format);
  return std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer));
}

std::string number_text(double number) {
  char buffer[kNumberTextSize];
  return std::string(number_text(number, buffer));
}

// The view of a number lasts only as long as buffer, that of a text does not use it. A missing
// value gives the same empty view as an empty text, so callers must look at the kind first.
std::string_view value_text(const Value& v, char (&buffer)[kNumberTextSize]) {
  switch (v.kind) {
    case Value::kText:
      return v.text;
    case Value::kNumber:
      return number_text(v.number, buffer);
    case Value::kLogical:
      return v.logical ? "true" : "false";
    case Value::kMissing:
      break;
  }
  return {};
}

Value value_number_of_other(const Value& v) {
  switch (v.kind) {
    case Value::kNumber:
    case Value::kMissing:
      // A missing value keeps its first reason: a NULL from the table is still kNull here, not
      // kNotANumber.
      return v;
    case Value::kLogical:
      return Value::of_number(v.logical ? 1 : 0);
    case Value::kText: {
      double n;
      if (text_to_number(v.text, n)) return Value::of_number(n);
      return Value::missing(Missing::kNotANumber);
    }
  }
  return v;
}

bool value_truth(const Value& v) {
  switch (v.kind) {
    case Value::kLogical:
      return v.logical;
    case Value::kNumber:
      return v.number != 0;
    case Value::kText: {
      // The words are compared with the whole text, blanks included, so " yes" is false; " 2 " is
      // true, as the conversion below drops blanks.
      if (same_without_case(v.text, "T") || same_without_case(v.text, "TRUE") ||
          same_without_case(v.text, "Y") || same_without_case(v.text, "YES")) {
        return true;
      }
      double n;
      // The conversion must come first, since n has no value until it succeeds.
      return text_to_number(v.text, n) && n != 0;
    }
    case Value::kMissing:
      break;
  }
  return false;
}

}  // namespace data
