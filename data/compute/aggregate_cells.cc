// The cells of aggregates, kept as arrays of the quantities each term needs.
#include "data/compute/aggregate_cells.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace data {

namespace {

// What each operation's term keeps: every aggregate of the function table has its own,
// every other operation none.
constexpr std::array<TermKeeps, kExpressionOpCount> kTermKeeps = [] {
  std::array<TermKeeps, kExpressionOpCount> keeps{};
  // Operations not listed below keep nothing, so add_aggregate() answers false for them.
  keeps.fill(TermKeeps::kNone);
  keeps[op_index(ExpressionOp::kSum)] = TermKeeps::kSum;
  keeps[op_index(ExpressionOp::kAvg)] = TermKeeps::kMean;
  keeps[op_index(ExpressionOp::kMinOf)] = TermKeeps::kLeast;
  keeps[op_index(ExpressionOp::kMaxOf)] = TermKeeps::kGreatest;
  keeps[op_index(ExpressionOp::kCount)] = TermKeeps::kCount;
  keeps[op_index(ExpressionOp::kCountAll)] = TermKeeps::kCount;
  keeps[op_index(ExpressionOp::kMedian)] = TermKeeps::kValues;
  return keeps;
}();

// Checks the table against is_aggregate() for each operation, so an aggregate added to the
// language without an entry above stops the build instead of silently keeping nothing.
constexpr bool every_aggregate_kept() {
  for (std::size_t i = 0; i < kExpressionOpCount; ++i) {
    bool aggregate = is_aggregate(static_cast<ExpressionOp>(i));
    if (aggregate != (kTermKeeps[i] != TermKeeps::kNone)) return false;
  }
  return true;
}
static_assert(every_aggregate_kept(), "an aggregate whose term keeps nothing, or a term of none");

}  // namespace

TermKeeps term_keeps(ExpressionOp op) { return kTermKeeps[op_index(op)]; }

double median_of(std::vector<double>& values) {
  // For {4, 1, 3, 2} this is index 2: nth_element puts 3 there with 1 and 2 before it, the largest
  // of those is 2, and the result is 2.5.
  auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  double b = *middle;
  if (values.size() % 2 == 1) return b;
  double a = *std::max_element(values.begin(), middle);
  // The exact (a + b) / 2 rounded once: a sum that rounds to a finite double halves
  // exactly (a sum below the normal range is exact itself); one that overflows is of two
  // large values, whose halves are exact and add up without overflow.
  double sum = a + b;
  if (std::isfinite(sum)) return sum / 2;
  return a / 2 + b / 2;
}

AggregateCells::AggregateCells(std::vector<ExpressionOp> ops) : ops_(std::move(ops)) {
  for (ExpressionOp op : ops_) {
    TermKeeps keeps = term_keeps(op);
    keeps_.push_back(keeps);
    extremes_in_use_ =
        extremes_in_use_ || keeps == TermKeeps::kLeast || keeps == TermKeeps::kGreatest;
    values_in_use_ = values_in_use_ || keeps == TermKeeps::kValues;
    // One term of another kind turns off the short loop of add_row() for the whole row, since that
    // loop touches only sums and counts.
    only_sums_ = only_sums_ && (keeps == TermKeeps::kSum || keeps == TermKeeps::kMean);
  }
}

// The arrays are flat, one row of terms after another: with 3 terms, term 1 of category 2 is at 2
// * 3 + 1 = 7. Growing at the end leaves earlier positions valid.
void AggregateCells::add_category() {
  sums_.resize(sums_.size() + ops_.size());
  counts_.resize(counts_.size() + ops_.size(), 0);
  if (extremes_in_use_) extremes_.resize(extremes_.size() + ops_.size(), 0);
  if (values_in_use_) values_.resize(values_.size() + ops_.size());
}

// Both sides must have the same ops in the same order, as one width and one term number index
// both; category to must already exist.
void AggregateCells::merge(std::size_t to, const AggregateCells& other, std::size_t from) {
  for (std::size_t t = 0; t < ops_.size(); ++t) {
    std::size_t b = from * ops_.size() + t;
    // The values are copied whole, because add_aggregate() would take only two of them.
    if (keeps_[t] == TermKeeps::kValues) {
      std::size_t at = to * ops_.size() + t;
      values_[at].insert(values_[at].end(), other.values_[b].begin(), other.values_[b].end());
      counts_[at] += other.counts_[b];
      continue;
    }
    // Without a MIN or MAX the other's extremes_ is empty and must not be indexed; the 0 given
    // instead is not read by sum or count terms.
    add_aggregate(to, t, other.counts_[b], other.sums_[b],
                  other.extremes_in_use_ ? other.extremes_[b] : 0);
  }
}

bool AggregateCells::add_aggregate(std::size_t category, std::size_t term, std::uint64_t count,
                                   const Sum& sum, double extreme, double upper) {
  std::size_t at = category * ops_.size() + term;
  switch (keeps_[term]) {
    case TermKeeps::kNone:
      return false;
    case TermKeeps::kValues:
      if (count == 0) return true;
      // Two values are stored however large count is, so counts_ can exceed the number of values
      // kept.
      values_[at].push_back(extreme);
      values_[at].push_back(upper);
      break;
    case TermKeeps::kLeast:
    case TermKeeps::kGreatest: {
      if (count == 0) return true;
      bool least = keeps_[term] == TermKeeps::kLeast;
      // The count is tested first because a new cell's extreme is a placeholder 0, which would
      // otherwise beat a least value of 5.
      if (counts_[at] == 0 || (least ? extreme < extremes_[at] : extreme > extremes_[at]))
        extremes_[at] = extreme;
      break;
    }
    case TermKeeps::kSum:
    case TermKeeps::kMean:
      if (count == 0) return true;
      sums_[at].merge(sum);
      break;
    case TermKeeps::kCount:
      break;
  }
  counts_[at] += count;
  return true;
}

Value AggregateCells::result(std::size_t category, std::size_t term) const {
  std::size_t at = category * ops_.size() + term;
  std::uint64_t n = counts_[at];
  TermKeeps keeps = keeps_[term];
  // Answered before the test for no values, since a count of nothing is 0 and not missing.
  if (keeps == TermKeeps::kCount) return Value::of_number(static_cast<double>(n));
  if (n == 0) return Value::missing(Missing::kNoValue);
  double v = 0;
  switch (keeps) {
    case TermKeeps::kLeast:
    case TermKeeps::kGreatest:
      // Adding 0.0 turns -0 into 0 and changes no other value.
      return Value::of_number(extremes_[at] + 0.0);
    case TermKeeps::kValues:
      return Value::of_number(median_of(values_[at]) + 0.0);
    case TermKeeps::kSum:
      v = sums_[at].value();
      break;
    case TermKeeps::kMean:
      // The sum is rounded to a double before the division, so the mean of 1e308 and 1e308 is
      // infinite here and comes out as missing.
      v = sums_[at].value() / static_cast<double>(n);
      break;
    case TermKeeps::kCount:
    case TermKeeps::kNone:
      return Value::missing(Missing::kNoValue);
  }
  if (!std::isfinite(v)) return Value::missing(Missing::kOutOfRange);
  return Value::of_number(v + 0.0);
}

// The operations and the flags drawn from them stay, so add_category() can start again from
// category 0.
void AggregateCells::clear() {
  sums_ = {};
  counts_ = {};
  extremes_ = {};
  values_ = {};
}

}  // namespace data
