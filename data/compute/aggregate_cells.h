// What the aggregates of a graph's categories (or pie slices) keep while the rows are read:
// for each category a row of terms, each adding up the values its rows give it as its
// aggregate needs — SUM and AVG an exact sum and a count, MIN and MAX the extreme, COUNT
// the count — and only MEDIAN the values themselves, 8 bytes each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "data/compute/sum.h"
#include "data/lang/expression.h"
#include "data/value.h"

namespace data {

// How a term adds up its values: an exact sum (shown as it is, or as the mean), the least
// or greatest, a count, or every value kept for the middle one. kNone: not an aggregate.
enum class TermKeeps : unsigned char { kNone, kSum, kMean, kLeast, kGreatest, kCount, kValues };

// What the term of an aggregate keeps; kNone for any other operation.
TermKeeps term_keeps(ExpressionOp op);

// The middle value of values (not empty; reordered): of an even count the two middle ones
// added and halved, rounded once, whatever their size.
double median_of(std::vector<double>& values);

class AggregateCells {
 public:
  // One term for each op, each an aggregate (kSum, kAvg, kMinOf, kMaxOf, kCount, kCountAll,
  // kMedian).
  explicit AggregateCells(std::vector<ExpressionOp> ops);

  std::size_t width() const { return ops_.size(); }
  ExpressionOp op(std::size_t term) const { return ops_[term]; }

  // Adds a category, its terms without values; categories are numbered from 0.
  void add_category();

  // A value for a term of a category (COUNT and COUNT(*) count it, whatever it is).
  void add(std::size_t category, std::size_t term, double value) {
    std::size_t at = category * ops_.size() + term;
    switch (keeps_[term]) {
      case TermKeeps::kLeast:
        if (counts_[at] == 0 || value < extremes_[at]) extremes_[at] = value;
        break;
      case TermKeeps::kGreatest:
        if (counts_[at] == 0 || value > extremes_[at]) extremes_[at] = value;
        break;
      case TermKeeps::kSum:
      case TermKeeps::kMean:
        sums_[at].add(value);
        break;
      case TermKeeps::kValues:
        values_[at].push_back(value);
        break;
      case TermKeeps::kCount:
      case TermKeeps::kNone:
        break;
    }
    ++counts_[at];
  }

  // Adds to a term of a category what count values added up to elsewhere: their sum (kSum
  // and kAvg), their extreme (kMinOf, kMaxOf), or for MEDIAN their two middle values
  // (extreme the lower, upper the higher; for an odd count both the middle one), whose
  // middle is theirs, so that a category given so takes no more. False, adding nothing,
  // for a term that is no aggregate.
  bool add_aggregate(std::size_t category, std::size_t term, std::uint64_t count, const Sum& sum,
                     double extreme, double upper = 0);

  // A row's values for every term of a category, nothing where a term has none: add() for
  // each term that has one.
  void add_row(std::size_t category, std::span<const std::optional<double>> values) {
    if (!only_sums_) {
      for (std::size_t t = 0; t < values.size(); ++t)
        if (values[t]) add(category, t, *values[t]);
      return;
    }
    Sum* sums = sums_.data() + category * ops_.size();
    std::uint64_t* counts = counts_.data() + category * ops_.size();
    for (std::size_t t = 0; t < values.size(); ++t) {
      if (!values[t]) continue;
      sums[t].add(*values[t]);
      ++counts[t];
    }
  }

  // Adds the terms of other's category from (over other rows) to this one's category to.
  void merge(std::size_t to, const AggregateCells& other, std::size_t from);

  // How many values a term of a category was given, and its sum (for kSum and kAvg).
  std::uint64_t count(std::size_t category, std::size_t term) const {
    return counts_[category * ops_.size() + term];
  }
  const Sum& sum(std::size_t category, std::size_t term) const {
    return sums_[category * ops_.size() + term];
  }

  // A term's aggregate: the count, for COUNT; without any value, a missing value of
  // reason kNoValue; SUM the sum, AVG the sum divided by the count, both missing
  // (kOutOfRange) when not a finite number; MIN and MAX the extreme; MEDIAN the middle
  // value (see median_of).
  Value result(std::size_t category, std::size_t term) const;

  void clear();

 private:
  std::vector<ExpressionOp> ops_;
  std::vector<TermKeeps> keeps_;
  std::vector<Sum> sums_;
  std::vector<std::uint64_t> counts_;
  std::vector<double> extremes_;  // only when a term is a MIN or MAX
  // Only when a term is a MEDIAN: its values, in no order (result() reorders them).
  mutable std::vector<std::vector<double>> values_;
  bool extremes_in_use_ = false;
  bool values_in_use_ = false;
  bool only_sums_ = true;  // every term is a kSum or a kAvg
};

}  // namespace data
