// The expression language said in PostgreSQL's SQL. Each node of an expression becomes a
// LATERAL subquery giving its value for the row as five columns: k, its kind (0 no value,
// 1 a text, 2 a number, 3 a logical), n the number (a logical's 1 or 0), t the text, w the
// reason there is no value (Missing's number) and b whether the row needs what SQL cannot
// compute exactly here (a product beyond 2^±511, a byte position in a text that is not
// ASCII, a number's text between 1e-6 and 1e-4...). Such rows are counted, and a run that
// meets one reads every row instead, so what the query gives is always what grf computes.
// No cast or operation the query makes can raise an error on any value: each is guarded
// by the range in which it cannot. A column of numbers that a series sums, counts or takes
// the extremes of as it is needs none of that: its aggregates read it straight (Plain).
#include "data/sql/sql_translate.h"

#include <algorithm>
#include <utility>

namespace data {

namespace {

using Op = ExpressionOp;

// The kinds a node may have, as a set.
enum Kinds : unsigned { kMissingKind = 1, kTextKind = 2, kNumberKind = 4, kLogicalKind = 8 };

// A value said in SQL: each column's expression, and the kinds it may take.
struct Sql {
  std::string k, n = "NULL::float8", t = "NULL::text", w = "NULL::int", b = "false";
  unsigned kinds = 0;
  // For a number that is always a whole one (a logical's 1 or 0, a column of integers):
  // column of integers), which sums exactly as an integer.
  std::string integer;  // the number as a bigint, NULL when missing: it sums exactly so
  // The number or NULL, when it can be said more shortly than by k and n.
  std::string value;
};

// The value's number, or NULL when it is no number.
std::string number_or_null(const Sql& v) {
  if (!v.integer.empty()) return v.integer;
  return v.value.empty() ? "(CASE WHEN " + v.k + " = 2 THEN " + v.n + " END)" : v.value;
}

std::string number_literal(int n) { return std::to_string(n); }

Sql missing(Missing why) {
  Sql v;
  v.k = "0";
  v.w = number_literal(static_cast<int>(why));
  v.kinds = kMissingKind;
  return v;
}
Sql number(std::string n) {
  Sql v;
  v.k = "2";
  v.n = std::move(n);
  v.kinds = kNumberKind;
  return v;
}
Sql logical(std::string condition) {
  Sql v;
  v.k = "3";
  v.n = "(CASE WHEN " + condition + " THEN 1 ELSE 0 END)::float8";
  v.kinds = kLogicalKind;
  return v;
}
Sql text(std::string t) {
  Sql v;
  v.k = "1";
  v.t = std::move(t);
  v.kinds = kTextKind;
  return v;
}
// A row that the query cannot compute exactly: its value does not matter.
Sql inexact() {
  Sql v = missing(Missing::kNotANumber);
  v.b = "true";
  return v;
}

std::string either(const std::string& a, const std::string& b) {
  if (a == "false") return b;
  if (b == "false" || a == b) return a;
  return "(" + a + " OR " + b + ")";
}

// The first arm whose condition holds, else otherwise; bad also marks the row.
Sql cases(const std::vector<std::pair<std::string, Sql>>& arms, const Sql& otherwise,
          const std::string& bad = "false") {
  if (arms.empty()) {
    Sql v = otherwise;
    v.b = either(v.b, bad);
    return v;
  }
  Sql v;
  auto column = [&](std::string Sql::*field) {
    std::string s = "CASE";
    for (const auto& [condition, value] : arms) s += " WHEN " + condition + " THEN " + value.*field;
    return s + " ELSE " + otherwise.*field + " END";
  };
  v.k = column(&Sql::k);
  v.n = column(&Sql::n);
  v.t = column(&Sql::t);
  v.w = column(&Sql::w);
  bool any_bad = otherwise.b != "false";
  for (const auto& arm : arms) {
    v.kinds |= arm.second.kinds;
    any_bad = any_bad || arm.second.b != "false";
  }
  v.kinds |= otherwise.kinds;
  // The chosen arm's.
  v.b = either(bad, any_bad ? "(" + column(&Sql::b) + ")" : "false");
  return v;
}

constexpr const char* kBlanks = "E'[ \\t]*'";

// 2^e as a float8 literal (folded when the query is planned).
std::string power_of_two(int e) { return "(2::float8 ^ " + std::to_string(e) + ")"; }

// The decimal digits of 2^e (e >= 0), or of 5^-e (e < 0).
std::string big_power(int base, int e) {
  std::string digits = "1";  // least significant first
  for (int i = 0; i < e; ++i) {
    int carry = 0;
    for (char& d : digits) {
      int v = (d - '0') * base + carry;
      d = static_cast<char>('0' + v % 10);
      carry = v / 10;
    }
    while (carry > 0) {
      digits.push_back(static_cast<char>('0' + carry % 10));
      carry /= 10;
    }
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// The least magnitude that does not round to a finite double, 2^1024 - 2^970, and the
// greatest that rounds to 0, 2^-1075, as numeric literals.
const std::string& beyond_double() {
  static const std::string s = [] {
    std::string a = big_power(2, 1024), b = big_power(2, 970);
    b.insert(0, a.size() - b.size(), '0');
    std::string r(a.size(), '0');
    int borrow = 0;
    for (std::size_t i = a.size(); i-- > 0;) {
      int v = (a[i] - '0') - (b[i] - '0') - borrow;
      borrow = v < 0;
      r[i] = static_cast<char>('0' + (v + 10) % 10);
    }
    return r.substr(r.find_first_not_of('0')) + "::numeric";
  }();
  return s;
}
const std::string& rounds_to_zero() {
  static const std::string s = [] {
    std::string fives = big_power(5, 1075);
    return "0." + std::string(1075 - fives.size(), '0') + fives + "::numeric";
  }();
  return s;
}

class Translator {
 public:
  Translator(const std::vector<std::string>& columns, const std::vector<SqlColumnType>& types)
      : columns_(columns), types_(types) {}

  std::vector<std::string> laterals;
  std::string refusal;
  // Over a category's aggregates rather than a row: each aggregate's value, in the order
  // the expression has them.
  const std::vector<Sql>* aggregates = nullptr;

  // Adds a LATERAL subquery. The planner puts a subquery's expressions in place of every
  // reference to them, so that a value referred to by many that are referred to by many
  // grows as the product of the references; a subquery that would grow large is fenced
  // (OFFSET 0) and computed once for the row instead.
  void add_lateral(const std::string& select, const std::string& alias) {
    std::size_t size = expanded_size(select);
    bool fenced = size > kFenceSize;
    laterals.push_back("CROSS JOIN LATERAL (" + select + (fenced ? " OFFSET 0" : "") + ") AS " +
                       alias);
    sizes_.emplace_back(alias, fenced ? alias.size() + 2 : size);
  }

  // The value as a subquery of its own, so that what refers to it many times computes it
  // once and the query stays short.
  Sql named(const Sql& v) {
    if (v.kinds == kMissingKind || is_simple(v)) return v;
    std::string alias = "e" + std::to_string(laterals.size());
    add_lateral("SELECT " + v.k + " AS k, " + v.n + " AS n, " + v.t + " AS t, " + v.w + " AS w, " +
                    v.b + " AS b",
                alias);
    Sql r;
    r.k = alias + ".k";
    r.n = alias + ".n";
    r.t = alias + ".t";
    r.w = alias + ".w";
    r.b = alias + ".b";
    r.kinds = v.kinds;
    return r;
  }

  // The value of a node of e. The row is inexact when any value it is made from is,
  // conversions included.
  bool node(const Expression& e, int index, Sql& out) {
    std::size_t mark = pending_bad_.size();
    bool done = node_value(e, index, out);
    for (std::size_t i = mark; i < pending_bad_.size(); ++i) out.b = either(out.b, pending_bad_[i]);
    pending_bad_.resize(mark);
    return done;
  }

  bool node_value(const Expression& e, int index, Sql& out) {
    ExpressionNodeView n = e.node(index);
    switch (n.op) {
      case Op::kNumber: {
        char buffer[kNumberTextSize];
        out = number("'" + std::string(data::number_text(n.number, buffer)) + "'::float8");
        return true;
      }
      case Op::kText:
        if (n.text.find('\0') != std::string_view::npos) {
          refusal = "a text holding a NUL byte, which the server's texts cannot";
          return false;
        }
        out = text(quoted_text(n.text));
        return true;
      case Op::kLogical:
        out = logical(n.logical ? "true" : "false");
        return true;
      case Op::kNull:
        out = missing(Missing::kDeliberate);
        return true;
      case Op::kColumn:
        out = column(n.column);
        return true;
      default:
        break;
    }
    if (is_aggregate(n.op)) {
      if (aggregates != nullptr) {
        out = (*aggregates)[static_cast<std::size_t>(n.column)];
        return true;
      }
      refusal = "an aggregate inside a row's value";
      return false;
    }
    Sql a[3];
    if (n.op == Op::kAdd) return join(e, index, out);
    for (int i = 0; i < n.arg_count; ++i) {
      if (!node(e, n.args[i], a[i])) return false;
    }
    bool done = n.op >= Op::kUpper ? call(n, a, out) : apply(n, a, out);
    // A row that an operand cannot be computed exactly for is not computed exactly.
    for (int i = 0; i < n.arg_count; ++i) out.b = either(out.b, a[i].b);
    return done;
  }

  // An operator over its operands' values.
  bool apply(const ExpressionNodeView& n, Sql* a, Sql& out) {
    switch (n.op) {
      case Op::kNot: {
        auto [truth, bad] = truth_of(a[0]);
        out = named(cases({{a[0].k + " = 0", a[0]}}, logical("NOT " + truth), bad));
        return true;
      }
      case Op::kNeg:
      case Op::kPlus: {
        Sql x = number_of(a[0]);
        out = n.op == Op::kPlus ? x : named(cases({{x.k + " = 0", x}}, number("-" + x.n)));
        return true;
      }
      default:
        break;
    }
    std::vector<std::pair<std::string, Sql>> arms = missing_arms({a[0], a[1]});
    switch (n.op) {
      case Op::kOr:
      case Op::kAnd: {
        auto [ta, bad_a] = truth_of(a[0]);
        auto [tb, bad_b] = truth_of(a[1]);
        out = named(cases(arms, logical(ta + (n.op == Op::kOr ? " OR " : " AND ") + tb),
                          either(bad_a, bad_b)));
        return true;
      }
      case Op::kEq:
      case Op::kNe:
      case Op::kLt:
      case Op::kLe:
      case Op::kGt:
      case Op::kGe: {
        auto [condition, bad] = compare(a[0], a[1], comparison(n.op));
        out = named(cases(arms, logical(condition), bad));
        return true;
      }
      default:
        break;
    }
    Sql x = number_of(a[0]), y = number_of(a[1]);
    arms = missing_arms({x, y});
    switch (n.op) {
      case Op::kSub:
        out = named(cases(arms, sum(x.n, "-" + y.n)));
        return true;
      case Op::kMul: {
        std::string safe = "(" + x.n + " = 0 OR " + y.n + " = 0 OR (" + moderate(x.n) + " AND " +
                           moderate(y.n) + "))";
        out = named(cases(arms, cases({{safe, number(x.n + " * " + y.n)}}, inexact())));
        return true;
      }
      case Op::kDiv: {
        arms.push_back({y.n + " = 0", missing(Missing::kDivision)});
        std::string safe = "(" + x.n + " = 0 OR (" + moderate(x.n) + " AND " + moderate(y.n) + "))";
        out = named(cases(arms, cases({{safe, number(x.n + " / " + y.n)}}, inexact())));
        return true;
      }
      case Op::kMod: {
        arms.push_back({y.n + " = 0", missing(Missing::kDivision)});
        std::string safe = "(" + whole(x.n) + " AND " + whole(y.n) + ")";
        out = named(cases(
            arms,
            cases({{safe, number("(" + x.n + "::int8 % " + y.n + "::int8)::float8")}}, inexact())));
        return true;
      }
      case Op::kPow: {
        const std::string& p = x.n;
        const std::string& q = y.n;
        std::string tame = "abs(" + q + ") < 1e15 AND abs(" + q + " * ln(abs(" + p + "))) < 700";
        arms.push_back({q + " = 0", number("1::float8")});
        arms.push_back({p + " > 0 AND " + tame, number("power(" + p + ", " + q + ")")});
        arms.push_back({p + " < 0 AND " + q + " = trunc(" + q + ") AND " + tame,
                        number("power(" + p + ", " + q + ")")});
        arms.push_back(
            {p + " < 0 AND " + q + " <> trunc(" + q + ")", missing(Missing::kOutOfRange)});
        arms.push_back({p + " = 0 AND " + q + " < 0", missing(Missing::kOutOfRange)});
        arms.push_back({p + " = 0 AND " + q + " > 0", number("0::float8")});
        out = named(cases(arms, inexact()));
        return true;
      }
      default:
        break;
    }
    refusal = "an operator the translation does not have";
    return false;
  }

  // The value where a number is needed (value_number): a logical is 1 or 0, a text must
  // convert.
  Sql number_of(const Sql& a) {
    if ((a.kinds & ~(kMissingKind | kNumberKind)) == 0) return a;
    if ((a.kinds & ~(kMissingKind | kLogicalKind)) == 0) {
      Sql v = a;
      v.kinds = (a.kinds & kMissingKind) | kNumberKind;
      v.k = "(CASE WHEN " + a.k + " = 0 THEN 0 ELSE 2 END)";
      v = named(v);
      v.integer = "(CASE WHEN " + v.k + " = 2 THEN " + v.n + "::int8 END)";
      return v;
    }
    Sql converted = convert(a.t, false);
    Sql v = named(
        cases({{a.k + " = 0", a}, {a.k + " >= 2", number(a.n)}, {converted.k + " = 2", converted}},
              converted, a.b));
    pending_bad_.push_back(v.b);
    return v;
  }

  // Whether the value counts as true (value_truth), for a value that is not missing, and
  // when the row is inexact.
  std::pair<std::string, std::string> truth_of(const Sql& a) {
    if ((a.kinds & kTextKind) == 0) return {"(" + a.n + " <> 0)", a.b};
    Sql c = convert(a.t, false);
    std::string yes = "(" + upper_ascii(a.t) + " IN ('T', 'TRUE', 'Y', 'YES') OR (" + c.k +
                      " = 2 AND " + c.n + " <> 0))";
    return {"(CASE WHEN " + a.k + " = 1 THEN " + yes + " ELSE " + a.n + " <> 0 END)",
            either(a.b, "(" + a.k + " = 1 AND " + c.b + ")")};
  }

  // The value as a text (value_text), for a value that is not missing; a number's text is
  // the server's only outside 1e-6 to 1e-4, where grf writes no exponent.
  Sql text_of(const Sql& a) {
    if (a.kinds == kTextKind || (a.kinds & ~(kMissingKind | kTextKind)) == 0) return a;
    Sql r =
        text("(CASE WHEN " + a.k + " = 1 THEN " + a.t + " WHEN " + a.k + " = 3 THEN (CASE WHEN " +
             a.n + " <> 0 THEN 'true' ELSE 'false' END) ELSE " + number_text(a.n) + " END)");
    Sql v = named(
        cases({{a.k + " = 0", a}}, r, either(a.b, "(" + a.k + " = 2 AND " + odd_text(a.n) + ")")));
    pending_bad_.push_back(v.b);
    return v;
  }

 private:
  const std::vector<std::string>& columns_;
  const std::vector<SqlColumnType>& types_;
  // The inexact conditions of the conversions made for the node being translated.
  std::vector<std::string> pending_bad_;
  // Each subquery's alias, and the size of its expressions with every reference in place.
  std::vector<std::pair<std::string, std::size_t>> sizes_;
  static constexpr std::size_t kFenceSize = 40000;

  // The size of sql with the expressions of the subqueries it refers to in place.
  std::size_t expanded_size(const std::string& sql) const {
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

  static bool is_simple(const Sql& v) {
    return v.k.size() <= 2 && v.n.size() < 40 && v.t.size() < 40 && v.b == "false";
  }

  static std::string quoted_text(std::string_view t) {
    std::string s = "E'";
    for (char c : t) {
      if (c == '\'' || c == '\\') s += '\\';
      s += c;
    }
    return s + "'::text";
  }
  static std::string upper_ascii(const std::string& t) {
    return "translate(" + t + ", 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')";
  }
  static std::string lower_ascii(const std::string& t) {
    return "translate(" + t + ", 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')";
  }
  static std::string number_text(const std::string& n) {
    return "(CASE WHEN " + n + " = 0 THEN '0' ELSE " + n + "::text END)";
  }
  static std::string odd_text(const std::string& n) {
    return "(abs(" + n + ") >= 1e-6 AND abs(" + n + ") < 1e-4)";
  }
  // A magnitude whose products and quotients with another such stay normal doubles.
  static std::string moderate(const std::string& n) {
    return "abs(" + n + ") BETWEEN " + power_of_two(-511) + " AND " + power_of_two(511);
  }
  static std::string whole(const std::string& n) {
    return "(" + n + " = trunc(" + n + ") AND abs(" + n + ") <= " + power_of_two(53) + ")";
  }
  static const char* comparison(Op op) {
    switch (op) {
      case Op::kEq:
        return "=";
      case Op::kNe:
        return "<>";
      case Op::kLt:
        return "<";
      case Op::kLe:
        return "<=";
      case Op::kGt:
        return ">";
      default:
        return ">=";
    }
  }

 public:
  // A column's name as the query writes it.
  std::string column_name(int c) const { return column_sql(c).substr(2); }

 private:
  std::string column_sql(int c) const {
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
    std::string s = "s.\"";
    for (char ch : name) {
      s += ch;
      if (ch == '"') s += '"';
    }
    return s + "\"";
  }

  // A column's value as the source reads it.
  Sql column(int c) {
    SqlColumnType type = types_.empty() ? SqlColumnType::kAny : types_[static_cast<std::size_t>(c)];
    if (type == SqlColumnType::kAny) return named(any_column(column_sql(c)));
    Sql v = column_value(c, column_sql(c));
    Sql r = named(v);
    r.integer = v.integer;
    r.value = v.value;
    return r;
  }

 public:
  // The value of a column of a known type, referred to as col.
  Sql column_value(int c, const std::string& col) const {
    SqlColumnType type = types_.empty() ? SqlColumnType::kAny : types_[static_cast<std::size_t>(c)];
    std::vector<std::pair<std::string, Sql>> arms = {{col + " IS NULL", missing(Missing::kNull)}};
    switch (type) {
      case SqlColumnType::kLogical:
        return cases(arms, logical(col));
      case SqlColumnType::kInteger: {
        Sql v = cases(arms, number(col + "::int8::float8"));
        v.integer = col + "::int8";
        return v;
      }
      case SqlColumnType::kBigInt: {
        // Beyond 2^53 the server adds the integers themselves, grf their nearest doubles.
        Sql v = cases(arms, number(col + "::float8"));
        v.integer = col;
        return v;
      }
      case SqlColumnType::kDouble: {
        std::string infinite = col + " IN ('NaN', 'Infinity', '-Infinity')";
        arms.push_back({infinite, missing(Missing::kOutOfRange)});
        Sql v = cases(arms, number(col));
        // (NaN sorts above every number, Infinity too.)
        v.value = "(CASE WHEN abs(" + col + ") < 'Infinity'::float8 THEN " + col + " END)";
        return v;
      }
      case SqlColumnType::kReal:
        arms.push_back(
            {col + " IN ('NaN', 'Infinity', '-Infinity')", missing(Missing::kOutOfRange)});
        return cases(arms, number(col + "::text::float8"));
      case SqlColumnType::kNumeric: {
        arms.push_back(
            {col + " IN ('NaN', 'Infinity', '-Infinity')", missing(Missing::kOutOfRange)});
        arms.push_back({"abs(" + col + ") >= " + beyond_double(), missing(Missing::kBeyondRange)});
        arms.push_back(
            {"abs(" + col + ") <= " + rounds_to_zero(),
             number("(CASE WHEN " + col + " < 0 THEN '-0'::float8 ELSE '0'::float8 END)")});
        return cases(arms, number(col + "::float8"));
      }
      case SqlColumnType::kText:
        return cases(arms, text(col + "::text"));
      case SqlColumnType::kOther:
        return cases(arms, text("concat(" + col + ")"));
      case SqlColumnType::kAny:
        break;
    }
    return {};
  }

 private:
  // The value of a column of any type, told apart as the query runs: the same rules by its
  // type.
  Sql any_column(const std::string& col) {
    std::vector<std::pair<std::string, Sql>> arms = {{col + " IS NULL", missing(Missing::kNull)}};
    std::string as_text = "concat(" + col + ")";
    Sql converted = convert(as_text, true);
    std::string numeric_types =
        "pg_typeof(" + col +
        ") IN ('smallint'::regtype, 'integer'::regtype, 'bigint'::regtype, 'oid'::regtype, "
        "'real'::regtype, 'double precision'::regtype, 'numeric'::regtype)";
    arms.push_back(
        {"pg_typeof(" + col + ") = 'boolean'::regtype", logical("(" + as_text + " = 't')")});
    arms.push_back({numeric_types + " AND " + as_text + " IN ('NaN', 'Infinity', '-Infinity')",
                    missing(Missing::kOutOfRange)});
    arms.push_back({numeric_types, converted});
    return cases(arms, text(as_text));
  }

  // The number rule over a text t: k is 2 with the number, or 0 with the reason (not a
  // number; with typed, a number's text beyond the range of a double), b for a mantissa
  // too long to convert here.
  Sql convert(const std::string& t, bool typed) {
    std::string g = "c" + std::to_string(laterals.size());
    add_lateral("SELECT regexp_match(" + t + ", E'^[ \\t]*([-+]?)([0-9]*)(\\\\.[0-9]*)?" +
                    "(?:[eE]([-+]?[0-9]+))?[ \\t]*$') AS g",
                g + "a");
    // The digits without leading zeros, and the decimal exponent of the first of them.
    add_lateral("SELECT " + g + "a.g[1] AS sign, ltrim(" + g + "a.g[2], '0') AS ip, " +
                    "substr(coalesce(" + g + "a.g[3], ''), 2) AS fp, (CASE WHEN " + g +
                    "a.g[4] IS NULL THEN 0 WHEN length(ltrim(ltrim(" + g +
                    "a.g[4], '+-'), '0')) > 7 THEN " + "(CASE WHEN " + g +
                    "a.g[4] LIKE '-%' THEN -100000000 ELSE 100000000 END) ELSE " + g +
                    "a.g[4]::int END) AS ex",
                g + "b");
    add_lateral("SELECT ltrim(" + g + "b.ip || " + g + "b.fp, '0') AS mz, " + g + "b.ex + length(" +
                    g + "b.ip) - 1 - (CASE WHEN " + g + "b.ip = '' THEN length(" + g +
                    "b.fp) - length(ltrim(" + g + "b.fp, '0')) ELSE 0 END) AS e",
                g + "c");
    std::string a = g + "a.", b = g + "b.", c = g + "c.";
    Sql zero = number("(CASE WHEN " + b + "sign = '-' THEN '-0'::float8 ELSE '0'::float8 END)");
    Sql beyond = missing(typed ? Missing::kBeyondRange : Missing::kNotANumber);
    std::string decimal =
        "(" + b + "sign || '0.' || " + c + "mz || 'e' || (" + c + "e + 1))::numeric";
    Sql in_range = cases({{"abs(" + decimal + ") >= " + beyond_double(), beyond},
                          {"abs(" + decimal + ") <= " + rounds_to_zero(), zero}},
                         number(decimal + "::float8"));
    Sql v = cases({{a + "g IS NULL OR (" + a + "g[2] = '' AND coalesce(" + a + "g[3], '.') = '.')",
                    missing(Missing::kNotANumber)},
                   {c + "mz = ''", zero},
                   {c + "e > 308", beyond},
                   {c + "e < -325", zero},
                   {"length(" + c + "mz) > 1000", inexact()}},
                  in_range);
    return named(v);
  }

  // The arms that give an operation's missing operand: a NULL of the expression wins, then
  // the first missing one.
  static std::vector<std::pair<std::string, Sql>> missing_arms(const std::vector<Sql>& args) {
    std::vector<std::pair<std::string, Sql>> arms;
    for (const Sql& a : args) {
      if (a.kinds & kMissingKind) arms.push_back({a.k + " = 0 AND " + a.w + " IN (8, 9)", a});
    }
    for (const Sql& a : args) {
      if (a.kinds & kMissingKind) arms.push_back({a.k + " = 0", a});
    }
    return arms;
  }

  // x + y without an overflow raising an error: beyond 2^1022 added by halves, which are
  // exact there.
  static Sql sum(const std::string& x, const std::string& y) {
    std::string half = "(" + x + " * 0.5 + " + y + " * 0.5)";
    return cases(
        {{"abs(" + x + ") < " + power_of_two(1022) + " AND abs(" + y + ") < " + power_of_two(1022),
          number(x + " + " + y)},
         {"abs(" + x + ") < " + power_of_two(968), number(y)},
         {"abs(" + y + ") < " + power_of_two(968), number(x)},
         {"abs" + half + " > 1.7976931348623157e308::float8 * 0.5", missing(Missing::kOutOfRange)}},
        number(half + " * 2"));
  }

  // A comparison of two values that are not missing (compare_values): logicals as numbers,
  // a number and a text as numbers when the text converts, else as texts in byte order.
  std::pair<std::string, std::string> compare(const Sql& a, const Sql& b, const char* op) {
    std::string o = std::string(" ") + op + " ";
    std::string bytes = " COLLATE \"C\"";
    // A value that is never a text needs no conversion.
    Sql never;
    never.k = "0";
    Sql ca = (a.kinds & kTextKind) ? convert(a.t, false) : never;
    Sql cb = (b.kinds & kTextKind) ? convert(b.t, false) : never;
    std::string condition =
        "(CASE WHEN " + a.k + " >= 2 AND " + b.k + " >= 2 THEN " + a.n + o + b.n + " WHEN " + a.k +
        " = 1 AND " + b.k + " = 1 THEN " + a.t + bytes + o + b.t + " WHEN " + a.k +
        " = 1 THEN (CASE WHEN " + ca.k + " = 2 THEN " + ca.n + o + b.n + " ELSE " + a.t + bytes +
        o + number_text(b.n) + " END) ELSE (CASE WHEN " + cb.k + " = 2 THEN " + a.n + o + cb.n +
        " ELSE " + number_text(a.n) + bytes + o + b.t + " END) END)";
    std::string bad = "((" + a.k + " = 1 AND " + b.k + " >= 2 AND (" + ca.b + " OR (" + ca.k +
                      " <> 2 AND " + b.k + " = 2 AND " + odd_text(b.n) + "))) OR (" + b.k +
                      " = 1 AND " + a.k + " >= 2 AND (" + cb.b + " OR (" + cb.k + " <> 2 AND " +
                      a.k + " = 2 AND " + odd_text(a.n) + "))))";
    return {condition, either(either(a.b, b.b), bad)};
  }

  // A run a + b + c ...: texts joined, anything else added as numbers, a NULL of the
  // expression among the operands the result, else the first missing one from the left.
  bool join(const Expression& e, int index, Sql& out) {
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
      Sql joined = cases({{"octet_length(" + run.t + ") + octet_length(" + b.t + ") > " +
                               std::to_string(kMaxTextSize),
                           missing(Missing::kTooLong)}},
                         text(run.t + " || " + b.t));
      Sql x = number_of(run), y = number_of(b);
      Sql added = cases(missing_arms({x, y}), sum(x.n, y.n));
      run = named(cases(
          {{run.k + " = 0", run}, {run.k + " = 1 AND " + b.k + " = 1", joined}, {b.k + " = 0", b}},
          added));
    }
    std::vector<std::pair<std::string, Sql>> nulls;
    for (const Sql& v : values) {
      if (v.kinds & kMissingKind) nulls.push_back({v.k + " = 0 AND " + v.w + " IN (8, 9)", v});
    }
    out = named(cases(nulls, run));
    for (const Sql& v : values) out.b = either(out.b, v.b);
    return true;
  }

  // A count or position argument: truncated towards zero, clamped to 0..limit.
  static std::string count_in(const std::string& n, const std::string& limit) {
    return "(CASE WHEN " + n + " > 0 THEN least(trunc(" + n + "), " + limit + ")::int ELSE 0 END)";
  }

  // n rounded half away from zero.
  static std::string rounded(const std::string& n) {
    return "(CASE WHEN " + n + " - trunc(" + n + ") >= 0.5 THEN trunc(" + n + ") + 1 WHEN " + n +
           " - trunc(" + n + ") <= -0.5 THEN trunc(" + n + ") - 1 ELSE trunc(" + n + ") END)";
  }

  // A date as its parts, for a text in the form YYYY-MM-DD (blanks around it); another
  // text with a digit may be a date in another form, which makes the row inexact.
  struct DateParts {
    Sql failed;  // the value when the text is no date here (k 0), or the argument missing
    std::string ok, year, month, day, date;
  };
  DateParts date_parts(const Sql& arg) {
    Sql t = text_of(arg);
    std::string g = "d" + std::to_string(laterals.size());
    add_lateral("SELECT regexp_match(" + t.t +
                    ", E'^[ \\t]*([0-9]{4})-([0-9]{2})-([0-9]{2})[ \\t]*$')::int[] AS g",
                g);
    std::string y = g + ".g[1]", m = g + ".g[2]", d = g + ".g[3]";
    std::string month_days = "(CASE WHEN " + m + " = 2 THEN (CASE WHEN (" + y + " % 4 = 0 AND " +
                             y + " % 100 <> 0) OR " + y + " % 400 = 0 THEN 29 ELSE 28 END) WHEN " +
                             m + " IN (4, 6, 9, 11) THEN 30 ELSE 31 END)";
    DateParts p;
    p.ok = "(" + g + ".g IS NOT NULL AND " + y + " >= 1 AND " + m + " BETWEEN 1 AND 12 AND " + d +
           " BETWEEN 1 AND " + month_days + ")";
    p.failed = cases({{t.k + " = 0", t}, {t.t + " !~ '[0-9]'", missing(Missing::kBadDate)}},
                     inexact(), t.b);
    p.year = y;
    p.month = m;
    p.day = d;
    p.date = "make_date(" + y + ", " + m + ", " + d + ")";
    return p;
  }

  bool call(const ExpressionNodeView& n, Sql* a, Sql& out) {
    std::string_view name = expression_function_name(n.op);
    if (n.op == Op::kIif) {
      auto [truth, bad] = truth_of(a[0]);
      out = named(cases({{a[0].k + " = 0", a[0]}, {truth, a[1]}}, a[2], bad));
      return true;
    }
    std::vector<std::pair<std::string, Sql>> arms =
        missing_arms(std::vector<Sql>(a, a + n.arg_count));
    const Sql not_a_number = missing(Missing::kNotANumber);
    auto numeric_arms = [&](std::initializer_list<int> which, std::vector<Sql>& numbers) {
      for (int i : which) {
        numbers.push_back(number_of(a[i]));
        arms.push_back({numbers.back().k + " = 0", not_a_number});
      }
    };
    std::vector<Sql> x;
    switch (n.op) {
      case Op::kUpper:
      case Op::kLower: {
        Sql t = text_of(a[0]);
        out =
            named(cases(arms, text(n.op == Op::kUpper ? upper_ascii(t.t) : lower_ascii(t.t)), t.b));
        return true;
      }
      case Op::kTrim: {
        Sql t = text_of(a[0]);
        out = named(cases(arms, text("btrim(" + t.t + ", E' \\t')"), t.b));
        return true;
      }
      case Op::kLen: {
        Sql t = text_of(a[0]);
        out = named(cases(arms, number("octet_length(" + t.t + ")::float8"), t.b));
        return true;
      }
      case Op::kLeft:
      case Op::kRight:
      case Op::kSubstr: {
        // Counted in bytes: the same as in characters for a text that is ASCII.
        Sql t = text_of(a[0]);
        std::string size = "octet_length(" + t.t + ")";
        arms.push_back({size + " <> char_length(" + t.t + ")", inexact()});
        if (n.op == Op::kSubstr) {
          numeric_arms({1}, x);
          if (n.arg_count == 3) numeric_arms({2}, x);
        } else {
          numeric_arms({1}, x);
        }
        std::string r;
        if (n.op == Op::kLeft) {
          r = "left(" + t.t + ", " + count_in(x[0].n, size) + ")";
        } else if (n.op == Op::kRight) {
          r = "right(" + t.t + ", " + count_in(x[0].n, size) + ")";
        } else {
          std::string from = "greatest(" + count_in(x[0].n, size + " + 1") + " - 1, 0)";
          r = "substr(" + t.t + ", " + from + " + 1" +
              (n.arg_count == 3 ? ", " + count_in(x[1].n, size + " - " + from) : "") + ")";
        }
        out = named(cases(arms, text(r), t.b));
        return true;
      }
      case Op::kStr: {
        if (n.arg_count == 2) {
          refusal =
              "STR with a number of decimals (the server does not write a double's "
              "exact decimals)";
          return false;
        }
        numeric_arms({0}, x);
        out = named(cases(arms, text(number_text(x[0].n)), odd_text(x[0].n)));
        return true;
      }
      case Op::kVal:
        out = number_of(a[0]);
        return true;
      case Op::kAbs:
      case Op::kInt:
        numeric_arms({0}, x);
        out = named(cases(arms, number((n.op == Op::kAbs ? "abs(" : "trunc(") + x[0].n + ")")));
        return true;
      case Op::kRound: {
        numeric_arms({0}, x);
        if (n.arg_count == 1) {
          out = named(cases(arms, number(rounded(x[0].n))));
          return true;
        }
        numeric_arms({1}, x);
        const std::string& v = x[0].n;
        std::string d = "trunc(" + x[1].n + ")";
        std::string scale = "power(10::float8, " + d + ")";
        arms.push_back({d + " = 0", number(rounded(v))});
        arms.push_back({"abs(" + d + ") > 300", inexact()});
        arms.push_back({d + " > 0 AND abs(" + v + ") <= 1e290 / " + scale,
                        number(rounded(v + " * " + scale) + " / " + scale)});
        arms.push_back(
            {d + " < 0 AND " + v + " <> 0 AND abs(" + v + ") < 1e-5",
             number("(CASE WHEN " + v + " < 0 THEN '-0'::float8 ELSE '0'::float8 END)")});
        arms.push_back({d + " < 0 AND abs(" + v + ") < 1e300",
                        number(rounded(v + " * " + scale) + " / " + scale)});
        out = named(cases(arms, inexact()));
        return true;
      }
      case Op::kMin:
      case Op::kMax: {
        numeric_arms({0, 1}, x);
        out = named(cases(arms, number("(CASE WHEN " + x[1].n + (n.op == Op::kMin ? " < " : " > ") +
                                       x[0].n + " THEN " + x[1].n + " ELSE " + x[0].n + " END)")));
        return true;
      }
      case Op::kYear:
      case Op::kMonth:
      case Op::kDay:
      case Op::kQuarter:
      case Op::kWeekday:
      case Op::kWeek:
      case Op::kHour:
      case Op::kDays:
      case Op::kDate: {
        if (n.op == Op::kDate && n.arg_count > 1) {
          refusal = n.arg_count == 2 ? "DATE with an order" : "DATE of a year, month and day";
          return false;
        }
        DateParts p = date_parts(a[0]);
        Sql r;
        switch (n.op) {
          case Op::kYear:
            r = number(p.year + "::float8");
            break;
          case Op::kMonth:
            r = number(p.month + "::float8");
            break;
          case Op::kDay:
            r = number(p.day + "::float8");
            break;
          case Op::kQuarter:
            r = number("extract(quarter FROM " + p.date + ")::float8");
            break;
          case Op::kWeekday:
            r = number("extract(isodow FROM " + p.date + ")::float8");
            break;
          case Op::kWeek:
            r = number("extract(week FROM " + p.date + ")::float8");
            break;
          case Op::kHour:
            r = number("0::float8");
            break;
          case Op::kDays:
            r = number("(" + p.date + " - date '1970-01-01')::float8");
            break;
          default:
            r = text("to_char(" + p.date + ", 'YYYY-MM-DD')");
            break;
        }
        out = named(cases({{p.ok, r}}, p.failed));
        return true;
      }
      default:
        break;
    }
    refusal = "the function " + std::string(name);
    return false;
  }
};

// How the first reason among rows is kept: with rows numbered, that of the first row.
std::string first_reason(const std::string& why, bool numbered) {
  return numbered ? "min(grf_row * 16 + " + why + ")" : "min(" + why + ")";
}

// A value that is a column of a number type as it is. The planner puts a value computed
// for the row in the place of every reference to it, so that each aggregate over it
// computes it again; a column costs nothing, so the aggregates read the column itself and
// leave out the rows in which it has no value by their FILTERs.
enum class Plain { kNo, kWhole, kDouble };

struct PlainNumber {
  Plain kind = Plain::kNo;
  std::string value;  // the row's column: an integer as an int8
};

PlainNumber plain_number(const Expression& e, int index, const std::vector<SqlColumnType>& types,
                         const Translator& tr) {
  ExpressionNodeView n = e.node(index);
  if (n.op != ExpressionOp::kColumn || types.empty()) return {};
  std::string column = "s." + tr.column_name(n.column);
  switch (types[static_cast<std::size_t>(n.column)]) {
    case SqlColumnType::kInteger:
      return {Plain::kWhole, column + "::int8"};
    case SqlColumnType::kBigInt:
      return {Plain::kWhole, column};
    case SqlColumnType::kDouble:
      return {Plain::kDouble, column};
    default:
      return {};
  }
}

// The condition under which a plain column v has a number: a double's NaN and infinities
// are none. Empty: whenever it is not NULL.
std::string plain_present(const std::string& v, Plain kind) {
  return kind == Plain::kDouble ? "abs(" + v + ") < 'Infinity'::float8" : "";
}

// The aggregate over the rows in which present holds.
std::string only_where(const std::string& aggregate, const std::string& present) {
  return present.empty() ? aggregate : aggregate + " FILTER (WHERE " + present + ")";
}

// The rows a plain column v leaves without a value, and the first reason among them: a
// NULL's, or a double's that is no finite number, told apart by counts of the group.
std::pair<std::string, std::string> plain_missing(const std::string& v, Plain kind, bool numbered) {
  std::string present = only_where("count(" + v + ")", plain_present(v, kind));
  struct Reason {
    Missing why;
    std::string rows, condition;
  };
  std::vector<Reason> reasons = {{Missing::kNull, "count(*) - count(" + v + ")", v + " IS NULL"}};
  if (kind == Plain::kDouble) {
    reasons.push_back(
        {Missing::kOutOfRange, "count(" + v + ") - " + present, "NOT " + plain_present(v, kind)});
  }
  std::string first;
  for (const Reason& r : reasons) {
    std::string why = number_literal(static_cast<int>(r.why));
    first += (first.empty() ? "least(" : ", ") +
             (numbered ? "min(grf_row) FILTER (WHERE " + r.condition + ") * 16 + " + why
                       : "(CASE WHEN " + r.rows + " > 0 THEN " + why + " END)");
  }
  return {"count(*) - " + present, first + ")"};
}

// The rows of a sum that its doubles cannot give exactly (see translate_graph): of whole
// values whose magnitudes add up beyond 2^53, or of others that cancel most of it.
std::string cancelling_rows(const std::string& whole, const std::string& scaled,
                            const std::string& magnitude, const std::string& count) {
  return "(CASE WHEN " + whole + " THEN (CASE WHEN " + magnitude + " > " + power_of_two(53 - 64) +
         " THEN " + count + " ELSE 0 END) WHEN abs(" + scaled + ") * 1024 < " + magnitude +
         " THEN " + count + " ELSE 0 END)";
}

// The grouped query's columns by name, laid out as SqlGraphQuery says, for the query
// around it; then grf_ex, whether a row explodes the slice, when the explode expression has
// no aggregate.
std::vector<std::string> group_columns(const SqlGraphQuery& q, std::size_t slots) {
  std::vector<std::string> names = {"xk", "xv", "xw", "rows", "first", "bad"};
  for (std::size_t i = 1; i <= slots; ++i) {
    names.push_back("m" + std::to_string(i));
    names.push_back("f" + std::to_string(i));
  }
  for (std::size_t j = 0; j < q.terms.size(); ++j) {
    std::string t = std::to_string(j);
    names.push_back("grf_n" + t);
    switch (q.terms[j]) {
      case ExpressionOp::kSum:
      case ExpressionOp::kAvg:
        names.insert(names.end(), {"grf_w" + t, "grf_s" + t, "grf_t" + t});
        break;
      case ExpressionOp::kMinOf:
      case ExpressionOp::kMaxOf:
        names.push_back("grf_e" + t);
        break;
      default:
        break;
    }
  }
  if (q.explode_by_rows) names.push_back("grf_ex");
  return names;
}

// The result's columns: the grouped query's but grf_ex, with the rows of a group whose
// place the server cannot decide exactly (where inexact holds) counted as inexact too.
std::string result_columns(std::vector<std::string> names, const std::string& inexact) {
  if (names.back() == "grf_ex") names.pop_back();
  std::string s;
  for (const std::string& name : names) {
    s += s.empty() ? "" : ", ";
    s += name == "bad" ? "bad + (CASE WHEN " + inexact + " THEN rows ELSE 0 END) AS bad" : name;
  }
  return s;
}

// The text grf names a group's category or slice by, from its xk and xv: a number's as grf
// writes it (without an exponent from 1e-6 to 1e-4, where the server writes one), a
// logical's true or false.
std::string x_label(unsigned x_kinds) {
  if (x_kinds == 0) return "NULL::text";
  std::string s = "(CASE";
  if (x_kinds & kTextKind) s += " WHEN xk = 1 THEN xv";
  if (x_kinds & kNumberKind) {
    auto positional = [](const std::string& t, const char* exponent, const char* zeros) {
      return "regexp_replace(" + t + ", E'^(-?)([0-9])\\\\.?([0-9]*)e-0" + exponent +
             "$', E'\\\\1" + zeros + "\\\\2\\\\3')";
    };
    s += " WHEN xk = 2 THEN (CASE WHEN xv::float8 = 0 THEN '0' ELSE " +
         positional(positional("xv::float8::text", "5", "0.0000"), "6", "0.00000") + " END)";
  }
  if (x_kinds & kLogicalKind)
    s += " WHEN xk = 3 THEN (CASE WHEN xv = 't' THEN 'true' ELSE 'false' END)";
  return s + " END)";
}

// The magnitude beyond which a sum scaled by 2^-64 is no finite double unscaled.
std::string largest_scaled() {
  return "('1.7976931348623157e308'::float8 * " + power_of_two(-64) + ")";
}

// The category order of a bar, line or step graph, as the accumulator has it: numbers
// ascending while every x is or converts to one, else dates ascending while every x is a
// text that is a date, else texts by their first row (numbered) or in byte order. The
// server reads dates in the form YYYY-MM-DD, with a time without a zone: when every x may
// be a date, the rows of one that may be a date in another form are counted as inexact
// (unless it is the only one).
std::string ordered_categories(const std::vector<std::string>& names, unsigned x_kinds,
                               bool numbered) {
  Translator tr({}, {});
  std::string number = "(CASE WHEN xk = 2 THEN xv::float8 END)", inexact = "false";
  std::string date = "NULL::numeric", maybe_date = "false";
  if (x_kinds & kTextKind) {
    Sql x;
    x.k = "(CASE WHEN grp.xk = 3 THEN 0 ELSE grp.xk END)";
    x.n = "(CASE WHEN grp.xk = 2 THEN grp.xv::float8 END)";
    x.t = "grp.xv";
    x.kinds = kMissingKind | kTextKind | kNumberKind;
    Sql n = tr.number_of(x);
    number = number_or_null(n);
    inexact = n.b;
    // A date's instant, as seconds: YYYY-MM-DD and a time H:MM or HH:MM[:SS[.fraction]]
    // after a space or T (nanoseconds kept).
    const std::string blanks = "[ \\\\t]*";
    tr.laterals.push_back("CROSS JOIN LATERAL (SELECT regexp_match(grp.xv, E'^" + blanks +
                          "([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[ T]" + blanks +
                          "([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:\\\\.([0-9]+))?)?)?" + blanks +
                          "$') AS m) AS grf_d0");
    tr.laterals.push_back(
        "CROSS JOIN LATERAL (SELECT m[1]::int AS y, m[2]::int AS mo, m[3]::int AS d, "
        "coalesce(m[4]::int, 0) AS h, coalesce(m[5]::int, 0) AS mi, coalesce(m[6]::int, 0) AS s, "
        "coalesce(('0.' || left(m[7], 9))::numeric, 0) AS f FROM (SELECT grf_d0.m) AS p) AS grf_d");
    const std::string valid =
        "(CASE WHEN grf_d.y >= 1 AND grf_d.mo BETWEEN 1 AND 12 THEN grf_d.d BETWEEN 1 AND "
        "extract(day FROM make_date(grf_d.y, grf_d.mo, 1) + interval '1 month' - interval '1 "
        "day') AND grf_d.h <= 23 AND grf_d.mi <= 59 AND grf_d.s <= 59 ELSE false END)";
    date = "(CASE WHEN " + valid +
           " THEN (make_date(grf_d.y, grf_d.mo, grf_d.d) - date '1970-01-01')::numeric * 86400 + "
           "grf_d.h * 3600 + grf_d.mi * 60 + grf_d.s + grf_d.f END)";
    // What read_date takes starts as YYYY-MM, YYYY/MM, a month's name and a day, or a day
    // and a month's name.
    const std::string month = "(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)";
    maybe_date = "(grp.xk = 1 AND " + number + " IS NULL AND grp.xv ~* E'^" + blanks +
                 "([0-9]{4}[-/][0-9]{2}|" + month + "[a-z]*[ \\\\t]+[0-9]|[0-9]{1,2}[ \\\\t]+" +
                 month + ")')";
  } else if (x_kinds == kNumberKind) {
    number = "(CASE WHEN xk = 2 THEN xv END)";
  }
  std::string sql = "), grf_keys AS (\nSELECT grp.*, " + x_label(x_kinds) + " AS grf_label,\n  " +
                    number + " AS grf_number,\n  " + date + " AS grf_date,\n  " + maybe_date +
                    " AS grf_maybe_date,\n  " + inexact + " AS grf_inexact\nFROM grf_groups AS grp";
  for (const std::string& l : tr.laterals) sql += "\n" + l;
  sql +=
      "\n), grf_kinds AS (\nSELECT k.*,\n  coalesce(bool_and(grf_number IS NOT NULL) FILTER "
      "(WHERE xk <> 0) OVER (), true) AS grf_numbers,\n  coalesce(bool_and(grf_maybe_date) "
      "FILTER (WHERE xk <> 0) OVER (), false) AS grf_dates,\n  count(*) FILTER (WHERE xk <> "
      "0) OVER () AS grf_categories\nFROM grf_keys AS k\n)\nSELECT " +
      result_columns(names,
                     "grf_inexact OR (xk <> 0 AND grf_dates AND grf_date IS NULL AND "
                     "grf_categories > 1)") +
      "\nFROM grf_kinds\nORDER BY xk = 0, (CASE WHEN grf_numbers THEN grf_number END), (CASE "
      "WHEN grf_dates THEN grf_date END), " +
      (numbered ? "first" : "grf_label COLLATE \"C\"");
  return sql;
}

// What a pie's slices need beyond the groups: the expressions of its size and explode
// when they have aggregates (their terms from 0 and from explode_from).
struct PieExpressions {
  const Expression* size = nullptr;
  const Expression* explode = nullptr;
  std::size_t explode_from = 0;
  const ExpressionSlot* size_slot = nullptr;
  const ExpressionSlot* explode_slot = nullptr;
};

// Why an expression of the form cannot be said.
std::string refused(const ExpressionSlot& slot, const std::string& why) {
  return slot.role + " expression \"" + slot.text + "\": " + why;
}

// A pie's slices, as the accumulator makes them: each group's slice (its label), the
// slice's aggregates over its groups, its size, whether it is exploded, and of more than
// kMaxPieSlices slices whose size is a number above 0, which go to Other: all but the
// kMaxPieSlices - 1 largest, of equal ones the first in slice order staying. A size
// without aggregates is compared scaled by 2^-64, as it is summed. False with refusal
// when an expression over aggregates cannot be said.
bool pie_slices(const std::vector<std::string>& names, const SqlGraphQuery& q, unsigned x_kinds,
                bool numbered, const PieExpressions& pie, std::string& sql, std::string& refusal) {
  const std::string pos = numbered ? "grf_pos" : "grf_label COLLATE \"C\"";
  const std::string label = x_label(x_kinds);
  auto slice = [&](const std::string& aggregate) {
    return "(" + aggregate + " OVER (PARTITION BY " + label + "))";
  };
  sql = "), grf_slices AS (\nSELECT grp.*, " + label + " AS grf_label";
  if (numbered) sql += ", " + slice("min(first)") + " AS grf_pos";
  if (q.explode_by_rows)
    sql += ", coalesce(" + slice("bool_or(grf_ex)") + ", false) AS grf_slice_ex";
  const std::string unscale = " * " + power_of_two(-64);
  for (std::size_t j = 0; j < q.terms.size(); ++j) {
    std::string t = std::to_string(j);
    sql += ",\n  " + slice("sum(grf_n" + t + ")") + "::float8 AS grf_sn" + t;
    switch (q.terms[j]) {
      case ExpressionOp::kSum:
      case ExpressionOp::kAvg:
        sql += ", " +
               slice("sum(coalesce(grf_w" + t + "::float8" + unscale + ", 0) + coalesce(grf_s" + t +
                     ", 0) + coalesce(grf_t" + t + unscale + ", 0))") +
               " AS grf_ss" + t;
        break;
      case ExpressionOp::kMinOf:
      case ExpressionOp::kMaxOf:
        sql += ", " +
               slice((q.terms[j] == ExpressionOp::kMinOf ? "min(grf_e" : "max(grf_e") + t + ")") +
               " AS grf_se" + t;
        break;
      default:
        break;
    }
  }
  // An expression's value over the slice's aggregates, its terms from first on.
  Translator tr({}, {});
  std::string inexact = "false";
  auto value = [&](const Expression& e, std::size_t first, std::string& out) {
    std::vector<Sql> aggregates;
    for (std::size_t k = 0; k < e.aggregate_count(); ++k) {
      std::string t = std::to_string(first + k), n = "a.grf_sn" + t, sum = "a.grf_ss" + t;
      Sql none = missing(Missing::kNoValue);
      switch (q.terms[first + k]) {
        case ExpressionOp::kCount:
        case ExpressionOp::kCountAll:
          aggregates.push_back(number(n));
          break;
        case ExpressionOp::kMinOf:
        case ExpressionOp::kMaxOf:
          aggregates.push_back(cases({{n + " = 0", none}}, number("a.grf_se" + t)));
          break;
        default: {
          std::string v = q.terms[first + k] == ExpressionOp::kAvg ? sum + " / " + n : sum;
          aggregates.push_back(
              cases({{n + " = 0", none},
                     {"abs(" + sum + ") > " + largest_scaled(), missing(Missing::kOutOfRange)}},
                    number("(" + v + ") * " + power_of_two(64))));
          break;
        }
      }
    }
    tr.aggregates = &aggregates;
    Sql v;
    bool done = tr.node(e, e.root(), v);
    tr.aggregates = nullptr;
    if (!done) refusal = tr.refusal;
    if (!done) return false;
    v = tr.number_of(v);
    inexact = either(inexact, v.b);
    out = number_or_null(v);
    return true;
  };
  std::string size =
      "(CASE WHEN a.grf_sn0 > 0 AND abs(a.grf_ss0) <= " + largest_scaled() + " THEN a.grf_ss0 END)";
  if (pie.size != nullptr && !value(*pie.size, 0, size)) {
    refusal = refused(*pie.size_slot, refusal);
    return false;
  }
  std::string explode = q.explode_by_rows ? "a.grf_slice_ex" : "false";
  if (pie.explode != nullptr) {
    if (!value(*pie.explode, pie.explode_from, explode)) {
      refusal = refused(*pie.explode_slot, refusal);
      return false;
    }
    explode = "coalesce(" + explode + " <> 0, false)";
  }
  sql += "\nFROM grf_groups AS grp\n), grf_sizes AS (\nSELECT a.*, " + size + " AS grf_size,\n  " +
         explode + " AS grf_explode,\n  " + inexact + " AS grf_inexact\nFROM grf_slices AS a";
  for (const std::string& l : tr.laterals) sql += "\n" + l;
  const std::string most = std::to_string(kMaxPieSlices);
  sql +=
      "\n), grf_ranks AS (\nSELECT z.*, (CASE WHEN grf_kept THEN dense_rank() OVER (PARTITION BY "
      "grf_kept ORDER BY grf_size DESC, " +
      pos +
      ") END) AS grf_rank\nFROM (SELECT *, coalesce(xk <> 0 AND grf_size > 0, false) AS grf_kept "
      "FROM grf_sizes) AS z\n), grf_others AS (\nSELECT r.*, coalesce(grf_kept AND grf_rank >= " +
      most + " AND max(grf_rank) OVER (PARTITION BY grf_kept) > " + most +
      ", false) AS grf_other\nFROM grf_ranks AS r\n)\nSELECT " +
      result_columns(names, "grf_inexact") +
      ",\n  grf_label AS slice, grf_other AS other,\n  (CASE WHEN grf_other THEN "
      "coalesce(bool_or(grf_explode) FILTER (WHERE grf_other) OVER (), false) ELSE grf_explode "
      "END) AS exploded\nFROM grf_others\nORDER BY xk = 0, " +
      pos;
  return true;
}

}  // namespace

SqlColumnType sql_column_type(unsigned type_oid) {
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

std::string sql_from(const std::string& table, const std::string& query) {
  auto quoted = [](std::string_view name) {
    std::string s = "\"";
    for (char c : name) {
      s += c;
      if (c == '"') s += '"';
    }
    return s + "\"";
  };
  if (table.empty()) return "(" + query + "\n)";
  std::size_t dot = table.find('.');
  if (dot == std::string::npos) return quoted(table);
  return quoted(std::string_view(table).substr(0, dot)) + "." +
         quoted(std::string_view(table).substr(dot + 1));
}

bool translate_graph(const GraphRequest& request, const std::vector<std::string>& columns,
                     const std::vector<SqlColumnType>& types, const std::string& from,
                     bool numbered, SqlGraphQuery& out, std::string& refusal) {
  out = SqlGraphQuery{};
  if (rows_are_points(request.kind)) {
    refusal = "a " + std::string(request.type_name) +
              " graph shows every point, which only its rows give";
    return false;
  }
  bool pie = request.kind == GraphKind::kPie;
  if (request.x.text.empty()) {
    refusal = pie ? "without a slices expression every row is its own slice"
                  : "without an x expression every row is its own category";
    return false;
  }
  for (std::size_t i = 0; i < columns.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (columns[i] == columns[j]) {
        refusal = "two columns are named " + columns[i];
        return false;
      }
    }
    if (numbered && columns[i] == "grf_row") {
      refusal = "a column is named grf_row, the name the query numbers its rows by";
      return false;
    }
  }
  Translator tr(columns, types);
  std::vector<std::string> row_columns;  // the inner query's, after x's
  std::vector<std::string> outer;        // the grouped query's, after the fixed ones
  auto fail = [&](const ExpressionSlot& slot) {
    refusal = refused(slot, tr.refusal);
    return false;
  };
  std::string problem;
  Expression x;
  if (!compile_slot(request, request.x, true, columns, x, problem)) {
    refusal = problem;
    return false;
  }
  // An X that is a column as it is: the rows are grouped by the column, so that a table
  // partitioned by it is grouped partition by partition (on each shard of a table spread
  // over servers), and its value is computed once for each group.
  ExpressionNodeView x_root = x.node(x.root());
  // (Of a type known to have an equality: not any other type, json has none.)
  bool x_column = x_root.op == ExpressionOp::kColumn && !types.empty() &&
                  types[static_cast<std::size_t>(x_root.column)] != SqlColumnType::kOther;
  Sql xv;
  if (x_column) {
    xv = tr.column_value(x_root.column, "gx");
  } else if (!tr.node(x, x.root(), xv)) {
    return fail(request.x);
  }
  // (A value's w is NULL whenever it has one, its t when it is no text, its n when it is
  // no number or logical.)
  std::string xk = xv.k, xw = xv.w;
  unsigned x_kinds = xv.kinds & ~kMissingKind;
  std::string logical_text = "(CASE WHEN " + xv.n + " <> 0 THEN 't' ELSE 'f' END)";
  std::string xt = x_kinds == kTextKind ? xv.t
                   // (A double the server writes as its shortest text, and which a shard
                   // can group by: a cast to text is not sent to one.)
                   : x_kinds == kNumberKind ? xv.n
                   : x_kinds == kLogicalKind
                       ? logical_text
                       : "(CASE WHEN " + xv.k + " = 1 THEN " + xv.t + " WHEN " + xv.k +
                             " = 2 THEN " + xv.n + "::text WHEN " + xv.k + " = 3 THEN " +
                             logical_text + " END)";
  std::vector<std::string> bads = {xv.b};

  std::size_t series = pie ? 1 : request.y.size();
  out.series = series;
  std::vector<ExpressionSlot> slots(request.y.begin(), request.y.begin() + series);
  bool explode = pie && !request.explode.text.empty();
  if (explode) slots.push_back(request.explode);
  std::vector<std::string> terms_sql;   // the grouped query's columns for the terms
  std::vector<std::string> cancelling;  // the rows of sums that cancel, as inexact
  std::vector<bool> whole_terms;        // whether a term's values are all whole numbers
  std::vector<Plain> plain_terms;       // whether a term's values are a column as it is
  // Each series' rows without a value, and the first reason among them.
  std::vector<std::pair<std::string, std::string>> missing_sql;
  std::string explode_sql;
  std::vector<Expression> compiled(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const ExpressionSlot& slot = slots[i];
    bool is_explode = explode && i == series;
    Expression& e = compiled[i];
    if (!compile_slot(request, slot, false, columns, e, problem)) {
      refusal = problem;
      return false;
    }
    std::string w = "w" + std::to_string(i + 1);
    if (!e.has_aggregates()) {
      PlainNumber p = is_explode ? PlainNumber{} : plain_number(e, e.root(), types, tr);
      if (p.kind != Plain::kNo) {
        std::string value = "v" + std::to_string(out.terms.size());
        row_columns.push_back(p.value + " AS " + value);
        out.terms.push_back(ExpressionOp::kSum);
        terms_sql.push_back(value);
        whole_terms.push_back(p.kind == Plain::kWhole);
        plain_terms.push_back(p.kind);
        missing_sql.push_back(plain_missing(value, p.kind, numbered));
        continue;
      }
      Sql v;
      if (!tr.node(e, e.root(), v)) return fail(slot);
      if (is_explode) {
        auto [truth, bad] = tr.truth_of(v);
        out.explode_by_rows = true;
        row_columns.push_back("(CASE WHEN " + v.k + " <> 0 THEN " + truth + " END) AS ex");
        bads.push_back(either(v.b, "(" + v.k + " <> 0 AND " + bad + ")"));
        explode_sql = "bool_or(ex)";
      } else {
        v = tr.number_of(v);
        bads.push_back(v.b);
        std::string value = "v" + std::to_string(out.terms.size());
        row_columns.push_back(number_or_null(v) + " AS " + value);
        out.terms.push_back(ExpressionOp::kSum);
        terms_sql.push_back(value);
        whole_terms.push_back(!v.integer.empty());
        plain_terms.push_back(Plain::kNo);
      }
      row_columns.push_back("(CASE WHEN " + v.k + " = 0 AND " + v.w + " NOT IN (8, 9) THEN " + v.w +
                            " END) AS " + w);
    } else {
      if (is_explode) out.explode_by_terms = true;
      // The first reason among the aggregates' arguments that have none: a row is counted
      // once however many it misses.
      std::string reason = "NULL::int";
      std::vector<bool> whole(e.aggregate_count(), true);
      std::vector<Plain> plain(e.aggregate_count(), Plain::kNo);
      // The aggregates whose rows without a value the series counts (COUNT counts them).
      std::size_t counted = 0, last_counted = 0;
      for (std::size_t k = 0; k < e.aggregate_count(); ++k) {
        ExpressionOp op = e.aggregate_op(k);
        if (op != ExpressionOp::kCountAll && op != ExpressionOp::kCount) {
          ++counted;
          last_counted = k;
        }
      }
      for (std::size_t k = e.aggregate_count(); k-- > 0;) {
        ExpressionOp op = e.aggregate_op(k);
        std::string value = "v" + std::to_string(out.terms.size() + k);
        if (op == ExpressionOp::kCountAll) {
          row_columns.push_back("1 AS " + value);
          continue;
        }
        ExpressionNodeView agg = e.node(e.aggregate_node(k));
        PlainNumber p = plain_number(e, agg.args[0], types, tr);
        if (p.kind != Plain::kNo) {
          plain[k] = p.kind;
          whole[k] = p.kind == Plain::kWhole;
          row_columns.push_back(p.value + " AS " + value);
          if (op == ExpressionOp::kCount || counted == 1) continue;
        }
        // (A plain column's value too when the rows of several are counted: a row is counted
        // once, by the first reason in it.)
        Sql v;
        if (!tr.node(e, agg.args[0], v)) return fail(slot);
        if (op == ExpressionOp::kCount) {
          bads.push_back(v.b);
          row_columns.push_back("(CASE WHEN " + v.k + " <> 0 THEN 1 END) AS " + value);
          continue;
        }
        v = tr.number_of(v);
        bads.push_back(v.b);
        if (p.kind == Plain::kNo) {
          whole[k] = !v.integer.empty();
          row_columns.push_back(number_or_null(v) + " AS " + value);
        }
        reason = "(CASE WHEN " + v.k + " = 0 AND " + v.w + " NOT IN (8, 9) THEN " + v.w + " ELSE " +
                 reason + " END)";
      }
      for (std::size_t k = 0; k < e.aggregate_count(); ++k) {
        out.terms.push_back(e.aggregate_op(k));
        terms_sql.push_back("v" + std::to_string(out.terms.size() - 1));
        whole_terms.push_back(whole[k]);
        plain_terms.push_back(plain[k]);
      }
      if (counted == 1 && plain[last_counted] != Plain::kNo) {
        missing_sql.push_back(
            plain_missing(terms_sql[terms_sql.size() - e.aggregate_count() + last_counted],
                          plain[last_counted], numbered));
        continue;
      }
      row_columns.push_back(reason + " AS " + w);
    }
    missing_sql.push_back({"count(" + w + ")", first_reason(w, numbered)});
  }
  for (std::size_t i = 0; i < missing_sql.size(); ++i) {
    outer.push_back(missing_sql[i].first + " AS m" + std::to_string(i + 1));
    outer.push_back(missing_sql[i].second + " AS f" + std::to_string(i + 1));
  }
  // A pie's size and explode expressions with aggregates, said over its slices too.
  PieExpressions pie_expressions;
  for (std::size_t i = 0; pie && i < slots.size(); ++i) {
    if (!compiled[i].has_aggregates()) continue;
    bool is_explode = explode && i == series;
    (is_explode ? pie_expressions.explode : pie_expressions.size) = &compiled[i];
    (is_explode ? pie_expressions.explode_slot : pie_expressions.size_slot) = &slots[i];
  }
  pie_expressions.explode_from =
      out.terms.size() -
      (pie_expressions.explode != nullptr ? pie_expressions.explode->aggregate_count() : 0);
  for (std::size_t j = 0; j < out.terms.size(); ++j) {
    const std::string& v = terms_sql[j];
    std::string present = plain_present(v, plain_terms[j]);
    std::string count = only_where("count(" + v + ")", present);
    outer.push_back(count);
    switch (out.terms[j]) {
      case ExpressionOp::kSum:
      case ExpressionOp::kAvg: {
        if (whole_terms[j]) {
          outer.push_back("sum(" + v + ")");
          outer.push_back("NULL::float8");
          outer.push_back("NULL::float8");
          break;
        }
        // The server adds doubles, scaled by 2^-64 so that no sum overflows (and tiny ones
        // apart, which the scaling would lose). Whole values up to 2^53 whose magnitudes add
        // up to at most 2^53 are added exactly so; such ones beyond, or others that cancel
        // most of their magnitude (too few digits would be left), make their rows inexact.
        std::string scale = " * " + power_of_two(-64);
        std::string big = "abs(" + v + ") >= " + power_of_two(-900);
        std::string scaled, magnitude, whole;
        if (plain_terms[j] == Plain::kDouble) {
          // Of a column, the positive and the negative ones apart, which give both with
          // fewer tests in each row.
          std::string positive = "coalesce(sum(" + v + scale + ") FILTER (WHERE " + v +
                                 " >= " + power_of_two(-900) + " AND " + v +
                                 " < 'Infinity'::float8), 0)";
          std::string negative = "coalesce(sum(" + v + scale + ") FILTER (WHERE " + v + " <= -" +
                                 power_of_two(-900) + " AND " + v + " > '-Infinity'::float8), 0)";
          scaled = "(" + positive + " + " + negative + ")";
          magnitude = "(" + positive + " - " + negative + ")";
          // (The server's NaN equals its trunc, as an infinity does: neither is counted.)
          whole = "count(*) FILTER (WHERE " + v + " <> trunc(" + v + ") OR (abs(" + v + ") > " +
                  power_of_two(53) + " AND " + present + ")) = 0";
        } else {
          scaled = "sum(" + v + scale + ") FILTER (WHERE " + big + ")";
          magnitude = "sum(abs(" + v + ")" + scale + ") FILTER (WHERE " + big + ")";
          whole = "bool_and(" + v + " = trunc(" + v + ") AND abs(" + v +
                  ") <= " + power_of_two(53) + ")";
        }
        outer.push_back("NULL::numeric");
        outer.push_back(scaled);
        outer.push_back("sum(" + v + ") FILTER (WHERE NOT (" + big + "))");
        cancelling.push_back(cancelling_rows(whole, scaled, magnitude, count));
        break;
      }
      case ExpressionOp::kMinOf:
        outer.push_back(only_where("min(" + v + ")", present));
        break;
      case ExpressionOp::kMaxOf:
        outer.push_back(only_where("max(" + v + ")", present));
        break;
      default:
        break;
    }
  }
  if (out.explode_by_rows) outer.push_back(explode_sql);

  std::string bad;
  for (const std::string& b : bads) bad = bad.empty() ? b : either(bad, b);
  std::string x_sql = xk + " AS xk, " + xt + " AS xv, " + xw + " AS xw";
  std::string sql = "SELECT " + (x_column ? x_sql : "xk, xv, xw") + ", count(*) AS rows, ";
  sql += numbered ? "min(grf_row) AS first" : "NULL::int8 AS first";
  sql += bad == "false" ? ", 0" : ", count(*) FILTER (WHERE bad)";
  for (const std::string& c : cancelling) sql += "\n  + " + c;
  sql += " AS bad";
  for (const std::string& o : outer) sql += ",\n  " + o;
  sql += "\nFROM (SELECT " + (x_column ? "" : x_sql + ",\n  ") + bad + " AS bad";
  if (x_column) sql += ", s." + tr.column_name(x_root.column) + " AS gx";
  if (numbered) sql += ", grf_row";
  for (const std::string& c : row_columns) sql += ",\n  " + c;
  sql += "\nFROM ";
  sql += numbered ? "(SELECT row_number() OVER () AS grf_row, q.* FROM " + from + " AS q) AS s"
                  : from + " AS s";
  for (const std::string& l : tr.laterals) sql += "\n" + l;
  sql += x_column ? "\n) AS r\nGROUP BY gx" : "\n) AS r\nGROUP BY xk, xv, xw";
  // Around it, the groups put in the graph's order, and a pie's slices decided.
  std::vector<std::string> names = group_columns(out, slots.size());
  std::string head = "WITH grf_groups (";
  for (const std::string& name : names) head += (name == names[0] ? "" : ", ") + name;
  std::string tail;
  if (!pie) {
    tail = ordered_categories(names, x_kinds, numbered);
  } else if (!pie_slices(names, out, x_kinds, numbered, pie_expressions, tail, refusal)) {
    return false;
  }
  out.slices = pie;
  out.sql = head + ") AS (\n" + sql + "\n" + tail;
  return true;
}

}  // namespace data
