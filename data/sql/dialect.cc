// PostgreSQL's spellings.
#include "data/sql/dialect.h"

namespace data {

namespace {

// The name that cast puts after "::", so v0 as kBigInt becomes v0::int8. The digit in float8 and
// int8 counts bytes, which makes int8 the 64-bit integer.
const char* type_name(SqlType type) {
  switch (type) {
    case SqlType::kDouble:
      return "float8";
    case SqlType::kBigInt:
      return "int8";
    case SqlType::kInteger:
      return "int";
    case SqlType::kNumeric:
      return "numeric";
    case SqlType::kText:
      return "text";
    case SqlType::kIntegers:
      return "int[]";
  }
  // Reached only by a value that is none of the enumerators; cast would then end in a bare "::".
  return "";
}

const char* part_name(SqlDatePart part) {
  switch (part) {
    case SqlDatePart::kDay:
      return "day";
    case SqlDatePart::kQuarter:
      return "quarter";
    // dow would count Sunday as 0; isodow gives it 7.
    case SqlDatePart::kIsoWeekday:
      return "isodow";
    // PostgreSQL's week is the ISO one, so 2021-01-01 gives 53.
    case SqlDatePart::kIsoWeek:
      return "week";
  }
  return "";
}

// The spaces belong to the operator, since matches joins text and pattern with nothing else
// between them.
const char* match_operator(SqlMatch how) {
  switch (how) {
    case SqlMatch::kMatches:
      return " ~ ";
    case SqlMatch::kDoesNotMatch:
      return " !~ ";
    case SqlMatch::kMatchesIgnoringCase:
      return " ~* ";
  }
  return "";
}

// The arguments are pasted in as they stand, so a compound one needs its own parentheses: cast of
// a + b would convert b alone.
constexpr SqlDialect kPostgres = {
    .cast = [](const std::string& value, SqlType type) { return value + "::" + type_name(type); },
    .escaped_text = [](std::string_view escaped) { return "E'" + std::string(escaped) + "'"; },
    .filtered =
        [](const std::string& aggregate, const std::string& condition) {
          // Rows whose condition is NULL are left out like false ones. With no row left a count is
          // 0 but a sum is NULL, hence the coalesce around some sums.
          return aggregate + " FILTER (WHERE " + condition + ")";
        },
    .all_rows = [](const std::string& logical) { return "bool_and(" + logical + ")"; },
    .any_row = [](const std::string& logical) { return "bool_or(" + logical + ")"; },
    .in_byte_order = [](const std::string& text) { return text + " COLLATE \"C\""; },
    .regex_groups =
        [](const std::string& text, const std::string& pattern) {
          // Subscripting a call directly is a syntax error, so what group receives must be a
          // column or stand in parentheses.
          return "regexp_match(" + text + ", " + pattern + ")";
        },
    .group = [](const std::string& groups,
                int i) { return groups + "[" + std::to_string(i) + "]"; },
    .regex_replace =
        [](const std::string& text, const std::string& pattern, const std::string& replacement) {
          // Without the 'g' flag only the first match is replaced.
          return "regexp_replace(" + text + ", " + pattern + ", " + replacement + ")";
        },
    .matches = [](const std::string& text, const std::string& pattern,
                  SqlMatch how) { return text + match_operator(how) + pattern; },
    .make_date =
        [](const std::string& year, const std::string& month, const std::string& day) {
          // make_date raises an error on an impossible date such as February 30, which would end
          // the whole query.
          return "make_date(" + year + ", " + month + ", " + day + ")";
        },
    .month_end =
        [](const std::string& first) { return first + " + interval '1 month' - interval '1 day'"; },
    .date_part =
        [](SqlDatePart part, const std::string& date) {
          return std::string("extract(") + part_name(part) + " FROM " + date + ")";
        },
    .days_since_epoch =
        [](const std::string& date) { return "(" + date + " - date '1970-01-01')"; },
    .date_text = [](const std::string& date) { return "to_char(" + date + ", 'YYYY-MM-DD')"; },
    .lateral =
        [](const std::string& select, bool fenced, const std::string& alias) {
          // OFFSET 0 keeps the planner from pulling the subquery up into its references.
          return "CROSS JOIN LATERAL (" + select + (fenced ? " OFFSET 0" : "") + ") AS " + alias;
        },
    .infinity =
        [](bool negative) {
          return std::string(negative ? "'-Infinity'::float8" : "'Infinity'::float8");
        },
    .not_finite =
        [](const std::string& number) { return number + " IN ('NaN', 'Infinity', '-Infinity')"; },
    .raised = [](const std::string& base,
                 const std::string& exponent) { return "(" + base + " ^ " + exponent + ")"; },
    .middle_value =
        [](const std::string& number, bool upper) {
          // Takes the first value in sort order at which half the rows are reached: of 1, 2, 3, 4
          // ascending gives 2 and descending 3; of 1, 2, 3 both give 2.
          return "percentile_disc(0.5) WITHIN GROUP (ORDER BY " + number + (upper ? " DESC)" : ")");
        },
    .of_number_type =
        [](const std::string& value) {
          return "pg_typeof(" + value +
                 ") IN ('smallint'::regtype, 'integer'::regtype, 'bigint'::regtype, "
                 "'oid'::regtype, 'real'::regtype, 'double precision'::regtype, "
                 "'numeric'::regtype)";
        },
    .of_logical_type =
        [](const std::string& value) { return "pg_typeof(" + value + ") = 'boolean'::regtype"; },
};

}  // namespace

// The table is a compile-time constant, so the reference holds for the whole run.
const SqlDialect& postgres_dialect() { return kPostgres; }

}  // namespace data
