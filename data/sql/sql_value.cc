// The row-level translation: literals, columns, and each operation through its entry in
// the table of operations, which gives every one of the language's operations its
// translation or a refusal.
#include "data/sql/sql_value.h"

#include <algorithm>
#include <array>
#include <utility>

#include "data/sql/sql_text.h"

namespace data {

namespace {

using Op = ExpressionOp;

// Writes an int in decimal; missing_value uses it to spell a reason's enum value as SQL.
std::string number_literal(int n) { return std::to_string(n); }

// The decimal digits of 2^e (e >= 0), or of 5^-e (e < 0).
std::string big_power(int base, int e) {
  // Long multiplication: each pass multiplies the whole number by base, carrying upward. With base
  // 2, the digits "8" give 16, so 6 is stored and the carry 1 is appended, leaving "61", which the
  // final reverse turns into "16". With e = 0 no pass runs and the result is "1".
  std::string digits = "1";  // least significant first
  for (int i = 0; i < e; ++i) {
    int carry = 0;
    for (char& d : digits) {
      int v = (d - '0') * base + carry;
      d = static_cast<char>('0' + v % 10);
      carry = v / 10;
    }
    // A carry left after the top digit becomes new digits, so the number grows in length here and
    // nowhere else.
    while (carry > 0) {
      digits.push_back(static_cast<char>('0' + carry % 10));
      carry /= 10;
    }
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// The least magnitude that does not round to a finite double, 2^1024 - 2^970, and the
// greatest that rounds to 0, 2^-1075, as decimal digits.
const std::string& beyond_double_digits() {
  // The limit is the midpoint between the greatest double and 2^1024, and a tie there rounds up to
  // infinity. That is why the callers compare with >= and not >. The digits are worked out once,
  // on first use.
  static const std::string s = [] {
    std::string a = big_power(2, 1024), b = big_power(2, 970);
    // The smaller number is padded with leading zeros so that both strings line up digit by digit;
    // this needs the first to be at least as long as the second.
    b.insert(0, a.size() - b.size(), '0');
    std::string r(a.size(), '0');
    int borrow = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
      // Schoolbook subtraction from the last digit: 3 - 7 gives -4, so a borrow of 1 goes to the
      // next digit and (-4 + 10) % 10 writes 6.
      int v = (a[i] - '0') - (b[i] - '0') - borrow;
      borrow = v < 0;
      r[i] = static_cast<char>('0' + (v + 10) % 10);
    }
    return r.substr(r.find_first_not_of('0'));
  }();
  return s;
}
// 2^-1075 equals 5^1075 / 10^1075, so its decimals are the digits of 5^1075 padded with zeros to
// 1075 places. It is half the smallest positive double, and that tie rounds to 0, hence the
// callers' <=.
const std::string& rounds_to_zero_digits() {
  static const std::string s = [] {
    std::string fives = big_power(5, 1075);
    return "0." + std::string(1075 - fives.size(), '0') + fives;
  }();
  return s;
}

// Maps the 26 ASCII letters and nothing else. The server's own upper() follows the collation and
// would change accented letters too.
std::string upper_ascii(const std::string& t) {
  return "translate(" + t + ", 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')";
}
std::string lower_ascii(const std::string& t) {
  return "translate(" + t + ", 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')";
}

// Tells whether a value is short enough to be repeated wherever it is used. A kind of at most two
// characters is a constant such as "2"; a reference such as e0.k is already longer, and so is a
// CASE.
bool is_simple(const Sql& v) {
  return v.kind.size() <= 2 && v.number.size() < 40 && v.text.size() < 40 && v.inexact == "false";
}

// A node and its arguments' values, for an operation's translation.
struct SqlCall {
  // The references and the pointer are borrowed from node_value's frame, so a SqlCall must not
  // outlive the call it is made for.
  const Expression& e;
  int index;
  const ExpressionNodeView& n;
  Sql* a;  // the arguments' values, when the operation takes them translated
};

// An operation's translation into out; false with v.refusal when it cannot be said.
using SaySql = bool (*)(SqlValues& v, const SqlCall& c, Sql& out);

// How an operation is said: from its node alone (a literal, a column, an aggregate, a run
// of +), or from its arguments' values, translated first, whose inexact rows are the
// result's too; or refused.
struct SqlOperation {
  ExpressionOp op;
  SqlTerm term;  // an aggregate's
  // When true, node_value translates the arguments first and passes them in SqlCall::a; when
  // false, a is null and the operation must work from the node.
  bool operands_first;
  SaySql say;           // nullptr: refused
  const char* refusal;  // why, when refused
  const char* symbol;   // the SQL operator of a comparison, of OR and AND, of MIN and MAX
};

// Literals, columns and aggregates, from the node.

bool say_number(SqlValues& v, const SqlCall& c, Sql& out) {
  // The number is given as quoted text cast to double, because a bare decimal literal would be a
  // numeric to the server.
  char buffer[kNumberTextSize];
  out = v.number_value(v.dialect().cast(
      "'" + std::string(data::number_text(c.n.number, buffer)) + "'", SqlType::kDouble));
  return true;
}

bool say_text(SqlValues& v, const SqlCall& c, Sql& out) {
  if (c.n.text.find('\0') != std::string_view::npos) {
    v.refusal = "a text holding a NUL byte, which the server's texts cannot";
    return false;
  }
  out = v.text_value(v.quoted_text(c.n.text));
  return true;
}

// Goes through logical_value, so a literal has the same form as a computed condition: kind 3 with
// the number 1 or 0.
bool say_logical(SqlValues& v, const SqlCall& c, Sql& out) {
  out = v.logical_value(c.n.logical ? "true" : "false");
  return true;
}

bool say_column(SqlValues& v, const SqlCall& c, Sql& out) {
  out = v.column(c.n.column);
  return true;
}

bool say_null(SqlValues& v, const SqlCall&, Sql& out) {
  out = v.missing_value(Missing::kDeliberate);
  return true;
}

// The node's column field is here the index of the aggregate in v.aggregates. That list is null
// while a row's own value is being translated, and an aggregate is then refused.
bool say_aggregate(SqlValues& v, const SqlCall& c, Sql& out) {
  if (v.aggregates != nullptr) {
    out = (*v.aggregates)[static_cast<std::size_t>(c.n.column)];
    return true;
  }
  v.refusal = "an aggregate inside a row's value";
  return false;
}

// A + is handled for a whole chain at once, because whether it joins or adds is settled from left
// to right as the query runs.
bool say_run(SqlValues& v, const SqlCall& c, Sql& out) { return v.join(c.e, c.index, out); }

// Operators, from their operands' values.

bool say_not(SqlValues& v, const SqlCall& c, Sql& out) {
  // A missing operand is returned with its own reason before NOT is applied, since truth_of says
  // nothing useful about a missing value.
  auto [truth, bad] = v.truth_of(c.a[0]);
  out = v.named(cases({{c.a[0].kind + " = 0", c.a[0]}}, v.logical_value("NOT " + truth), bad));
  return true;
}

bool say_plus(SqlValues& v, const SqlCall& c, Sql& out) {
  out = v.number_of(c.a[0]);
  return true;
}

bool say_neg(SqlValues& v, const SqlCall& c, Sql& out) {
  // The operand is made a number first, so a text such as '5' negates to -5 and one that is no
  // number stays missing with its reason.
  Sql x = v.number_of(c.a[0]);
  out = v.named(cases({{x.kind + " = 0", x}}, v.number_value("-" + x.number)));
  return true;
}

// Declared ahead of the table because the table points at functions that look up their own symbol
// in it.
const SqlOperation& operation(ExpressionOp op);

// Unlike SQL's three-valued logic, one missing operand makes the result missing: FALSE AND a
// missing value is missing, not FALSE. The missing arms must therefore come before the condition.
bool say_logic(SqlValues& v, const SqlCall& c, Sql& out) {
  auto arms = SqlValues::missing_arms({c.a[0], c.a[1]});
  auto [ta, bad_a] = v.truth_of(c.a[0]);
  auto [tb, bad_b] = v.truth_of(c.a[1]);
  out = v.named(cases(arms, v.logical_value(ta + " " + operation(c.n.op).symbol + " " + tb),
                      either(bad_a, bad_b)));
  return true;
}

// compare covers present values only; the missing arms placed first keep a missing operand from
// reaching its condition.
bool say_comparison(SqlValues& v, const SqlCall& c, Sql& out) {
  auto arms = SqlValues::missing_arms({c.a[0], c.a[1]});
  auto [condition, bad] = v.compare(c.a[0], c.a[1], operation(c.n.op).symbol);
  out = v.named(cases(arms, v.logical_value(condition), bad));
  return true;
}

// The operands of an arithmetic operator as numbers, and the arms of their missing ones.
struct Numbers {
  Sql x, y;
  std::vector<std::pair<std::string, Sql>> arms;
};
// The missing arms are taken from the converted operands, not the original ones, so a text that
// does not read as a number is caught here as well.
Numbers numbers(SqlValues& v, const SqlCall& c) {
  Numbers r;
  r.x = v.number_of(c.a[0]);
  r.y = v.number_of(c.a[1]);
  r.arms = SqlValues::missing_arms({r.x, r.y});
  return r;
}

bool say_sub(SqlValues& v, const SqlCall& c, Sql& out) {
  Numbers o = numbers(v, c);
  // Subtraction is adding the negated operand, which gives it the overflow handling of sum.
  out = v.named(cases(o.arms, v.sum(o.x.number, "-" + o.y.number)));
  return true;
}

// PostgreSQL raises an error when a double product overflows or underflows, which would end the
// whole query. Two moderate factors lie within 2^-511 to 2^511, so their product stays within
// 2^-1022 to 2^1022. A zero factor is allowed separately, and other rows are marked inexact
// instead of being multiplied.
bool say_mul(SqlValues& v, const SqlCall& c, Sql& out) {
  Numbers o = numbers(v, c);
  const std::string &x = o.x.number, &y = o.y.number;
  std::string safe =
      "(" + x + " = 0 OR " + y + " = 0 OR (" + v.moderate(x) + " AND " + v.moderate(y) + "))";
  out = v.named(cases(o.arms, cases({{safe, v.number_value(x + " * " + y)}}, v.inexact_value())));
  return true;
}

bool say_div(SqlValues& v, const SqlCall& c, Sql& out) {
  Numbers o = numbers(v, c);
  const std::string &x = o.x.number, &y = o.y.number;
  // Tested after the missing operands and before the quotient: 0 / 0 gives the division reason
  // too, and the server does not get to divide by zero.
  o.arms.push_back({y + " = 0", v.missing_value(Missing::kDivision)});
  // A zero dividend gives 0 whatever the size of the divisor; otherwise both must be moderate, so
  // that the quotient stays within 2^-1022 to 2^1022.
  std::string safe = "(" + x + " = 0 OR (" + v.moderate(x) + " AND " + v.moderate(y) + "))";
  out = v.named(cases(o.arms, cases({{safe, v.number_value(x + " / " + y)}}, v.inexact_value())));
  return true;
}

bool say_mod(SqlValues& v, const SqlCall& c, Sql& out) {
  Numbers o = numbers(v, c);
  const std::string &x = o.x.number, &y = o.y.number;
  const SqlDialect& d = v.dialect();
  o.arms.push_back({y + " = 0", v.missing_value(Missing::kDivision)});
  // The server has no % for doubles, so the operands go through bigint, which is exact for whole
  // numbers up to 2^53. The remainder takes the dividend's sign: -7 % 3 is -1. A fraction such as
  // 5.5 makes the row inexact.
  std::string safe = "(" + v.whole(x) + " AND " + v.whole(y) + ")";
  std::string remainder =
      d.cast("(" + d.cast(x, SqlType::kBigInt) + " % " + d.cast(y, SqlType::kBigInt) + ")",
             SqlType::kDouble);
  out = v.named(cases(o.arms, cases({{safe, v.number_value(remainder)}}, v.inexact_value())));
  return true;
}

bool say_pow(SqlValues& v, const SqlCall& c, Sql& out) {
  Numbers o = numbers(v, c);
  const std::string& p = o.x.number;
  const std::string& q = o.y.number;
  const SqlDialect& d = v.dialect();
  // power() raises an error on overflow, so the size of the result is estimated first by its
  // logarithm. For 2^10 it is 10 * 0.69 = 6.9, well below 700, and the power is computed. For
  // 10^400 it is about 921, so no arm takes it and the row ends as inexact.
  std::string tame = "abs(" + q + ") < 1e15 AND abs(" + q + " * ln(abs(" + p + "))) < 700";
  // The zero exponent comes first, so 0^0 is 1 and the later arms can count on q being nonzero.
  o.arms.push_back({q + " = 0", v.number_value(d.cast("1", SqlType::kDouble))});
  o.arms.push_back({p + " > 0 AND " + tame, v.number_value("power(" + p + ", " + q + ")")});
  o.arms.push_back({p + " < 0 AND " + q + " = trunc(" + q + ") AND " + tame,
                    v.number_value("power(" + p + ", " + q + ")")});
  // A negative base with a fractional exponent has no real result, and the server would raise an
  // error; it becomes a missing value instead.
  o.arms.push_back(
      {p + " < 0 AND " + q + " <> trunc(" + q + ")", v.missing_value(Missing::kOutOfRange)});
  o.arms.push_back({p + " = 0 AND " + q + " < 0", v.missing_value(Missing::kOutOfRange)});
  o.arms.push_back({p + " = 0 AND " + q + " > 0", v.number_value(d.cast("0", SqlType::kDouble))});
  out = v.named(cases(o.arms, v.inexact_value()));
  return true;
}

// Functions, from their arguments' values.

// The arms of a call's missing arguments, and its arguments where numbers are needed,
// each a gap when it is none.
struct Arguments {
  std::vector<std::pair<std::string, Sql>> arms;
  std::vector<Sql> numbers;
};
// Starts a call's arms with the missing arguments, whichever position they have; numbers starts
// empty and is filled by numeric.
Arguments arguments(const SqlCall& c) {
  return {SqlValues::missing_arms(std::vector<Sql>(c.a, c.a + c.n.arg_count)), {}};
}
// Appends argument i as a number, so args.numbers follows the order of the calls to numeric and
// not the argument positions. The missing arguments have their arms already, so the arm added here
// takes a present text that is not a number.
void numeric(SqlValues& v, const SqlCall& c, Arguments& args, int i) {
  args.numbers.push_back(v.number_of(c.a[i]));
  args.arms.push_back({args.numbers.back().kind + " = 0", v.missing_value(Missing::kNotANumber)});
}

bool say_iif(SqlValues& v, const SqlCall& c, Sql& out) {
  auto [truth, bad] = v.truth_of(c.a[0]);
  // Only a missing condition makes the result missing; a missing branch matters when it is chosen.
  // Inexactness is stricter: node_value adds that of both branches, so a row counts as inexact
  // even when the inexact branch is the one not taken.
  out = v.named(cases({{c.a[0].kind + " = 0", c.a[0]}, {truth, c.a[1]}}, c.a[2], bad));
  return true;
}

// A number or logical is turned into its text first, and rows whose text the server would write
// differently carry their mark on through t.inexact.
bool say_case(SqlValues& v, const SqlCall& c, Sql& out) {
  Arguments args = arguments(c);
  Sql t = v.text_of(c.a[0]);
  out = v.named(cases(
      args.arms, v.text_value(c.n.op == Op::kUpper ? upper_ascii(t.text) : lower_ascii(t.text)),
      t.inexact));
  return true;
}

// Strips spaces and tabs alone from both ends; line breaks stay.
bool say_trim(SqlValues& v, const SqlCall& c, Sql& out) {
  Arguments args = arguments(c);
  Sql t = v.text_of(c.a[0]);
  out = v.named(cases(
      args.arms, v.text_value("btrim(" + t.text + ", " + v.dialect().escaped_text(" \\t") + ")"),
      t.inexact));
  return true;
}

// Counts bytes, not characters: in UTF-8 an é counts as 2.
bool say_len(SqlValues& v, const SqlCall& c, Sql& out) {
  Arguments args = arguments(c);
  Sql t = v.text_of(c.a[0]);
  out = v.named(cases(
      args.arms, v.number_value(v.dialect().cast("octet_length(" + t.text + ")", SqlType::kDouble)),
      t.inexact));
  return true;
}

// LEFT, RIGHT and SUBSTR, counted in bytes: the same as in characters for a text that is
// ASCII.
bool say_part(SqlValues& v, const SqlCall& c, Sql& out) {
  Arguments args = arguments(c);
  Sql t = v.text_of(c.a[0]);
  std::string size = "octet_length(" + t.text + ")";
  // When the byte and character counts differ the text is not plain ASCII, and cutting by
  // characters would not match cutting by bytes, so the row is marked inexact.
  args.arms.push_back({size + " <> char_length(" + t.text + ")", v.inexact_value()});
  numeric(v, c, args, 1);
  if (c.n.op == Op::kSubstr && c.n.arg_count == 3) numeric(v, c, args, 2);
  const std::vector<Sql>& x = args.numbers;
  std::string r;
  if (c.n.op == Op::kLeft) {
    // The count is held between 0 and the size. A negative count passed to the server's left or
    // right would instead drop characters from the other end.
    r = "left(" + t.text + ", " + v.count_in(x[0].number, size) + ")";
  } else if (c.n.op == Op::kRight) {
    r = "right(" + t.text + ", " + v.count_in(x[0].number, size) + ")";
  } else {
    // A zero-based start, kept between 0 and size. For SUBSTR('hello', 2, 3) it is 2 - 1 = 1, so
    // the call is substr(t, 2, 3), 'ell'. A start of 0 gives 0, and a start of 9 gives 6 - 1 = 5,
    // hence an empty text.
    std::string from = "greatest(" + v.count_in(x[0].number, size + " + 1") + " - 1, 0)";
    // With the start at most size, the limit size - from is not negative, and neither is the
    // length; the server raises an error on a negative length.
    r = "substr(" + t.text + ", " + from + " + 1" +
        (c.n.arg_count == 3 ? ", " + v.count_in(x[1].number, size + " - " + from) : "") + ")";
  }
  out = v.named(cases(args.arms, v.text_value(r), t.inexact));
  return true;
}

bool say_str(SqlValues& v, const SqlCall& c, Sql& out) {
  if (c.n.arg_count == 2) {
    v.refusal =
        "STR with a number of decimals (the server does not write a double's "
        "exact decimals)";
    return false;
  }
  Arguments args = arguments(c);
  numeric(v, c, args, 0);
  const std::string& x = args.numbers[0].number;
  // The server's text of the number is used as it is, and the rows where odd_text says its form
  // differs are marked inexact.
  out = v.named(cases(args.arms, v.text_value(v.number_text(x)), SqlValues::odd_text(x)));
  return true;
}

bool say_val(SqlValues& v, const SqlCall& c, Sql& out) {
  out = v.number_of(c.a[0]);
  return true;
}

bool say_abs(SqlValues& v, const SqlCall& c, Sql& out) {
  Arguments args = arguments(c);
  numeric(v, c, args, 0);
  out = v.named(cases(args.arms, v.number_value("abs(" + args.numbers[0].number + ")")));
  return true;
}

bool say_int(SqlValues& v, const SqlCall& c, Sql& out) {
  Arguments args = arguments(c);
  numeric(v, c, args, 0);
  // Cuts toward zero, so -2.7 gives -2 and not -3.
  out = v.named(cases(args.arms, v.number_value("trunc(" + args.numbers[0].number + ")")));
  return true;
}

bool say_round(SqlValues& v, const SqlCall& c, Sql& out) {
  Arguments args = arguments(c);
  numeric(v, c, args, 0);
  if (c.n.arg_count == 1) {
    out = v.named(cases(args.arms, v.number_value(rounded(args.numbers[0].number))));
    return true;
  }
  numeric(v, c, args, 1);
  const SqlDialect& dialect = v.dialect();
  const std::string& x = args.numbers[0].number;
  // The number of decimals is itself cut to a whole number, so 1.9 decimals count as 1.
  std::string d = "trunc(" + args.numbers[1].number + ")";
  std::string scale = "power(" + dialect.cast("10", SqlType::kDouble) + ", " + d + ")";
  std::string zero = "(CASE WHEN " + x + " < 0 THEN " + dialect.cast("'-0'", SqlType::kDouble) +
                     " ELSE " + dialect.cast("'0'", SqlType::kDouble) + " END)";
  args.arms.push_back({d + " = 0", v.number_value(rounded(x))});
  // Comes before the arms that use scale, so that power(10, d) is taken for |d| up to 300 and
  // stays within a double.
  args.arms.push_back({"abs(" + d + ") > 300", v.inexact_value()});
  // Scales up, rounds and scales back: ROUND(1.25, 1) is 12.5, then 13, then 1.3. The bound on x
  // keeps the product at or below about 1e290; a larger x falls through to inexact.
  args.arms.push_back({d + " > 0 AND abs(" + x + ") <= 1e290 / " + scale,
                       v.number_value(rounded(x + " * " + scale) + " / " + scale)});
  // Rounding a tiny number to tens or more gives zero with its sign kept. It is answered without
  // the product, which could underflow and raise an error: 1e-300 times 1e-300, for example. Zero
  // itself goes on to the next arm.
  args.arms.push_back(
      {d + " < 0 AND " + x + " <> 0 AND abs(" + x + ") < 1e-5", v.number_value(zero)});
  // The same steps with a scale below 1: ROUND(1234, -2) is 12.34, then 12, then 1200.
  args.arms.push_back({d + " < 0 AND abs(" + x + ") < 1e300",
                       v.number_value(rounded(x + " * " + scale) + " / " + scale)});
  out = v.named(cases(args.arms, v.inexact_value()));
  return true;
}

// MIN and MAX of two numbers.
bool say_extreme(SqlValues& v, const SqlCall& c, Sql& out) {
  Arguments args = arguments(c);
  numeric(v, c, args, 0);
  numeric(v, c, args, 1);
  const std::string &x = args.numbers[0].number, &y = args.numbers[1].number;
  // The second number is taken only when it is strictly smaller (or larger), so a tie returns the
  // first.
  out = v.named(cases(args.arms, v.number_value("(CASE WHEN " + y + " " + operation(c.n.op).symbol +
                                                " " + x + " THEN " + y + " ELSE " + x + " END)")));
  return true;
}

// A date function, its value from the date's parts.
template <Sql (*value)(SqlValues& v, const SqlValues::DateParts& p)>
bool say_date_function(SqlValues& v, const SqlCall& c, Sql& out) {
  SqlValues::DateParts p = v.date_parts(c.a[0]);
  out = v.named(cases({{p.ok, value(v, p)}}, p.failed));
  return true;
}

Sql year_of(SqlValues& v, const SqlValues::DateParts& p) {
  return v.number_value(v.dialect().cast(p.year, SqlType::kDouble));
}
Sql month_of(SqlValues& v, const SqlValues::DateParts& p) {
  return v.number_value(v.dialect().cast(p.month, SqlType::kDouble));
}
Sql day_of(SqlValues& v, const SqlValues::DateParts& p) {
  return v.number_value(v.dialect().cast(p.day, SqlType::kDouble));
}
template <SqlDatePart part>
Sql part_of(SqlValues& v, const SqlValues::DateParts& p) {
  return v.number_value(v.dialect().cast(v.dialect().date_part(part, p.date), SqlType::kDouble));
}
// The accepted date pattern has no time of day, so the hour of a valid date is 0.
Sql hour_of(SqlValues& v, const SqlValues::DateParts&) {
  return v.number_value(v.dialect().cast("0", SqlType::kDouble));
}
Sql days_of(SqlValues& v, const SqlValues::DateParts& p) {
  return v.number_value(v.dialect().cast(v.dialect().days_since_epoch(p.date), SqlType::kDouble));
}
Sql date_of(SqlValues& v, const SqlValues::DateParts& p) {
  return v.text_value(v.dialect().date_text(p.date));
}

// Only the one-argument form is translated; the others are refused by name.
bool say_date(SqlValues& v, const SqlCall& c, Sql& out) {
  if (c.n.arg_count > 1) {
    v.refusal = c.n.arg_count == 2 ? "DATE with an order" : "DATE of a year, month and day";
    return false;
  }
  return say_date_function<date_of>(v, c, out);
}

// Every operation, in the order of ExpressionOp.
constexpr SqlOperation kOperations[] = {
    {Op::kNumber, SqlTerm::kNone, false, say_number, nullptr, ""},
    {Op::kText, SqlTerm::kNone, false, say_text, nullptr, ""},
    {Op::kLogical, SqlTerm::kNone, false, say_logical, nullptr, ""},
    {Op::kColumn, SqlTerm::kNone, false, say_column, nullptr, ""},
    {Op::kOr, SqlTerm::kNone, true, say_logic, nullptr, "OR"},
    {Op::kAnd, SqlTerm::kNone, true, say_logic, nullptr, "AND"},
    {Op::kNot, SqlTerm::kNone, true, say_not, nullptr, ""},
    {Op::kEq, SqlTerm::kNone, true, say_comparison, nullptr, "="},
    {Op::kNe, SqlTerm::kNone, true, say_comparison, nullptr, "<>"},
    {Op::kLt, SqlTerm::kNone, true, say_comparison, nullptr, "<"},
    {Op::kLe, SqlTerm::kNone, true, say_comparison, nullptr, "<="},
    {Op::kGt, SqlTerm::kNone, true, say_comparison, nullptr, ">"},
    {Op::kGe, SqlTerm::kNone, true, say_comparison, nullptr, ">="},
    {Op::kAdd, SqlTerm::kNone, false, say_run, nullptr, ""},
    {Op::kSub, SqlTerm::kNone, true, say_sub, nullptr, ""},
    {Op::kMul, SqlTerm::kNone, true, say_mul, nullptr, ""},
    {Op::kDiv, SqlTerm::kNone, true, say_div, nullptr, ""},
    {Op::kMod, SqlTerm::kNone, true, say_mod, nullptr, ""},
    {Op::kNeg, SqlTerm::kNone, true, say_neg, nullptr, ""},
    {Op::kPlus, SqlTerm::kNone, true, say_plus, nullptr, ""},
    {Op::kPow, SqlTerm::kNone, true, say_pow, nullptr, ""},
    {Op::kNull, SqlTerm::kNone, false, say_null, nullptr, ""},
    {Op::kUpper, SqlTerm::kNone, true, say_case, nullptr, ""},
    {Op::kLower, SqlTerm::kNone, true, say_case, nullptr, ""},
    {Op::kTrim, SqlTerm::kNone, true, say_trim, nullptr, ""},
    {Op::kLen, SqlTerm::kNone, true, say_len, nullptr, ""},
    {Op::kLeft, SqlTerm::kNone, true, say_part, nullptr, ""},
    {Op::kRight, SqlTerm::kNone, true, say_part, nullptr, ""},
    {Op::kSubstr, SqlTerm::kNone, true, say_part, nullptr, ""},
    {Op::kStr, SqlTerm::kNone, true, say_str, nullptr, ""},
    {Op::kVal, SqlTerm::kNone, true, say_val, nullptr, ""},
    {Op::kAbs, SqlTerm::kNone, true, say_abs, nullptr, ""},
    {Op::kInt, SqlTerm::kNone, true, say_int, nullptr, ""},
    {Op::kRound, SqlTerm::kNone, true, say_round, nullptr, ""},
    {Op::kMin, SqlTerm::kNone, true, say_extreme, nullptr, "<"},
    {Op::kMax, SqlTerm::kNone, true, say_extreme, nullptr, ">"},
    {Op::kIif, SqlTerm::kNone, true, say_iif, nullptr, ""},
    {Op::kYear, SqlTerm::kNone, true, say_date_function<year_of>, nullptr, ""},
    {Op::kMonth, SqlTerm::kNone, true, say_date_function<month_of>, nullptr, ""},
    {Op::kDay, SqlTerm::kNone, true, say_date_function<day_of>, nullptr, ""},
    {Op::kDate, SqlTerm::kNone, true, say_date, nullptr, ""},
    {Op::kQuarter, SqlTerm::kNone, true, say_date_function<part_of<SqlDatePart::kQuarter>>, nullptr,
     ""},
    {Op::kWeekday, SqlTerm::kNone, true, say_date_function<part_of<SqlDatePart::kIsoWeekday>>,
     nullptr, ""},
    {Op::kWeek, SqlTerm::kNone, true, say_date_function<part_of<SqlDatePart::kIsoWeek>>, nullptr,
     ""},
    {Op::kHour, SqlTerm::kNone, true, say_date_function<hour_of>, nullptr, ""},
    {Op::kDays, SqlTerm::kNone, true, say_date_function<days_of>, nullptr, ""},
    {Op::kSum, SqlTerm::kSum, false, say_aggregate, nullptr, ""},
    {Op::kAvg, SqlTerm::kAverage, false, say_aggregate, nullptr, ""},
    {Op::kMinOf, SqlTerm::kMinimum, false, say_aggregate, nullptr, ""},
    {Op::kMaxOf, SqlTerm::kMaximum, false, say_aggregate, nullptr, ""},
    {Op::kCount, SqlTerm::kCount, false, say_aggregate, nullptr, ""},
    {Op::kCountAll, SqlTerm::kCount, false, say_aggregate, nullptr, ""},
    {Op::kMedian, SqlTerm::kMiddle, false, say_aggregate, nullptr, ""},
};
// Together with in_order this lets operation() index the table directly: a new ExpressionOp
// without a row, or a row out of place, stops the build.
static_assert(std::size(kOperations) == kExpressionOpCount,
              "every operation has its translation or its refusal");
constexpr bool in_order() {
  for (std::size_t i = 0; i < std::size(kOperations); ++i) {
    if (kOperations[i].op != static_cast<ExpressionOp>(i)) return false;
  }
  return true;
}
static_assert(in_order(), "the operations' translations are in the order of ExpressionOp");

const SqlOperation& operation(ExpressionOp op) { return kOperations[static_cast<std::size_t>(op)]; }

}  // namespace

// The aggregate an operation stands for, or kNone for those that are not aggregates.
SqlTerm sql_term(ExpressionOp op) { return operation(op).term; }

// The row's number, or SQL NULL when it has none, which SQL aggregates skip. The column's own
// integer is preferred, then its plain double, and the CASE on kind comes last. A logical counts
// as having no number unless number_of has converted it.
std::string number_or_null(const Sql& v) {
  if (!v.integer.empty()) return v.integer;
  return v.value.empty() ? "(CASE WHEN " + v.kind + " = 2 THEN " + v.number + " END)" : v.value;
}

// ORs two conditions given as SQL text, leaving out a constant "false" or a repeated condition so
// that the query does not fill with empty tests.
std::string either(const std::string& a, const std::string& b) {
  if (a == "false") return b;
  if (b == "false" || a == b) return a;
  return "(" + a + " OR " + b + ")";
}

// Builds one value out of several, the first true condition winning, so a later arm may rely on
// the earlier ones being false. Each field becomes its own CASE with the same conditions repeated,
// which is why callers usually pass the result to named. bad marks the row inexact whichever arm
// is taken.
Sql cases(const std::vector<std::pair<std::string, Sql>>& arms, const Sql& otherwise,
          const std::string& bad) {
  if (arms.empty()) {
    Sql v = otherwise;
    v.inexact = either(v.inexact, bad);
    return v;
  }
  Sql v;
  auto column = [&](std::string Sql::*field) {
    std::string s = "CASE";
    for (const auto& [condition, value] : arms) s += " WHEN " + condition + " THEN " + value.*field;
    return s + " ELSE " + otherwise.*field + " END";
  };
  // The integer and value shortcuts are not carried over; column_value sets them again on the
  // result where they hold.
  v.kind = column(&Sql::kind);
  v.number = column(&Sql::number);
  v.text = column(&Sql::text);
  v.why = column(&Sql::why);
  bool any_bad = otherwise.inexact != "false";
  for (const auto& arm : arms) {
    // kinds collects what any arm may give, and later steps use it to leave out tests and
    // conversions that cannot apply.
    v.kinds |= arm.second.kinds;
    any_bad = any_bad || arm.second.inexact != "false";
  }
  v.kinds |= otherwise.kinds;
  // The chosen arm's.
  v.inexact = either(bad, any_bad ? "(" + column(&Sql::inexact) + ")" : "false");
  return v;
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, while the server's round() on
// doubles normally takes halves to even. Comparing the fraction avoids adding 0.5, which would
// turn 0.49999999999999994 into 1. n is repeated several times, so it should be short.
std::string rounded(const std::string& n) {
  return "(CASE WHEN " + n + " - trunc(" + n + ") >= 0.5 THEN trunc(" + n + ") + 1 WHEN " + n +
         " - trunc(" + n + ") <= -0.5 THEN trunc(" + n + ") - 1 ELSE trunc(" + n + ") END)";
}

// The base of the value makers: typed NULLs, so that the fields keep the same SQL type across the
// arms of a CASE. kind stays empty and must be set before the value is used in SQL.
Sql SqlValues::no_value() const {
  Sql v;
  v.number = dialect_.cast("NULL", SqlType::kDouble);
  v.text = dialect_.cast("NULL", SqlType::kText);
  v.why = dialect_.cast("NULL", SqlType::kInteger);
  v.inexact = "false";
  return v;
}
Sql SqlValues::missing_value(Missing why) const {
  Sql v = no_value();
  v.kind = "0";
  v.why = number_literal(static_cast<int>(why));
  v.kinds = kMissingKind;
  return v;
}
Sql SqlValues::number_value(std::string n) const {
  Sql v = no_value();
  v.kind = "2";
  v.number = std::move(n);
  v.kinds = kNumberKind;
  return v;
}
// The truth is held as the number 1 or 0, so logicals can be compared and added like numbers. A
// condition that comes out NULL gives 0.
Sql SqlValues::logical_value(const std::string& condition) const {
  Sql v = no_value();
  v.kind = "3";
  v.number = dialect_.cast("(CASE WHEN " + condition + " THEN 1 ELSE 0 END)", SqlType::kDouble);
  v.kinds = kLogicalKind;
  return v;
}
Sql SqlValues::text_value(std::string t) const {
  Sql v = no_value();
  v.kind = "1";
  v.text = std::move(t);
  v.kinds = kTextKind;
  return v;
}
// Stands for a row the query cannot compute exactly. The missing value and its reason are
// placeholders; what counts is that inexact is true.
Sql SqlValues::inexact_value() const {
  Sql v = missing_value(Missing::kNotANumber);
  v.inexact = "true";
  return v;
}

std::string SqlValues::power_of_two(int e) const {
  return dialect_.raised(dialect_.cast("2", SqlType::kDouble), std::to_string(e));
}

// The server may put a simple subquery's text back into the places that use it, so nested values
// can grow many times over. Past kFenceSize the subquery is asked to be fenced, and from then on a
// use of it counts as just its reference, the alias plus two characters.
void SqlValues::add_lateral(const std::string& select, const std::string& alias) {
  std::size_t size = expanded_size(select);
  bool fenced = size > kFenceSize;
  laterals.push_back(dialect_.lateral(select, fenced, alias));
  sizes_.emplace_back(alias, fenced ? alias.size() + 2 : size);
}

// Puts the value in a lateral subquery with columns k, n, t, w and b and returns references to
// them, so later uses do not repeat the whole expression. Short values, and those that are always
// missing, come back unchanged. integer and value are not kept in the references.
Sql SqlValues::named(const Sql& v) {
  if (v.kinds == kMissingKind || is_simple(v)) return v;
  // The count of laterals makes the alias unique, since each add_lateral appends one.
  std::string alias = "e" + std::to_string(laterals.size());
  add_lateral("SELECT " + v.kind + " AS k, " + v.number + " AS n, " + v.text + " AS t, " + v.why +
                  " AS w, " + v.inexact + " AS b",
              alias);
  Sql r;
  r.kind = alias + ".k";
  r.number = alias + ".n";
  r.text = alias + ".t";
  r.why = alias + ".w";
  r.inexact = alias + ".b";
  r.kinds = v.kinds;
  return r;
}

// Translates a node and adds to its inexactness that of the conversions made on the way, which
// number_of and text_of leave in pending_bad_. Entries before mark belong to an enclosing node and
// are left for it; a child's own entries are gone by the time it returns.
bool SqlValues::node(const Expression& e, int index, Sql& out) {
  std::size_t mark = pending_bad_.size();
  bool done = node_value(e, index, out);
  for (std::size_t i = mark; i < pending_bad_.size(); ++i) {
    out.inexact = either(out.inexact, pending_bad_[i]);
  }
  pending_bad_.resize(mark);
  return done;
}

bool SqlValues::node_value(const Expression& e, int index, Sql& out) {
  ExpressionNodeView n = e.node(index);
  const SqlOperation& o = operation(n.op);
  if (o.say == nullptr) {
    refusal = o.refusal;
    return false;
  }
  if (!o.operands_first) return o.say(*this, {e, index, n, nullptr}, out);
  // The array bounds an operation translated from its operands to three arguments.
  Sql a[3];
  for (int i = 0; i < n.arg_count; ++i) {
    if (!node(e, n.args[i], a[i])) return false;
  }
  bool done = o.say(*this, {e, index, n, a}, out);
  // A row that an operand cannot be computed exactly for is not computed exactly.
  for (int i = 0; i < n.arg_count; ++i) out.inexact = either(out.inexact, a[i].inexact);
  return done;
}

// Gives the value as kind 2 or missing. What is already a number returns as it is, and a logical
// just changes kind, as its number is 1 or 0. Anything that may be a text goes through convert,
// with the choice made per row.
Sql SqlValues::number_of(const Sql& a) {
  if ((a.kinds & ~(kMissingKind | kNumberKind)) == 0) return a;
  if ((a.kinds & ~(kMissingKind | kLogicalKind)) == 0) {
    Sql v = a;
    v.kinds = (a.kinds & kMissingKind) | kNumberKind;
    v.kind = "(CASE WHEN " + a.kind + " = 0 THEN 0 ELSE 2 END)";
    v = named(v);
    // A logical as a bigint lets number_or_null hand over an integer in place of a double.
    v.integer =
        "(CASE WHEN " + v.kind + " = 2 THEN " + dialect_.cast(v.number, SqlType::kBigInt) + " END)";
    return v;
  }
  Sql converted = convert(a.text, false);
  Sql v = named(cases({{a.kind + " = 0", a},
                       {a.kind + " >= 2", number_value(a.number)},
                       {converted.kind + " = 2", converted}},
                      converted, a.inexact));
  // Callers mostly use v.number alone and drop v.inexact, so it is also left here for node to pick
  // up.
  pending_bad_.push_back(v.inexact);
  return v;
}

// The condition that a present value is true, and when that is inexact. A text is true as T, TRUE,
// Y or YES in any case, or as a nonzero number: '2' is true, '0' and 'abc' are false. For a
// missing value the condition is NULL, so callers test kind = 0 first.
std::pair<std::string, std::string> SqlValues::truth_of(const Sql& a) {
  if ((a.kinds & kTextKind) == 0) return {"(" + a.number + " <> 0)", a.inexact};
  Sql c = convert(a.text, false);
  std::string yes = "(" + upper_ascii(a.text) + " IN ('T', 'TRUE', 'Y', 'YES') OR (" + c.kind +
                    " = 2 AND " + c.number + " <> 0))";
  return {"(CASE WHEN " + a.kind + " = 1 THEN " + yes + " ELSE " + a.number + " <> 0 END)",
          either(a.inexact, "(" + a.kind + " = 1 AND " + c.inexact + ")")};
}

// Gives the value as text or missing: logicals as true or false, numbers through number_text. As
// in number_of, the inexactness is also left in pending_bad_ for callers that use just the text.
Sql SqlValues::text_of(const Sql& a) {
  if (a.kinds == kTextKind || (a.kinds & ~(kMissingKind | kTextKind)) == 0) return a;
  Sql r = text_value("(CASE WHEN " + a.kind + " = 1 THEN " + a.text + " WHEN " + a.kind +
                     " = 3 THEN (CASE WHEN " + a.number +
                     " <> 0 THEN 'true' ELSE 'false' END) ELSE " + number_text(a.number) + " END)");
  Sql v = named(cases({{a.kind + " = 0", a}}, r,
                      either(a.inexact, "(" + a.kind + " = 2 AND " + odd_text(a.number) + ")")));
  pending_bad_.push_back(v.inexact);
  return v;
}

// Estimates the length of the SQL if each reference were replaced by its definition. A select of
// 100 characters that uses e3 twice, with e3 counted as 500, comes to 1100.
std::size_t SqlValues::expanded_size(const std::string& sql) const {
  std::size_t size = sql.size();
  for (const auto& [alias, alias_size] : sizes_) {
    std::string ref = alias + ".";
    for (std::size_t at = sql.find(ref); at != std::string::npos; at = sql.find(ref, at + 1)) {
      // Not the tail of a longer alias (e1. in e11.).
      if (at > 0 && ((sql[at - 1] >= '0' && sql[at - 1] <= '9') ||
                     (sql[at - 1] >= 'a' && sql[at - 1] <= 'z')))
        continue;
      size += alias_size;
    }
  }
  return size;
}

std::string SqlValues::quoted_text(std::string_view t) const {
  return dialect_.cast(dialect_.escaped_text(sql_text_escapes(t)), SqlType::kText);
}
// Zero is written out by hand because the server gives negative zero as -0.
std::string SqlValues::number_text(const std::string& n) const {
  return "(CASE WHEN " + n + " = 0 THEN '0' ELSE " + dialect_.cast(n, SqlType::kText) + " END)";
}
// The magnitudes at which the server's text goes to an exponent earlier than wanted: it writes
// 0.00005 as 5e-05. Below 1e-6 and from 1e-4 up its text is taken as it is.
std::string SqlValues::odd_text(const std::string& n) {
  return "(abs(" + n + ") >= 1e-6 AND abs(" + n + ") < 1e-4)";
}
// The range in which products and quotients of two numbers neither overflow nor underflow. Zero is
// outside it, so callers allow zero separately.
std::string SqlValues::moderate(const std::string& n) const {
  return "abs(" + n + ") BETWEEN " + power_of_two(-511) + " AND " + power_of_two(511);
}
// Up to 2^53 every whole number is exactly a double, and it fits a bigint with room to spare.
std::string SqlValues::whole(const std::string& n) const {
  return "(" + n + " = trunc(" + n + ") AND abs(" + n + ") <= " + power_of_two(53) + ")";
}
// Turns a number into a count from 0 to limit, cutting fractions: 2.9 gives 2 and -3 gives 0. The
// limit is applied before the cast to integer, so 1e20 does not overflow it.
std::string SqlValues::count_in(const std::string& n, const std::string& limit) const {
  return "(CASE WHEN " + n + " > 0 THEN " +
         dialect_.cast("least(trunc(" + n + "), " + limit + ")", SqlType::kInteger) +
         " ELSE 0 END)";
}

// The column as read from the source, which the query must alias as s. With no types known, Region
// becomes region, while a name with a space keeps its spelling.
std::string SqlValues::column_sql(int c) const {
  std::string name = columns_[static_cast<std::size_t>(c)];
  // A column of no known type is named as the form spells it: a plain name as the
  // server takes it unquoted, in lower case.
  bool plain = types_.empty() && !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (char ch : name) {
    plain = plain && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= '0' && ch <= '9') || ch == '_');
  }
  if (plain) {
    for (char& ch : name) ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
  }
  return "s." + sql_identifier(name);
}

Sql SqlValues::column(int c) {
  SqlColumnType type = types_.empty() ? SqlColumnType::kAny : types_[static_cast<std::size_t>(c)];
  if (type == SqlColumnType::kAny) return named(any_column(column_sql(c)));
  Sql v = column_value(c, column_sql(c));
  // named drops integer and value, so they are put back; they refer to the source's column itself
  // and stay valid beside the alias.
  Sql r = named(v);
  r.integer = v.integer;
  r.value = v.value;
  return r;
}

Sql SqlValues::column_value(int c, const std::string& col) const {
  SqlColumnType type = types_.empty() ? SqlColumnType::kAny : types_[static_cast<std::size_t>(c)];
  // The null test leads every type's arms, so the later ones deal with a present value.
  std::vector<std::pair<std::string, Sql>> arms = {
      {col + " IS NULL", missing_value(Missing::kNull)}};
  const SqlDialect& d = dialect_;
  switch (type) {
    case SqlColumnType::kLogical:
      return cases(arms, logical_value(col));
    case SqlColumnType::kInteger: {
      // Goes through bigint because an oid has no direct cast to double.
      Sql v = cases(arms, number_value(d.cast(d.cast(col, SqlType::kBigInt), SqlType::kDouble)));
      v.integer = d.cast(col, SqlType::kBigInt);
      return v;
    }
    case SqlColumnType::kBigInt: {
      // Beyond 2^53 the server adds the integers themselves, grf their nearest doubles.
      Sql v = cases(arms, number_value(d.cast(col, SqlType::kDouble)));
      v.integer = col;
      return v;
    }
    case SqlColumnType::kDouble: {
      // NaN and the infinities count as missing, as they do for the real and numeric columns
      // below.
      arms.push_back({d.not_finite(col), missing_value(Missing::kOutOfRange)});
      Sql v = cases(arms, number_value(col));
      // (NaN sorts above every number, Infinity too.)
      v.value = "(CASE WHEN abs(" + col + ") < " + d.infinity(false) + " THEN " + col + " END)";
      return v;
    }
    case SqlColumnType::kReal:
      arms.push_back({d.not_finite(col), missing_value(Missing::kOutOfRange)});
      // Read through its shortest text: a real 0.1 cast directly would give 0.10000000149011612,
      // while its text gives 0.1.
      return cases(arms, number_value(d.cast(d.cast(col, SqlType::kText), SqlType::kDouble)));
    case SqlColumnType::kNumeric: {
      std::string zero = "(CASE WHEN " + col + " < 0 THEN " + d.cast("'-0'", SqlType::kDouble) +
                         " ELSE " + d.cast("'0'", SqlType::kDouble) + " END)";
      arms.push_back({d.not_finite(col), missing_value(Missing::kOutOfRange)});
      // Casting a numeric out of a double's range raises an error, so both ends are settled by
      // exact comparison first: 1e400 is missing as beyond range, and -1e-400 becomes negative
      // zero.
      arms.push_back({"abs(" + col + ") >= " + d.cast(beyond_double_digits(), SqlType::kNumeric),
                      missing_value(Missing::kBeyondRange)});
      arms.push_back({"abs(" + col + ") <= " + d.cast(rounds_to_zero_digits(), SqlType::kNumeric),
                      number_value(zero)});
      return cases(arms, number_value(d.cast(col, SqlType::kDouble)));
    }
    case SqlColumnType::kText:
      return cases(arms, text_value(d.cast(col, SqlType::kText)));
    case SqlColumnType::kOther:
      return cases(arms, text_value("concat(" + col + ")"));
    case SqlColumnType::kAny:
      break;
  }
  return no_value();
}

// For a column whose type is known only to the server: everything is read through its text, and
// the type tests choose per row how to take it. The text is parsed for each row, whatever its
// type, but the result is used for number types alone.
Sql SqlValues::any_column(const std::string& col) {
  std::vector<std::pair<std::string, Sql>> arms = {
      {col + " IS NULL", missing_value(Missing::kNull)}};
  std::string as_text = "concat(" + col + ")";
  Sql converted = convert(as_text, true);
  std::string numeric_types = dialect_.of_number_type(col);
  arms.push_back({dialect_.of_logical_type(col), logical_value("(" + as_text + " = 't')")});
  // Must come before the converted arm, because convert does not read NaN or Infinity and would
  // give another reason.
  arms.push_back({numeric_types + " AND " + dialect_.not_finite(as_text),
                  missing_value(Missing::kOutOfRange)});
  arms.push_back({numeric_types, converted});
  return cases(arms, text_value(as_text));
}

// Reads a text as a decimal number in three laterals: a splits it by pattern, b cleans the parts,
// c gives the significant digits and the exponent. typed says the text came from a number column,
// which changes the reason given when it is too large. Spaces and tabs around the number are
// allowed.
Sql SqlValues::convert(const std::string& t, bool typed) {
  const SqlDialect& d = dialect_;
  std::string g = "c" + std::to_string(laterals.size());
  std::string a = g + "a.", b = g + "b.", c = g + "c.";
  auto group = [&](int i) { return d.group(a + "g", i); };
  add_lateral("SELECT " +
                  d.regex_groups(t, d.escaped_text("^[ \\t]*([-+]?)([0-9]*)(\\\\.[0-9]*)?"
                                                   "(?:[eE]([-+]?[0-9]+))?[ \\t]*$")) +
                  " AS g",
              g + "a");
  // The digits without leading zeros, and the decimal exponent of the first of them.
  add_lateral("SELECT " + group(1) + " AS sign, ltrim(" + group(2) + ", '0') AS ip, " +
                  "substr(coalesce(" + group(3) + ", ''), 2) AS fp, (CASE WHEN " + group(4) +
                  " IS NULL THEN 0 WHEN length(ltrim(ltrim(" + group(4) +
                  ", '+-'), '0')) > 7 THEN " + "(CASE WHEN " + group(4) +
                  " LIKE '-%' THEN -100000000 ELSE 100000000 END) ELSE " +
                  d.cast(group(4), SqlType::kInteger) + " END) AS ex",
              g + "b");
  // mz is the digits from the first nonzero one and e is that digit's power of ten. For
  // -0012.50e1, ip is 12, fp is 50 and ex is 1, so mz is 1250 and e is 1 + 2 - 1 = 2. For 0.0045,
  // ip is empty, mz is 45 and e is 0 + 0 - 1 - 2 = -3.
  add_lateral("SELECT ltrim(" + b + "ip || " + b + "fp, '0') AS mz, " + b + "ex + length(" + b +
                  "ip) - 1 - (CASE WHEN " + b + "ip = '' THEN length(" + b + "fp) - length(ltrim(" +
                  b + "fp, '0')) ELSE 0 END) AS e",
              g + "c");
  Sql zero =
      number_value("(CASE WHEN " + b + "sign = '-' THEN " + d.cast("'-0'", SqlType::kDouble) +
                   " ELSE " + d.cast("'0'", SqlType::kDouble) + " END)");
  Sql beyond = missing_value(typed ? Missing::kBeyondRange : Missing::kNotANumber);
  // Puts the number back together as 0.mz times ten to e + 1: 1250 with e = 2 gives 0.1250e3, that
  // is 125.
  std::string decimal = d.cast("(" + b + "sign || '0.' || " + c + "mz || 'e' || (" + c + "e + 1))",
                               SqlType::kNumeric);
  // Near the ends of a double's range the exponent alone does not decide, so the exact decimal is
  // compared with the two limits before the cast, which would otherwise raise an error.
  Sql in_range = cases(
      {{"abs(" + decimal + ") >= " + d.cast(beyond_double_digits(), SqlType::kNumeric), beyond},
       {"abs(" + decimal + ") <= " + d.cast(rounds_to_zero_digits(), SqlType::kNumeric), zero}},
      number_value(d.cast(decimal, SqlType::kDouble)));
  // The arms go from cheap to costly: no match, or no digit at all (an empty text, a sign or a
  // lone point), then zero, then exponents plainly out of range, then more than 1000 digits, which
  // is inexact. What remains is small enough to be cast to numeric.
  Sql v =
      cases({{a + "g IS NULL OR (" + group(2) + " = '' AND coalesce(" + group(3) + ", '.') = '.')",
              missing_value(Missing::kNotANumber)},
             {c + "mz = ''", zero},
             {c + "e > 308", beyond},
             {c + "e < -325", zero},
             {"length(" + c + "mz) > 1000", inexact_value()}},
            in_range);
  return named(v);
}

// The arms that return a missing argument itself, with its reason. Reasons 8 and 9 are looked for
// in all the arguments first; failing those, the leftmost missing argument wins. An argument that
// cannot be missing adds no arm.
std::vector<std::pair<std::string, Sql>> SqlValues::missing_arms(const std::vector<Sql>& args) {
  std::vector<std::pair<std::string, Sql>> arms;
  for (const Sql& a : args) {
    if (a.kinds & kMissingKind) arms.push_back({a.kind + " = 0 AND " + a.why + " IN (8, 9)", a});
  }
  for (const Sql& a : args) {
    if (a.kinds & kMissingKind) arms.push_back({a.kind + " = 0", a});
  }
  return arms;
}

// Adds two doubles without letting the server overflow, which would raise an error. Below 2^1022
// the plain sum stays under 2^1023.
Sql SqlValues::sum(const std::string& x, const std::string& y) const {
  std::string half = "(" + x + " * 0.5 + " + y + " * 0.5)";
  return cases(
      {{"abs(" + x + ") < " + power_of_two(1022) + " AND abs(" + y + ") < " + power_of_two(1022),
        number_value(x + " + " + y)},
       {"abs(" + x + ") < " + power_of_two(968), number_value(y)},
       {"abs(" + y + ") < " + power_of_two(968), number_value(x)},
       {"abs" + half + " > " + dialect_.cast("1.7976931348623157e308", SqlType::kDouble) + " * 0.5",
        missing_value(Missing::kOutOfRange)}},
      number_value(half + " * 2"));
}

// The condition for two present values and when it is inexact. Two texts compare by bytes and two
// numbers (logicals included) by value. For a text with a number, the text is read as a number if
// it can be: '10' > 9 holds by value, while 'abc' is compared with the text '9'.
std::pair<std::string, std::string> SqlValues::compare(const Sql& a, const Sql& b,
                                                       std::string_view op) {
  std::string o = " " + std::string(op) + " ";
  auto bytes = [&](const std::string& t) { return dialect_.in_byte_order(t); };
  // A value that is never a text needs no conversion.
  Sql never = no_value();
  // no_value leaves kind empty, which would break the SQL; "0" makes the tests for a converted
  // number plainly false.
  never.kind = "0";
  Sql ca = (a.kinds & kTextKind) ? convert(a.text, false) : never;
  Sql cb = (b.kinds & kTextKind) ? convert(b.text, false) : never;
  std::string condition =
      "(CASE WHEN " + a.kind + " >= 2 AND " + b.kind + " >= 2 THEN " + a.number + o + b.number +
      " WHEN " + a.kind + " = 1 AND " + b.kind + " = 1 THEN " + bytes(a.text) + o + b.text +
      " WHEN " + a.kind + " = 1 THEN (CASE WHEN " + ca.kind + " = 2 THEN " + ca.number + o +
      b.number + " ELSE " + bytes(a.text) + o + number_text(b.number) + " END) ELSE (CASE WHEN " +
      cb.kind + " = 2 THEN " + a.number + o + cb.number + " ELSE " + bytes(number_text(a.number)) +
      o + b.text + " END) END)";
  // Only a text against a number can be inexact here: when the text's conversion is, or when the
  // number had to be written as text and its form differs.
  std::string bad = "((" + a.kind + " = 1 AND " + b.kind + " >= 2 AND (" + ca.inexact + " OR (" +
                    ca.kind + " <> 2 AND " + b.kind + " = 2 AND " + odd_text(b.number) +
                    "))) OR (" + b.kind + " = 1 AND " + a.kind + " >= 2 AND (" + cb.inexact +
                    " OR (" + cb.kind + " <> 2 AND " + a.kind + " = 2 AND " + odd_text(a.number) +
                    "))))";
  return {condition, either(either(a.inexact, b.inexact), bad)};
}

// Translates a chain such as a + b + c, nested to the left, as one run. The loop walks down the
// left operands collecting the right ones, and the reverse restores reading order. A bracketed sum
// on the right is an operand of its own.
bool SqlValues::join(const Expression& e, int index, Sql& out) {
  std::vector<int> operands;
  int at = index;
  while (e.node(at).op == Op::kAdd) {
    operands.push_back(e.node(at).args[1]);
    at = e.node(at).args[0];
  }
  operands.push_back(at);
  std::reverse(operands.begin(), operands.end());
  std::vector<Sql> values(operands.size());
  for (std::size_t i = 0; i < operands.size(); ++i) {
    if (!node(e, operands[i], values[i])) return false;
  }
  Sql run = values[0];
  for (std::size_t i = 1; i < values.size(); ++i) {
    const Sql& b = values[i];
    // The length is tested before joining, in bytes, so an overlong result becomes missing.
    Sql joined = cases({{"octet_length(" + run.text + ") + octet_length(" + b.text + ") > " +
                             std::to_string(kMaxTextSize),
                         missing_value(Missing::kTooLong)}},
                       text_value(run.text + " || " + b.text));
    // Both readings are prepared because the kinds are known per row only. 'a' + 'b' + 1 first
    // joins to 'ab', which is then no number, so the result is missing.
    Sql x = number_of(run), y = number_of(b);
    Sql added = cases(missing_arms({x, y}), sum(x.number, y.number));
    // A missing run stays missing to the end. The test for two texts must precede the addition, or
    // '1' + '2' would give 3 and not '12'. Naming the run at each step keeps the expression from
    // multiplying in length.
    run = named(cases({{run.kind + " = 0", run},
                       {run.kind + " = 1 AND " + b.kind + " = 1", joined},
                       {b.kind + " = 0", b}},
                      added));
  }
  // An operand missing for reason 8 or 9 anywhere in the chain outranks what the steps gave, even
  // a failure further left.
  std::vector<std::pair<std::string, Sql>> nulls;
  for (const Sql& v : values) {
    if (v.kinds & kMissingKind) nulls.push_back({v.kind + " = 0 AND " + v.why + " IN (8, 9)", v});
  }
  out = named(cases(nulls, run));
  for (const Sql& v : values) out.inexact = either(out.inexact, v.inexact);
  return true;
}

// Reads a text of the form 2024-05-31, spaces and tabs around it allowed, into integers. A text
// that does not match leaves the lateral's g NULL, which p.ok tests.
SqlValues::DateParts SqlValues::date_parts(const Sql& arg) {
  const SqlDialect& d = dialect_;
  Sql t = text_of(arg);
  std::string g = "d" + std::to_string(laterals.size());
  add_lateral(
      "SELECT " +
          d.cast(d.regex_groups(t.text,
                                d.escaped_text("^[ \\t]*([0-9]{4})-([0-9]{2})-([0-9]{2})[ \\t]*$")),
                 SqlType::kIntegers) +
          " AS g",
      g);
  std::string y = d.group(g + ".g", 1), m = d.group(g + ".g", 2), day = d.group(g + ".g", 3);
  // The length of the month by the Gregorian rule. In 1900 the year divides by 100 but not by 400,
  // so February has 28 days and 1900-02-29 fails; in 2000 it has 29.
  std::string month_days = "(CASE WHEN " + m + " = 2 THEN (CASE WHEN (" + y + " % 4 = 0 AND " + y +
                           " % 100 <> 0) OR " + y + " % 400 = 0 THEN 29 ELSE 28 END) WHEN " + m +
                           " IN (4, 6, 9, 11) THEN 30 ELSE 31 END)";
  DateParts p;
  p.ok = "(" + g + ".g IS NOT NULL AND " + y + " >= 1 AND " + m + " BETWEEN 1 AND 12 AND " + day +
         " BETWEEN 1 AND " + month_days + ")";
  // What the row gives when p.ok fails. A missing date keeps its reason and a text without a digit
  // is a bad date. Anything else with a digit, such as 3/4/2021 or 2021-02-30, is marked inexact
  // and not judged here.
  p.failed = cases(
      {{t.kind + " = 0", t},
       {d.matches(t.text, "'[0-9]'", SqlMatch::kDoesNotMatch), missing_value(Missing::kBadDate)}},
      inexact_value(), t.inexact);
  p.year = y;
  p.month = m;
  p.day = day;
  // The server raises an error when asked to make an impossible date, so this expression may be
  // used only behind p.ok.
  p.date = d.make_date(y, m, day);
  return p;
}

SqlColumnType sql_column_type(unsigned type_oid) {
  // The oids of PostgreSQL's built-in types are fixed, so they can be written as constants. Types
  // not listed, such as character(n) or the dates, are read through their text output.
  switch (type_oid) {
    case 16:
      return SqlColumnType::kLogical;
    case 20:
      return SqlColumnType::kBigInt;
    case 21:
    case 23:
    case 26:
      return SqlColumnType::kInteger;
    case 700:
      return SqlColumnType::kReal;
    case 701:
      return SqlColumnType::kDouble;
    case 1700:
      return SqlColumnType::kNumeric;
    case 19:    // name
    case 25:    // text
    case 1043:  // varchar
      return SqlColumnType::kText;
    default:
      return SqlColumnType::kOther;
  }
}

}  // namespace data
