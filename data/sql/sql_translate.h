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

#include "data/compute/graph_computation.h"
#include "data/lang/expression.h"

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

// The query, its result rows laid out as GroupLayout says.
struct SqlGraphQuery : GroupLayout {
  std::string sql;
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
