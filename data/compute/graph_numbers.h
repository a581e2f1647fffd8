// What each graph type shows: the request (the form's expressions in use) and the numbers
// computed for it (data/compute/graph_computation.h), one sum per category and series for
// the grouped types, the slices of a pie, the points of scatter and regression graphs and
// a regression's fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/compute/least_squares.h"
#include "data/lang/date.h"
#include "data/lang/expression.h"

namespace data {

// What is computed for each graph type; grf maps a form's type to it.
enum class GraphKind : int {
  kBar = 1,
  kPie = 2,
  kLine = 3,
  kScatter = 4,
  kStep = 5,
  kRegression = 6
};

// The most slices a pie chart draws: the largest nine and, when there are more, one that
// gathers the rest.
constexpr int kMaxPieSlices = 10;

// Whether the kind's rows are points (scatter, regression) rather than grouped by category.
constexpr bool rows_are_points(GraphKind kind) {
  return kind == GraphKind::kScatter || kind == GraphKind::kRegression;
}

// How a kind's rows add up: into sums per category and series (bar, line, step), into
// points (scatter) and their fits (regression), or into pie slices.
enum class Accumulation { kGroupedSums, kPoints, kPointsAndFits, kSlices };
Accumulation accumulation_of(GraphKind kind);

// An expression of the form: its role, as messages name it ("x", "y1", "slices"...), and
// its text as stored.
struct ExpressionSlot {
  std::string role;
  std::string text;
};

// The expressions in use of a form.
struct GraphRequest {
  GraphKind kind = GraphKind::kBar;
  // X, or a pie chart's slices; an empty text: each row is its own category, point or
  // slice, numbered 1, 2, 3...
  ExpressionSlot x;
  // The Y expressions in use (Y1 up to the first empty Y), or a pie chart's size
  // expression; when none is in use, the first slot with its empty text.
  std::vector<ExpressionSlot> y;
  // A pie chart's explode expression; the text may be empty.
  ExpressionSlot explode;
  // The type's name as the output prints it ("bar", "regression"); a text that outlives
  // the computation.
  std::string_view type_name;
  // The most categories (bar, line, step) or slices (pie) the rows may give; 0 for no
  // limit. The reading stops as soon as the count passes it.
  std::size_t max_categories = 0;
};

// The most categories or slices grf takes unless told otherwise.
constexpr std::size_t kDefaultMaxCategories = 10000;

// A problem that stops the computation; origin says whether the form or the data is to
// blame (messages about the form name it, those about the data name the data file).
struct DataProblem {
  enum Origin { kForm, kData } origin = kForm;
  std::string message;
};

// Compiles one of the request's expressions against the columns (see Expression::compile),
// as the computation does: false with the problem, naming the role and the position
// ("y1 expression \"A +\", at 4: the expression ends too early"), when it does not compile
// or has aggregates where none is taken: in the x (or slices) expression, is_x, and in
// every expression of scatter and regression graphs.
bool compile_slot(const GraphRequest& request, const ExpressionSlot& slot, bool is_x,
                  const std::vector<std::string>& columns, Expression& expression,
                  std::string& problem, std::vector<std::string>* unresolved = nullptr);

// Why the request gives nothing to draw ("has no y1 expression: nothing to draw"), or
// empty when it gives something.
std::string request_lacks(const GraphRequest& request);

// What the categories of a grouped graph are: numbers or dates, in ascending order, or
// texts in the order they first appear.
enum class CategoryKind { kNumber, kDate, kText };

// Bar, line and step graphs: one value per category and series.
struct GroupedNumbers {
  CategoryKind category_kind = CategoryKind::kNumber;
  // Each category as a text: a number in its text form, a date as DATE shows it.
  std::vector<std::string> labels;
  // Each category's number when they are numbers, or its days since 1970-01-01 when they
  // are dates (see DAYS); nothing for texts.
  std::vector<double> numbers;
  // values[series][category]: the sum, or nothing for a gap.
  std::vector<std::vector<std::optional<double>>> values;
};

struct PieSlice {
  std::string label;
  double size = 0;
  bool exploded = false;
};

// A scatter or regression point: x, and one y per series (nothing for a gap), and the
// number of its row among the rows read, counted from 1.
// A scatter or regression point whose x is a date has it as its days since 1970-01-01
// (see DAYS), and the instant itself.
struct Point {
  double x = 0;
  std::span<const std::optional<double>> y;
  std::uint64_t row = 0;
  bool x_is_date = false;
  DateTime date;  // when x_is_date
};

struct GraphNumbers {
  GraphKind kind = GraphKind::kBar;
  std::string_view type_name;       // the request's
  std::vector<std::string> series;  // each series' expression as stored (none for a pie)
  GroupedNumbers grouped;           // bar, line, step
  std::vector<PieSlice> slices;     // pie, in the order they are drawn
  std::vector<Fit> fits;            // regression, one per series
  // Scatter and regression: every x with a value was a date, given as its days since
  // 1970-01-01 (see DAYS) and fitted by them.
  bool x_is_date = false;
};

struct NumbersCallbacks {
  // Each scatter or regression point as soon as it is computed, in row order.
  std::function<void(const Point&)> point;
  // Each warning once the rows are read ("y1 expression "A/B": no value for 2 rows, the
  // first at line 3 (division by zero)").
  std::function<void(std::string_view)> warning;
};

// The columns of a table the request reads, for a table whose columns are not known: the
// names its expressions mention, each as first spelled (names match without regard to
// case), appended to columns. False with error ("\"B +\", at 4: the expression ends too
// early") when an expression does not compile.
bool bound_columns(const GraphRequest& request, std::vector<std::string>& columns,
                   std::string& error);

}  // namespace data
