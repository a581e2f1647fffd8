// The per-type computations over the rows of a table: the expressions evaluated row by
// row, their missing values counted, and their values handed to the kind's accumulator.
#include "data/graph_numbers.h"

#include <algorithm>

#include "data/accumulator.h"

namespace data {

namespace {

// An expression in use and the rows it gave no value for.
struct Slot {
  std::string role;
  std::string text;
  Expression expression;
  std::uint64_t missing = 0;
  std::string first_where;
  Missing first_why = Missing::kNone;
  // How many of the missing values had each reason, by Missing's value.
  std::uint64_t missing_by_why[kMissingReasons] = {};
};

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string plural(std::uint64_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

}  // namespace

struct GraphComputation::State {
  Accumulation accumulation = Accumulation::kGroupedSums;
  bool has_x = false;
  Slot x;
  std::vector<Slot> y;
  bool has_explode = false;
  Slot explode;
  std::vector<int> columns;  // read for each row
  std::vector<Value> cells;
  std::vector<std::optional<double>> y_values;  // the row's, one per series
  std::uint64_t rows = 0;
  std::size_t max_categories = 0;

  // Why the rows give more categories or slices than max_categories, with what to do.
  std::string too_many() const {
    bool pie = accumulation == Accumulation::kSlices;
    std::string what = pie ? "slices" : "categories";
    std::string more = "more than " + std::to_string(max_categories) + " " + what +
                       " (the --max-categories limit)";
    if (!has_x) {
      return "without " + std::string(pie ? "a slices" : "an x") +
             " expression every row is its own " + (pie ? "slice" : "category") + ": " + more +
             "; an expression that groups the rows gives fewer, or raise --max-categories";
    }
    return x.role + " expression " + quoted(x.text) + " gives " + more +
           "; a coarser one gives fewer (such as LEFT(X, 3), INT(X / 100) or YEAR(X)), or "
           "raise --max-categories";
  }

  // Counts a missing value; with strict, the problem that stops the run.
  bool note_missing(Slot& slot, const Value& v, const TableSource& source, bool strict,
                    DataProblem& problem) {
    if (slot.missing++ == 0) {
      slot.first_where = source.where();
      slot.first_why = v.why;
    }
    ++slot.missing_by_why[static_cast<int>(v.why)];
    if (!strict) return true;
    problem = {DataProblem::kForm, slot.role + " expression " + quoted(slot.text) +
                                       ": no value at " + slot.first_where + " (" +
                                       std::string(missing_reason(v.why)) + ")"};
    return false;
  }

  // One warning for each expression that gave no value for some rows.
  void warn_missing(const std::function<void(std::string_view)>& warn) {
    std::vector<Slot*> slots;
    if (has_x) slots.push_back(&x);
    for (Slot& s : y) slots.push_back(&s);
    if (has_explode) slots.push_back(&explode);
    for (Slot* slot : slots) {
      if (slot->missing == 0 || !warn) continue;
      std::string message = slot->role + " expression " + quoted(slot->text) + ": no value for " +
                            plural(slot->missing, "row") + ", the first at " + slot->first_where +
                            " (" + std::string(missing_reason(slot->first_why)) + ")";
      if (slot == &x)
        message += slot->missing == 1 ? "; that row is left out" : "; those rows are left out";
      warn(message);
    }
  }
};

Accumulation accumulation_of(GraphKind kind) {
  switch (kind) {
    case GraphKind::kPie:
      return Accumulation::kSlices;
    case GraphKind::kScatter:
      return Accumulation::kPoints;
    case GraphKind::kRegression:
      return Accumulation::kPointsAndFits;
    case GraphKind::kBar:
    case GraphKind::kLine:
    case GraphKind::kStep:
      break;
  }
  return Accumulation::kGroupedSums;
}

std::string request_lacks(const GraphRequest& request) {
  if (request.y.empty() || request.y[0].text.empty()) {
    return "has no " + (request.y.empty() ? std::string("y") : request.y[0].role) +
           " expression: nothing to draw";
  }
  return {};
}

GraphComputation::GraphComputation() = default;
GraphComputation::~GraphComputation() = default;

bool GraphComputation::compile(const GraphRequest& request, const std::vector<std::string>& columns,
                               DataProblem& problem) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  numbers_ = GraphNumbers{};
  numbers_.kind = request.kind;
  numbers_.type_name = request.type_name;
  if (std::string lacks = request_lacks(request); !lacks.empty()) {
    problem = {DataProblem::kForm, lacks};
    return false;
  }
  s.accumulation = accumulation_of(request.kind);
  // A pie has one series, its size, and may explode slices.
  bool pie = s.accumulation == Accumulation::kSlices;

  auto prepare = [&](Slot& slot, const ExpressionSlot& given) {
    slot.role = given.role;
    slot.text = given.text;
    const std::string& text = given.text;
    ExpressionProblem p;
    if (!slot.expression.compile(text, columns, p)) {
      problem = {DataProblem::kForm, slot.role + " expression " + quoted(text) + ", at " +
                                         std::to_string(p.position + 1) + ": " + p.message};
      return false;
    }
    for (int c : slot.expression.columns()) {
      if (std::find(s.columns.begin(), s.columns.end(), c) == s.columns.end()) {
        s.columns.push_back(c);
      }
    }
    return true;
  };
  s.has_x = !request.x.text.empty();
  if (s.has_x && !prepare(s.x, request.x)) return false;
  std::size_t series = pie ? 1 : request.y.size();
  s.y.resize(series);
  for (std::size_t i = 0; i < series; ++i) {
    if (!prepare(s.y[i], request.y[i])) return false;
    if (!pie) numbers_.series.push_back(request.y[i].text);
  }
  s.has_explode = pie && !request.explode.text.empty();
  if (s.has_explode && !prepare(s.explode, request.explode)) return false;

  s.max_categories = request.max_categories;
  s.cells.assign(columns.size(), Value{});
  s.y_values.assign(series, std::nullopt);
  return true;
}

bool GraphComputation::run(TableSource& source, const NumbersCallbacks& callbacks, bool strict,
                           DataProblem& problem) {
  State& s = *state_;
  for (int c : s.columns) {
    if (std::string why = source.unreadable(c); !why.empty()) {
      problem = {DataProblem::kData,
                 "column " + source.columns()[static_cast<std::size_t>(c)] + ": " + why};
      return false;
    }
  }
  std::unique_ptr<Accumulator> accumulator =
      make_accumulator(s.accumulation, s.y.size(), s.has_x, callbacks.point);
  std::string error;
  for (;;) {
    TableSource::Status status = source.next(error);
    if (status == TableSource::kEnd) break;
    if (status == TableSource::kError) {
      problem = {DataProblem::kData, error};
      return false;
    }
    ++s.rows;
    for (int c : s.columns) s.cells[static_cast<std::size_t>(c)] = source.value(c);
    const Value* cells = s.cells.data();
    Value x = accumulator->x_value(s.has_x ? s.x.expression.evaluate(cells)
                                           : Value::of_number(static_cast<double>(s.rows)));
    if (x.kind == Value::kMissing) {
      if (!s.note_missing(s.x, x, source, strict, problem)) return false;
      continue;
    }
    for (std::size_t i = 0; i < s.y.size(); ++i) {
      Value v = value_number(s.y[i].expression.evaluate(cells));
      if (v.kind == Value::kMissing) {
        if (!s.note_missing(s.y[i], v, source, strict, problem)) return false;
        s.y_values[i].reset();
      } else {
        s.y_values[i] = v.number;
      }
    }
    bool exploded = false;
    if (s.has_explode) {
      Value e = s.explode.expression.evaluate(cells);
      if (e.kind == Value::kMissing) {
        if (!s.note_missing(s.explode, e, source, strict, problem)) return false;
      } else {
        exploded = value_truth(e);
      }
    }
    accumulator->add(x, s.y_values, exploded);
    if (s.max_categories != 0 && accumulator->categories() > s.max_categories) {
      problem = {DataProblem::kForm, s.too_many()};
      return false;
    }
  }

  s.warn_missing(callbacks.warning);
  // Every row left out by its X: the graph has nothing to show.
  if (s.has_x && s.rows > 0 && s.x.missing == s.rows) {
    std::string message = "nothing to draw: every row was left out (" + plural(s.rows, "row") + ":";
    const char* separator = " ";
    for (int why = 0; why < kMissingReasons; ++why) {
      if (s.x.missing_by_why[why] == 0) continue;
      message += separator + std::to_string(s.x.missing_by_why[why]) + " " +
                 std::string(missing_reason(static_cast<Missing>(why)));
      separator = ", ";
    }
    message += ")";
    if (strict) {
      problem = {DataProblem::kForm, message};
      return false;
    }
    if (callbacks.warning) callbacks.warning(message);
  }
  std::string message;
  if (!accumulator->finish(numbers_, strict, callbacks.warning, message)) {
    problem = {DataProblem::kForm, message};
    return false;
  }
  return true;
}

bool compute_graph_numbers(const GraphRequest& request, TableSource& source,
                           const NumbersCallbacks& callbacks, bool strict, GraphNumbers& numbers,
                           DataProblem& problem) {
  GraphComputation computation;
  if (!computation.compile(request, source.columns(), problem)) return false;
  if (!computation.run(source, callbacks, strict, problem)) return false;
  numbers = computation.numbers();
  return true;
}

}  // namespace data
