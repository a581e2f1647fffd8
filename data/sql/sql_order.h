// The categories of a bar, line or step graph put in order by the query, as the
// accumulator orders them.
#pragma once

#include <string>
#include <vector>

#include "data/sql/dialect.h"

namespace data {

// What follows the grouped query grf_groups (its columns named as names) so that its
// groups come in the graph's order: numbers ascending while every x is or converts to one,
// else dates ascending while every x is a text that is a date, else texts by their first
// row (numbered) or in byte order. The server reads dates in the form YYYY-MM-DD, with a
// time without a zone: when every x may be a date, the rows of one that may be a date in
// another form are counted as inexact (unless it is the only one). x_kinds: the X's
// SqlKinds.
std::string ordered_categories(const SqlDialect& dialect, const std::vector<std::string>& names,
                               unsigned x_kinds, bool numbered);

}  // namespace data
