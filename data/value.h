// The values the expression language computes with: a text, a number or a logical, or no
// value at all for a row ("missing"), and the conversions between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace data {

// Why a value could not be computed for a row.
enum class Missing : std::uint8_t {
  kNone,
  kNotANumber,   // a text that does not convert where a number is needed
  kDivision,     // `/` or `%` by zero
  kBadDate,      // a date function of a text that is not a date
  kOutOfRange,   // not a finite number: an overflow, no real root, an infinite REAL
  kNull,         // a NULL read from the table: SQLite's NULL, JSON's null or absent key, a
                 // blank DBF field
  kBeyondRange,  // a number in the table beyond the range of a double (JSON)
  kTooLong,      // a text longer than kMaxTextSize
  // Gaps by intent, which no warning counts and strict accepts:
  kDeliberate,  // NULL written in the expression, or an operation on it
  kNoValue,     // an aggregate over no value (SUM, AVG, MIN or MAX of a category without any)
};

// The longest text a value may hold, and the longest row a source reads: 64 MiB.
constexpr std::size_t kMaxTextSize = std::size_t{64} << 20;

// How many reasons there are, kNone included.
inline constexpr int kMissingReasons = static_cast<int>(Missing::kNoValue) + 1;

// Whether a missing value is a gap by intent rather than a value that could not be
// computed: such gaps are never counted in warnings.
constexpr bool is_deliberate_gap(Missing why) {
  return why == Missing::kDeliberate || why == Missing::kNoValue;
}

// What a reason is called in warnings: "a text that does not convert to a number".
std::string_view missing_reason(Missing why);

// A value of one row. A text is a view: of the row being read, of the expression's own
// storage or of a literal; it stays valid until the next row is evaluated.
struct Value {
  enum Kind : std::uint8_t { kMissing, kText, kNumber, kLogical };
  Kind kind = kText;
  Missing why = Missing::kNone;  // for kMissing
  bool logical = false;          // for kLogical
  double number = 0;             // for kNumber
  std::string_view text = {};    // for kText

  static Value of_text(std::string_view t) { return Value{kText, Missing::kNone, false, 0, t}; }
  static Value of_number(double n) { return Value{kNumber, Missing::kNone, false, n, {}}; }
  static Value of_logical(bool b) { return Value{kLogical, Missing::kNone, b, 0, {}}; }
  static Value missing(Missing why) { return Value{kMissing, why, false, 0, {}}; }
};

// text_to_number for a text (not empty) whose first byte may start a number (a digit, a sign, a
// point or a blank); text_to_number turns the others away inline.
bool text_to_number_parsed(std::string_view text, double& number);

// Whether the text converts to a number: without leading and trailing blanks (spaces and
// tabs), a decimal number with an optional sign, fraction and exponent ("-1.5", "1.", ".5",
// "1e3"). Empty texts, "1,234", "inf", "nan", hexadecimal and numbers too large for a double
// do not convert; a number too small for one becomes 0 or the nearest subnormal.
inline bool text_to_number(std::string_view text, double& number) {
  // Most texts that are no number are told by their first byte.
  if (text.empty()) return false;
  char c = text[0];
  bool may_start =
      (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == ' ' || c == '\t';
  return may_start && text_to_number_parsed(text, number);
}

// A value read from a table field: a number when the text converts, else the text.
inline Value field_value(std::string_view text) {
  double n;
  return text_to_number(text, n) ? Value::of_number(n) : Value::of_text(text);
}

// field_value(text) stored into out member by member, which spares a copy through memory
// in a loop over a row's fields.
inline void set_field_value(std::string_view text, Value& out) {
  out.why = Missing::kNone;
  if (text_to_number(text, out.number)) {
    out.kind = Value::kNumber;
  } else {
    out.kind = Value::kText;
    out.text = text;
  }
}

// Room for the text form of any double.
constexpr std::size_t kNumberTextSize = 32;

// The text form of a number: the shortest that reads back to the same double, without an
// exponent for magnitudes from 1e-6 to below 1e15 ("3", "0.1", "1234.5"), otherwise with
// one ("1e+20"); -0 is "0". Writes into buffer and returns the view of what it wrote.
std::string_view number_text(double number, char (&buffer)[kNumberTextSize]);
std::string number_text(double number);

// The value as a text: a number in its text form (written into buffer), a logical as
// "true" or "false". Not for a missing value.
std::string_view value_text(const Value& v, char (&buffer)[kNumberTextSize]);

// The value where a number is needed: a logical is 1 or 0, a text must convert; else a
// missing value with its reason.
Value value_number_of_other(const Value& v);  // value_number of a value not a number
inline Value value_number(const Value& v) {
  return v.kind == Value::kNumber ? v : value_number_of_other(v);
}

// Whether the value counts as true: a logical as it is, a number when non-zero, a text
// when it is T, TRUE, Y or YES in any case, or converts to a number other than 0.
bool value_truth(const Value& v);

}  // namespace data
