// The operations of the expression language and its function table: one row for each
// function, with its name, operation, arity, kind and meaning. The parser reads names and
// arity here, and what an operation is (an aggregate, a date part) is read from its row;
// the evaluator and each translation hold a table indexed by operation.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace data {

// What a node of a parsed expression is: a literal, a column, an operator or a function.
enum class ExpressionOp : unsigned char {
  kNumber,
  kText,
  kLogical,
  kColumn,
  kOr,
  kAnd,
  kNot,
  kEq,
  kNe,
  kLt,
  kLe,
  kGt,
  kGe,
  kAdd,
  kSub,
  kMul,
  kDiv,
  kMod,
  kNeg,
  kPlus,
  kPow,
  kNull,  // NULL, .NULL.
  // Functions.
  kUpper,
  kLower,
  kTrim,
  kLen,
  kLeft,
  kRight,
  kSubstr,
  kStr,
  kVal,
  kAbs,
  kInt,
  kRound,
  kMin,
  kMax,
  kIif,
  kYear,
  kMonth,
  kDay,
  kDate,
  kQuarter,
  kWeekday,
  kWeek,
  kHour,
  kDays,
  kSum,       // SUM(e)
  kAvg,       // AVG(e)
  kMinOf,     // MIN(e): MIN with one argument
  kMaxOf,     // MAX(e)
  kCount,     // COUNT(e)
  kCountAll,  // COUNT(*)
  kMedian,    // MEDIAN(e)
};

// How many operations there are: every table indexed by operation (the evaluator's, each
// translation's) has this many entries.
constexpr std::size_t kExpressionOpCount = static_cast<std::size_t>(ExpressionOp::kMedian) + 1;

constexpr std::size_t op_index(ExpressionOp op) { return static_cast<std::size_t>(op); }

// What a function is: computed from its arguments' values of a row (a scalar, or a part
// of a date read from its argument) or over the rows of a category (an aggregate).
enum class FunctionKind : unsigned char { kScalar, kDatePart, kAggregate };

// The part of a date a date-part function gives.
enum class DatePart : unsigned char {
  kYear,
  kMonth,
  kDay,
  kQuarter,
  kWeekday,
  kWeek,
  kHour,
  kDays,
};

struct FunctionRow {
  std::string_view name;
  ExpressionOp op;
  int min_args;
  int max_args;
  FunctionKind kind;
  DatePart part;  // of a date part only
  // Its meaning, in the words of the README's function list.
  std::string_view meaning;
};

// Rows of one name are one function to the parser: its arity is theirs together, and the
// number of arguments chooses the row (MIN of one argument is the aggregate, of two the
// scalar). COUNT's row of the argument `*` is kCountAll.
// clang-format off
inline constexpr FunctionRow kFunctions[] = {
    {"UPPER", ExpressionOp::kUpper, 1, 1, FunctionKind::kScalar, {}, "a–z/A–Z changed"},
    {"LOWER", ExpressionOp::kLower, 1, 1, FunctionKind::kScalar, {}, "a–z/A–Z changed"},
    {"TRIM", ExpressionOp::kTrim, 1, 1, FunctionKind::kScalar, {}, "blanks (spaces, tabs) stripped at both ends"},
    {"LEN", ExpressionOp::kLen, 1, 1, FunctionKind::kScalar, {}, "in bytes"},
    {"LEFT", ExpressionOp::kLeft, 2, 2, FunctionKind::kScalar, {}, "in bytes, 1-based"},
    {"RIGHT", ExpressionOp::kRight, 2, 2, FunctionKind::kScalar, {}, "in bytes, 1-based"},
    {"SUBSTR", ExpressionOp::kSubstr, 2, 3, FunctionKind::kScalar, {}, "a start below 1 is 1"},
    {"STR", ExpressionOp::kStr, 1, 2, FunctionKind::kScalar, {}, "the number's text form"},
    {"VAL", ExpressionOp::kVal, 1, 1, FunctionKind::kScalar, {}, "the text as a number"},
    {"ABS", ExpressionOp::kAbs, 1, 1, FunctionKind::kScalar, {}, "`ABS` the magnitude"},
    {"INT", ExpressionOp::kInt, 1, 1, FunctionKind::kScalar, {}, "`INT` towards zero"},
    {"ROUND", ExpressionOp::kRound, 1, 2, FunctionKind::kScalar, {}, "`ROUND` halves away from zero, at d decimals"},
    {"MIN", ExpressionOp::kMin, 2, 2, FunctionKind::kScalar, {}, "of two numbers"},
    {"MAX", ExpressionOp::kMax, 2, 2, FunctionKind::kScalar, {}, "of two numbers"},
    {"IIF", ExpressionOp::kIif, 3, 3, FunctionKind::kScalar, {}, "a when c is true, else b; only that branch is evaluated"},
    {"YEAR", ExpressionOp::kYear, 1, 1, FunctionKind::kDatePart, DatePart::kYear, "of a date (below), in UTC"},
    {"MONTH", ExpressionOp::kMonth, 1, 1, FunctionKind::kDatePart, DatePart::kMonth, "of a date (below), in UTC"},
    {"DAY", ExpressionOp::kDay, 1, 1, FunctionKind::kDatePart, DatePart::kDay, "of a date (below), in UTC"},
    {"DATE", ExpressionOp::kDate, 1, 3, FunctionKind::kScalar, {}, "the date as `YYYY-MM-DD`"},
    {"QUARTER", ExpressionOp::kQuarter, 1, 1, FunctionKind::kDatePart, DatePart::kQuarter, "1–4"},
    {"WEEKDAY", ExpressionOp::kWeekday, 1, 1, FunctionKind::kDatePart, DatePart::kWeekday, "1 (Monday) to 7 (Sunday)"},
    {"WEEK", ExpressionOp::kWeek, 1, 1, FunctionKind::kDatePart, DatePart::kWeek, "the ISO 8601 week, 1–53"},
    {"HOUR", ExpressionOp::kHour, 1, 1, FunctionKind::kDatePart, DatePart::kHour, "0–23"},
    {"DAYS", ExpressionOp::kDays, 1, 1, FunctionKind::kDatePart, DatePart::kDays, "days since 1970-01-01 with the time as their fraction"},
    {"SUM", ExpressionOp::kSum, 1, 1, FunctionKind::kAggregate, {}, "the exact sum of e's values"},
    {"AVG", ExpressionOp::kAvg, 1, 1, FunctionKind::kAggregate, {}, "that sum divided by how many there are"},
    {"MIN", ExpressionOp::kMinOf, 1, 1, FunctionKind::kAggregate, {}, "the least and greatest of e's values"},
    {"MAX", ExpressionOp::kMaxOf, 1, 1, FunctionKind::kAggregate, {}, "the least and greatest of e's values"},
    {"COUNT", ExpressionOp::kCount, 1, 1, FunctionKind::kAggregate, {}, "the rows of the category where e has a value"},
    {"COUNT", ExpressionOp::kCountAll, 1, 1, FunctionKind::kAggregate, {}, "all its rows"},
    {"MEDIAN", ExpressionOp::kMedian, 1, 1, FunctionKind::kAggregate, {}, "the middle one of e's values"},
};
// clang-format on

namespace function_table {
// Each operation's row in kFunctions, looked up once; -1 for an operator or literal.
// (Indices rather than pointers, which a sanitizer build does not compare at compile time.)
inline constexpr std::array<int, kExpressionOpCount> kRowOf = [] {
  std::array<int, kExpressionOpCount> rows{};
  rows.fill(-1);
  for (std::size_t r = std::size(kFunctions); r-- > 0;)
    rows[op_index(kFunctions[r].op)] = static_cast<int>(r);
  return rows;
}();
}  // namespace function_table

// The row of an operation, or null for an operator or literal.
constexpr const FunctionRow* function_row(ExpressionOp op) {
  int r = function_table::kRowOf[op_index(op)];
  return r < 0 ? nullptr : &kFunctions[r];
}

// Whether the node is a function call (of any kind).
constexpr bool is_function(ExpressionOp op) { return function_table::kRowOf[op_index(op)] >= 0; }

// Whether the node is an aggregate, computed over the rows of a category rather than a row.
constexpr bool is_aggregate(ExpressionOp op) {
  int r = function_table::kRowOf[op_index(op)];
  return r >= 0 && kFunctions[r].kind == FunctionKind::kAggregate;
}

// Whether the node gives a part of a date, and which.
constexpr bool is_date_part(ExpressionOp op) {
  int r = function_table::kRowOf[op_index(op)];
  return r >= 0 && kFunctions[r].kind == FunctionKind::kDatePart;
}
constexpr DatePart date_part_of(ExpressionOp op) {
  return kFunctions[function_table::kRowOf[op_index(op)]].part;
}

// A function's name as the language spells it ("SUBSTR"); empty for anything else.
constexpr std::string_view expression_function_name(ExpressionOp op) {
  int r = function_table::kRowOf[op_index(op)];
  return r >= 0 ? kFunctions[r].name : std::string_view{};
}

}  // namespace data
