// The least-squares fit: when there is a line and an r^2, their values worked out by hand,
// and lines far from zero against the exact least-squares line worked out in exact integer
// arithmetic (timestamps, x near 1e8, 1e12 and 1e15, and thousands of fits of a few points
// near 1.1e12, 1.7e9 and 1e15), the same bits whatever the order of the points and the
// split into merged partials.
#include "data/compute/least_squares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/compute/exact_reference.h"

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

namespace {

struct Points {
  std::vector<double> x, y;
};

Fit fit_of(const Points& p) {
  LeastSquares f;
  for (std::size_t i = 0; i < p.x.size(); ++i) f.add(p.x[i], p.y[i]);
  return f.fit();
}

// The exact least-squares line, each of a, b and r^2 rounded from exact values.
struct ExactLine {
  double a, b, r2;
};

ExactLine exact_line(const Points& p) {
  // Each double is an integer over 2^1074; sums of products over 2^2148.
  BigInt n(p.x.size()), sx, sy, sxx, sxy, syy;
  for (std::size_t i = 0; i < p.x.size(); ++i) {
    BigInt x = BigInt::of_double(p.x[i]), y = BigInt::of_double(p.y[i]);
    sx = sx + x;
    sy = sy + y;
    sxx = sxx + x * x;
    sxy = sxy + x * y;
    syy = syy + y * y;
  }
  BigInt d = n * sxx - sx * sx, c = n * sxy - sx * sy, v = n * syy - sy * sy;
  double dd = d.to_double(-2148), cd = c.to_double(-2148), vd = v.to_double(-2148);
  return {(sy * d - c * sx).to_double(-3222) / (n * d).to_double(-2148), cd / dd,
          cd / dd * (cd / vd)};
}

// Within 1e-9 relative, or 1e-9 times scale for an expected value near zero.
void expect_near(double expected, double actual, double scale, const std::string& what) {
  EXPECT_LE(std::abs(expected - actual), 1e-9 * std::max(std::abs(expected), scale))
      << what << ": expected " << expected << ", got " << actual;
}

TEST(LeastSquares, FindsExactLinesFarFromZero) {
  struct Case {
    std::string name;
    Points points;
    double a, b;
  };
  std::vector<Case> cases;
  Points timestamps;
  for (int i = 0; i < 1000; ++i) {
    timestamps.x.push_back(1.7e9 + i);
    timestamps.y.push_back(2 * i + 5);
  }
  cases.push_back({"timestamps", timestamps, -3399999995, 2});
  cases.push_back(
      {"three points near 1e8", {{1e8, 1e8 + 1, 1e8 + 2}, {3e8 - 7, 3e8 - 4, 3e8 - 1}}, -7, 3});
  cases.push_back(
      {"near -1e12, falling", {{-1e12, -1e12 + 0.5, -1e12 + 1.5}, {10, 9.5, 8.5}}, -1e12 + 10, -1});
  for (const Case& c : cases) {
    Fit f = fit_of(c.points);
    ASSERT_TRUE(f.a && f.b && f.r2) << c.name;
    EXPECT_EQ(c.a, *f.a) << c.name;
    EXPECT_EQ(c.b, *f.b) << c.name;
    EXPECT_EQ(1.0, *f.r2) << c.name;
    EXPECT_EQ(c.points.x.size(), f.n) << c.name;
    ExactLine e = exact_line(c.points);
    expect_near(e.a, c.a, 0, c.name + ": the reference's a");
    expect_near(e.b, c.b, 0, c.name + ": the reference's b");
  }
}

// Noisy data at an offset, with a small range: the line within 1e-9 of the exact one.
TEST(LeastSquares, MatchesExactArithmeticOnOffsetData) {
  std::mt19937_64 random(20261225);
  std::uniform_int_distribution<int> step(0, 400);
  std::uniform_real_distribution<double> noise(-1, 1);
  struct Offset {
    std::string name;
    double x0, y0, x_step, slope, noise;
  };
  std::vector<Offset> offsets = {
      {"timestamps with noise", 1.7e9, 100, 1, 0.5, 3},
      {"x near 1e8", 1e8, -50, 0.01, -4, 0.1},
      {"x near 1e12", 1e12, 1e12, 0.25, 1, 0.5},
      {"x and y near 1e15, range 1", 1e15, 1e15, 1.0 / 400, 0, 0},
      {"x near -1e15, y near 1e15", -1e15, 1e15, 1, 3, 8},
      {"near zero", 0, 0, 1e-3, 2, 1e-3},
      {"a line through zero", 1e9, 0, 1, 0, 1},
  };
  for (const Offset& o : offsets) {
    Points p;
    for (int i = 0; i < 300; ++i) {
      double dx = o.x_step * step(random);
      p.x.push_back(o.x0 + dx);
      double y = o.y0 + o.slope * dx + o.noise * noise(random);
      // Near 1e15 a range of 1 leaves 8 doubles: y is one of the two ends, at random.
      if (o.x_step * 400 == 1) y = o.y0 + (noise(random) > 0 ? 1 : 0);
      p.y.push_back(y);
    }
    Fit f = fit_of(p);
    ExactLine e = exact_line(p);
    ASSERT_TRUE(f.a && f.b && f.r2) << o.name;
    expect_near(e.a, *f.a, 1, o.name + ": a");
    expect_near(e.b, *f.b, 0, o.name + ": b");
    expect_near(e.r2, *f.r2, 0, o.name + ": r2");
    EXPECT_GE(*f.r2, 0) << o.name;
    EXPECT_LE(*f.r2, 1) << o.name;
  }
}

// Few points whose x and y lie at one large offset, y about x plus a little: the slope is
// about 1, and its rounding times the mean x is far more than 1e-9 of the intercept, so the
// intercept must not come from the rounded slope alone.
TEST(LeastSquares, FindsTheExactInterceptOfFewPointsFarFromZero) {
  Points three = {{1099512252700, 1099512401491, 1099511771019}, {}};
  for (double x : three.x) three.y.push_back(x + 5);
  three.y[0] = three.x[0] + 5.0005;
  Fit f = fit_of(three);
  ASSERT_TRUE(f.a && f.b && f.r2);
  ExactLine e = exact_line(three);
  EXPECT_EQ(-269.2558977638449, e.a);
  EXPECT_EQ(-269.2558977638449, *f.a);
  expect_near(e.b, *f.b, 1, "three points: b");
  expect_near(e.r2, *f.r2, 1, "three points: r2");

  std::mt19937_64 random(20270104);
  std::uniform_int_distribution<int> count(2, 8);
  std::uniform_int_distribution<int> spread(0, 1000000);
  std::uniform_int_distribution<int> hundredths(-500, 500);
  struct Offset {
    std::string name;
    double x0, x_unit;
  };
  const Offset offsets[] = {
      {"x and y near 1.1e12", 1099511627776, 1},       {"x and y near 1.7e9", 1.7e9, 1},
      {"x and y near 1.7e9, fractions", 1.7e9, 0.001}, {"x and y near -1e15", -1e15, 1},
      {"x and y near 1e15, range 1", 1e15, 1e-6},
  };
  for (const Offset& o : offsets) {
    for (int round = 0; round < 1000; ++round) {
      Points p;
      int n = count(random);
      for (int i = 0; i < n; ++i) {
        double x = o.x0 + o.x_unit * spread(random);
        p.x.push_back(x);
        p.y.push_back(x + 5 + o.x_unit * hundredths(random) / 100);
      }
      Fit line = fit_of(p);
      if (!line.a) continue;  // every x equal
      ASSERT_TRUE(line.b && line.r2) << o.name << " " << round;
      ExactLine exact = exact_line(p);
      std::string what = o.name + " #" + std::to_string(round);
      expect_near(exact.a, *line.a, 1, what + ": a");
      expect_near(exact.b, *line.b, 1, what + ": b");
      expect_near(exact.r2, *line.r2, 1, what + ": r2");
    }
  }
}

TEST(LeastSquares, LeavesOutWhatTheDataCannotGive) {
  struct Case {
    std::string name;
    Points points;
    bool line, r2;
  };
  std::vector<Case> cases = {
      {"no point", {}, false, false},
      {"one point", {{1}, {2}}, false, false},
      {"all at one x", {{5, 5, 5}, {1, 2, 3}}, false, false},
      {"every y equal", {{1, 2, 3}, {4, 4, 4}}, true, false},
      {"squares beyond the double range", {{1e200, 2e200}, {1, 2}}, false, false},
  };
  for (const Case& c : cases) {
    Fit f = fit_of(c.points);
    EXPECT_EQ(c.points.x.size(), f.n) << c.name;
    EXPECT_EQ(c.line, f.a.has_value()) << c.name;
    EXPECT_EQ(c.line, f.b.has_value()) << c.name;
    EXPECT_EQ(c.r2, f.r2.has_value()) << c.name;
  }
  Fit flat = fit_of({{1, 2, 3}, {4, 4, 4}});
  EXPECT_EQ(4, *flat.a);
  EXPECT_EQ(0, *flat.b);
}

TEST(LeastSquares, GivesTheSameBitsForAnyOrderAndSplit) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> unit(0, 1);
  Points p;
  for (int i = 0; i < 2000; ++i) {
    p.x.push_back(1.7e9 + std::round(unit(random) * 86400 * 100) / 100);
    p.y.push_back(std::round(unit(random) * 1e8) / 100 + 1e3 * (p.x.back() - 1.7e9));
  }
  Fit whole = fit_of(p);
  ASSERT_TRUE(whole.a && whole.b && whole.r2);
  std::vector<std::size_t> order(p.x.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto bits = [](std::optional<double> v) { return std::bit_cast<std::uint64_t>(*v); };
  for (int round = 0; round < 5; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    std::uniform_int_distribution<std::size_t> length(0, 300);
    LeastSquares merged;
    for (std::size_t at = 0; at < order.size();) {
      LeastSquares part;
      std::size_t end = std::min(order.size(), at + length(random));
      for (; at < end; ++at) part.add(p.x[order[at]], p.y[order[at]]);
      merged.merge(part);
    }
    Fit f = merged.fit();
    EXPECT_EQ(whole.n, f.n);
    EXPECT_EQ(bits(whole.a), bits(f.a)) << round;
    EXPECT_EQ(bits(whole.b), bits(f.b)) << round;
    EXPECT_EQ(bits(whole.r2), bits(f.r2)) << round;
  }
}

}  // namespace

}  // namespace data
