// The grouped query of a graph as the queries around it read it: its result rows' layout,
// and the columns that the category order and a pie's slices take from its groups.
#pragma once

#include <string>
#include <vector>

#include "data/compute/graph_computation.h"
#include "data/sql/dialect.h"

namespace data {

// The query, its result rows laid out as GroupLayout says.
struct SqlGraphQuery : GroupLayout {
  std::string sql;
};

// The result's columns: the grouped query's (names) but grf_ex, with the rows of a group
// whose place the server cannot decide exactly (where inexact holds) counted as inexact
// too.
std::string result_columns(std::vector<std::string> names, const std::string& inexact);

// The text grf names a group's category or slice by, from its xk and xv, for an X of the
// given kinds (SqlKinds): a number's as grf writes it (without an exponent from 1e-6 to
// 1e-4, where the server writes one), a logical's true or false.
std::string x_label(const SqlDialect& dialect, unsigned x_kinds);

// Why an expression of the form cannot be said: its role, its text and why.
std::string refused(const ExpressionSlot& slot, const std::string& why);

}  // namespace data
