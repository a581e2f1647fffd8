// A pie's slices decided by the query, as the accumulator makes them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "data/sql/dialect.h"
#include "data/sql/sql_groups.h"

namespace data {

// What a pie's slices need beyond the groups: the expressions of its size and explode
// when they have aggregates (their terms from 0 and from explode_from).
struct PieExpressions {
  const Expression* size = nullptr;
  const Expression* explode = nullptr;
  std::size_t explode_from = 0;
  const ExpressionSlot* size_slot = nullptr;
  const ExpressionSlot* explode_slot = nullptr;
};

// What follows the grouped query grf_groups (its columns named as names, its terms as q
// has them) to give a pie's slices: each group's slice (its label), the slice's aggregates
// over its groups, its size, whether it is exploded, and of more than kMaxPieSlices slices
// whose size is a number above 0, which go to Other: all but the kMaxPieSlices - 1
// largest, of equal ones the first in slice order staying. A size without aggregates is
// compared scaled by 2^-64, as it is summed. x_kinds: the X's SqlKinds. False with
// refusal when an expression over aggregates cannot be said.
bool pie_slices(const SqlDialect& dialect, const std::vector<std::string>& names,
                const SqlGraphQuery& q, unsigned x_kinds, bool numbered, const PieExpressions& pie,
                std::string& sql, std::string& refusal);

}  // namespace data
