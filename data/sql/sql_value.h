// The expression language said in SQL, row by row. Each node of an expression becomes a
// lateral subquery giving its value for the row as five columns: k, its kind (0 no value,
// 1 a text, 2 a number, 3 a logical), n the number (a logical's 1 or 0), t the text, w the
// reason there is no value (Missing's number) and b whether the row needs what SQL cannot
// compute exactly here (a product beyond 2^±511, a byte position in a text that is not
// ASCII, a number's text between 1e-6 and 1e-4...). Such rows are counted, and a run that
// meets one reads every row instead, so what the query gives is always what grf computes.
// No cast or operation the query makes can raise an error on any value: each is guarded
// by the range in which it cannot.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/lang/expression.h"
#include "data/sql/dialect.h"

namespace data {

// What the server gives for a column, as the source reads it (see PostgresSource): the
// query may also be written for columns of any type, told apart as it runs.
enum class SqlColumnType {
  kAny,
  kLogical,  // boolean
  kInteger,  // smallint, integer, oid
  kBigInt,   // bigint
  kReal,     // real: its shortest text read as a double
  kDouble,   // double precision
  kNumeric,  // numeric: its exact decimal
  kText,     // text, varchar, name: the text itself
  kOther,    // any other type: its text output
};

// The type of a column of the given type oid.
SqlColumnType sql_column_type(unsigned type_oid);

// What the grouped query keeps of an aggregate's values in a group besides their count:
// nothing more (COUNT), their sum (SUM, AVG), or their extreme (MIN, MAX); kNone for an
// operation that is no aggregate.
// What the grouped query keeps of an aggregate: nothing (not one), the count alone, the
// sum (shown as it is or as the mean), the extreme, or the two middle values.
enum class SqlTerm { kNone, kCount, kSum, kAverage, kMinimum, kMaximum, kMiddle };

// The term of an operation, from the table of operations.
SqlTerm sql_term(ExpressionOp op);

// The kinds a value may have, as a set.
enum SqlKinds : unsigned { kMissingKind = 1, kTextKind = 2, kNumberKind = 4, kLogicalKind = 8 };

// A value said in SQL: each of its columns' expressions, and the kinds it may take.
struct Sql {
  std::string kind;     // k: 0 missing, 1 a text, 2 a number, 3 a logical
  std::string number;   // n: the number, a logical's 1 or 0
  std::string text;     // t: the text
  std::string why;      // w: the reason it is missing
  std::string inexact;  // b: whether the row cannot be computed exactly here
  unsigned kinds = 0;
  // For a number that is always a whole one (a logical's 1 or 0, a column of integers):
  // the number as a bigint, NULL when missing: it sums exactly so.
  std::string integer;
  // The number or NULL, when it can be said more shortly than by kind and number.
  std::string value;
};

// The value's number, or NULL when it is no number.
std::string number_or_null(const Sql& v);

// Whether a or b holds, either "false" when it cannot.
std::string either(const std::string& a, const std::string& b);

// The first arm whose condition holds, else otherwise; bad also marks the row.
Sql cases(const std::vector<std::pair<std::string, Sql>>& arms, const Sql& otherwise,
          const std::string& bad = "false");

// The values of one query's rows: the lateral subqueries they need, in the order the
// FROM list takes them, and each node's value over them.
class SqlValues {
 public:
  // Over the columns of the given types (empty: any type).
  SqlValues(const SqlDialect& dialect, const std::vector<std::string>& columns,
            const std::vector<SqlColumnType>& types)
      : dialect_(dialect), columns_(columns), types_(types) {}

  const SqlDialect& dialect() const { return dialect_; }

  std::vector<std::string> laterals;
  std::string refusal;  // why the last node that failed cannot be said
  // Over a category's aggregates rather than a row: each aggregate's value, in the order
  // the expression has them.
  const std::vector<Sql>* aggregates = nullptr;

  // The value of a node of e. The row is inexact when any value it is made from is,
  // conversions included. False with refusal when the node cannot be said.
  bool node(const Expression& e, int index, Sql& out);

  // The value where a number is needed (value_number): a logical is 1 or 0, a text must
  // convert.
  Sql number_of(const Sql& a);
  // Whether the value counts as true (value_truth), for a value that is not missing, and
  // when the row is inexact.
  std::pair<std::string, std::string> truth_of(const Sql& a);
  // The value as a text (value_text), for a value that is not missing; a number's text is
  // the server's only outside 1e-6 to 1e-4, where grf writes no exponent.
  Sql text_of(const Sql& a);

  // A column's value as the source reads it.
  Sql column(int c);
  // A column's name as the query writes it.
  std::string column_name(int c) const { return column_sql(c).substr(2); }
  // The value of a column of a known type, referred to as col.
  Sql column_value(int c, const std::string& col) const;

  // The values of each kind.
  Sql no_value() const;  // every column NULL, of no kind
  Sql missing_value(Missing why) const;
  Sql number_value(std::string n) const;
  Sql logical_value(const std::string& condition) const;
  Sql text_value(std::string t) const;
  // A row that the query cannot compute exactly: its value does not matter.
  Sql inexact_value() const;

  // 2^e as a double literal (folded when the query is planned).
  std::string power_of_two(int e) const;

  // What the operations' translations are written with.

  // Adds a lateral subquery. The planner puts a subquery's expressions in place of every
  // reference to them, so that a value referred to by many that are referred to by many
  // grows as the product of the references; a subquery that would grow large is fenced
  // and computed once for the row instead.
  void add_lateral(const std::string& select, const std::string& alias);
  // The value as a subquery of its own, so that what refers to it many times computes it
  // once and the query stays short.
  Sql named(const Sql& v);
  // The number rule over a text t: k is 2 with the number, or 0 with the reason (not a
  // number; with typed, a number's text beyond the range of a double), b for a mantissa
  // too long to convert here.
  Sql convert(const std::string& t, bool typed);
  // The arms that give an operation's missing operand: a NULL of the expression wins, then
  // the first missing one.
  static std::vector<std::pair<std::string, Sql>> missing_arms(const std::vector<Sql>& args);
  // x + y without an overflow raising an error: beyond 2^1022 added by halves, which are
  // exact there.
  Sql sum(const std::string& x, const std::string& y) const;
  // A comparison of two values that are not missing (compare_values): logicals as numbers,
  // a number and a text as numbers when the text converts, else as texts in byte order;
  // and when the row is inexact.
  std::pair<std::string, std::string> compare(const Sql& a, const Sql& b, std::string_view op);
  // A run a + b + c ... of the node at index: texts joined, anything else added as numbers,
  // a NULL of the expression among the operands the result, else the first missing one
  // from the left.
  bool join(const Expression& e, int index, Sql& out);
  // A date as its parts, for a text in the form YYYY-MM-DD (blanks around it); another
  // text with a digit may be a date in another form, which makes the row inexact.
  struct DateParts {
    Sql failed;  // the value when the text is no date here (k 0), or the argument missing
    std::string ok, year, month, day, date;
  };
  DateParts date_parts(const Sql& arg);
  // A text's bytes as a literal.
  std::string quoted_text(std::string_view t) const;
  // The text of a number as the server writes it, 0 for -0.
  std::string number_text(const std::string& n) const;
  // Whether a number's text is one the server writes otherwise than grf.
  static std::string odd_text(const std::string& n);
  // A magnitude whose products and quotients with another such stay normal doubles.
  std::string moderate(const std::string& n) const;
  // Whether a number is a whole one a double holds exactly.
  std::string whole(const std::string& n) const;
  // A count or position argument: truncated towards zero, clamped to 0..limit.
  std::string count_in(const std::string& n, const std::string& limit) const;

 private:
  bool node_value(const Expression& e, int index, Sql& out);
  std::string column_sql(int c) const;
  // The value of a column of any type, told apart as the query runs: the same rules by its
  // type.
  Sql any_column(const std::string& col);
  // The size of sql with the expressions of the subqueries it refers to in place.
  std::size_t expanded_size(const std::string& sql) const;

  const SqlDialect& dialect_;
  const std::vector<std::string>& columns_;
  const std::vector<SqlColumnType>& types_;
  // The inexact conditions of the conversions made for the node being translated.
  std::vector<std::string> pending_bad_;
  // Each subquery's alias, and the size of its expressions with every reference in place.
  std::vector<std::pair<std::string, std::size_t>> sizes_;
  static constexpr std::size_t kFenceSize = 40000;
};

// n rounded half away from zero.
std::string rounded(const std::string& n);

}  // namespace data
