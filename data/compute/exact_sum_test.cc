// Exact sums against sums worked out here in exact integer arithmetic: cancellation, many
// tenths, huge and tiny magnitudes, ties, negative zero, sums beyond the double range, and
// the same bits whatever the order and the split into merged partial sums.
#include "data/compute/exact_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data/compute/exact_reference.h"

namespace data {

namespace {

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The least subnormal is 2^-1074, the place of the wide accumulator's last bit, so cases using it
// reach the bottom of that accumulator.
constexpr double kTiny = std::numeric_limits<double>::denorm_min();
// The spacing of doubles just below the top of the range: kMax is (2^53 - 1) * 2^971. Adding half
// of it lands midway between kMax and 2^1024, and the even neighbour is 2^1024, so the tie rounds
// to infinity.
const double kMaxUlp = std::ldexp(1.0, 971);

double sum_of(const std::vector<double>& values) {
  ExactSum s;
  for (double v : values) s.add(v);
  return s.value();
}

// Same double, bit for bit (so -0 is not +0, and any NaN is a NaN).
void expect_same(double expected, double actual, const std::string& what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
  } else {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(actual))
        << what << ": expected " << expected << ", got " << actual;
  }
}

std::vector<double> repeated(double v, int n) { return std::vector<double>(n, v); }

// 1 + 2^-52, then values 2^71 times that, whose sum passes 2^126 times 2^-52.
std::vector<double> outgrowing(double sign) {
  // The mantissa 2^52 + 1 is odd, so the first value pins the small sum's last bit at 2^-52. Each
  // later value sits exactly 71 bits above it, the farthest add() still takes inline, and counts
  // for about 2^123 there. The eighth brings the sum past 2^126 and makes it spill, and the last
  // four go straight into the wide accumulator.
  double odd = 1 + std::ldexp(1.0, -52);
  std::vector<double> v = {odd};
  for (int i = 0; i < 12; ++i) v.push_back(sign * std::ldexp(odd, 71));
  return v;
}

TEST(ExactSum, GivesTheDoubleNearestTheExactSum) {
  struct Case {
    std::string name;
    std::vector<double> values;
    double expected;
  };
  // Expected values are written by hand where the exact result is known. For example 0.1 + 0.2 -
  // 0.3, taken as the doubles they really are, leaves exactly 2^-55 and not zero. The 2^-300 in
  // the tie cases lies far below the 53 bits kept, so it changes the result only if rounding still
  // sees it.
  std::vector<Case> cases = {
      {"nothing", {}, 0.0},
      {"cancellation", {1e16, 1, -1e16}, 1},
      {"cancellation the other way", {1, 1e16, -1e16}, 1},
      {"ten tenths", repeated(0.1, 10), 1},
      {"a thousand tenths", repeated(0.1, 1000), 100},
      {"two decimals", {0.01, 0.02, 0.03, -0.06}, exact_sum_of({0.01, 0.02, 0.03, -0.06})},
      {"tenths that do not cancel", {0.1, 0.2, -0.3}, std::ldexp(1.0, -55)},
      {"huge and tiny", {1e308, 1e-308, -1e308}, 1e-308},
      {"tiny subnormals", {kTiny, kTiny, kTiny}, 3 * kTiny},
      {"subnormal cancellation", {kTiny, 1.0, -1.0, -2 * kTiny}, -kTiny},
      {"a tie goes to even, down", {1, std::ldexp(1.0, -53)}, 1},
      {"a tie goes to even, up",
       {1 + std::ldexp(1.0, -52), std::ldexp(1.0, -53)},
       1 + std::ldexp(1.0, -51)},
      {"just above a tie",
       {1, std::ldexp(1.0, -53), std::ldexp(1.0, -300)},
       1 + std::ldexp(1.0, -52)},
      {"just below a tie", {1, std::ldexp(1.0, -53), -std::ldexp(1.0, -300)}, 1},
      {"a small sum that outgrows its 128 bits", outgrowing(1), exact_sum_of(outgrowing(1))},
      {"the same, negative", outgrowing(-1), exact_sum_of(outgrowing(-1))},
      {"an overflow it comes back from", {kMax, kMax, -kMax}, kMax},
      {"beyond the range", {kMax, kMax}, kInf},
      {"beyond the range, negative", {-kMax, -kMax, 1}, -kInf},
      {"half an ulp above the largest: a tie, to even", {kMax, kMaxUlp / 2}, kInf},
      {"just under that tie", {kMax, kMaxUlp / 2, -kTiny}, kMax},
      {"extremes cancel", {kMax, kTiny, -kMax, kTiny}, 2 * kTiny},
      {"negative zero", {-0.0}, -0.0},
      {"negative zeros", {-0.0, -0.0}, -0.0},
      {"zeros of both signs", {-0.0, 0.0}, 0.0},
      {"an exact zero", {-1.5, 1.5}, 0.0},
      {"an infinity", {1, kInf, -kMax}, kInf},
      {"a negative infinity", {-kInf, kMax, kMax}, -kInf},
      {"infinities of both signs", {kInf, -kInf}, std::nan("")},
      {"a NaN", {1, std::nan("")}, std::nan("")},
  };
  for (const Case& c : cases) {
    expect_same(c.expected, sum_of(c.values), c.name);
    bool finite =
        std::all_of(c.values.begin(), c.values.end(), [](double v) { return std::isfinite(v); });
    // Checks the table itself against the reference. Only the inputs have to be finite, so sums
    // that overflow to infinity are checked too; expected zeros are left to the comparison above.
    if (finite && c.expected != 0) expect_same(exact_sum_of(c.values), c.expected, c.name);
  }
}

// Sets of values, each with a name, made from a fixed seed.
std::vector<std::pair<std::string, std::vector<double>>> random_sets() {
  // The generator is local and seeded alike on each call, so both tests that use these sets see
  // the same values. The sets draw from it in turn: adding or resizing one changes the values of
  // those after it.
  std::mt19937_64 random(20261225);
  std::vector<std::pair<std::string, std::vector<double>>> sets;
  auto make = [&](const std::string& name, int n, auto value) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(value());
    sets.emplace_back(name, std::move(v));
  };
  // Whole cents divided by 100 give amounts from -100,000.00 to 1,000,000.00, most of which have
  // no exact binary form.
  std::uniform_int_distribution<std::int64_t> cents(-10'000'000, 100'000'000);
  make("sales with two decimals", 5000, [&] { return static_cast<double>(cents(random)) / 100; });
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uniform_int_distribution<int> exponent(-1074, 1023);
  make("any magnitude", 3000, [&] { return std::ldexp(unit(random), exponent(random)); });
  std::uniform_int_distribution<int> near(-40, 40);
  make("nearby magnitudes", 3000, [&] { return std::ldexp(unit(random), near(random)); });
  std::vector<double> cancelling;
  for (int i = 0; i < 1000; ++i) {
    // Halving the exponent keeps it between -537 and 511, well away from both ends of the range,
    // so what a pair leaves is not lost to underflow.
    double v = std::ldexp(unit(random), exponent(random) / 2);
    cancelling.push_back(v);
    // One or two units in the last place away from -v, so each pair cancels all but its lowest
    // bits.
    cancelling.push_back(-v * (1 + std::ldexp(1.0, -52)));
  }
  sets.emplace_back("nearly cancelling pairs", std::move(cancelling));
  std::uniform_int_distribution<int> top(1010, 1023);
  // No value is negative and they average about 2^1020, so 2000 of them add up far beyond the
  // largest double and the rounded sum is infinity.
  make("near the top of the range", 2000,
       [&] { return std::ldexp(unit(random) + 1, top(random)); });
  return sets;
}

TEST(ExactSum, MatchesExactArithmeticOnRandomValues) {
  for (const auto& [name, values] : random_sets()) {
    expect_same(exact_sum_of(values), sum_of(values), name);
  }
}

TEST(ExactSum, GivesTheSameBitsForAnyOrderAndSplit) {
  std::mt19937_64 random(7);
  for (const auto& [name, given] : random_sets()) {
    double whole = sum_of(given);
    std::vector<double> values = given;
    for (int round = 0; round < 5; ++round) {
      std::shuffle(values.begin(), values.end(), random);
      expect_same(whole, sum_of(values), name + ", shuffled");
      // Partial sums over random pieces (some empty, some of one value), merged in
      // order, and each into a sum that already holds values.
      std::uniform_int_distribution<std::size_t> cut(0, values.size());
      std::vector<std::size_t> cuts = {0, values.size()};
      for (int i = 0; i < 8; ++i) cuts.push_back(cut(random));
      // A repeated cut makes an empty piece, and the next line makes a piece of one value, held
      // within the end of the values.
      cuts.push_back(cuts[2]);
      cuts.push_back(cuts[3] == values.size() ? cuts[3] : cuts[3] + 1);
      std::sort(cuts.begin(), cuts.end());
      ExactSum merged;
      // The first value goes in directly, so merging starts from a sum that is not empty; the
      // pieces below therefore start at index 1 at the earliest, or it would count twice.
      merged.add(values[0]);
      for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        ExactSum part;
        for (std::size_t k = std::max<std::size_t>(cuts[i], 1); k < cuts[i + 1]; ++k) {
          part.add(values[k]);
        }
        merged.merge(part);
      }
      expect_same(whole, merged.value(), name + ", split");
    }
  }
}

TEST(ExactSum, MergesSmallAndWideSumsEitherWay) {
  ExactSum small_one, wide_one;
  // Quarters of 0 to 99 add up to 0.25 * 4950 = 1237.5, the figure expected below.
  for (int i = 0; i < 100; ++i) small_one.add(0.25 * i);
  wide_one.add(1e300);
  wide_one.add(1e-300);
  // Taking 1e300 away leaves only 1e-300, but a sum that has spilled stays wide.
  wide_one.add(-1e300);
  ASSERT_FALSE(small_one.wide());
  // Without these two checks the merges below could pass without ever pairing a small sum with a
  // wide one.
  ASSERT_TRUE(wide_one.wide());
  ExactSum a = small_one, b = wide_one;
  a.merge(wide_one);
  b.merge(small_one);
  expect_same(exact_sum_of({1237.5, 1e-300}), a.value(), "small then wide");
  expect_same(a.value(), b.value(), "wide then small");
  ExactSum c = wide_one;
  c.merge(wide_one);
  expect_same(2e-300, c.value(), "wide and wide");
}

TEST(ExactSum, StaysSmallForTheCommonCase) {
  EXPECT_EQ(sizeof(ExactSum), 24u);
  ExactSum sales, timestamps, mixed;
  for (int i = 0; i < 100000; ++i) {
    sales.add((i % 9999991) / 100.0 + 99999.99);
    timestamps.add(1.7e9 + i);
    // The widest spread here: 0.001 has its last bit no lower than 2^-62 and the total stays below
    // 2^46, so 108 bits are enough, within the small sum's 126.
    mixed.add(i % 2 ? 1e-3 * i : 1e9 + i);
  }
  EXPECT_FALSE(sales.wide());
  EXPECT_FALSE(timestamps.wide());
  EXPECT_FALSE(mixed.wide());
  ExactSum spread;
  // From about 2^66 down to bits near 2^-119, some 186 binary digits, more than a small sum can
  // hold.
  spread.add(1e20);
  spread.add(1e-20);
  EXPECT_TRUE(spread.wide());
}

TEST(ExactSum, CopiesAndMovesKeepTheSum) {
  ExactSum wide_one;
  wide_one.add(1e200);
  wide_one.add(3e-200);
  ExactSum copy = wide_one;
  // Changes the original after the copy: if both shared one accumulator, the copy would lose its
  // 1e200 as well.
  wide_one.add(-1e200);
  expect_same(3e-200, wide_one.value(), "the original");
  expect_same(1e200, copy.value(), "the copy");
  ExactSum moved = std::move(copy);
  expect_same(1e200, moved.value(), "moved");
  // Assigns to a sum that was moved from, which must be empty and usable again. The next line then
  // replaces the wide accumulator in moved, and copy must keep its own.
  copy = moved;
  moved = std::move(wide_one);
  expect_same(1e200, copy.value(), "assigned");
  expect_same(3e-200, moved.value(), "move-assigned");
}

TEST(ExactSum, TermsAddUpExactlyToTheSum) {
  struct Case {
    std::string name;
    std::vector<double> values;
    std::size_t count;
  };
  std::vector<Case> cases = {
      {"zero", {1, -1}, 0},
      {"one double", {0.5, 0.25}, 1},
      {"cancellation", {1e16, 1, -1e16}, 1},
      {"two apart", {1e100, 1}, 2},
      {"three apart", {1e200, 1, 1e-200}, 3},
  };
  for (const Case& c : cases) {
    ExactSum s;
    for (double v : c.values) s.add(v);
    std::vector<double> terms;
    ASSERT_TRUE(s.terms(terms)) << c.name;
    ASSERT_EQ(c.count, terms.size()) << c.name;
    // The first term is the double nearest the whole sum, so it must equal value() bit for bit.
    if (!terms.empty()) expect_same(s.value(), terms[0], c.name);
    // Minus the terms, the sum is exactly zero.
    for (double t : terms) s.add(-t);
    expect_same(0.0, s.value(), c.name + " less its terms");
  }
  // The accumulator holds 2 * kMax exactly, yet its nearest double is infinity, so no finite terms
  // can be given. The vector starts with an element to show that a failure empties it.
  ExactSum over;
  over.add(kMax);
  over.add(kMax);
  std::vector<double> terms = {1};
  EXPECT_FALSE(over.terms(terms));
  EXPECT_TRUE(terms.empty());
}

}  // namespace

}  // namespace data
