// The choice of points to draw: every point up to the capacity, then a spread-out choice
// of that many, in row order, the same for any order of the rows and any split.
#include "data/compute/point_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

namespace data {

namespace {

// Row id's point: x is the id, the first series' y its square, the second a gap on every
// third row.
void add_row(PointChoice& c, std::uint64_t id) {
  double x = static_cast<double>(id);
  std::optional<double> ys[2] = {x * x, id % 3 == 0 ? std::nullopt : std::optional(-x)};
  c.add(id, x, ys);
}

void expect_points_of_their_rows(const PointChoice::Chosen& chosen) {
  ASSERT_EQ(2u, chosen.ys.size());
  for (std::size_t i = 0; i < chosen.ids.size(); ++i) {
    double x = static_cast<double>(chosen.ids[i]);
    EXPECT_EQ(x, chosen.xs[i]);
    EXPECT_EQ(x * x, chosen.ys[0][i]);
    EXPECT_EQ(chosen.ids[i] % 3 == 0 ? std::nullopt : std::optional(-x), chosen.ys[1][i]);
  }
}

TEST(PointChoice, KeepsEveryPointUpToTheCapacityInRowOrder) {
  PointChoice c(2, 5);
  for (std::uint64_t id : {4, 1, 3, 2, 5}) add_row(c, id);
  PointChoice::Chosen chosen = c.take();
  EXPECT_EQ((std::vector<std::uint64_t>{1, 2, 3, 4, 5}), chosen.ids);
  expect_points_of_their_rows(chosen);
  EXPECT_EQ(5u, c.seen());
  // A point with fewer values than series has gaps for the rest.
  PointChoice short_one(2, 5);
  std::optional<double> one[1] = {7.0};
  short_one.add(1, 2, one);
  EXPECT_EQ(std::nullopt, short_one.take().ys[1][0]);
  PointChoice none(2, 0);
  add_row(none, 1);
  EXPECT_TRUE(none.take().ids.empty());
  EXPECT_EQ(1u, none.seen());
}

TEST(PointChoice, ChoosesTheSamePointsForAnyOrderAndSplit) {
  const std::uint64_t rows = 50000;
  const std::size_t capacity = 1000;
  PointChoice in_order(2, capacity);
  for (std::uint64_t id = 1; id <= rows; ++id) add_row(in_order, id);
  PointChoice::Chosen whole = in_order.take();
  ASSERT_EQ(capacity, whole.ids.size());
  EXPECT_TRUE(std::is_sorted(whole.ids.begin(), whole.ids.end()));
  expect_points_of_their_rows(whole);
  // Spread over the rows: each tenth of them has about a tenth of the points.
  std::vector<int> tenths(10, 0);
  for (std::uint64_t id : whole.ids) ++tenths[(id - 1) * 10 / rows];
  for (int n : tenths) {
    EXPECT_GT(n, 60);
    EXPECT_LT(n, 140);
  }

  std::mt19937_64 random(11);
  std::vector<std::uint64_t> ids(rows);
  for (std::uint64_t i = 0; i < rows; ++i) ids[i] = i + 1;
  for (int round = 0; round < 4; ++round) {
    std::shuffle(ids.begin(), ids.end(), random);
    // Partial choices over random pieces, merged in a random order.
    std::vector<PointChoice> parts;
    std::uniform_int_distribution<std::size_t> length(0, 8000);
    for (std::size_t at = 0; at < ids.size();) {
      parts.emplace_back(2, capacity);
      std::size_t end = std::min(ids.size(), at + length(random));
      for (; at < end; ++at) add_row(parts.back(), ids[at]);
    }
    std::shuffle(parts.begin(), parts.end(), random);
    PointChoice merged(2, capacity);
    for (const PointChoice& part : parts) merged.merge(part);
    EXPECT_EQ(rows, merged.seen());
    PointChoice::Chosen chosen = merged.take();
    EXPECT_EQ(whole.ids, chosen.ids) << round;
    EXPECT_EQ(whole.xs, chosen.xs) << round;
    EXPECT_EQ(whole.ys, chosen.ys) << round;
  }
}

}  // namespace

}  // namespace data
