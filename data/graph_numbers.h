// What each graph type shows, computed from a table by evaluating the form's expressions
// row by row and handing their values to the accumulator of the graph's kind
// (data/accumulator.h): the grouped types keep one sum per category and series, scatter
// and regression points are handed out as they are computed, and a regression line is
// fitted from running sums, so nothing holds the rows.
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

#include "data/date.h"
#include "data/expression.h"
#include "data/least_squares.h"
#include "data/table_source.h"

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
  bool numeric = true;  // the categories are numbers, in ascending order
  CategoryKind category_kind = CategoryKind::kNumber;
  // Each category as a text: a number in its text form, a date as DATE shows it.
  std::vector<std::string> labels;
  // Each category's number, when numeric; a date's days since 1970-01-01 (see DAYS).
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

// How a CSV table's rows are read: by threads workers (one is a single pass), each taking
// chunks of whole rows of about chunk_size bytes. The numbers, warnings and problems are
// the same for any number of threads and any chunk size: the chunks' partial results are
// merged in their order. The source's deadline holds for every chunk, and the category
// limit for each chunk and for the chunks merged. A worker is started for each chunk in
// flight up to threads; when none can be started, and for other tables and graphs without
// an X (whose categories are row numbers), the rows are read in one pass.
struct Reading {
  unsigned threads = 1;
  std::size_t chunk_size = std::size_t{1} << 20;
};

struct SqlGraphQuery;

// The rows of a grouped query (see sql_translate.h), each field as its text.
class GroupRows {
 public:
  virtual ~GroupRows() = default;
  // Moves to the next row: kRow, kEnd, or kError with the reason in error.
  virtual TableSource::Status next(std::string& error) = 0;
  // A field of the row, or nothing for NULL; valid until the next call of next().
  virtual std::optional<std::string_view> field(int column) const = 0;
};

// One graph's computation: the expressions compiled once against the table's columns,
// then every row read.
class GraphComputation {
 public:
  GraphComputation();
  ~GraphComputation();
  GraphComputation(const GraphComputation&) = delete;
  GraphComputation& operator=(const GraphComputation&) = delete;

  // Compiles the request's expressions in use; false with a problem of the form (role,
  // expression, position and what is wrong) before any row is read.
  bool compile(const GraphRequest& request, const std::vector<std::string>& columns,
               DataProblem& problem);

  // The series names and kind, known once compiled; the values fill in as run() goes.
  const GraphNumbers& numbers() const { return numbers_; }

  // Reads the source to its end and completes numbers(). With strict, what would be a
  // warning is a problem instead: the first missing value stops the reading. False with
  // the problem when the data cannot be read or strict refuses it.
  bool run(TableSource& source, const NumbersCallbacks& callbacks, bool strict,
           DataProblem& problem, const Reading& reading = {});

  // The same from the rows that query gave (the query translate_graph made for this
  // request), which come in the graph's order with a pie's Other and explode decided:
  // ordered, the rows it read came in an order (each group knows its first row, and each
  // expression's first missing value is that of the first); else they came in none and
  // the least reason is named. The warnings count rows as run() does, but cannot say
  // where the first was. When some rows could not be computed
  // exactly there, inexact is their count and nothing else is done: the rows must be read.
  bool run_groups(GroupRows& rows, const SqlGraphQuery& query, bool ordered,
                  const NumbersCallbacks& callbacks, bool strict, DataProblem& problem,
                  std::uint64_t& inexact);

 private:
  struct Evaluator;
  struct State;
  std::unique_ptr<State> state_;
  GraphNumbers numbers_;
};

// compile() and run() in one: the numbers of the request's graph over the source.
bool compute_graph_numbers(const GraphRequest& request, TableSource& source,
                           const NumbersCallbacks& callbacks, bool strict, GraphNumbers& numbers,
                           DataProblem& problem, const Reading& reading = {});

}  // namespace data
