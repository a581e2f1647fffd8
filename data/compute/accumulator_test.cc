// The accumulators of each kind, fed values directly: how categories form and keep their
// order, which slices stay, make Other or are left out, and what the points and fits hold.
#include "data/compute/accumulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace data {

namespace {

using Values = std::vector<std::optional<double>>;
const std::nullopt_t gap = std::nullopt;

struct Finished {
  bool ok = false;
  GraphNumbers numbers;
  std::vector<std::string> warnings;
  std::string problem;
};

Finished finish(Accumulator& a, bool strict = false) {
  Finished f;
  f.ok = a.finish(
      f.numbers, strict, [&](std::string_view w) { f.warnings.emplace_back(w); }, f.problem);
  return f;
}

// A grouped accumulator over one series, fed texts (or numbers, for entries written #N).
Finished grouped(const std::vector<std::pair<std::string, std::optional<double>>>& rows) {
  auto a = make_accumulator(Accumulation::kGroupedSums, 1, true, {});
  for (const auto& [x, y] : rows) {
    Value v = x[0] == '#' ? Value::of_number(std::stod(x.substr(1))) : Value::of_text(x);
    Values ys{y};
    a->add(a->x_value(v), ys, false);
  }
  return finish(*a);
}

TEST(GroupedSums, CategoriesAndTheirOrder) {
  // Numbers merge by value (0 and -0 too) and ascend.
  Finished numbers = grouped({{"#2", 1}, {"-0", 2}, {"02", 3}, {"#0", 4}, {"#10", gap}});
  EXPECT_EQ(numbers.numbers.grouped.category_kind, CategoryKind::kNumber);
  EXPECT_EQ(numbers.numbers.grouped.labels, (std::vector<std::string>{"0", "2", "10"}));
  EXPECT_EQ(numbers.numbers.grouped.values[0], (Values{6, 4, gap}));

  // One text that is no number makes every category a text, in the order they first
  // appeared, the earlier numbers as they were written.
  Finished texts = grouped({{"02", 1}, {"b", 2}, {"2", 3}, {"02", 4}, {"#1", 5}});
  EXPECT_EQ(texts.numbers.grouped.category_kind, CategoryKind::kText);
  EXPECT_EQ(texts.numbers.grouped.labels, (std::vector<std::string>{"02", "b", "2", "1"}));
  EXPECT_EQ(texts.numbers.grouped.values[0], (Values{5, 2, 3, 5}));
  EXPECT_TRUE(texts.warnings.empty());
}

TEST(PointsAndFits, PointsAsTheyComeAndAFitPerSeries) {
  std::vector<std::pair<double, Values>> points;
  auto on_point = [&](const Point& p) { points.emplace_back(p.x, Values(p.y.begin(), p.y.end())); };
  const std::vector<std::pair<double, Values>> rows = {{1, {1, 4}}, {2, {3, gap}}, {3, {5, gap}}};
  for (Accumulation kind : {Accumulation::kPoints, Accumulation::kPointsAndFits}) {
    points.clear();
    auto a = make_accumulator(kind, 2, true, on_point);
    EXPECT_EQ(a->x_value(Value::of_text("x")).kind, Value::kMissing);
    EXPECT_EQ(a->x_value(Value::of_text("2.5")).number, 2.5);
    for (const auto& [x, y] : rows) a->add(Value::of_number(x), y, false);
    Finished f = finish(*a);
    EXPECT_EQ(points, rows);
    if (kind == Accumulation::kPoints) {
      EXPECT_TRUE(f.numbers.fits.empty());
      continue;
    }
    ASSERT_EQ(f.numbers.fits.size(), 2u);
    EXPECT_EQ(f.numbers.fits[0].n, 3u);
    EXPECT_DOUBLE_EQ(*f.numbers.fits[0].b, 2);
    // The second series has one point of its own: no line.
    EXPECT_EQ(f.numbers.fits[1].n, 1u);
    EXPECT_FALSE(f.numbers.fits[1].a || f.numbers.fits[1].b || f.numbers.fits[1].r2);
  }
}

using Slices = std::vector<std::tuple<std::string, double, bool>>;

Finished pie(const std::vector<std::tuple<std::string, std::optional<double>, bool>>& rows,
             bool strict = false) {
  auto a = make_accumulator(Accumulation::kSlices, 1, true, {});
  for (const auto& [label, size, exploded] : rows) {
    Values ys{size};
    a->add(Value::of_text(label), ys, exploded);
  }
  return finish(*a, strict);
}

Slices slices_of(const Finished& f) {
  Slices s;
  for (const PieSlice& p : f.numbers.slices) s.emplace_back(p.label, p.size, p.exploded);
  return s;
}

TEST(PieSlices, TenStayWithoutOther) {
  std::vector<std::tuple<std::string, std::optional<double>, bool>> rows;
  Slices expected;
  for (int i = 1; i <= 10; ++i) {
    rows.emplace_back("s" + std::to_string(i), i, false);
    expected.emplace_back("s" + std::to_string(i), i, false);
  }
  // A slice explodes once any of its rows does, even one without a size.
  rows.emplace_back("s3", gap, true);
  std::get<2>(expected[2]) = true;
  EXPECT_EQ(slices_of(pie(rows)), expected);

  // An eleventh: the nine largest stay, the two smallest (s1 and s2) make Other, not
  // exploded since neither is.
  rows.emplace_back("s11", 11, false);
  Slices eleven(expected.begin() + 2, expected.end());
  eleven.emplace_back("s11", 11, false);
  eleven.emplace_back("Other", 3, false);
  EXPECT_EQ(slices_of(pie(rows)), eleven);
}

// A pie over groups a database added up, each with what it decided for its slice: which
// go to Other and which are exploded.
struct DecidedGroup {
  std::string label;
  double size;
  bool other, exploded;
};
Slices decided_pie(const std::vector<DecidedGroup>& groups) {
  auto a = make_accumulator(Accumulation::kSlices, 1, true, {});
  AggregateCells cells({ExpressionOp::kSum});
  for (std::size_t g = 0; g < groups.size(); ++g) {
    cells.add_category();
    cells.add(g, 0, groups[g].size);
    a->add_group(Value::of_text(groups[g].label), cells, g, {groups[g].exploded, groups[g].other});
  }
  return slices_of(finish(*a));
}

TEST(PieSlices, FromGroupsOtherAndExplodeAreAsTheDatabaseDecided) {
  // Taken as they stand, in the groups' order: Other's size is its slices' exact sum, and
  // Other is exploded as its slices say; a slice of its own named Other stays one.
  std::vector<DecidedGroup> groups = {
      {"Other", 4, false, false}, {"b", 1, true, true}, {"c", 2, false, true}};
  for (int i = 0; i < 7; ++i) groups.push_back({"s" + std::to_string(i), 10.0 + i, false, false});
  groups.push_back({"b", 0.5, true, true});  // a second group of slice b
  Slices expected = {{"Other", 4, false}, {"c", 2, true}};
  for (int i = 0; i < 7; ++i) expected.emplace_back("s" + std::to_string(i), 10 + i, false);
  expected.emplace_back("Other", 1.5, true);
  EXPECT_EQ(decided_pie(groups), expected);

  // A choice that would give more than ten slices (the database's sums rounding otherwise)
  // is made again from the exact sizes: the nine largest stay.
  groups.back().other = groups[1].other = false;
  groups.push_back({"d", 3, false, false});
  expected = {{"Other", 4, false}};
  for (int i = 0; i < 7; ++i) expected.emplace_back("s" + std::to_string(i), 10 + i, false);
  expected.emplace_back("d", 3, false);
  expected.emplace_back("Other", 3.5, true);  // b and c
  EXPECT_EQ(decided_pie(groups), expected);
}

TEST(Accumulators, RowsInNoOrderGiveTextsInByteOrder) {
  // Categories: texts in byte order (uppercase before lowercase, UTF-8 after ASCII),
  // numbers ascending as always.
  auto bars = make_accumulator(Accumulation::kGroupedSums, 1, true, {});
  for (const char* x : {"b", "\xc3\xa9", "B", "a", "b"}) {
    Values ys{1.0};
    bars->add(Value::of_text(x), ys, false);
  }
  bars->sort_texts();
  Finished grouped = finish(*bars);
  EXPECT_EQ(grouped.numbers.grouped.labels, (std::vector<std::string>{"B", "a", "b", "\xc3\xa9"}));
  EXPECT_EQ(grouped.numbers.grouped.values[0], (Values{1, 1, 2, 1}));

  // Slices: twelve of one size, come last to first; the nine first in byte order stay and
  // the rest make Other, whatever order the rows came in.
  auto a = make_accumulator(Accumulation::kSlices, 1, true, {});
  for (int i = 12; i >= 1; --i) {
    Values ys{1.0};
    a->add(Value::of_text("s" + std::to_string(100 + i)), ys, false);
  }
  a->sort_texts();
  Slices expected;
  for (int i = 1; i <= 9; ++i) expected.emplace_back("s" + std::to_string(100 + i), 1, false);
  expected.emplace_back("Other", 3, false);
  EXPECT_EQ(slices_of(finish(*a)), expected);
}

TEST(PieSlices, TheWarningNamesTenSlicesLeftOut) {
  std::vector<std::tuple<std::string, std::optional<double>, bool>> rows = {{"kept", 1, false}};
  for (int i = 1; i <= 12; ++i) rows.emplace_back("z" + std::to_string(i), 0, false);
  // A total that comes back to 0 is not above it.
  rows.emplace_back("back", 2, false);
  rows.emplace_back("back", -2, false);
  const std::string message =
      "13 slices left out, their totals not above 0: \"z1\", \"z2\", \"z3\", \"z4\", \"z5\", "
      "\"z6\", \"z7\", \"z8\", \"z9\", \"z10\" and 3 more";
  Finished f = pie(rows);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.warnings, std::vector<std::string>{message});
  EXPECT_EQ(slices_of(f), (Slices{{"kept", 1, false}}));

  Finished strict = pie(rows, true);
  EXPECT_FALSE(strict.ok);
  EXPECT_EQ(strict.problem, message);
  EXPECT_TRUE(strict.warnings.empty());
}

// Rows split into partials merged in order give what the rows added to one accumulator
// give: categories in first appearance (numbers turning to texts in a later part) and
// their count, sums, gaps, slices, Other and the explode flags.
TEST(Accumulators, MergedPartsGiveTheWhole) {
  struct Row {
    std::string x;
    std::optional<double> y;
    bool exploded;
  };
  std::vector<Row> rows;
  for (int i = 0; i < 60; ++i) {
    std::string x = i < 20 ? std::to_string(i % 7) : "k" + std::to_string(i % 13);
    std::optional<double> y = i % 5 == 0 ? std::nullopt : std::optional<double>(0.1 * i - 2);
    rows.push_back({x, y, i % 11 == 0});
  }
  for (Accumulation kind :
       {Accumulation::kGroupedSums, Accumulation::kSlices, Accumulation::kPointsAndFits}) {
    auto feed = [&](Accumulator& a, std::size_t from, std::size_t to) {
      for (std::size_t r = from; r < to; ++r) {
        Value x = kind == Accumulation::kPointsAndFits ? Value::of_number(static_cast<double>(r))
                                                       : Value::of_text(rows[r].x);
        Values ys{rows[r].y};
        a.add(a.x_value(x), ys, rows[r].exploded);
      }
    };
    auto whole = make_accumulator(kind, 1, true, {});
    feed(*whole, 0, rows.size());
    Finished want = finish(*whole);
    for (std::size_t size : {1, 3, 7, 25}) {
      auto merged = make_accumulator(kind, 1, true, {});
      for (std::size_t at = 0; at < rows.size(); at += size) {
        auto part = make_accumulator(kind, 1, true, {});
        feed(*part, at, std::min(rows.size(), at + size));
        merged->merge(*part);
      }
      EXPECT_EQ(merged->categories(), whole->categories()) << size;
      Finished got = finish(*merged);
      EXPECT_EQ(got.numbers.grouped.labels, want.numbers.grouped.labels) << size;
      EXPECT_EQ(got.numbers.grouped.values, want.numbers.grouped.values) << size;
      ASSERT_EQ(got.numbers.slices.size(), want.numbers.slices.size()) << size;
      for (std::size_t k = 0; k < got.numbers.slices.size(); ++k) {
        EXPECT_EQ(got.numbers.slices[k].label, want.numbers.slices[k].label) << size;
        EXPECT_EQ(got.numbers.slices[k].size, want.numbers.slices[k].size) << size;
        EXPECT_EQ(got.numbers.slices[k].exploded, want.numbers.slices[k].exploded) << size;
      }
      ASSERT_EQ(got.numbers.fits.size(), want.numbers.fits.size()) << size;
      for (std::size_t k = 0; k < got.numbers.fits.size(); ++k) {
        EXPECT_EQ(got.numbers.fits[k].a, want.numbers.fits[k].a) << size;
        EXPECT_EQ(got.numbers.fits[k].b, want.numbers.fits[k].b) << size;
        EXPECT_EQ(got.numbers.fits[k].r2, want.numbers.fits[k].r2) << size;
      }
      EXPECT_EQ(got.warnings, want.warnings) << size;
    }
  }
}

// A size or series that is a MEDIAN: Other is the median of all its slices' values (not
// the sum of their medians), and the texts of one instant make one category of all their
// values.
TEST(Accumulators, MediansOfOtherAndOfOneInstantAreOfAllTheirValues) {
  Expression median;
  ExpressionProblem p;
  ASSERT_TRUE(median.compile("MEDIAN(V)", {"V"}, p)) << p.message;
  SeriesPlan plan{{ExpressionOp::kMedian}, &median};
  auto pie = make_accumulator(Accumulation::kSlices, std::vector<SeriesPlan>{plan}, true, {});
  auto add = [](Accumulator& a, const std::string& x, double v) {
    Values y{v};
    a.add(a.x_value(Value::of_text(x)), y, false);
  };
  for (int i = 1; i <= 9; ++i) add(*pie, "s" + std::to_string(i), 100 + i);
  for (double v : {1, 2, 3}) add(*pie, "s10", v);
  for (double v : {10, 20}) add(*pie, "s11", v);
  Slices want;
  for (int i = 1; i <= 9; ++i) want.emplace_back("s" + std::to_string(i), 100 + i, false);
  want.emplace_back("Other", 3, false);
  EXPECT_EQ(slices_of(finish(*pie)), want);

  auto bar = make_accumulator(Accumulation::kGroupedSums, std::vector<SeriesPlan>{plan}, true, {});
  for (double v : {1, 5}) add(*bar, "2024-01-05", v);
  add(*bar, "Jan 5 2024", 9);
  add(*bar, "2024-01-06", 4);
  Finished f = finish(*bar);
  EXPECT_EQ(f.numbers.grouped.labels, (std::vector<std::string>{"2024-01-05", "2024-01-06"}));
  EXPECT_EQ(f.numbers.grouped.values[0], (Values{5, 4}));
}

}  // namespace

}  // namespace data
