// The translation of the expression language into Vega's: each node of the tree becomes
// a calculate step (so no operand is written out twice and the steps grow linearly with
// the expression), literals stay inline, and what is known of each node's kind spares
// conversions that cannot happen.
#include "vega/vega_translate.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "io/utf8.h"
#include "vega/vega_dates.h"

using data::Expression;
using data::expression_function_name;
using data::ExpressionNodeView;
using data::ExpressionOp;
using data::kExpressionOpCount;
using data::op_index;
using io::is_utf8;
using io::utf8_sequence_length;

namespace vega {

namespace {

using Op = ExpressionOp;

// What a node's value can be, known before any row is read; null (missing) aside.
enum class Kind { kNumber, kText, kLogical, kAny };

// A whole decimal number with optional sign, fraction and exponent, blanks around.
constexpr std::string_view kNumberPattern =
    "/^[ \\t]*[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?[ \\t]*$/";

// Writes the shortest digits that read back as the same double, whatever the locale; they fit the
// buffer easily, so the error code is not looked at. The number must be finite, as infinity would
// be written as a word and not as a number.
std::string number_literal(double n) {
  char buffer[64];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
  return std::string(buffer, end);
}

// The loose == is meant: it holds for undefined too, so an absent field counts as missing. The
// result has no parentheses of its own and may only stand beside operators that bind less tightly,
// such as || and ?:.
std::string is_null(const std::string& v) { return v + " == null"; }

// The result repeats v several times, so v should be a field reference or a literal, not a long
// expression. A null stays null for every kind, and a text that does not convert becomes null.
std::string number_in(const std::string& v, Kind kind) {
  switch (kind) {
    case Kind::kNumber:
      return v;
    case Kind::kLogical:
      // Null is tested first because it is falsy in JavaScript and would otherwise come out as 0,
      // the number of false.
      return "(" + is_null(v) + " ? null : " + v + " ? 1 : 0)";
    case Kind::kText:
      return "(" + is_null(v) + " ? null : " + vega_converts(v) + " ? toNumber(" + v + ") : null)";
    case Kind::kAny:
      break;
  }
  return vega_number_of(v);
}

// The counterpart of number_in: a null stays null and does not turn into the word "null".
std::string text_in(const std::string& v, Kind kind) {
  switch (kind) {
    case Kind::kText:
      return v;
    case Kind::kNumber:
      return "(" + is_null(v) + " ? null : " + vega_number_text(v) + ")";
    case Kind::kLogical:
      return "(" + is_null(v) + " ? null : " + v + " ? 'true' : 'false')";
    case Kind::kAny:
      break;
  }
  return vega_text_of(v);
}

// T, TRUE, Y and YES in any case are true, and so is a text that converts to a number other than
// 0: "-2" is true, "0" and "no" are false. The conversion is tested before the comparison because
// "no" would give NaN, and NaN !== 0 holds.
std::string text_truth(const std::string& v) {
  return "(test(/^([tT]|[tT][rR][uU][eE]|[yY]|[yY][eE][sS])$/, " + v + ") || (" + vega_converts(v) +
         " && toNumber(" + v + ") !== 0))";
}

// Does not look after nulls: null !== 0 is true in JavaScript. The rules that use it test for null
// before they ask for the truth.
std::string truth_in(const std::string& v, Kind kind) {
  switch (kind) {
    case Kind::kLogical:
      return v;
    case Kind::kNumber:
      return "(" + v + " !== 0)";
    case Kind::kText:
      return text_truth(v);
    case Kind::kAny:
      break;
  }
  return vega_truth_of(v);
}

// Turns an overflow or NaN into null, such as 1e308 * 10. The expression is written out twice, so
// it should be short.
std::string finite(const std::string& e) { return "(isFinite(" + e + ") ? " + e + " : null)"; }

// Round half away from zero of a non-negative number v.
std::string round_half_up(const std::string& v) {
  // Compares the fraction with 0.5 instead of taking floor(v + 0.5), where the sum itself may
  // round up: 0.49999999999999994 + 0.5 is 1 in doubles, yet the number must round to 0. So 2.5
  // gives 3 and 2.4 gives 2.
  return "(" + v + " - floor(" + v + ") >= 0.5 ? floor(" + v + ") + 1 : floor(" + v + "))";
}

// Serves one translation. The walk goes down the tree, and each rule appends its steps to out_ and
// hands back a reference that the rules above it paste into theirs, so a step refers only to
// fields set before it. It keeps references to the expression, the field names, the output and the
// error, which must all outlive it.
class Translator {
 public:
  // aggregates: the fields of the aggregates' values, for the steps over them; null for
  // the steps over a row's columns.
  Translator(const Expression& e, const std::vector<std::string>& columns, std::string_view prefix,
             VegaTranslation& out, std::string& error,
             const std::vector<std::string>* aggregates = nullptr)
      : e_(e),
        columns_(columns),
        aggregates_(aggregates),
        prefix_(prefix),
        out_(out),
        error_(error) {}

  // The result has to be a field, so an expression that is only a literal still gets a step from
  // field_of.
  bool run() {
    Ref root;
    if (!translate(e_.root(), root)) return false;
    out_.result = field_of(root);
    out_.number = root.kind == Kind::kNumber;
    return true;
  }

  // The arguments of the expression's aggregates, each in a field of its own.
  bool run_arguments(VegaAggregateArguments& out) {
    // ops and fields grow together, one entry for each aggregate in the expression's order. All
    // arguments share the caches, so a column under both SUM and AVG is read and converted once.
    for (std::size_t k = 0; k < e_.aggregate_count(); ++k) {
      ExpressionNodeView n = e_.node(e_.aggregate_node(k));
      out.ops.push_back(n.op);
      if (n.op == Op::kCountAll) {
        // COUNT(*) has no argument; the empty name keeps the two lists in step.
        out.fields.emplace_back();
        continue;
      }
      Ref a;
      if (!translate(n.args[0], a)) return false;
      // COUNT needs only whether there is a value, so "abc" counts as 1. The other aggregates take
      // the argument as a number, and there "abc" is null.
      Ref value = {
          n.op == Op::kCount ? step("(" + is_null(a.ref) + " ? null : 1)") : number_field(a),
          Kind::kNumber, false};
      out.fields.push_back(field_of(value));
    }
    return true;
  }

 private:
  struct Ref {
    std::string ref;  // a field reference or an inline literal
    // The cautious default: with kAny the conversions test the value's type in each row.
    Kind kind = Kind::kAny;
    bool inline_ = false;
    bool null = false;  // the literal NULL
  };

  // The name of the field holding r: that of its step, or of a step made for it.
  std::string field_of(const Ref& r) {
    // A reference matches only the step that made it. A literal or an aggregate's field matches
    // none and is copied into a step of its own.
    for (const VegaStep& s : out_.steps) {
      if (vega_field(s.as) == r.ref) return s.as;
    }
    step(r.ref);
    return out_.steps.back().as;
  }

  // Adds a step and returns the reference to its field.
  std::string step(std::string expression) {
    // Numbered by the steps so far: prefix "f" gives f_0, f_1 and so on. Names are unique within
    // one translation only, so translations whose fields meet in the same rows need different
    // prefixes.
    std::string as = prefix_ + "_" + std::to_string(out_.steps.size());
    out_.steps.push_back({as, std::move(expression)});
    return vega_field(as);
  }

  // Returns false so that a rule can refuse in one statement. Steps added before the refusal stay
  // in out_, which is of no use once false is returned.
  bool refuse(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // The operand as a number field: a step unless it is one already.
  // Each conversion of a field is made once, however often the field is an operand.
  std::string number_field(const Ref& r) {
    // The key is the reference's text, and a reference keeps one kind through the translation, so
    // a cached conversion fits each later use.
    if (r.kind == Kind::kNumber) return r.ref;
    auto [at, added] = numbers_.try_emplace(r.ref);
    if (added) at->second = step(number_in(r.ref, r.kind));
    return at->second;
  }
  std::string text_field(const Ref& r) {
    if (r.kind == Kind::kText) return r.ref;
    auto [at, added] = texts_.try_emplace(r.ref);
    if (added) at->second = step(text_in(r.ref, r.kind));
    return at->second;
  }

  bool translate(int index, Ref& out);

 public:
  // How an operation is said in Vega: its rule, or the reason none can say it exactly.
  using Rule = bool (Translator::*)(const ExpressionNodeView& n, Ref* a, Ref& out);
  // A row holds a rule or a refusal; the static_assert below stops the build for a row with
  // neither.
  struct VegaRule {
    Rule translate = nullptr;
    bool ruled = false;  // translate is set (a sanitizer build does not compare member
                         // pointers at compile time)
    std::string_view refusal;
  };
  static constexpr std::array<VegaRule, kExpressionOpCount> rules();

 private:
  bool set(Ref& out, std::string expression, Kind kind) {
    out.ref = step(std::move(expression));
    out.kind = kind;
    return true;
  }

  bool aggregate(const ExpressionNodeView& n, Ref*, Ref& out) {
    // n.column is the aggregate's position in aggregates_ here, not a column of the table.
    if (aggregates_ == nullptr) return refuse("an aggregate cannot be translated for a row");
    out = {vega_field((*aggregates_)[static_cast<std::size_t>(n.column)]), Kind::kNumber, false};
    return true;
  }

  bool number(const ExpressionNodeView& n, Ref*, Ref& out) {
    out = {number_literal(n.number), Kind::kNumber, true};
    return true;
  }

  bool text(const ExpressionNodeView& n, Ref*, Ref& out) {
    // Has to come before vega_string, which would put a replacement character in the place of the
    // bad bytes and so compare another text.
    if (!is_utf8(n.text)) {
      return refuse("the text '" + std::string(n.text) +
                    "' is not UTF-8, and Vega compares only UTF-8 texts as bytes");
    }
    out = {vega_string(n.text), Kind::kText, true};
    return true;
  }

  bool logical(const ExpressionNodeView& n, Ref*, Ref& out) {
    out = {n.logical ? "true" : "false", Kind::kLogical, true};
    return true;
  }

  // Vega's null is the missing value every step passes on.
  bool null(const ExpressionNodeView&, Ref*, Ref& out) {
    // The kind is kAny as null fits all of them; the null mark lets iif keep the kind of its other
    // branch.
    out = {"null", Kind::kAny, true, true};
    return true;
  }

  // A column is read once, however often the expression names it.
  bool column(const ExpressionNodeView& n, Ref*, Ref& out) {
    // The step gives a column the value of a CSV field: "12" becomes 12, "abc" stays a text, and a
    // logical becomes a text through + ''. A null or empty field becomes the empty text, not null,
    // so a null test does not catch it; as a number it is null, because the number pattern wants a
    // digit.
    auto [at, added] = columns_read_.try_emplace(n.column);
    if (!added) {
      out = at->second;
      return true;
    }
    std::string v = vega_field(columns_[static_cast<std::size_t>(n.column)]);
    out.kind = Kind::kAny;
    out.ref = step("(" + v + " == null || " + v + " === '' ? '' : isNumber(" + v + ") ? " + v +
                   " : " + vega_converts(v) + " ? toNumber(" + v + ") : " + v + " + '')");
    at->second = out;
    return true;
  }

  // A null on either side makes the result null, even where the other side would settle it: NULL
  // OR true is null.
  template <Op op>
  bool logic(const ExpressionNodeView&, Ref* a, Ref& out) {
    return set(out,
               "(" + is_null(a[0].ref) + " || " + is_null(a[1].ref) +
                   " ? null : " + truth_in(a[0].ref, a[0].kind) +
                   (op == Op::kOr ? " || " : " && ") + truth_in(a[1].ref, a[1].kind) + ")",
               Kind::kLogical);
  }

  // The ! can stand straight before truth_in's result, since that is a plain reference or wrapped
  // in parentheses.
  bool negation(const ExpressionNodeView&, Ref* a, Ref& out) {
    return set(out, "(" + is_null(a[0].ref) + " ? null : !" + truth_in(a[0].ref, a[0].kind) + ")",
               Kind::kLogical);
  }

  // The operator is a template argument so that each one fits the common signature of Rule;
  // compare does the work for all six.
  template <Op op>
  bool comparison(const ExpressionNodeView&, Ref* a, Ref& out) {
    return compare(op, a[0], a[1], out);
  }

  // `+` joins two texts; otherwise, and for the other operators, numbers.
  template <Op op>
  bool arithmetic(const ExpressionNodeView&, Ref* a, Ref& out) {
    // Both kinds are known to be text, so the join needs no type test, and "1" + "2" is "12".
    // Texts in a column that look like numbers have become numbers already in the column's step.
    if (op == Op::kAdd && a[0].kind == Kind::kText && a[1].kind == Kind::kText) {
      return set(out,
                 "(" + is_null(a[0].ref) + " || " + is_null(a[1].ref) + " ? null : " + a[0].ref +
                     " + " + a[1].ref + ")",
                 Kind::kText);
    }
    std::string x = number_field(a[0]), y = number_field(a[1]);
    std::string sign = op == Op::kAdd   ? "+"
                       : op == Op::kSub ? "-"
                       : op == Op::kMul ? "*"
                       : op == Op::kDiv ? "/"
                                        : "%";
    std::string guard = is_null(x) + " || " + is_null(y);
    // A divisor of 0 gives null, as a missing operand does; === 0 holds for -0 too.
    if (op == Op::kDiv || op == Op::kMod) guard += " || " + y + " === 0";
    std::string arithmetic = "(" + guard + " ? null : " + finite(x + " " + sign + " " + y) + ")";
    // An operand of kind kAny may be a text in one row and a number in the next, so the step
    // decides with isString and its result is kAny again. With an operand known to be a number or
    // a logical no join is possible, and the result stays a number.
    bool may_join = op == Op::kAdd && (a[0].kind == Kind::kAny || a[0].kind == Kind::kText) &&
                    (a[1].kind == Kind::kAny || a[1].kind == Kind::kText);
    if (!may_join) return set(out, arithmetic, Kind::kNumber);
    return set(out,
               "(isString(" + a[0].ref + ") && isString(" + a[1].ref + ") ? " + a[0].ref + " + " +
                   a[1].ref + " : " + arithmetic + ")",
               Kind::kAny);
  }

  bool negative(const ExpressionNodeView&, Ref* a, Ref& out) {
    // Null is tested first because -null is -0 in JavaScript, not null.
    std::string x = number_field(a[0]);
    return set(out, "(" + is_null(x) + " ? null : -" + x + ")", Kind::kNumber);
  }

  // Unary `+` and VAL: the operand as a number.
  bool as_number(const ExpressionNodeView&, Ref* a, Ref& out) {
    // Adds no step when the operand is a number already; the reference is passed on.
    out = {number_field(a[0]), Kind::kNumber, false};
    return true;
  }

  template <Op op>
  bool letter_case(const ExpressionNodeView&, Ref* a, Ref& out) {
    std::string t = text_field(a[0]);
    std::string e = t;
    // Nests 26 replacements, one for each ASCII letter, so that other letters such as é keep their
    // case, which Vega's own upper and lower would change. The text stands once inside the nest,
    // so the expression stays of fixed size.
    for (char c = 'a'; c <= 'z'; ++c) {
      char from = op == Op::kUpper ? c : static_cast<char>(c - 'a' + 'A');
      char to = op == Op::kUpper ? static_cast<char>(c - 'a' + 'A') : c;
      e = "replace(" + e + ", /" + from + "/g, '" + to + "')";
    }
    return set(out, "(" + is_null(t) + " ? null : " + e + ")", Kind::kText);
  }

  bool trim(const ExpressionNodeView&, Ref* a, Ref& out) {
    // Strips blanks and tabs only; line ends and no-break spaces stay, which JavaScript's own trim
    // would remove. The g flag is what lets one pattern take both ends.
    std::string t = text_field(a[0]);
    return set(out, "(" + is_null(t) + " ? null : replace(" + t + ", /^[ \\t]+|[ \\t]+$/g, ''))",
               Kind::kText);
  }

  // The length of the text's UTF-8 bytes.
  bool length(const ExpressionNodeView&, Ref* a, Ref& out) {
    // Replaces each character by as many dots as it has UTF-8 bytes and counts the result: é, €
    // and 😀 give 2 + 3 + 4 = 9. The surrogate pairs must go first, since each half also falls in
    // the three-byte range and a pair would count 6. The dots are ASCII, so later replacements
    // leave them alone.
    std::string t = text_field(a[0]);
    return set(out,
               "(" + is_null(t) + " ? null : length(replace(replace(replace(" + t +
                   ", /[\\ud800-\\udbff][\\udc00-\\udfff]/g, '....'), /[\\u0800-\\uffff]/g, "
                   "'...'), /[\\u0080-\\u07ff]/g, '..')))",
               Kind::kNumber);
  }

  template <Op op>
  bool part(const ExpressionNodeView& n, Ref* a, Ref& out) {
    // Set for LEFT, RIGHT and SUBSTR whatever their operand, even a text that no column supplies.
    out_.byte_positions = true;
    std::string t = text_field(a[0]);
    std::string k = number_field(a[1]);
    std::string guard = is_null(t) + " || " + is_null(k);
    // A count is cut to a whole number and is never below 0: 2.7 gives 2 and -1 gives 0.
    std::string count = "(" + k + " > 0 ? floor(" + k + ") : 0)";
    std::string e;
    if (op == Op::kLeft) {
      e = "substring(" + t + ", 0, " + count + ")";
    } else if (op == Op::kRight) {
      // RIGHT of "abcde" with 2 starts at 5 - 2 = 3 and gives "de"; a count past the length starts
      // at 0 and gives the whole text.
      e = "substring(" + t + ", max(length(" + t + ") - " + count + ", 0))";
    } else {
      // Positions start at 1 in the expression and at 0 in Vega, so 2 becomes 1, while 0 and 1
      // both mean the first character.
      std::string from = "max(" + count + " - 1, 0)";
      if (n.arg_count == 3) {
        // The third argument is a length but Vega wants an end: SUBSTR of "abcdef" with 2 and 3
        // runs from 1 to 1 + 3 and gives "bcd". The length is never below 0, so the end does not
        // fall before the start, where JavaScript would swap the two.
        std::string l = number_field(a[2]);
        guard += " || " + is_null(l);
        e = "substring(" + t + ", " + from + ", " + from + " + (" + l + " > 0 ? floor(" + l +
            ") : 0))";
      } else {
        e = "substring(" + t + ", " + from + ")";
      }
    }
    // Positions count bytes; in JavaScript they count UTF-16 units, the same only in
    // ASCII text.
    return set(out, "(" + guard + " || !test(/^[\\x00-\\x7f]*$/, " + t + ") ? null : " + e + ")",
               Kind::kText);
  }

  bool str(const ExpressionNodeView& n, Ref* a, Ref& out) {
    if (n.arg_count == 2) {
      return refuse(std::string(expression_function_name(n.op)) +
                    " with decimals cannot be translated: Vega's format rounds halves "
                    "and writes minus signs differently");
    }
    std::string x = number_field(a[0]);
    return set(out, "(" + is_null(x) + " ? null : " + vega_number_text(x) + ")", Kind::kText);
  }

  bool abs(const ExpressionNodeView&, Ref* a, Ref& out) {
    std::string x = number_field(a[0]);
    return set(out, "(" + is_null(x) + " ? null : abs(" + x + "))", Kind::kNumber);
  }

  bool whole(const ExpressionNodeView&, Ref* a, Ref& out) {
    // Cuts toward zero: -2.7 gives -2, where floor alone would give -3.
    std::string x = number_field(a[0]);
    return set(out,
               "(" + is_null(x) + " ? null : " + x + " < 0 ? ceil(" + x + ") : floor(" + x + "))",
               Kind::kNumber);
  }

  template <Op op>
  bool extreme(const ExpressionNodeView&, Ref* a, Ref& out) {
    // The null tests come first because null compares as 0 in JavaScript. When both are equal the
    // first is taken.
    std::string x = number_field(a[0]), y = number_field(a[1]);
    return set(out,
               "(" + is_null(x) + " || " + is_null(y) + " ? null : " + y +
                   (op == Op::kMin ? " < " : " > ") + x + " ? " + y + " : " + x + ")",
               Kind::kNumber);
  }

  // A NULL branch is of any kind.
  bool iif(const ExpressionNodeView&, Ref* a, Ref& out) {
    // IIF(c, 1, NULL) is a number, while IIF(c, 1, "a") is kAny. A kind narrower than the values
    // would be wrong here, since the rules above would leave out conversions they need.
    Kind kind = a[1].null                ? a[2].kind
                : a[2].null              ? a[1].kind
                : a[1].kind == a[2].kind ? a[1].kind
                                         : Kind::kAny;
    // A null condition gives null and does not take the second branch.
    return set(out,
               "(" + is_null(a[0].ref) + " ? null : " + truth_in(a[0].ref, a[0].kind) + " ? " +
                   a[1].ref + " : " + a[2].ref + ")",
               kind);
  }

  template <Op op>
  bool date_part(const ExpressionNodeView&, Ref* a, Ref& out) {
    // The operand goes through text_field because a column holding 20240131 has been read as a
    // number; as a text it is eight digits again, which the reading here takes as a date.
    std::string date = vega_date_of(text_field(a[0]), {true, ""}, adder());
    out = {vega_date_part(date, data::date_part_of(op), adder()), Kind::kNumber, false};
    return true;
  }

  bool compare(Op op, const Ref& a, const Ref& b, Ref& out) {
    // Logicals compare as 1 or 0; a number and a text as numbers when the text converts,
    // else as texts.
    auto comparable = [&](const Ref& r) {
      // Numbers and texts need no step. A logical is known to become a number, while a kAny
      // operand is tested in each row and stays kAny.
      if (r.kind != Kind::kLogical && r.kind != Kind::kAny) return r;
      Ref c;
      c.kind = r.kind == Kind::kLogical ? Kind::kNumber : Kind::kAny;
      c.ref = step("(isBoolean(" + r.ref + ") ? (" + r.ref + " ? 1 : 0) : " + r.ref + ")");
      return c;
    };
    Ref x = comparable(a), y = comparable(b);
    std::string left = x.ref, right = y.ref;
    // Two operands of kind kAny do not count as the same, since their types may differ from row to
    // row.
    bool same = x.kind == y.kind && x.kind != Kind::kAny;
    if (!same) {
      // Converts one side by what the other is. Against 10 the text "9" becomes 9, and the two
      // compare as numbers; against "abc" the number 10 becomes "10", and they compare as texts.
      // Two texts, or two values that are no texts, stay as they are. Both calls take the
      // unconverted references, so the two sides decide alike.
      auto side = [&](const std::string& self, const std::string& other) {
        return step("(isString(" + self + ") === isString(" + other + ") ? " + self +
                    " : isString(" + self + ") ? (" + vega_converts(self) + " ? toNumber(" + self +
                    ") : " + self + ") : " + vega_converts(other) + " ? " + self + " : " +
                    vega_number_text(self) + ")");
      };
      std::string l = side(x.ref, y.ref);
      right = side(y.ref, x.ref);
      left = l;
    }
    std::string_view sign = op == Op::kEq   ? "==="
                            : op == Op::kNe ? "!=="
                            : op == Op::kLt ? "<"
                            : op == Op::kLe ? "<="
                            : op == Op::kGt ? ">"
                                            : ">=";
    // Equality does not depend on the order of characters, nor do two numbers. Any other pair may
    // compare as texts in some row, so kAny sets the flag as well.
    if (op != Op::kEq && op != Op::kNe && !(x.kind == Kind::kNumber && y.kind == Kind::kNumber)) {
      out_.text_order = true;
    }
    // The null tests use the operands as they came, not left and right: side() writes a null that
    // stands beside an unconvertible text as the text "null".
    out.ref = step("(" + is_null(a.ref) + " || " + is_null(b.ref) + " ? null : " + left + " " +
                   std::string(sign) + " " + right + ")");
    out.kind = Kind::kLogical;
    return true;
  }

  bool round(const ExpressionNodeView& n, Ref* a, Ref& out) {
    double decimals = 0;
    if (n.arg_count == 2) {
      // The scale 10^d is worked out here, with the C library's pow, so no pow is needed
      // in Vega; that takes decimals written as a number.
      ExpressionNodeView d = e_.node(n.args[1]);
      bool negative = false;
      // A negative number of decimals is a minus applied to a number in the tree, so one minus is
      // looked through; two are refused.
      if (d.op == Op::kNeg) {
        negative = true;
        d = e_.node(d.args[0]);
      }
      if (d.op != Op::kNumber) {
        return refuse(
            "ROUND with decimals other than a number written in the expression cannot be "
            "translated");
      }
      // The decimals are cut toward zero, so 1.9 counts as 1 and 0.5 as 0.
      decimals = std::trunc(negative ? -d.number : d.number);
    }
    std::string x = number_field(a[0]);
    out.kind = Kind::kNumber;
    // Without decimals no scaling is needed. A negative number is rounded by its magnitude and the
    // sign put back, so -2.5 gives -3.
    if (decimals == 0) {
      out.ref = step("(" + is_null(x) + " ? null : " + x + " < 0 ? -" + round_half_up("-" + x) +
                     " : " + round_half_up(x) + ")");
      return true;
    }
    double scale = std::pow(10.0, decimals);
    // Decimals such as 400 make the scale infinite and -400 make it 0. Neither can be divided by,
    // so the result is null in every row.
    if (!std::isfinite(scale) || scale == 0) {
      out.ref = step("null");
      return true;
    }
    std::string s = number_literal(scale);
    // Scaling and rounding are steps of their own because round_half_up writes its operand several
    // times. With one decimal 1.25 becomes 12.5, then 13, then 1.3; with -2 decimals the scale is
    // 0.01 and 1234 gives 1200.
    std::string scaled = step("(" + is_null(x) + " ? null : " + x + " * " + s + ")");
    std::string rounded = step("(" + is_null(scaled) + " ? null : " + scaled + " < 0 ? -" +
                               round_half_up("-" + scaled) + " : " + round_half_up(scaled) + ")");
    // An overflow in the scaling, such as 1e300 * 1e20, passes through the rounding as infinity
    // and ends as null here.
    out.ref = step("(" + is_null(rounded) + " ? null : " + finite(rounded + " / " + s) + ")");
    return true;
  }

  // Lets the functions of vega_dates.h add their steps to the same list under the same numbering.
  // It holds this, so it must not be kept beyond the translator.
  VegaStepAdder adder() {
    return [this](const std::string& expression) { return step(expression); };
  }

  // DATE of a text (with an order) or of a year, month and day.
  bool date(const ExpressionNodeView& n, Ref* a, Ref& out) {
    std::string d;
    if (n.arg_count == 3) {
      d = vega_date_from_parts(number_field(a[0]), number_field(a[1]), number_field(a[2]), adder());
    } else {
      VegaDateReading how{true, ""};
      if (n.arg_count == 2) {
        std::string o = text_field(a[1]);
        // Any other order gives null, which the reader takes as no date at all; it does not fall
        // back to reading without an order.
        how.order = "(" + is_null(o) + " ? null : lower(" + o + ") === 'dmy' ? 1 : lower(" + o +
                    ") === 'mdy' ? 2 : null)";
      }
      d = vega_date_of(text_field(a[0]), how, adder());
    }
    out = {vega_date_text(d, adder()), Kind::kText, false};
    return true;
  }

  const Expression& e_;
  const std::vector<std::string>& columns_;
  const std::vector<std::string>* aggregates_;
  // Keyed by the column's number, with the reference of its step.
  std::map<int, Ref> columns_read_;
  // Keyed by the reference converted, giving the reference of its number or text.
  std::map<std::string, std::string> numbers_, texts_;
  std::string prefix_;
  VegaTranslation& out_;
  std::string& error_;
};

constexpr std::array<Translator::VegaRule, kExpressionOpCount> Translator::rules() {
  std::array<VegaRule, kExpressionOpCount> rules{};
  // Sets the rule and its mark together, so that ruled cannot disagree with translate.
  auto set = [&](Op op, Rule rule) {
    rules[op_index(op)].translate = rule;
    rules[op_index(op)].ruled = true;
  };
  set(Op::kNumber, &Translator::number);
  set(Op::kText, &Translator::text);
  set(Op::kLogical, &Translator::logical);
  set(Op::kNull, &Translator::null);
  set(Op::kColumn, &Translator::column);
  set(Op::kOr, &Translator::logic<Op::kOr>);
  set(Op::kAnd, &Translator::logic<Op::kAnd>);
  set(Op::kNot, &Translator::negation);
  set(Op::kEq, &Translator::comparison<Op::kEq>);
  set(Op::kNe, &Translator::comparison<Op::kNe>);
  set(Op::kLt, &Translator::comparison<Op::kLt>);
  set(Op::kLe, &Translator::comparison<Op::kLe>);
  set(Op::kGt, &Translator::comparison<Op::kGt>);
  set(Op::kGe, &Translator::comparison<Op::kGe>);
  set(Op::kAdd, &Translator::arithmetic<Op::kAdd>);
  set(Op::kSub, &Translator::arithmetic<Op::kSub>);
  set(Op::kMul, &Translator::arithmetic<Op::kMul>);
  set(Op::kDiv, &Translator::arithmetic<Op::kDiv>);
  set(Op::kMod, &Translator::arithmetic<Op::kMod>);
  set(Op::kNeg, &Translator::negative);
  set(Op::kPlus, &Translator::as_number);
  // The one operation with a refusal in place of a rule. ROUND gets by without it, as its power of
  // ten is worked out in C++.
  rules[op_index(Op::kPow)].refusal =
      "the power operator ^ cannot be translated: JavaScript's pow and the C library's round "
      "some results differently";
  set(Op::kUpper, &Translator::letter_case<Op::kUpper>);
  set(Op::kLower, &Translator::letter_case<Op::kLower>);
  set(Op::kTrim, &Translator::trim);
  set(Op::kLen, &Translator::length);
  set(Op::kLeft, &Translator::part<Op::kLeft>);
  set(Op::kRight, &Translator::part<Op::kRight>);
  set(Op::kSubstr, &Translator::part<Op::kSubstr>);
  set(Op::kStr, &Translator::str);
  set(Op::kVal, &Translator::as_number);
  set(Op::kAbs, &Translator::abs);
  set(Op::kInt, &Translator::whole);
  set(Op::kRound, &Translator::round);
  set(Op::kMin, &Translator::extreme<Op::kMin>);
  set(Op::kMax, &Translator::extreme<Op::kMax>);
  set(Op::kIif, &Translator::iif);
  set(Op::kYear, &Translator::date_part<Op::kYear>);
  set(Op::kMonth, &Translator::date_part<Op::kMonth>);
  set(Op::kDay, &Translator::date_part<Op::kDay>);
  set(Op::kDate, &Translator::date);
  set(Op::kQuarter, &Translator::date_part<Op::kQuarter>);
  set(Op::kWeekday, &Translator::date_part<Op::kWeekday>);
  set(Op::kWeek, &Translator::date_part<Op::kWeek>);
  set(Op::kHour, &Translator::date_part<Op::kHour>);
  set(Op::kDays, &Translator::date_part<Op::kDays>);
  // An aggregate is a field of the grouped rows (see vega_aggregate_op).
  for (const data::FunctionRow& f : data::kFunctions) {
    // Taken from the function table, so a new aggregate gets its rule without a line here; it
    // still needs its entry in kVegaAggregates.
    if (f.kind == data::FunctionKind::kAggregate) set(f.op, &Translator::aggregate);
  }
  return rules;
}

constexpr std::array<Translator::VegaRule, kExpressionOpCount> kVegaRules = Translator::rules();

// A row nobody filled has no rule and no refusal. Catching it at compile time keeps translate from
// refusing with an empty message.
constexpr bool every_operation_ruled() {
  for (const Translator::VegaRule& r : kVegaRules) {
    if (!r.ruled && r.refusal.empty()) return false;
  }
  return true;
}
static_assert(every_operation_ruled(), "an operation with neither a rule in Vega nor a refusal");

// The arguments first (so that what they cannot say is said first), then the node.
bool Translator::translate(int index, Ref& out) {
  ExpressionNodeView n = e_.node(index);
  // Room for three arguments, the number that DATE and SUBSTR take at most; an operation with more
  // needs a larger array.
  Ref a[3];
  // An aggregate's argument belongs to the rows before grouping and is translated by
  // run_arguments. Going down into it here would look up columns that the grouped rows do not
  // have.
  if (n.op != Op::kColumn && !data::is_aggregate(n.op)) {
    for (int i = 0; i < n.arg_count; ++i) {
      if (!translate(n.args[i], a[i])) return false;
    }
  }
  const VegaRule& rule = kVegaRules[op_index(n.op)];
  if (!rule.ruled) return refuse(std::string(rule.refusal));
  return (this->*rule.translate)(n, a, out);
}

}  // namespace

namespace {

// Vega-Lite's median is d3's quantile: the two middle values a + (b - a) * 0.5, which may
// differ from grf's in the last digit, and overflow where b - a does.
constexpr std::array<VegaAggregate, kExpressionOpCount> kVegaAggregates = [] {
  std::array<VegaAggregate, kExpressionOpCount> a{};
  a[op_index(Op::kSum)] = {VegaAggregate::kValues, "sum", true};
  a[op_index(Op::kAvg)] = {VegaAggregate::kValues, "mean", true};
  a[op_index(Op::kMinOf)] = {VegaAggregate::kValues, "min", false};
  a[op_index(Op::kMaxOf)] = {VegaAggregate::kValues, "max", false};
  a[op_index(Op::kMedian)] = {VegaAggregate::kValues, "median", true};
  // Goes with the 1 or null that run_arguments makes for COUNT: "valid" counts the values that are
  // not null. COUNT(*) counts rows and needs no field, which is why its name there is empty.
  a[op_index(Op::kCount)] = {VegaAggregate::kValid, "valid", false};
  a[op_index(Op::kCountAll)] = {VegaAggregate::kRows, "count", false};
  return a;
}();

// Checks both ways: an aggregate without an entry fails, and so does an entry for an operation
// that is no aggregate.
constexpr bool every_aggregate_in_vega() {
  for (std::size_t i = 0; i < kExpressionOpCount; ++i) {
    bool aggregate = data::is_aggregate(static_cast<Op>(i));
    if (aggregate != (kVegaAggregates[i].of != VegaAggregate::kNone)) return false;
  }
  return true;
}
static_assert(every_aggregate_in_vega(), "an aggregate without its op in Vega-Lite");

}  // namespace

// For an operation that is no aggregate the result's of is kNone.
VegaAggregate vega_aggregate(ExpressionOp aggregate) {
  return kVegaAggregates[op_index(aggregate)];
}

// Clears out and error first, so both may be used again from an earlier call. column_fields is
// indexed by the expression's column numbers and has to cover each column it names.
bool translate_to_vega(const Expression& expression, const std::vector<std::string>& column_fields,
                       std::string_view prefix, VegaTranslation& out, std::string& error) {
  out = {};
  error.clear();
  Translator t(expression, column_fields, prefix, out, error);
  return t.run();
}

// The steps land in out.rows and run on the table's rows, before any grouping.
bool translate_aggregate_arguments(const Expression& expression,
                                   const std::vector<std::string>& column_fields,
                                   std::string_view prefix, VegaAggregateArguments& out,
                                   std::string& error) {
  out = {};
  error.clear();
  Translator t(expression, column_fields, prefix, out.rows, error);
  return t.run_arguments(out);
}

bool translate_over_aggregates(const Expression& expression,
                               const std::vector<std::string>& aggregate_fields,
                               std::string_view prefix, VegaTranslation& out, std::string& error) {
  out = {};
  error.clear();
  // Static because the translator keeps a reference to the list, which a temporary would not
  // outlive. It is empty, so the expression may name columns only inside its aggregates.
  static const std::vector<std::string> kNoColumns;
  Translator t(expression, kNoColumns, prefix, out, error, &aggregate_fields);
  return t.run();
}

// Both tests are needed: the pattern turns away what JavaScript would also take, such as "0x10",
// and isFinite turns away "1e999", which fits the pattern but overflows.
std::string vega_converts(const std::string& s) {
  return "(test(" + std::string(kNumberPattern) + ", " + s + ") && isFinite(toNumber(" + s + ")))";
}

// For a value whose type is known only in the row: true gives 1, "12" gives 12, and "abc" gives
// null.
std::string vega_number_of(const std::string& v) {
  return "(" + is_null(v) + " ? null : isNumber(" + v + ") ? " + v + " : isBoolean(" + v + ") ? (" +
         v + " ? 1 : 0) : " + vega_converts(v) + " ? toNumber(" + v + ") : null)";
}

// The last branch takes what is left as a number, so the order of the type tests matters.
std::string vega_text_of(const std::string& v) {
  return "(" + is_null(v) + " ? null : isString(" + v + ") ? " + v + " : isBoolean(" + v + ") ? (" +
         v + " ? 'true' : 'false') : " + vega_number_text(v) + ")";
}

// A null is neither a logical nor a number and would fall through to the text tests, so the rules
// here test for it beforehand.
std::string vega_truth_of(const std::string& v) {
  return "(isBoolean(" + v + ") ? " + v + " : isNumber(" + v + ") ? " + v +
         " !== 0 : " + text_truth(v) + ")";
}

std::string vega_number_text(const std::string& n) {
  // JavaScript writes the same shortest digits, but without an exponent up to 1e21 and
  // with one-digit negative exponents. From 1e15 up to 1e21 the digits (a point among
  // them below 2^53) become a mantissa and an exponent here.
  std::string written = "(abs(" + n + ") + '')";
  // Counts the digits before the point, or all digits when there is none; the exponent is one
  // less.
  std::string whole = "(indexof(" + written + ", '.') < 0 ? length(" + written + ") : indexof(" +
                      written + ", '.'))";
  // The digits without point and closing zeros. For 1200000000000000 they are "12" out of 16
  // digits, which makes 1.2e+15; for 1e15 only "1" is left, and no point is written.
  std::string kept = "replace(replace(" + written + ", '.', ''), /0+$/, '')";
  // The digits were taken from the magnitude, so the sign is put back in front.
  std::string scientific = "(" + n + " < 0 ? '-' : '') + substring(" + kept + ", 0, 1) + (length(" +
                           kept + ") > 1 ? '.' + substring(" + kept + ", 1) : '') + 'e+' + (" +
                           whole + " - 1)";
  // Outside that range JavaScript's text is kept, with a one-digit negative exponent widened to
  // two: 1e-7 becomes 1e-07.
  return "(abs(" + n + ") >= 1e15 && abs(" + n + ") < 1e21 ? " + scientific + " : replace(" + n +
         " + '', /e-([0-9])$/, 'e-0$1'))";
}

// A JSON string is also a string literal in Vega's expressions, so quotes, backslashes and control
// characters come out escaped. The replace handler keeps dump from throwing on bytes that are not
// UTF-8.
std::string vega_string(std::string_view utf8) {
  return nlohmann::json(std::string(utf8))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Brackets rather than a dot, so that a name with blanks, dots or quotes works as well. field_of
// compares this exact text to find a step again.
std::string vega_field(std::string_view name) { return "datum[" + vega_string(name) + "]"; }

}  // namespace vega
