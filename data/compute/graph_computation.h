// One graph's computation from a table: the form's expressions evaluated row by row and
// their values handed to the accumulator of the graph's kind (data/compute/accumulator.h):
// the grouped types keep one sum per category and series, scatter and regression points
// are handed out as they are computed, and a regression line is fitted from running sums,
// so nothing holds the rows. A grouped query's rows, summed by a database, are taken too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/compute/graph_numbers.h"
#include "data/lang/expression.h"
#include "data/source/table_source.h"

namespace data {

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

// How the rows of a grouped query are laid out (a query data/sql/ writes for the
// request): each result row is one X value (or one reason an X has no value) with what its
// rows add up to. Its columns: xk (0: no value, 1 text, 2 number, 3 logical), xv (the
// text, a number's shortest text, t or f), xw (the reason when xk is 0), rows (how many),
// first (the first row's number, with a query), bad (rows the query cannot compute
// exactly), then for each Y and explode expression the rows that had no value and the
// first reason, then for each term its count (and for SUM and AVG the sum of its whole
// values up to 2^53, of its others times 2^-64 and of its tiny ones; for MIN and MAX the
// extreme), then for a pie (slices) each row's slice, whether the slice goes to Other and
// whether it (or Other, for a slice in Other) is exploded. The rows come in the graph's
// order: the categories' (those of one number or one date next to each other), the
// slices' (Other's among them, each marked), a group whose X has no value last.
struct GroupLayout {
  // Every term in order: each series' (see SeriesPlan), then the explode expression's
  // when it has aggregates.
  std::vector<ExpressionOp> terms;
  std::size_t series = 0;         // Y expressions (1 for a pie)
  bool explode_by_rows = false;   // an explode expression without aggregates
  bool explode_by_terms = false;  // an explode expression with aggregates
  bool slices = false;            // a pie: its rows say their slice's place
  static constexpr int kFixedColumns = 6;
};

// The rows of a grouped query, each field as its text.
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

  // The same from the rows of a query laid out as query says, made for this request, which come in
  // the graph's order with a pie's Other and explode decided: ordered, the rows it read came in an
  // order (each group knows its first row, and each expression's first missing value is that of the
  // first); else they came in none and the least reason is named. The warnings count rows as run()
  // does, but cannot say where the first was. When some rows could not be computed exactly there,
  // inexact is their count and nothing else is done: the rows must be read.
  bool run_groups(GroupRows& rows, const GroupLayout& query, bool ordered,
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
