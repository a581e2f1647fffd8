// The cells of aggregates, kept as arrays of the quantities each term needs.
#include "data/compute/aggregate_cells.h"

#include <cmath>

namespace data {

AggregateCells::AggregateCells(std::vector<ExpressionOp> ops) : ops_(std::move(ops)) {
  for (ExpressionOp op : ops_) {
    extremes_in_use_ = extremes_in_use_ || op == ExpressionOp::kMinOf || op == ExpressionOp::kMaxOf;
    only_sums_ = only_sums_ && (op == ExpressionOp::kSum || op == ExpressionOp::kAvg);
  }
}

void AggregateCells::add_category() {
  sums_.resize(sums_.size() + ops_.size());
  counts_.resize(counts_.size() + ops_.size(), 0);
  if (extremes_in_use_) extremes_.resize(extremes_.size() + ops_.size(), 0);
}

void AggregateCells::merge(std::size_t to, const AggregateCells& other, std::size_t from) {
  for (std::size_t t = 0; t < ops_.size(); ++t) {
    std::size_t b = from * ops_.size() + t;
    add_aggregate(to, t, other.counts_[b], other.sums_[b],
                  other.extremes_in_use_ ? other.extremes_[b] : 0);
  }
}

void AggregateCells::add_aggregate(std::size_t category, std::size_t term, std::uint64_t count,
                                   const Sum& sum, double extreme) {
  if (count == 0) return;
  std::size_t at = category * ops_.size() + term;
  switch (ops_[term]) {
    case ExpressionOp::kMinOf:
    case ExpressionOp::kMaxOf: {
      bool min = ops_[term] == ExpressionOp::kMinOf;
      if (counts_[at] == 0 || (min ? extreme < extremes_[at] : extreme > extremes_[at]))
        extremes_[at] = extreme;
      break;
    }
    case ExpressionOp::kCount:
    case ExpressionOp::kCountAll:
      break;
    default:
      sums_[at].merge(sum);
      break;
  }
  counts_[at] += count;
}

Value AggregateCells::result(std::size_t category, std::size_t term) const {
  std::size_t at = category * ops_.size() + term;
  std::uint64_t n = counts_[at];
  ExpressionOp op = ops_[term];
  if (op == ExpressionOp::kCount || op == ExpressionOp::kCountAll) {
    return Value::of_number(static_cast<double>(n));
  }
  if (n == 0) return Value::missing(Missing::kNoValue);
  if (op == ExpressionOp::kMinOf || op == ExpressionOp::kMaxOf) {
    return Value::of_number(extremes_[at] + 0.0);
  }
  double v = sums_[at].value();
  if (op == ExpressionOp::kAvg) v /= static_cast<double>(n);
  if (!std::isfinite(v)) return Value::missing(Missing::kOutOfRange);
  return Value::of_number(v + 0.0);
}

void AggregateCells::clear() {
  sums_ = {};
  counts_ = {};
  extremes_ = {};
}

}  // namespace data
