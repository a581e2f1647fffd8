// The cells of aggregates: each term's result over the values given, the same when the
// values are split between cells merged afterwards.
#include "data/compute/aggregate_cells.h"

#include <gtest/gtest.h>

#include <string>

namespace data {

namespace {

using Op = ExpressionOp;

std::string shown(const Value& v) {
  if (v.kind == Value::kMissing) return "missing: " + std::string(missing_reason(v.why));
  return number_text(v.number);
}

TEST(AggregateCells, GivesEachAggregateOfItsValuesWhetherMergedOrNot) {
  const std::vector<Op> ops = {Op::kSum,   Op::kAvg,   Op::kMinOf,
                               Op::kMaxOf, Op::kCount, Op::kCountAll};
  const double values[] = {0.1, 0.2, -3, 0.3, 7.4};
  // Category 0 takes the values, category 1 none; split into two halves merged in order.
  AggregateCells whole(ops), first(ops), second(ops);
  for (AggregateCells* c : {&whole, &first, &second}) {
    c->add_category();
    c->add_category();
  }
  for (std::size_t i = 0; i < std::size(values); ++i) {
    for (std::size_t t = 0; t < ops.size(); ++t) {
      whole.add(0, t, values[i]);
      (i < 2 ? first : second).add(0, t, values[i]);
    }
  }
  first.merge(0, second, 0);
  first.merge(1, second, 1);
  const std::string want[] = {"5", "1", "-3", "7.4", "5", "5"};
  const std::string empty[] = {"missing: an aggregate of no value",
                               "missing: an aggregate of no value",
                               "missing: an aggregate of no value",
                               "missing: an aggregate of no value",
                               "0",
                               "0"};
  for (std::size_t t = 0; t < ops.size(); ++t) {
    EXPECT_EQ(shown(whole.result(0, t)), want[t]) << t;
    EXPECT_EQ(shown(first.result(0, t)), want[t]) << t;
    EXPECT_EQ(shown(whole.result(1, t)), empty[t]) << t;
    EXPECT_EQ(shown(first.result(1, t)), empty[t]) << t;
  }
}

TEST(AggregateCells, SumsBeyondTheDoubleRangeHaveNoValue) {
  AggregateCells cells({Op::kSum, Op::kAvg, Op::kMaxOf});
  cells.add_category();
  for (std::size_t t = 0; t < 3; ++t) {
    cells.add(0, t, 1e308);
    cells.add(0, t, 1e308);
  }
  EXPECT_EQ(shown(cells.result(0, 0)), "missing: not a finite number");
  EXPECT_EQ(shown(cells.result(0, 1)), "missing: not a finite number");
  EXPECT_EQ(shown(cells.result(0, 2)), "1e+308");
}

}  // namespace

}  // namespace data
