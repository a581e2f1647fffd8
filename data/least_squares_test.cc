// The running least-squares fit: when there is a line and an r^2, and their values worked
// out by hand.
#include "data/least_squares.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace data {

namespace {

struct Case {
  const char* what;
  std::vector<std::pair<double, double>> points;
  std::optional<double> a, b, r2;
};

TEST(LeastSquares, LinesAndTheirAbsence) {
  const Case cases[] = {
      {"no point", {}, {}, {}, {}},
      {"one point", {{1, 2}}, {}, {}, {}},
      {"all at one x", {{3, 1}, {3, 5}, {3, 2}}, {}, {}, {}},
      {"every y equal: a line, no r2", {{1, 7}, {2, 7}, {5, 7}}, 7, 0, {}},
      {"an exact line", {{1, 3}, {2, 5}, {3, 7}}, 1, 2, 1},
      // n=4, Sx=10, Sy=10, Sxy=29, Sxx=30, Syy=30: b = 16/20, a = (10-8)/4, r2 = 256/400.
      {"scattered", {{1, 1}, {2, 3}, {3, 2}, {4, 4}}, 0.5, 0.8, 0.64},
  };
  for (const Case& c : cases) {
    LeastSquares line;
    for (auto [x, y] : c.points) line.add(x, y);
    Fit f = line.fit();
    EXPECT_EQ(f.n, c.points.size()) << c.what;
    // These stop the test on a mismatch, because the checks below dereference both sides and
    // reading an empty optional is undefined behaviour.
    ASSERT_EQ(f.a.has_value(), c.a.has_value()) << c.what;
    ASSERT_EQ(f.b.has_value(), c.b.has_value()) << c.what;
    ASSERT_EQ(f.r2.has_value(), c.r2.has_value()) << c.what;
    if (c.a) {
      EXPECT_DOUBLE_EQ(*f.a, *c.a) << c.what;
    }
    if (c.b) {
      EXPECT_DOUBLE_EQ(*f.b, *c.b) << c.what;
    }
    if (c.r2) {
      EXPECT_DOUBLE_EQ(*f.r2, *c.r2) << c.what;
    }
  }
}

}  // namespace

}  // namespace data
