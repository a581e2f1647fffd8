// What each graph type computes, over tables written in the test and read by the CSV and
// NDJSON sources, with the numbers worked out by hand: how categories are formed and
// ordered, gaps, the fits and the pie's Other.
#include "data/compute/graph_computation.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "data/source/byte_input.h"
#include "data/source/csv_source.h"
#include "data/source/json_source.h"

namespace data {

namespace {

// Bytes held in memory and handed out as a file's are.
class HeldBytes : public ByteInput {
 public:
  explicit HeldBytes(std::string bytes) : bytes_(std::move(bytes)), input_(bytes_) {}
  long read(char* buffer, std::size_t size, std::string& error) override {
    return input_.read(buffer, size, error);
  }

 private:
  std::string bytes_;
  StringInput input_;
};

// A CSV table written line by line, the header first: each cell read as a CSV field is (a
// number when it converts), each row where the CSV source says ("line 2" for the first).
std::unique_ptr<TableSource> csv(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) text.append(line).append("\n");
  auto source = std::make_unique<CsvSource>(std::make_unique<HeldBytes>(std::move(text)), ',');
  std::string error;
  EXPECT_TRUE(source->start(error)) << error;
  return source;
}

// An NDJSON table, one object a line, for the cells CSV cannot write: a string is a text
// even where it looks like a number ("01"); the first row is at "line 1".
std::unique_ptr<TableSource> ndjson(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) text.append(line).append("\n");
  auto source = std::make_unique<JsonSource>(
      [text](std::string&) -> std::unique_ptr<ByteInput> {
        return std::make_unique<HeldBytes>(text);
      },
      true, true);
  std::string error;
  EXPECT_TRUE(source->start(error)) << error;
  return source;
}

// The request with the roles grf gives the slots.
GraphRequest request(GraphKind kind, std::string x, std::vector<std::string> y,
                     std::string explode = "") {
  bool pie = kind == GraphKind::kPie;
  GraphRequest r{
      kind, {pie ? "slices" : "x", std::move(x)}, {}, {"explode", std::move(explode)}, {}};
  for (std::size_t i = 0; i < y.size(); ++i) {
    r.y.push_back({pie ? "size" : "y" + std::to_string(i + 1), y[i]});
  }
  return r;
}

struct Outcome {
  bool ok = false;
  GraphNumbers numbers;
  std::vector<std::string> warnings;
  std::vector<std::pair<double, std::vector<std::optional<double>>>> points;
  DataProblem problem;
};

Outcome compute(const GraphRequest& request, std::unique_ptr<TableSource> source,
                bool strict = false) {
  Outcome r;
  NumbersCallbacks callbacks;
  callbacks.point = [&](const Point& p) {
    r.points.emplace_back(p.x, std::vector<std::optional<double>>(p.y.begin(), p.y.end()));
  };
  callbacks.warning = [&](std::string_view w) { r.warnings.emplace_back(w); };
  r.ok = compute_graph_numbers(request, *source, callbacks, strict, r.numbers, r.problem);
  return r;
}

using Values = std::vector<std::optional<double>>;
const std::nullopt_t gap = std::nullopt;

TEST(GroupedNumbers, NumericCategoriesMergeAndAscend) {
  Outcome r = compute(request(GraphKind::kBar, "MONTH", {"AMOUNT", "COST"}, ""),
                      ndjson({
                          R"({"MONTH": 2, "AMOUNT": 10, "COST": 1})",
                          R"({"MONTH": "01", "AMOUNT": 5, "COST": ""})",
                          R"({"MONTH": 1, "AMOUNT": 2.5, "COST": "x"})",
                          R"({"MONTH": 10, "AMOUNT": 1, "COST": 4})",
                          R"({"MONTH": " 2 ", "AMOUNT": 0.5, "COST": 3})",
                          R"({"MONTH": "1.0", "AMOUNT": 1, "COST": 2})",
                      }));
  ASSERT_TRUE(r.ok) << r.problem.message;
  const GroupedNumbers& g = r.numbers.grouped;
  EXPECT_EQ(g.category_kind, CategoryKind::kNumber);
  EXPECT_EQ(g.labels, (std::vector<std::string>{"1", "2", "10"}));
  EXPECT_EQ(g.numbers, (std::vector<double>{1, 2, 10}));
  EXPECT_EQ(g.values[0], (Values{8.5, 10.5, 1}));
  EXPECT_EQ(g.values[1], (Values{2, 4, 4}));
  EXPECT_EQ(r.numbers.series, (std::vector<std::string>{"AMOUNT", "COST"}));
  EXPECT_EQ(r.warnings, (std::vector<std::string>{
                            "y2 expression \"COST\": no value for 2 rows, the first at line 2 (a "
                            "text that does not convert to a number)"}));
}

// One X value that is not a number makes every category its text, in order of appearance:
// texts as they stand ("01"), numbers in their text form (1.0 is "1").
TEST(GroupedNumbers, TextCategoriesKeepTheOrderOfAppearance) {
  std::unique_ptr<TableSource> table = ndjson({
      R"({"K": 2, "V": 1})",
      R"({"K": "01", "V": 2})",
      R"({"K": 1, "V": 3})",
      R"({"K": "b", "V": 4})",
      R"({"K": 1.0, "V": 5})",
      R"({"K": "", "V": 6})",
      R"({"K": "b", "V": "x"})",
  });
  Outcome r = compute(request(GraphKind::kLine, "K", {"V"}), std::move(table));
  ASSERT_TRUE(r.ok);
  const GroupedNumbers& g = r.numbers.grouped;
  EXPECT_EQ(g.category_kind, CategoryKind::kText);
  EXPECT_EQ(g.labels, (std::vector<std::string>{"2", "01", "1", "b", ""}));
  EXPECT_EQ(g.values[0], (Values{1, 2, 8, 4, 6}));
}

TEST(GroupedNumbers, LogicalCategoriesAreTexts) {
  Outcome r = compute(request(GraphKind::kStep, "A > 1", {"A", "A / (A - 3)"}, ""),
                      csv({"A", "2", "0", "3"}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.numbers.grouped.labels, (std::vector<std::string>{"true", "false"}));
  EXPECT_EQ(r.numbers.grouped.values[0], (Values{5, 0}));
  EXPECT_EQ(r.numbers.grouped.values[1], (Values{-2, -0.0}));
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0],
            "y2 expression \"A / (A - 3)\": no value for 1 row, the first at line 4 (division by "
            "zero)");
}

TEST(GroupedNumbers, WithoutXEachRowIsNumbered) {
  Outcome r = compute(request(GraphKind::kBar, "", {"V"}, ""), csv({"V", "4", "x", "-1"}));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.numbers.grouped.labels, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(r.numbers.grouped.values[0], (Values{4, gap, -1}));
}

TEST(GroupedNumbers, RowsWithoutAnXAreLeftOut) {
  std::unique_ptr<TableSource> table = csv({
      "D,V",
      "2024-01-02,1",
      "2024-02-30,x",
      "2023-05-01,2",
      ",4",
  });
  Outcome r = compute(request(GraphKind::kBar, "YEAR(D)", {"V"}), std::move(table));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.numbers.grouped.labels, (std::vector<std::string>{"2023", "2024"}));
  EXPECT_EQ(r.numbers.grouped.values[0], (Values{2, 1}));
  EXPECT_EQ(r.warnings, (std::vector<std::string>{
                            "x expression \"YEAR(D)\": no value for 2 rows, the first at line 3 "
                            "(not a date); those rows are left out"}));
}

TEST(Points, ComeInRowOrderWithGaps) {
  Outcome r = compute(request(GraphKind::kScatter, "X", {"Y", "Z"}, ""),
                      ndjson({
                          R"({"X": 1, "Y": 2, "Z": "x"})",
                          R"({"X": "a", "Y": 3, "Z": 4})",
                          R"({"X": "0.5", "Y": "", "Z": 6})",
                      }));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.points.size(), 2u);
  EXPECT_EQ(r.points[0], (std::pair<double, Values>{1, {2, gap}}));
  EXPECT_EQ(r.points[1], (std::pair<double, Values>{0.5, {gap, 6}}));
  EXPECT_TRUE(r.numbers.fits.empty());
  EXPECT_EQ(r.warnings.size(), 3u);
}

TEST(Points, RegressionFitsEachSeriesFromItsOwnPoints) {
  // Y: (1,2) (2,4) (3,6.5): n=3, Sx=6, Sy=12.5, Sxy=29.5, Sxx=14, Syy=62.25, so
  // b = (88.5-75)/(42-36) = 2.25, a = (12.5-13.5)/3, r2 = 13.5^2/(6*(186.75-156.25)).
  // ONE has a single point; FLAT has every y equal: a line but no r2.
  Outcome r = compute(request(GraphKind::kRegression, "X", {"Y", "IIF(X = 1, 5, 'no')", "7"}, ""),
                      csv({"X,Y", "1,2", "2,4", "3,6.5"}));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.numbers.fits.size(), 3u);
  const Fit& y = r.numbers.fits[0];
  EXPECT_EQ(y.n, 3u);
  EXPECT_DOUBLE_EQ(*y.b, 2.25);
  EXPECT_DOUBLE_EQ(*y.a, -1.0 / 3);
  EXPECT_DOUBLE_EQ(*y.r2, 182.25 / 183);
  EXPECT_EQ(r.numbers.fits[1].n, 1u);
  EXPECT_FALSE(r.numbers.fits[1].a || r.numbers.fits[1].b || r.numbers.fits[1].r2);
  EXPECT_EQ(*r.numbers.fits[2].a, 7);
  EXPECT_EQ(*r.numbers.fits[2].b, 0);
  EXPECT_FALSE(r.numbers.fits[2].r2);

  Outcome vertical =
      compute(request(GraphKind::kRegression, "X", {"Y"}, ""), csv({"X,Y", "2,1", "2,5"}));
  ASSERT_TRUE(vertical.ok);
  EXPECT_EQ(vertical.numbers.fits[0].n, 2u);
  EXPECT_FALSE(vertical.numbers.fits[0].a || vertical.numbers.fits[0].b);
}

// Sizes 5 1 9 0 -2 3 3 8 3 7 3 6 4: s4 and s5 are left out; of the eleven left the nine
// largest stay (of the four 3s the first three), s2 and s11 make Other (1 + 3), exploded
// because s2 is.
TEST(Pie, KeepsTheNineLargestAndSumsTheRestIntoOther) {
  std::unique_ptr<TableSource> table = csv({
      "S,N,E",
      "s1,2,F",
      "s2,1,T",
      "s3,9,F",
      "s4,0,F",
      "s5,-2,T",
      "s6,x,T",
      "s6,3,F",
      "s7,3,F",
      "s8,8,F",
      "s9,3,F",
      "s10,7,F",
      "s11,3,F",
      "s12,6,F",
      "s13,4,F",
      "s1,3,y",
  });
  Outcome r = compute(request(GraphKind::kPie, "S", {"N"}, "E"), std::move(table));
  ASSERT_TRUE(r.ok);
  std::vector<std::tuple<std::string, double, bool>> slices;
  for (const PieSlice& s : r.numbers.slices) slices.emplace_back(s.label, s.size, s.exploded);
  EXPECT_EQ(slices, (std::vector<std::tuple<std::string, double, bool>>{
                        {"s1", 5, true},
                        {"s3", 9, false},
                        {"s6", 3, true},
                        {"s7", 3, false},
                        {"s8", 8, false},
                        {"s9", 3, false},
                        {"s10", 7, false},
                        {"s12", 6, false},
                        {"s13", 4, false},
                        {"Other", 4, true},
                    }));
  EXPECT_EQ(r.warnings,
            (std::vector<std::string>{
                "size expression \"N\": no value for 1 row, the first at line 7 (a text that does "
                "not convert to a number)",
                "2 slices left out, their totals not above 0: \"s4\", \"s5\""}));

  Outcome strict =
      compute(request(GraphKind::kPie, "S", {"N"}, ""), csv({"S,N", "a,1", "b,0"}), true);
  EXPECT_FALSE(strict.ok);
  EXPECT_EQ(strict.problem.message, "1 slice left out, its total not above 0: \"b\"");
}

TEST(Pie, WithoutSlicesEachRowIsOne) {
  Outcome r = compute(request(GraphKind::kPie, "", {"N * 2"}, ""), csv({"N", "1", "2"}));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.numbers.slices.size(), 2u);
  EXPECT_EQ(r.numbers.slices[1].label, "2");
  EXPECT_EQ(r.numbers.slices[1].size, 4);
}

TEST(Strict, TheFirstMissingValueStopsTheReading) {
  Outcome r = compute(request(GraphKind::kScatter, "X", {"Y"}, ""),
                      csv({"X,Y", "1,2", "2,x", "3,y"}), true);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.problem.origin, DataProblem::kForm);
  EXPECT_EQ(r.problem.message,
            "y1 expression \"Y\": no value at line 3 (a text that does not convert to a number)");
  EXPECT_EQ(r.points.size(), 1u);
}

TEST(Compile, NamesTheRoleTheExpressionAndThePosition) {
  std::unique_ptr<TableSource> source = csv({"A,B"});
  GraphComputation c;
  DataProblem p;
  EXPECT_FALSE(c.compile(request(GraphKind::kBar, "A", {"B", "B +"}, ""), source->columns(), p));
  EXPECT_EQ(p.message, "y2 expression \"B +\", at 4: the expression ends too early");
  EXPECT_FALSE(c.compile(request(GraphKind::kPie, "A", {"B"}, "C > 1"), source->columns(), p));
  EXPECT_EQ(p.message,
            "explode expression \"C > 1\", at 1: no column named C; the columns are: A, B");
  EXPECT_FALSE(c.compile(request(GraphKind::kPie, "A", {""}, "B"), source->columns(), p));
  EXPECT_EQ(p.message, "has no size expression: nothing to draw");
  EXPECT_FALSE(c.compile(request(GraphKind::kLine, "A", {""}, ""), source->columns(), p));
  EXPECT_EQ(p.message, "has no y1 expression: nothing to draw");
}

// ---- Aggregates and deliberate gaps ------------------------------------------------------

// Rows of three categories: a has a value of A and B in each row but one B, b divides by
// zero, c has no number in A.
std::unique_ptr<TableSource> weather() {
  return csv({
      "K,A,B,R",
      "a,1,2,rain",
      "a,3,x,sun",
      "b,5,0,rain",
      "b,,0,sun",
      "c,x,1,sun",
  });
}

const std::string kRowsOfA =
    ": no value for 2 rows, the first at line 5 (a text that does not convert to a number)";

struct AggregateCase {
  std::string y;
  Values values;  // for a, b and c
  std::vector<std::string> warnings;
};

TEST(Aggregates, EachFunctionAndTheirCombinationsByCategory) {
  const AggregateCase cases[] = {
      {"SUM(A)", {4, 5, gap}, {"y1 expression \"SUM(A)\"" + kRowsOfA}},
      {"A", {4, 5, gap}, {"y1 expression \"A\"" + kRowsOfA}},
      {"AVG(A)", {2, 5, gap}, {"y1 expression \"AVG(A)\"" + kRowsOfA}},
      {"MIN(A)", {1, 5, gap}, {"y1 expression \"MIN(A)\"" + kRowsOfA}},
      {"MAX(A) - min(A)", {2, 0, gap}, {"y1 expression \"MAX(A) - min(A)\"" + kRowsOfA}},
      // COUNT counts the values, whatever their kind (an empty text is one), and warns of
      // none.
      {"COUNT(A)", {2, 2, 1}, {}},
      {"COUNT(A / B)", {1, 0, 0}, {}},
      {"COUNT(*)", {2, 2, 1}, {}},
      {"100 * SUM(R = 'rain') / COUNT(*)", {50, 50, 0}, {}},
      {"SUM(A) > 4", {0, 1, gap}, {"y1 expression \"SUM(A) > 4\"" + kRowsOfA}},
      // A division by zero over aggregates is a gap the warning counts as a category; an
      // aggregate of no value (c) is a gap it does not count.
      {"SUM(A) / SUM(B)",
       {2, gap, gap},
       {"y1 expression \"SUM(A) / SUM(B)\": no value for 3 rows, the first at line 3 (a text "
        "that does not convert to a number)",
        "y1 expression \"SUM(A) / SUM(B)\": no value for 1 category, the first \"b\" (division "
        "by zero); that is a gap"}},
      {"IIF(COUNT(*) > 1, SUM(A), NULL)",
       {4, 5, gap},
       {"y1 expression \"IIF(COUNT(*) > 1, SUM(A), NULL)\"" + kRowsOfA}},
      // NULL is a gap no warning counts.
      {"IIF(R = 'rain', A, NULL)", {1, 5, gap}, {}},
      {"AVG(IIF(R = 'rain', A, .null.))", {1, 5, gap}, {}},
      {"SUM(A + NULL)", {gap, gap, gap}, {}},
  };
  for (const AggregateCase& c : cases) {
    Outcome r = compute(request(GraphKind::kBar, "K", {c.y}), weather());
    ASSERT_TRUE(r.ok) << c.y << ": " << r.problem.message;
    EXPECT_EQ(r.numbers.grouped.labels, (std::vector<std::string>{"a", "b", "c"})) << c.y;
    EXPECT_EQ(r.numbers.grouped.values[0], c.values) << c.y;
    EXPECT_EQ(r.warnings, c.warnings) << c.y;
  }
}

TEST(Aggregates, StrictAcceptsNullAndRefusesACategoryWithoutAValue) {
  Outcome filtered = compute(request(GraphKind::kLine, "IIF(R = 'sun', NULL, K)",
                                     {"IIF(R = 'rain', A, NULL)", "COUNT(*)"}),
                             weather(), true);
  ASSERT_TRUE(filtered.ok) << filtered.problem.message;
  EXPECT_EQ(filtered.numbers.grouped.labels, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(filtered.numbers.grouped.values[0], (Values{1, 5}));
  EXPECT_EQ(filtered.numbers.grouped.values[1], (Values{1, 1}));

  Outcome divided = compute(request(GraphKind::kStep, "K", {"SUM(A) / SUM(B)"}),
                            csv({"K,A,B", "a,1,0", "b,1,1"}), true);
  EXPECT_FALSE(divided.ok);
  EXPECT_EQ(divided.problem.message,
            "y1 expression \"SUM(A) / SUM(B)\": no value for 1 category, the first \"a\" "
            "(division by zero); that is a gap");
}

TEST(Aggregates, PieSizeAndExplodeByAggregate) {
  Outcome r = compute(request(GraphKind::kPie, "K", {"AVG(A)"}, "SUM(A) > 4"), weather());
  ASSERT_TRUE(r.ok) << r.problem.message;
  std::vector<std::tuple<std::string, double, bool>> slices;
  for (const PieSlice& s : r.numbers.slices) slices.emplace_back(s.label, s.size, s.exploded);
  // c has no size: it is left out, without a warning of its own.
  EXPECT_EQ(slices,
            (std::vector<std::tuple<std::string, double, bool>>{{"a", 2, false}, {"b", 5, true}}));
  EXPECT_EQ(r.warnings, (std::vector<std::string>{"size expression \"AVG(A)\"" + kRowsOfA,
                                                  "explode expression \"SUM(A) > 4\"" + kRowsOfA}));

  // A bare explode expression is true when it is for any row of the slice; NULL is no row.
  Outcome any = compute(request(GraphKind::kPie, "K", {"COUNT(*)"}, "IIF(R = 'sun', NULL, A > 4)"),
                        weather(), true);
  ASSERT_TRUE(any.ok) << any.problem.message;
  ASSERT_EQ(any.numbers.slices.size(), 3u);
  EXPECT_FALSE(any.numbers.slices[0].exploded);
  EXPECT_TRUE(any.numbers.slices[1].exploded);
  EXPECT_EQ(any.numbers.slices[2].size, 1);
}

TEST(Aggregates, RolesThatTakeNoneAreRefusedBeforeAnyRow) {
  struct Refusal {
    GraphRequest request;
    std::string message;
  };
  const Refusal refusals[] = {
      {request(GraphKind::kBar, "SUM(A)", {"A"}),
       "x expression \"SUM(A)\", at 1: the x expression takes no aggregate"},
      {request(GraphKind::kPie, "K + COUNT(*)", {"A"}),
       "slices expression \"K + COUNT(*)\", at 5: the slices expression takes no aggregate"},
      {request(GraphKind::kPie, "COUNT(*)", {"A"}),
       "slices expression \"COUNT(*)\", at 1: the slices expression takes no aggregate"},
      {request(GraphKind::kScatter, "A", {"B", "1 + AVG(B)"}),
       "y2 expression \"1 + AVG(B)\", at 5: the y2 expression of a scatter graph takes no "
       "aggregate"},
      {request(GraphKind::kRegression, "MAX(A)", {"B"}),
       "x expression \"MAX(A)\", at 1: the x expression of a regression graph takes no "
       "aggregate"},
      {request(GraphKind::kLine, "K", {"A + SUM(B)"}),
       "y1 expression \"A + SUM(B)\", at 1: not inside an aggregate: with an aggregate in the "
       "expression, every column must stand inside one"},
  };
  for (const Refusal& c : refusals) {
    GraphRequest named = c.request;
    named.type_name = named.kind == GraphKind::kScatter      ? "scatter"
                      : named.kind == GraphKind::kRegression ? "regression"
                                                             : "bar";
    GraphComputation computation;
    DataProblem problem;
    EXPECT_FALSE(computation.compile(named, {"K", "A", "B"}, problem)) << c.message;
    EXPECT_EQ(problem.origin, DataProblem::kForm);
    EXPECT_EQ(problem.message, c.message);
  }
}

}  // namespace

}  // namespace data
