// Deciding where a graph's numbers are computed, and computing them there.
#include "data/plan/graph_plan.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "data/source/postgres_name.h"
#include "io/utf8.h"

namespace data {

namespace {

constexpr std::string_view kNotExact = "the graph cannot be computed on the server exactly: ";

// Why the graph is not pushed down, as --push-down always reports it.
DataProblem not_pushed(const std::string& why) {
  return {DataProblem::kForm, "--push-down always: " + std::string(kNotExact) + why};
}

}  // namespace

bool push_down_named(std::string_view word, PushDown& mode) {
  for (std::size_t i = 0; i < std::size(kPushDownNames); ++i) {
    if (word == kPushDownNames[i]) {
      mode = static_cast<PushDown>(i);
      return true;
    }
  }
  return false;
}

bool GraphPlan::open_rows(DataProblem& problem) {
  std::string error;
  source_ = open_table(options_.data, options_.source, error);
  if (!source_) problem = {DataProblem::kData, error};
  return source_ != nullptr;
}

// Readies the graph's query on the server when it can be said exactly: true with groups_
// set then, or true without it when the rows are to be read instead.
bool GraphPlan::prepare_push_down(const GraphRequest& request, DataProblem& problem) {
  auto groups = std::make_unique<PostgresGroups>();
  const SourceOptions& s = options_.source;
  std::string error;
  if (!groups->open(options_.data, s.table, s.query, s.deadline, error)) {
    problem = {DataProblem::kData, error};
    return false;
  }
  if (!computation_.compile(request, groups->columns(), problem)) return false;
  std::string refusal;
  if (!translate_graph(request, groups->columns(), groups->types(), groups->from(),
                       groups->ordered(), query_, refusal)) {
    if (options_.push_down == PushDown::kAlways) {
      problem = not_pushed(refusal);
      return false;
    }
    return true;
  }
  groups_ = std::move(groups);
  return true;
}

bool GraphPlan::prepare(const GraphRequest& request, const PlanOptions& options,
                        DataProblem& problem) {
  options_ = options;
  // Scatter and regression graphs show every point: their rows are read in any mode.
  if (is_postgres_name(options_.data) && options_.push_down != PushDown::kNever &&
      !options_.source.format && !rows_are_points(request.kind)) {
    if (!prepare_push_down(request, problem)) return false;
    if (groups_) return true;
  }
  if (!open_rows(problem)) return false;
  if (computation_.compile(request, source_->columns(), problem)) return true;
  // A name the first row lacks may be a key of a later one (JSON on standard input).
  std::vector<std::string> names = source_->columns();
  std::size_t known = names.size();
  std::string unused;
  if (bound_columns(request, names, unused) && names.size() > known) {
    names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(known));
    if (std::string late = source_->late_column(names); !late.empty()) {
      problem = {DataProblem::kData, late};
    }
  }
  return false;
}

void GraphPlan::wrap_source(
    const std::function<std::unique_ptr<TableSource>(std::unique_ptr<TableSource>)>& wrap) {
  if (source_) source_ = wrap(std::move(source_));
}

bool GraphPlan::run(const NumbersCallbacks& callbacks, bool strict, DataProblem& problem) {
  if (groups_) {
    bool always = options_.push_down == PushDown::kAlways;
    std::string error;
    std::uint64_t inexact = 0;
    bool ran = groups_->run(query_.sql, error);
    if (!ran && always) {
      problem = {DataProblem::kData, error};
      return false;
    }
    if (ran && computation_.run_groups(*groups_, query_, groups_->ordered(), callbacks, strict,
                                       problem, inexact)) {
      return true;
    }
    if (ran && inexact == 0) return false;
    if (always) {
      problem = not_pushed(std::to_string(inexact) + (inexact == 1 ? " row needs" : " rows need") +
                           " arithmetic the server cannot do exactly");
      return false;
    }
    // Some rows need what only grf computes exactly, or the server does not take the query
    // (its reason then comes again from reading the rows): every row is read instead.
    groups_.reset();
    if (!open_rows(problem)) return false;
  }
  return computation_.run(*source_, callbacks, strict, problem, options_.reading);
}

namespace {

// Why a text the query would carry cannot be written into it, or empty: a server's SQL is
// UTF-8, and a query given whole cannot have its control characters escaped in it (tabs
// and line ends aside).
std::string unwritable(const GraphRequest& request, const std::string& table,
                       const std::string& query) {
  constexpr std::string_view kNotUtf8 = " is not UTF-8, as the server's SQL is";
  std::vector<const ExpressionSlot*> slots = {&request.x};
  for (const ExpressionSlot& y : request.y) slots.push_back(&y);
  slots.push_back(&request.explode);
  for (const ExpressionSlot* slot : slots) {
    if (!io::is_utf8(slot->text)) {
      return slot->role + " expression \"" + slot->text + "\"" + std::string(kNotUtf8);
    }
  }
  if (!io::is_utf8(table)) return "--table \"" + table + "\"" + std::string(kNotUtf8);
  if (!io::is_utf8(query)) return "--query" + std::string(kNotUtf8);
  for (std::size_t i = 0; i < query.size();) {
    char32_t code = io::utf8_decode(query, i);
    if (code != '\t' && code != '\n' && io::is_control_code(code)) {
      return "--query holds a control character: write it in a literal as an escape "
             "(E'\\x1B')";
    }
  }
  return {};
}

}  // namespace

bool graph_query(const GraphRequest& request, const std::string& data, const std::string& table,
                 const std::string& query, SqlGraphQuery& out, DataProblem& problem) {
  if (std::string why = unwritable(request, table, query); !why.empty()) {
    problem = {DataProblem::kForm, why};
    return false;
  }
  std::vector<std::string> columns;
  std::vector<SqlColumnType> types;
  std::string from = sql_from(table, without_end(query));
  std::string error;
  if (!data.empty()) {
    // The columns and their types as the server says: the query grf data would run there.
    PostgresGroups groups;
    if (!groups.open(data, table, query, {}, error)) {
      problem = {DataProblem::kData, error};
      return false;
    }
    columns = groups.columns();
    types = groups.types();
  } else if (!bound_columns(request, columns, error)) {
    // Without the database every name is a column, of any type, named as first spelled.
    problem = {DataProblem::kForm, error};
    return false;
  }
  if (!translate_graph(request, columns, types, from, table.empty(), out, error)) {
    problem = {DataProblem::kForm, std::string(kNotExact) + error};
    return false;
  }
  return true;
}

}  // namespace data
