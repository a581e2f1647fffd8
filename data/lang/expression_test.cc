// The expression language as a table of cases: each expression evaluated against one row,
// and the expressions that cannot be compiled, with the position of what is wrong.
#include "data/lang/expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace data {

namespace {

// Checks compile, evaluate and the two-stage aggregate path against fixed inputs, together with
// the function table and column_reference. Two tables drive most of it: one pairs expressions with
// results for a shared row, the other pairs texts that must not compile with a position and
// message. These column names match the values of row() by index, so the two lists must change
// together. The names are chosen for their edge cases: dup and DUP collide because matching
// ignores case, while Total sales and NULL can only be reached in backquotes.
const std::vector<std::string> kColumns = {"A", "B",           "T",   "CODE", "E",
                                           "D", "Total sales", "dup", "DUP",  "NULL"};

// The row: A=3, B=4, T=" abc ", CODE read from "00712", E empty, D a date.
std::vector<Value> row() {
  // One value for each entry of kColumns, in the same order. evaluate reads cells by column index
  // and is given no length, so a column without a value here would be read past the end of the
  // vector. CODE counts as the number 712, which is why LEFT(CODE, 2) gives 71 and not 00.
  return {field_value("3"), field_value("4"),          field_value(" abc "), field_value("00712"),
          field_value(""),  field_value("2024-02-29"), field_value("10"),    field_value("1"),
          field_value("2"), field_value("7")};
}

// The result as the tests write it: n:NUMBER, t:"TEXT", l:true, or missing: REASON.
std::string shown(const Value& v) {
  // Room for the text form of a number. It ends with this call, so the result is copied into a
  // std::string before returning.
  char buffer[kNumberTextSize];
  switch (v.kind) {
    case Value::kNumber:
      return "n:" + std::string(value_text(v, buffer));
    case Value::kText:
      return "t:\"" + std::string(v.text) + "\"";
    case Value::kLogical:
      return std::string("l:") + (v.logical ? "true" : "false");
    // A missing value leaves the switch to reach the shared return below. With every kind listed
    // and no default, a compiler can warn when a new kind is added but not handled.
    case Value::kMissing:
      break;
  }
  return "missing: " + std::string(missing_reason(v.why));
}

// One row of the evaluation table: the text to compile and the exact string shown must give for
// its value.
struct Case {
  std::string expression;
  std::string result;
};

// The prefix comes from shown and the rest from missing_reason, so new wording there must be
// repeated here. These strings have to stay above kCases, which copies them while the globals are
// initialized in order of definition.
const std::string kNotNumber = "missing: a text that does not convert to a number";
const std::string kDivision = "missing: division by zero";
const std::string kBadDate = "missing: not a date";
const std::string kNull = "missing: NULL in the expression";

// Some results need working out. 3 > 2 > 1 is false because 3 > 2 gives true, which counts as 1,
// and 1 > 1 fails. -2 ^ 2 is -4 because the power binds tighter than the sign. A remainder takes
// the sign of the dividend, so -7 % 3 is -1. ROUND(2.5) gives 3 where STR(2.5, 0) gives 2, as only
// ROUND takes halves away from zero. DAY of 2024-01-01T00:30+01:00 is 31, because in UTC it is
// still 31 December.
const Case kCases[] = {
    // Precedence and associativity.
    {"1 + 2 * 3", "n:7"},
    {"(1 + 2) * 3", "n:9"},
    {"10 - 4 - 3", "n:3"},
    {"2 ^ 3 ^ 2", "n:512"},
    {"2 ** 3", "n:8"},
    {"2^-1", "n:0.5"},
    {"-2 ^ 2", "n:-4"},
    {"- -3", "n:3"},
    {"+'5'", "n:5"},
    {"12 / 4 * 3", "n:9"},
    {"7 % 3", "n:1"},
    {"-7 % 3", "n:-1"},
    {"7 % -3", "n:1"},
    {"5.5 % 2", "n:1.5"},
    {"1 < 2 < 3", "l:true"},
    {"3 > 2 > 1", "l:false"},
    {"NOT 1 = 2", "l:true"},
    {"not not .T.", "l:true"},
    {"1 = 1 AND 2 = 3 OR .T.", "l:true"},
    {"1 = 1 OR 2 = 2 AND .F.", "l:true"},
    {".t. .and. .F.", "l:false"},
    {".F. .OR. .f.", "l:false"},
    {".not. FALSE", "l:true"},
    {"!true", "l:false"},
    {"true And False", "l:false"},
    // Comparisons: numbers as numbers, texts byte by byte, mixed by conversion.
    {"1 = 1", "l:true"},
    {"1 == 1", "l:true"},
    {"1 <> 2", "l:true"},
    {"1 != 1", "l:false"},
    {"1 # 2", "l:true"},
    {"2 <= 2", "l:true"},
    {"2 >= 3", "l:false"},
    {"10 > 9", "l:true"},
    {"'10' > '9'", "l:false"},
    {"'abc' < 'abd'", "l:true"},
    {"'b' > 'abc'", "l:true"},
    {"'\xC3\xA9' > 'z'", "l:true"},
    {"A = '3'", "l:true"},
    {"A = ' 3.0 '", "l:true"},
    {"A < 'x'", "l:true"},
    {"CODE = '712'", "l:true"},
    {"TRUE = 1", "l:true"},
    {"FALSE < 'x'", "l:true"},
    {"E = ''", "l:true"},
    // + joins texts; arithmetic otherwise converts.
    {"'ab' + 'cd'", "t:\"abcd\""},
    {"'1' + '2'", "t:\"12\""},
    {"T + 'x'", "t:\" abc x\""},
    {"'1' + 2", "n:3"},
    {"A + B", "n:7"},
    {"a * b", "n:12"},
    {"CODE + 1", "n:713"},
    {"TRUE + 1", "n:2"},
    {"`Total sales` / 4", "n:2.5"},
    {"'ab' + 1", kNotNumber},
    {"T * 2", kNotNumber},
    {"E + 1", kNotNumber},
    {"1 / 0", kDivision},
    {"1 % 0", kDivision},
    {"A / (B - 4)", kDivision},
    {"1e308 * 10", "missing: not a finite number"},
    {"(-8) ^ 0.5", "missing: not a finite number"},
    // Literals.
    {".5 + 1e3", "n:1000.5"},
    {"1.", "n:1"},
    {"'x'", "t:\"x\""},
    {"\"it's\"", "t:\"it's\""},
    {"0.1 + 0.2", "n:0.30000000000000004"},
    {"-0 * 1", "n:0"},
    // Functions, by their names in any case.
    {"UPPER('aBc1')", "t:\"ABC1\""},
    {"lower('AbC\xC3\x89')", "t:\"abc\xC3\x89\""},
    {"TRIM(T)", "t:\"abc\""},
    {"TRIM('\t x \t')", "t:\"x\""},
    {"LEN(T)", "n:5"},
    {"LEN(12.50)", "n:4"},
    {"LEN('\xC3\xA9')", "n:2"},
    {"LEN(1 = 1)", "n:4"},
    {"LEFT(CODE, 2)", "t:\"71\""},
    {"LEFT('abc', 9)", "t:\"abc\""},
    {"LEFT('abc', -1)", "t:\"\""},
    {"LEFT('abc', 1.9)", "t:\"a\""},
    {"RIGHT('abcdef', 2)", "t:\"ef\""},
    {"RIGHT('abc', 5)", "t:\"abc\""},
    {"LEFT('abc', 'x')", kNotNumber},
    {"SUBSTR('abcdef', 2, 3)", "t:\"bcd\""},
    {"SUBSTR('abcdef', 0, 2)", "t:\"ab\""},
    {"SUBSTR('abcdef', -5)", "t:\"abcdef\""},
    {"SUBSTR('abcdef', 5)", "t:\"ef\""},
    {"SUBSTR('abcdef', 2.9, 1.9)", "t:\"b\""},
    {"SUBSTR('abc', 9)", "t:\"\""},
    {"SUBSTR('abc', 2, -1)", "t:\"\""},
    {"STR(1.5)", "t:\"1.5\""},
    {"STR(1e20)", "t:\"1e+20\""},
    {"STR(3, 2)", "t:\"3.00\""},
    {"STR(2.5, 0)", "t:\"2\""},
    {"STR(1.005, 2.7)", "t:\"1.00\""},
    {"STR('x')", kNotNumber},
    {"VAL('  12 ')", "n:12"},
    {"VAL(TRUE)", "n:1"},
    {"VAL('1,234')", kNotNumber},
    {"ABS(-2)", "n:2"},
    {"INT(-2.7)", "n:-2"},
    {"INT(2.7)", "n:2"},
    {"ROUND(2.5)", "n:3"},
    {"ROUND(-2.5)", "n:-3"},
    {"ROUND(1.25, 1)", "n:1.3"},
    {"ROUND(1234, -2)", "n:1200"},
    {"ROUND(1.5, 0.9)", "n:2"},
    {"ROUND(1.5, 400)", "n:1.5"},
    {"ROUND(123, -400)", "n:0"},
    {"ROUND(1e300, 10)", "n:1e+300"},
    {"MIN(3, 1)", "n:1"},
    {"MAX(A, B)", "n:4"},
    {"MIN(TRUE, 2)", "n:1"},
    {"MAX('7', 2)", "n:7"},
    {"MIN(3, 'x')", kNotNumber},
    {"IIF(A > 1, 'big', 1 / 0)", "t:\"big\""},
    {"IIF(A > 5, 'big', 1 / 0)", kDivision},
    {"IIF('yes', 1, 2)", "n:1"},
    {"IIF(1 / 0, 1, 2)", kDivision},
    {"YEAR(D)", "n:2024"},
    {"MONTH('2024-02-29 10:00')", "n:2"},
    {"DAY('2024-02-29T10')", "n:29"},
    {"DAY('2000-02-29')", "n:29"},
    {"DAY('2023-02-29')", kBadDate},
    {"DAY('1900-02-29')", kBadDate},
    {"DAY('2024-04-31')", kBadDate},
    {"YEAR('2024-13-01')", kBadDate},
    {"YEAR('2024-00-10')", kBadDate},
    {"YEAR('2024-1-01')", kBadDate},
    {"YEAR('2024-01-01x')", kBadDate},
    {"YEAR(2024)", kBadDate},
    // Dates of any form; an eight-digit number is one for the functions.
    {"YEAR('Jan 1 2000')", "n:2000"},
    {"YEAR('2015/01/01 01:00:00')", "n:2015"},
    {"MONTH(20240105)", "n:1"},
    {"DAY('20240105')", "n:5"},
    {"DAY('2024-01-01T00:30+01:00')", "n:31"},
    {"QUARTER('Aug 5, 2024')", "n:3"},
    {"WEEKDAY('2024-01-07')", "n:7"},
    {"WEEK('2021-01-03')", "n:53"},
    {"HOUR('2024-01-05 23:59:59.9')", "n:23"},
    {"HOUR(D)", "n:0"},
    {"DAYS('1970-01-02T12:00')", "n:1.5"},
    {"DAYS('2024-03-01') - DAYS(D)", "n:1"},
    {"DATE('5 jan 2024')", "t:\"2024-01-05\""},
    {"DATE('2024-01-05T10:30:00.25Z')", "t:\"2024-01-05T10:30:00.250\""},
    {"DATE('2024-01-05T00:00')", "t:\"2024-01-05\""},
    {"DATE('05/01/2024')", kBadDate},
    {"DATE('05/01/2024', 'DMY')", "t:\"2024-01-05\""},
    {"DATE('05/01/2024 10:00', 'mdy')", "t:\"2024-05-01T10:00:00\""},
    {"DATE('05/01/2024', T)", kBadDate},
    {"DATE(2024, 2, 29)", "t:\"2024-02-29\""},
    {"DATE(2023, 2, 29)", kBadDate},
    {"DATE(2024, 1.5, 1)", kBadDate},
    {"DATE(2024, 'x', 1)", kNotNumber},
    {"YEAR(DATE(1e300, 1, 1))", kBadDate},
    {"DAYS('2024-02-30')", kBadDate},
    // Missing sides make AND and OR missing, both sides being evaluated.
    {"1 AND 1 / 0", kDivision},
    {".F. AND 1 / 0", kDivision},
    {".T. OR 'x' * 1", kNotNumber},
    {"NOT 1 / 0", kDivision},
    {"-'x'", kNotNumber},
    {"UPPER(1 / 0)", kDivision},
    // A run of `+`: texts joined once, numbers as soon as one operand is not a text.
    {"'a' + 'b' + 'c' + T", "t:\"abc abc \""},
    {"'1' + '2' + 3", "n:15"},
    {"1 + '2' + '3'", "n:6"},
    {"'a' + 'b' + .T.", kNotNumber},
    {"'a' + B / 0 + 'x' * 1", kDivision},
    {"'x' * 1 + B / 0", kNotNumber},
    {"TRIM(T) + LEFT(T, 3) + SUBSTR(T, 2, 2) + RIGHT(T, 2)", "t:\"abc ababc \""},
    {"LEN(T + T) - (T + 'x' + T = T + 'x' + T)", "n:9"},
    // NULL, a deliberate gap, wins over every other missing value it meets.
    {"NULL", kNull},
    {"null + 1", kNull},
    {".NULL.", kNull},
    {"1 / 0 + NULL", kNull},
    {"NULL * 'x'", kNull},
    {"NULL = NULL", kNull},
    {"NOT NULL", kNull},
    {"-NULL", kNull},
    {"LEFT(1 / 0, NULL)", kNull},
    {"MIN(NULL, 'x')", kNull},
    {"IIF(A > 1, A, NULL)", "n:3"},
    {"IIF(A > 5, A, NULL)", kNull},
    {"IIF(NULL, 1, 2)", kNull},
    {"`NULL`", "n:7"},
    // Aggregates evaluated for a row, without their rows aggregated, have no value.
    {"SUM(A)", "missing: an aggregate of no value"},
    {"MIN(A)", "missing: an aggregate of no value"},
};

// The row is built once, since evaluate takes the cells as const, while each case gets its own
// Expression so that nothing carries over between cases.
TEST(Expression, EvaluatesEachCaseAgainstTheRow) {
  std::vector<Value> cells = row();
  for (const Case& c : kCases) {
    Expression e;
    ExpressionProblem p;
    // ASSERT rather than EXPECT: the next line must not evaluate an expression that did not
    // compile. The price is that the first such failure ends the whole table, whereas a wrong
    // value lets the later cases run.
    ASSERT_TRUE(e.compile(c.expression, kColumns, p)) << c.expression << ": " << p.message;
    EXPECT_EQ(shown(e.evaluate(cells.data())), c.result) << c.expression;
  }
}

// Each evaluation starts afresh: texts made for one row do not leak into the next.
TEST(Expression, EvaluatesOnceCompiledForEveryRow) {
  Expression e;
  ExpressionProblem p;
  ASSERT_TRUE(e.compile("UPPER(T) + '/' + STR(A * 2)", kColumns, p));
  std::vector<Value> cells = row();
  // T keeps its blanks through UPPER, and A * 2 is 3 * 2 = 6, which STR turns into a text so that
  // every operand of the join is a text.
  EXPECT_EQ(shown(e.evaluate(cells.data())), "t:\" ABC /6\"");
  // Index 0 is A and index 2 is T, the two columns the expression reads. The second result must be
  // 1.25 * 2 = 2.5 after XY, with nothing left of the longer first text.
  cells[0] = field_value("1.25");
  cells[2] = field_value("xy");
  EXPECT_EQ(shown(e.evaluate(cells.data())), "t:\"XY/2.5\"");
  // T comes before A because the order is that of first appearance in the expression, not that of
  // the table.
  EXPECT_EQ(e.columns(), (std::vector<int>{2, 0}));
}

// A join is built once, in one buffer: 28 copies of a 1 MiB field are one 28 MiB text, and
// a join longer than 64 MiB is missing before it is built.
TEST(Expression, JoinsLongTextsOnceAndRefusesTooLongOnes) {
  std::string a(std::size_t{1} << 20, 'a');
  std::vector<std::string> columns = {"A"};
  std::vector<Value> cells = {Value::of_text(a)};
  // Builds a sum of count copies of A: joins(3) is A+A+A. The loop starts at 1 because the text
  // already holds the first one. The counts used below stay under kMaxExpressionNesting, so it is
  // the text length that is tested and not the nesting limit.
  auto joins = [](int count) {
    std::string text = "A";
    for (int i = 1; i < count; ++i) text += "+A";
    return text;
  };
  Expression e;
  ExpressionProblem p;
  ASSERT_TRUE(e.compile("LEN(" + joins(28) + ")", columns, p)) << p.message;
  // 28 << 20 is 29360128, the length in bytes. Wrapping the join in LEN keeps the compared string
  // short.
  EXPECT_EQ(shown(e.evaluate(cells.data())), "n:" + std::to_string(28 << 20));
  // 65 copies are 1 MiB over the limit. The missing value passes through LEN with its reason
  // unchanged.
  ASSERT_TRUE(e.compile("LEN(" + joins(65) + ")", columns, p)) << p.message;
  EXPECT_EQ(shown(e.evaluate(cells.data())), "missing: a text longer than 64 MiB");
  // Exactly 64 MiB is still allowed, so the limit is inclusive. Together with the 65 copies above,
  // this pins the boundary from both sides.
  ASSERT_TRUE(e.compile(joins(64), columns, p)) << p.message;
  // The size is read straight from the text, because shown would copy all 64 MiB into another
  // string.
  EXPECT_EQ(e.evaluate(cells.data()).text.size(), std::size_t{64} << 20);
}

// Every expression a 60-character field can hold nests less than the limit.
TEST(Expression, CompilesTheDeepestFormExpressions) {
  // Gives count powers in a row, which group from the right and so nest one level for each sign.
  // With 29 the text is 59 characters long.
  auto power_chain = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "2^";
    return text + "2";
  };
  // Each text packs as many levels as it can into 60 characters in its own way: parentheses,
  // signs, powers, and negations around calls. The 59 minus signs with their digit use all 60.
  // Every element must be a std::string for the list's type to be deduced.
  for (const std::string& text :
       {std::string(29, '(') + "1" + std::string(29, ')'), std::string(59, '-') + "1",
        power_chain(29), std::string(15, '!') + "LEN(LEN(LEN(LEN(LEN(LEN(LEN(1)))))))"}) {
    Expression e;
    ExpressionProblem p;
    // Only compiling is checked here. Evaluating the chain of powers would leave the range of a
    // double after a few steps.
    EXPECT_TRUE(e.compile(text, kColumns, p)) << text << ": " << p.message;
  }
}
// Shared by several rows of kErrors, so it has to be defined before that table, which copies it
// during initialization.
const std::string kNotInside =
    "not inside an aggregate: with an aggregate in the expression, every column must stand "
    "inside one";

// A text that compile must refuse, with the exact problem it must report.
struct ErrorCase {
  std::string expression;
  // Where the text ends too early, this is its length: 3 for the three bytes of "1 +".
  std::size_t position;
  std::string message;
};

// The nesting positions lie just after the sign that opens level 101. With 300 parentheses that
// one is at offset 100, so 101 is reported; a leading 1 moves this to 102. In LEN( the call is one
// level and 100 minus signs follow from offset 4, which gives 104. A wrong argument count is
// reported at the function's name, and a nested aggregate at the inner one. In the MAX(MIN(A, B) +
// MIN(A)) row the first MIN has two arguments and is scalar, so the problem is the second, at 16.
const ErrorCase kErrors[] = {
    {"", 0, "the expression is empty"},
    {"  ", 0, "the expression is empty"},
    {"1 +", 3, "the expression ends too early"},
    {"(1 + 2", 0, "the parenthesis is not closed"},
    {"(1 + 2 3)", 7, "unexpected '3'"},
    {"1 + * 2", 4, "unexpected '*'"},
    {"1 2", 2, "unexpected '2'"},
    {"A $ B", 2, "unexpected '$'"},
    {"A.B", 1, "unexpected '.'"},
    {"FOO(1)", 0, "unknown function FOO"},
    {"1 + left('a')", 4, "LEFT takes 2 arguments, not 1"},
    {"SUBSTR('a')", 0, "SUBSTR takes 2 or 3 arguments, not 1"},
    {"ABS(1, 2)", 0, "ABS takes 1 argument, not 2"},
    {"IIF()", 0, "IIF takes 3 arguments, not 0"},
    {"MIN(1,)", 6, "unexpected ')'"},
    {"DATE(A, 'YMD')", 8, "DATE's order is 'DMY' or 'MDY', not 'YMD'"},
    {"DATE(1, 2, 3, 4)", 0, "DATE takes 1, 2 or 3 arguments, not 4"},
    {"A + NOPE", 4,
     "no column named NOPE; the columns are: A, B, T, CODE, E, D, `Total sales`, dup, DUP, `NULL`"},
    {"`total SALES` + Dup", 16, "the name Dup matches more than one column: dup, DUP"},
    {"Total sales", 0,
     "no column named Total; the columns are: A, B, T, CODE, E, D, `Total sales`, dup, DUP, "
     "`NULL`"},
    {"'abc", 0, "the text is not closed"},
    {"A = \"abc", 4, "the text is not closed"},
    {"`abc", 0, "the quoted name is not closed"},
    {"``", 0, "the quoted name is empty"},
    {"1e999", 0, "the number 1e999 is beyond the range of a double"},
    {std::string(300, '(') + "1" + std::string(300, ')'), 101,
     "the expression is nested too deeply"},
    {"1" + std::string(2000, '+') + "1", 102, "the expression is nested too deeply"},
    {"1" + std::string(150, '+') + "1", 102, "the expression is nested too deeply"},
    {"LEN(" + std::string(120, '-') + "1)", 104, "the expression is nested too deeply"},
    // Aggregates: one argument (MIN and MAX of two are scalar), none nested, and every
    // column inside one.
    {"SUM(A, B)", 0, "SUM takes 1 argument, not 2"},
    {"COUNT()", 0, "COUNT takes 1 argument, not 0"},
    {"COUNT(* + 1)", 8, "unexpected '+'"},
    {"SUM(*)", 4, "unexpected '*'"},
    {"MIN(1, 2, 3)", 0, "MIN takes 1 or 2 arguments, not 3"},
    {"MEDIAN(A, B)", 0, "MEDIAN takes 1 argument, not 2"},
    {"MEDIAN(*)", 7, "unexpected '*'"},
    {"A + MEDIAN(B)", 0, kNotInside},
    {"SUM(MEDIAN(A))", 4, "MEDIAN inside SUM: aggregates do not nest"},
    {"A + SUM(B)", 0, kNotInside},
    {"SUM(B) / (1 + `Total sales`)", 14, kNotInside},
    {"COUNT(*) * IIF(SUM(A) > 1, B, 0)", 27, kNotInside},
    {"SUM(A) + AVG(MAX(B))", 13, "MAX inside AVG: aggregates do not nest"},
    {"COUNT(SUM(A)) + MIN(COUNT(*))", 6, "SUM inside COUNT: aggregates do not nest"},
    {"MAX(MIN(A, B) + MIN(A))", 16, "MIN inside MAX: aggregates do not nest"},
    {"NULL(1)", 4, "unexpected '('"},
};

TEST(Expression, RefusesWhatCannotBeCompiledWithThePosition) {
  for (const ErrorCase& c : kErrors) {
    Expression e;
    ExpressionProblem p;
    // EXPECT lets the remaining rows run after a failure. Should a text compile by mistake, the
    // comparisons below show what the problem was left holding.
    EXPECT_FALSE(e.compile(c.expression, kColumns, p)) << c.expression;
    EXPECT_EQ(p.message, c.message) << c.expression;
    EXPECT_EQ(p.position, c.position) << c.expression;
  }
}

TEST(Expression, ListsTheFirstColumnsOfAWideTable) {
  std::vector<std::string> wide;
  // Two columns more than the message lists, so that the list has to be cut. D equals none of the
  // names C0 to C31.
  for (int i = 0; i < 32; ++i) wide.push_back("C" + std::to_string(i));
  Expression e;
  ExpressionProblem p;
  EXPECT_FALSE(e.compile("D", wide, p));
  std::string want = "no column named D; the columns are: C0";
  // Starts at 1 because C0 already stands in the text without a comma before it. Names up to C29
  // make 30, leaving C30 and C31 as the 2 more.
  for (int i = 1; i < 30; ++i) want += ", C" + std::to_string(i);
  EXPECT_EQ(p.message, want + " and 2 more");
}

// Names that match no column, collected rather than refused: each once as first spelled,
// read as the columns after the given ones; other problems are still problems.
TEST(Expression, CollectsTheNamesItCannotResolve) {
  const std::vector<std::string> columns = {"A", "b"};
  // Holding a name beforehand shows that compile appends to the list. Old keeps index 0 there, so
  // it is read as column 2 + 0 = 2, and new names follow it.
  std::vector<std::string> unresolved = {"Old"};
  Expression e;
  ExpressionProblem p;
  ASSERT_TRUE(
      e.compile("x + `Total sales` + B + X + old + a + `total SALES`", columns, p, &unresolved))
      << p.message;
  // X, old and the second spelling of Total sales add nothing, as they differ from a held name
  // only in case.
  EXPECT_EQ(unresolved, (std::vector<std::string>{"Old", "x", "Total sales"}));
  // The indices follow first appearance: x is 2 + 1 = 3, Total sales is 2 + 2 = 4, then B is 1,
  // Old is 2 and A is 0.
  EXPECT_EQ(e.columns(), (std::vector<int>{3, 4, 1, 2, 0}));
  // The caller must supply cells for the given columns and then for the unresolved names, here 2 +
  // 3. In written order the sum is 4 + 5 + 2 + 4 + 3 + 1 + 5 = 24.
  std::vector<Value> cells = {Value::of_number(1), Value::of_number(2), Value::of_number(3),
                              Value::of_number(4), Value::of_number(5)};
  EXPECT_EQ(shown(e.evaluate(cells.data())), "n:24");

  // Without this the names of the first compile would stay in the list, since compile only adds to
  // it.
  unresolved.clear();
  EXPECT_FALSE(e.compile("y + FOO(1)", columns, p, &unresolved));
  EXPECT_EQ(p.message, "unknown function FOO");
  EXPECT_EQ(p.position, 4u);
  // A name met before the problem stays in the list even though compile returned false, so a
  // caller cannot take a filled list as a sign of success.
  EXPECT_EQ(unresolved, (std::vector<std::string>{"y"}));
}

// An expression with aggregates: each row gives the aggregates' arguments, and the
// aggregates' values give the expression's.
TEST(Expression, CombinesTheValuesOfItsAggregates) {
  Expression e;
  ExpressionProblem p;
  // Five aggregates are mixed with a scalar MIN(2, 1), which must not be counted among them. The
  // first aggregate, sum, starts at byte 6, after "100 * ".
  ASSERT_TRUE(e.compile("100 * sum(A) / Count(*) + MIN(2, 1) * min(T) - MAX(B + 1) + AVG(NULL)",
                        kColumns, p))
      << p.message;
  EXPECT_TRUE(e.has_aggregates());
  EXPECT_EQ(e.aggregate_position(), 6u);
  ASSERT_EQ(e.aggregate_count(), 5u);
  // In written order. The one-argument min and MAX become kMinOf and kMaxOf, and COUNT of a star
  // becomes kCountAll.
  const ExpressionOp ops[] = {ExpressionOp::kSum, ExpressionOp::kCountAll, ExpressionOp::kMinOf,
                              ExpressionOp::kMaxOf, ExpressionOp::kAvg};
  std::vector<Value> cells = row();
  // What the row gives each aggregate: A is 3, COUNT(*) gives true, min(T) gets the text with its
  // blanks, B + 1 is 5, and AVG gets the missing value of NULL.
  const std::string arguments[] = {"n:3", "l:true", "t:\" abc \"", "n:5", kNull};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(e.aggregate_op(k), ops[k]) << k;
    // For an aggregate node, column holds its index among the aggregates and not a column of the
    // table, so a tool reading the tree must check the operation first.
    EXPECT_EQ(e.node(e.aggregate_node(k)).column, static_cast<int>(k));
    EXPECT_EQ(shown(e.aggregate_argument(k, cells.data())), arguments[k]) << k;
  }
  // MIN(2, 1) is scalar: 1.
  Value values[] = {Value::of_number(6), Value::of_number(4), Value::of_number(2),
                    Value::of_number(1), Value::of_number(0)};
  // 100 * 6 / 4 is 150, plus 1 * 2 is 152, minus 1 is 151, plus 0 leaves 151.
  EXPECT_EQ(shown(e.combine(values)), "n:151");
  // This is the value of COUNT(*), the divisor, so the division makes the whole result missing.
  values[1] = Value::of_number(0);
  EXPECT_EQ(shown(e.combine(values)), kDivision);
  // The divisor is still 0, so two missing values now meet. The aggregate without a value decides
  // the reason, although the division stands further left.
  values[4] = Value::missing(Missing::kNoValue);
  EXPECT_EQ(shown(e.combine(values)), "missing: an aggregate of no value");

  // Compiling again in the same object replaces the earlier aggregates: the count falls from five
  // to two.
  ASSERT_TRUE(e.compile("median(B) - COUNT(A)", kColumns, p)) << p.message;
  ASSERT_EQ(e.aggregate_count(), 2u);
  EXPECT_EQ(e.aggregate_op(0), ExpressionOp::kMedian);
  EXPECT_EQ(shown(e.aggregate_argument(0, cells.data())), "n:4");
  // B and A both have values in this row, yet evaluate cannot give a number, because the values of
  // aggregates only enter through combine.
  EXPECT_EQ(shown(e.evaluate(cells.data())), "missing: an aggregate of no value");

  ASSERT_TRUE(e.compile("COUNT(*)", kColumns, p));
  // A star reads no column, so a caller that loads only the listed columns loads none and still
  // has to count the rows.
  EXPECT_EQ(e.columns(), std::vector<int>{});
  ASSERT_TRUE(e.compile("MIN(A, B)", kColumns, p));
  EXPECT_FALSE(e.has_aggregates());
}

// The function table: every row's name is its operation's, the aggregates and date parts
// are those of their kind whatever the operations' order, and the operators are no
// function.
TEST(FunctionTable, GivesEachOperationItsKindAndName) {
  // Checks the lookups against the table row by row. MIN, MAX and COUNT each have two rows, but
  // with different operations, so looking up by operation still finds the right one.
  for (const FunctionRow& f : kFunctions) {
    EXPECT_EQ(expression_function_name(f.op), f.name);
    EXPECT_EQ(is_aggregate(f.op), f.kind == FunctionKind::kAggregate) << f.name;
    EXPECT_EQ(is_date_part(f.op), f.kind == FunctionKind::kDatePart) << f.name;
    EXPECT_TRUE(is_function(f.op)) << f.name;
    EXPECT_FALSE(f.meaning.empty()) << f.name;
  }
  // Literals, a column and operators have no row, so the lookups must answer false or an empty
  // name instead of indexing the table.
  for (ExpressionOp op : {ExpressionOp::kNumber, ExpressionOp::kColumn, ExpressionOp::kAdd,
                          ExpressionOp::kPow, ExpressionOp::kNull}) {
    EXPECT_FALSE(is_function(op));
    EXPECT_FALSE(is_aggregate(op));
    EXPECT_EQ(expression_function_name(op), "");
  }
  // kMedian is the last operation and sets kExpressionOpCount, so this also reads the final entry
  // of the lookup array.
  EXPECT_TRUE(is_aggregate(ExpressionOp::kMedian));
  // Both operations are spelled MIN; only their rows' kinds tell the scalar of two arguments from
  // the aggregate of one.
  EXPECT_FALSE(is_aggregate(ExpressionOp::kMin));
  EXPECT_TRUE(is_aggregate(ExpressionOp::kMinOf));
  // date_part_of uses the row without checking for one, so it may be called only for an operation
  // that is_date_part accepts.
  EXPECT_EQ(date_part_of(ExpressionOp::kWeek), DatePart::kWeek);
}

TEST(ColumnReference, QuotesNamesThatAreNotPlain) {
  EXPECT_EQ(column_reference("COST_2"), "COST_2");
  EXPECT_EQ(column_reference("_x"), "_x");
  EXPECT_EQ(column_reference("Total sales"), "`Total sales`");
  // Unquoted, a name starting with a digit would be read as a number.
  EXPECT_EQ(column_reference("2020"), "`2020`");
  // The empty name is quoted like the others, but compile refuses the result with "the quoted name
  // is empty".
  EXPECT_EQ(column_reference(""), "``");
  // Made of plain letters, yet a word of the language in any case: unquoted it would be read as
  // the operator, and the null below as the literal.
  EXPECT_EQ(column_reference("Or"), "`Or`");
  EXPECT_EQ(column_reference("null"), "`null`");
}

}  // namespace

}  // namespace data
