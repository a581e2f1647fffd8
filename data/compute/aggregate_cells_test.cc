// The cells of aggregates: each term's result over the values given, the same when the
// values are split between cells merged afterwards.
#include "data/compute/aggregate_cells.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace data {

namespace {

using Op = ExpressionOp;

std::string shown(const Value& v) {
  if (v.kind == Value::kMissing) return "missing: " + std::string(missing_reason(v.why));
  return number_text(v.number);
}

TEST(AggregateCells, GivesEachAggregateOfItsValuesWhetherMergedOrNot) {
  const std::vector<Op> ops = {Op::kSum,   Op::kAvg,      Op::kMinOf, Op::kMaxOf,
                               Op::kCount, Op::kCountAll, Op::kMedian};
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
  const std::string want[] = {"5", "1", "-3", "7.4", "5", "5", "0.2"};
  const std::string empty[] = {"missing: an aggregate of no value",
                               "missing: an aggregate of no value",
                               "missing: an aggregate of no value",
                               "missing: an aggregate of no value",
                               "0",
                               "0",
                               "missing: an aggregate of no value"};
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

// The middle value, of an even count the two middle ones added and halved with one
// rounding: without overflow for the largest doubles, and below the normal range halving
// the exact sum (a/2 + b/2 would round twice: 1 ulp rather than 2).
TEST(AggregateCells, TheMedianIsTheMiddleValueRoundedOnce) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  struct Case {
    std::vector<double> values;
    double median;
  };
  const Case cases[] = {
      {{5}, 5},
      {{3, 1, 2}, 2},
      {{4, 1, 3, 2}, 2.5},
      {{0.2, 0.1}, 0.15000000000000002},
      {{1e308, 1.7e308}, 1.35e308},
      {{-1.7e308, -1e308, 7}, -1e308},
      {{-1.7976931348623157e308, -1.7976931348623157e308}, -1.7976931348623157e308},
      {{tiny, 2 * tiny}, 2 * tiny},
      {{-1, 1, 1e300, -1e300}, 0},
  };
  for (const Case& c : cases) {
    std::vector<double> values = c.values;
    EXPECT_EQ(median_of(values), c.median) << c.values.size() << " values from " << c.values[0];
  }
}

// A MEDIAN keeps its values: merged cells give the median of all of them, whatever the
// order, -0 shows as 0, and no sum or extreme from elsewhere can give one.
TEST(AggregateCells, AMedianKeepsItsValues) {
  AggregateCells a({Op::kMedian, Op::kSum}), b({Op::kMedian, Op::kSum});
  a.add_category();
  b.add_category();
  b.add_category();
  for (double v : {9.0, 1.0}) a.add(0, 0, v);
  for (double v : {4.0, 2.0, 7.0}) b.add(1, 0, v);
  b.add(0, 0, -0.0);
  EXPECT_EQ(shown(b.result(0, 0)), "0");
  a.merge(0, b, 1);
  EXPECT_EQ(shown(a.result(0, 0)), "4");
  EXPECT_EQ(a.count(0, 0), 5u);
  EXPECT_TRUE(a.add_aggregate(0, 1, 0, Sum{}, 0));
  EXPECT_EQ(a.count(0, 0), 5u);
  // A median computed elsewhere comes as its two middle values, whose middle is the same,
  // rounded once.
  AggregateCells c({Op::kMedian, Op::kMedian, Op::kMedian});
  c.add_category();
  EXPECT_TRUE(c.add_aggregate(0, 0, 4, Sum{}, 0.1, 0.2));
  EXPECT_TRUE(c.add_aggregate(0, 1, 3, Sum{}, 5, 5));
  EXPECT_TRUE(c.add_aggregate(0, 2, 0, Sum{}, 0, 0));
  std::vector<double> pair = {0.2, 0.1};
  EXPECT_EQ(c.result(0, 0).number, median_of(pair));
  EXPECT_EQ(shown(c.result(0, 1)), "5");
  EXPECT_EQ(c.count(0, 0), 4u);
  EXPECT_EQ(c.result(0, 2).kind, Value::kMissing);
  AggregateCells d({Op::kAdd});
  d.add_category();
  EXPECT_FALSE(d.add_aggregate(0, 0, 3, Sum{}, 0));
  EXPECT_EQ(term_keeps(Op::kMedian), TermKeeps::kValues);
  EXPECT_EQ(term_keeps(Op::kAdd), TermKeeps::kNone);
}

}  // namespace

}  // namespace data
