// A grouped graph said as one SQL query: the form's expressions translated row by row with
// every rule of the expression language written out (sql_value.h), the rows grouped by
// their X value and each series' aggregates computed there, so that only a few rows come
// back. Each result row is one X value (or one reason an X has no value) with what its
// rows add up to, in the order of the graph's categories (sql_order.h), and for a pie with
// its slice's place (whether it goes to Other, whether it is exploded) decided
// (sql_pie.h); the categories and the gaps are then made from those rows exactly as from
// the rows themselves (GraphComputation::run_groups).
#pragma once

#include <string>
#include <vector>

#include "data/compute/graph_computation.h"
#include "data/sql/dialect.h"
#include "data/sql/sql_groups.h"
#include "data/sql/sql_value.h"

namespace data {

// Translates the request's expressions over the source into the dialect's SQL: from is an
// SQL FROM item (a table name or a parenthesized query) whose columns are columns, of the
// types given (empty: any type); numbered: the rows come in an order (a query's) that the
// categories keep. False with refusal naming what cannot be said exactly: scatter and
// regression graphs (their output is every point), an operator or function the
// translation does not have, or an expression that does not compile (refusal is then the
// compile problem).
bool translate_graph(const GraphRequest& request, const std::vector<std::string>& columns,
                     const std::vector<SqlColumnType>& types, const std::string& from,
                     bool numbered, SqlGraphQuery& out, std::string& refusal,
                     const SqlDialect& dialect = postgres_dialect());

// The FROM item of a table ("SCHEMA.NAME" split at its first dot) or query.
std::string sql_from(const std::string& table, const std::string& query);

}  // namespace data
