// A grouped graph said as one PostgreSQL query: the form's expressions translated row by
// row with every rule of the expression language written out, the rows grouped by their
// X value and each series' aggregates computed there, so that only a few rows come back.
// Each result row is one X value (or one reason an X has no value) with what its rows add
// up to, in the order of the graph's categories, and for a pie with its slice's place
// (whether it goes to Other, whether it is exploded) decided; the categories and the gaps
// are then made from those rows exactly as from the rows themselves
// (GraphComputation::run_groups).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/expression.h"
#include "data/graph_numbers.h"

namespace data {

// What the server gives for a column, as the source reads it (see PostgresSource): the
// query may also be written for columns of any type, told apart as it runs.
enum class SqlColumnType {
  kAny,
  kLogical,  // boolean
  kInteger,  // smallint, integer, oid
  kBigInt,   // bigint
  kReal,     // real: its shortest text read as a double
  kDouble,   // double precision
  kNumeric,  // numeric: its exact decimal
  kText,     // text, varchar, name: the text itself
  kOther,    // any other type: its text output
};

// The type of a column of the given type oid.
SqlColumnType sql_column_type(unsigned type_oid);

// The query and how its result rows are laid out.
struct SqlGraphQuery {
  std::string sql;
  // Every term in order: each series' (see SeriesPlan), then the explode expression's
  // when it has aggregates.
  std::vector<ExpressionOp> terms;
  std::size_t series = 0;         // Y expressions (1 for a pie)
  bool explode_by_rows = false;   // an explode expression without aggregates
  bool explode_by_terms = false;  // an explode expression with aggregates
  bool slices = false;            // a pie: its rows say their slice's place
  // The result's columns: xk (0: no value, 1 text, 2 number, 3 logical), xv (the text, a
  // number's shortest text, t or f), xw (the reason when xk is 0), rows (how many), first
  // (the first row's number, with a query), bad (rows the query cannot compute exactly),
  // then for each Y and explode expression the rows that had no value and the first
  // reason, then for each term its count (and for SUM and AVG the sum of its whole values
  // up to 2^53, of its others times 2^-64 and of its tiny ones; for MIN and MAX the
  // extreme), then
  // for a pie (slices) each row's slice, whether the slice goes to Other and whether it
  // (or Other, for a slice in Other) is exploded. The rows come in the graph's order: the
  // categories' (those of one number or one date next to each other), the slices' (Other's
  // among them, each marked), a group whose X has no value last.
  static constexpr int kFixedColumns = 6;
};

// Translates the request's expressions over the source: from is an SQL FROM item (a table
// name or a parenthesized query) whose columns are columns, of the types given (empty: any
// type); numbered: the rows come in an order (a query's) that the categories keep. False
// with refusal naming what cannot be said exactly: scatter and regression graphs (their
// output is every point), an operator or function the translation does not have, or an
// expression that does not compile (refusal is then the compile problem).
bool translate_graph(const GraphRequest& request, const std::vector<std::string>& columns,
                     const std::vector<SqlColumnType>& types, const std::string& from,
                     bool numbered, SqlGraphQuery& out, std::string& refusal);

// The FROM item of a PostgreSQL table ("SCHEMA.NAME" split at its first dot) or query.
std::string sql_from(const std::string& table, const std::string& query);

}  // namespace data
