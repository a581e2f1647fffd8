/*
 * Builds small chart inputs, runs them through layout() and checks the geometry and texts of the
 * scene that comes back, so nothing is rendered. Builder helpers start from one shared input with
 * fixed colours and add categories, x values or sampled points. Query helpers then pull the items
 * of one type or colour out of the scene in its own order, and many checks rely on that order, for
 * instance on a legend's swatch preceding the bars. Expected positions are mostly ratios between
 * drawn items, so the tests hold whatever margins the layout picks. Pixel y grows downwards
 * throughout, so a larger value has a smaller y.
 */
#include "chart/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "chart/point_sample.h"
#include "chart/text.h"

namespace chart {
namespace {

// Colours double as search keys: the first series is green and the second red, so in_color finds a
// series' marks by colour alone. White is both the border and text colour and the third series'
// colour, so a search for it finds only the frame and axes while there are fewer than three
// series.
constexpr Rgb kBlue{0, 0, 0xAA}, kWhite{0xFF, 0xFF, 0xFF}, kGreen{0, 0xAA, 0}, kRed{0xAA, 0, 0};

// Holds no data, and leaves size and scale at the defaults of ChartInput; each test adds what its
// kind needs.
ChartInput base(Kind kind) {
  ChartInput in;
  in.kind = kind;
  in.page_title = "Quarterly sales";
  in.footnote = "Source: ledgers";
  in.x_title = "Region";
  in.y_title = "Dollars";
  in.background = kBlue;
  in.border_text = kWhite;
  in.colors = {kGreen, kRed, kWhite};
  return in;
}

// The first series decides how many categories there are, so at least one series is required.
// Three values give C1, C2 and C3; two series are named EXPR1 and EXPR2.
ChartInput categories(Kind kind, std::vector<std::vector<Value>> series) {
  ChartInput in = base(kind);
  for (std::size_t i = 0; i < series[0].size(); ++i)
    in.categories.push_back("C" + std::to_string(i + 1));
  for (std::size_t k = 0; k < series.size(); ++k) {
    in.series.push_back({"EXPR" + std::to_string(k + 1), series[k]});
  }
  return in;
}

// Returns copies in scene order, so they stay valid after a temporary Scene passed in is gone.
template <class T>
std::vector<T> all(const Scene& s) {
  std::vector<T> out;
  for (const Item& i : s.items) {
    if (auto* t = std::get_if<T>(&i)) out.push_back(*t);
  }
  return out;
}

// A type that has a fill is matched by its fill, and only when that fill is on; a type without
// one, such as Line or Polyline, is matched by its stroke. A white-outlined green bar therefore
// counts as green.
template <class T>
std::vector<T> in_color(const Scene& s, Rgb c) {
  std::vector<T> out;
  for (const T& t : all<T>(s)) {
    if constexpr (requires { t.fill; }) {
      if (t.fill.on && t.fill.color == c) out.push_back(t);
    } else {
      if (t.stroke.paint.color == c) out.push_back(t);
    }
  }
  return out;
}

std::vector<std::string> texts(const Scene& s) {
  std::vector<std::string> out;
  for (const Text& t : all<Text>(s)) out.push_back(t.text);
  return out;
}

bool has_text(const Scene& s, const std::string& text) {
  for (const std::string& t : texts(s)) {
    if (t == text) return true;
  }
  return false;
}

// Every text's box lies inside the frame drawn around the picture.
void expect_texts_inside(const Scene& s) {
  for (const Text& t : all<Text>(s)) {
    // The checks are EXPECTs, so a single run reports each text that sticks out, with its wording.
    Box b = text_box(t);
    EXPECT_GE(b.left, 3) << t.text;
    EXPECT_GE(b.top, 3) << t.text;
    EXPECT_LE(b.right, s.width - 3) << t.text;
    EXPECT_LE(b.bottom, s.height - 3) << t.text;
  }
}

// The zero line of the value axis: where a bar's base lies.
TEST(LayoutBars, HeightsAreProportionalAndNegativeBarsHangFromZero) {
  // One value below zero and one gap: green gives three bars and red two, each plus a legend
  // swatch, hence the counts 4 and 3.
  ChartInput in = categories(Kind::bar, {{10, 20, -5}, {40, std::nullopt, 30}});
  Scene s = layout(in);
  std::vector<Rect> green = in_color<Rect>(s, kGreen), red = in_color<Rect>(s, kRed);
  // The legend's swatches come first.
  ASSERT_EQ(green.size(), 4u);
  ASSERT_EQ(red.size(), 3u);  // the gap draws nothing
  green.erase(green.begin());
  red.erase(red.begin());
  // Pixels per unit of value, taken from the bar for 10. Were that bar 50 px high, the unit would
  // be 5 and the bar for -5 would have to be 25 px high.
  double unit = green[0].h / 10;
  EXPECT_NEAR(green[1].h, 20 * unit, 1e-9);
  EXPECT_NEAR(green[2].h, 5 * unit, 1e-9);
  EXPECT_NEAR(red[0].h, 40 * unit, 1e-9);
  EXPECT_NEAR(red[1].h, 30 * unit, 1e-9);
  // The bottom edge of a positive bar is the zero line. A negative bar has its top edge there
  // instead, so its y is compared without adding the height.
  double zero = green[0].y + green[0].h;
  EXPECT_NEAR(green[2].y, zero, 1e-9);  // hangs down from 0
  EXPECT_NEAR(red[0].y + red[0].h, zero, 1e-9);
  // Grouped side by side: the second series right beside the first in a category.
  EXPECT_NEAR(red[0].x, green[0].x + green[0].w, 1e-9);
  EXPECT_GT(green[1].x, red[0].x);
  for (const char* t : {"Quarterly sales", "Source: ledgers", "Region", "Dollars", "EXPR1", "EXPR2",
                        "C1", "C3", "0"}) {
    EXPECT_TRUE(has_text(s, t)) << t;
  }
  bool negative_tick = false;
  // The length test keeps a lone dash from passing as a negative number.
  for (const std::string& t : texts(s)) negative_tick |= t.size() > 1 && t[0] == '-';
  EXPECT_TRUE(negative_tick);
  expect_texts_inside(s);
}

TEST(LayoutBars, AxisStartsAtZeroAndTicksCarrySeparators) {
  // The largest value, 4800, has to bring a tick at 5,000, and with no negative data there must be
  // no tick below 0.
  ChartInput in = categories(Kind::bar, {{1200, 2500, 4800}});
  Scene s = layout(in);
  EXPECT_TRUE(has_text(s, "0"));
  EXPECT_TRUE(has_text(s, "5,000"));
  EXPECT_FALSE(has_text(s, "-1,000"));
}

// A bar keeps its outline while it is wide enough to show its colour inside it; narrower
// than 2 px, it is drawn as its colour alone.
TEST(LayoutBars, BarsTooThinToShowTheirColourHaveNoOutline) {
  // Both counts share the default picture width, so 2000 bars are squeezed below 2 px while 10
  // stay wide.
  for (std::size_t count : {10u, 2000u}) {
    ChartInput in = categories(Kind::bar, {std::vector<Value>(count, 5.0)});
    Scene s = layout(in);
    std::vector<Rect> bars = in_color<Rect>(s, kGreen);
    ASSERT_EQ(bars.size(), count + 1) << count;  // the legend's swatch first
    bars.erase(bars.begin());
    bool thin = count == 2000u;
    for (const Rect& bar : bars) {
      // ASSERT stops at the first wrong bar, which avoids up to 2000 failures with the same cause.
      ASSERT_EQ(bar.w < 2, thin) << count << " bars, one " << bar.w << " px wide";
      ASSERT_EQ(bar.stroke.paint.on, !thin) << count << " bars, one " << bar.w << " px wide";
    }
  }
}

TEST(LayoutLines, GapsBreakTheLineAndTheRangeFitsTheData) {
  // The gap splits six categories into runs of two and three points; a line joined across it would
  // be a single Polyline of five.
  ChartInput in = categories(Kind::line, {{500, 510, std::nullopt, 530, 540, 520}});
  Scene s = layout(in);
  std::vector<Polyline> lines = in_color<Polyline>(s, kGreen);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].points.size(), 2u);
  EXPECT_EQ(lines[1].points.size(), 3u);
  EXPECT_FALSE(has_text(s, "0"));  // fitted to 500..540, not from 0
  // Points on the drawn axis: equal steps of value are equal steps of height.
  double per = (lines[0].points[0].y - lines[0].points[1].y) / 10;
  EXPECT_NEAR(lines[1].points[0].y - lines[1].points[1].y, 10 * per, 1e-9);
  EXPECT_NEAR(lines[1].points[2].y - lines[1].points[1].y, 20 * per, 1e-9);
  expect_texts_inside(s);
}

TEST(LayoutSteps, StepAfterEachCentreAndBrokenAtGaps) {
  ChartInput in = categories(Kind::step, {{1, 3, 2, std::nullopt, 4}});
  Scene s = layout(in);
  std::vector<Polyline> steps = in_color<Polyline>(s, kGreen);
  ASSERT_EQ(steps.size(), 2u);
  const auto& p = steps[0].points;
  // (c1,1) → (c2,1) → (c2,3) → (c3,3) → (c3,2) → end of slot 3.
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0].y, p[1].y);
  EXPECT_EQ(p[1].x, p[2].x);
  EXPECT_LT(p[2].y, p[1].y);
  // The distance between the centres of categories 2 and 3. The first tread is one slot long,
  // while the last runs only from its centre to the slot's edge, half a slot.
  double slot = p[3].x - p[1].x;
  EXPECT_NEAR(p[1].x - p[0].x, slot, 1e-9);
  EXPECT_NEAR(p[5].x - p[4].x, slot / 2, 1e-9);
  EXPECT_EQ(steps[1].points.size(), 2u);  // the last value alone, to its slot's end
}

// Drawn positions stand in proportion to the values they show: drawn = a + b·value.
void expect_proportional(const std::vector<double>& values, const std::vector<double>& drawn) {
  ASSERT_EQ(values.size(), drawn.size());
  ASSERT_GE(values.size(), 2u);
  // The scale comes from the first and last pair, so those two match by construction and the
  // values between them do the testing. The first and last value must differ, or this divides by
  // zero.
  double per = (drawn.back() - drawn.front()) / (values.back() - values.front());
  // Also demands that positions grow with the values, which suits x positions; y positions would
  // run the other way.
  EXPECT_GT(per, 0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_NEAR(drawn[i], drawn.front() + per * (values[i] - values.front()), 1e-6) << i;
  }
}

// Makes a single series, with xs[i] the position of ys[i], so both lists need the same length. The
// C1, C2 names are still filled in, which lets a test check that they are not drawn.
ChartInput by_value(Kind kind, XScale scale, std::vector<double> xs, std::vector<Value> ys) {
  ChartInput in = categories(kind, {std::move(ys)});
  in.x_scale = scale;
  in.category_xs = std::move(xs);
  return in;
}

TEST(LayoutByValue, LinesAndStepsPlaceNumbersOnALinearAxis) {
  // Very uneven gaps: with evenly spaced categories, 2 would be drawn a third of the way along
  // instead of about a hundredth.
  std::vector<double> xs = {1, 2, 10, 100};
  Scene line = layout(by_value(Kind::line, XScale::linear, xs, {5, 7, 6, 9}));
  std::vector<Polyline> lines = in_color<Polyline>(line, kGreen);
  ASSERT_EQ(lines.size(), 1u);
  std::vector<double> drawn;
  for (const Point& p : lines[0].points) drawn.push_back(p.x);
  expect_proportional(xs, drawn);
  // Nice ticks under the axis, no category labels.
  EXPECT_TRUE(has_text(line, "0") && has_text(line, "100"));
  EXPECT_FALSE(has_text(line, "C1"));
  expect_texts_inside(line);

  // A step holds each value until the next x, also when the next value is a gap; a gap
  // breaks it; the last value ends at its own x.
  Scene step = layout(
      by_value(Kind::step, XScale::linear, {0, 1, 3, 4, 10, 20}, {1, 2, std::nullopt, 4, 4, 3}));
  std::vector<Polyline> steps = in_color<Polyline>(step, kGreen);
  ASSERT_EQ(steps.size(), 2u);
  std::vector<double> held;
  for (const Point& p : steps[0].points) held.push_back(p.x);
  // (0,1) → (1,1) → (1,2) → (3,2).
  ASSERT_EQ(held.size(), 4u);
  // The riser at x = 1 gives two vertices with the same x, so held[2] is left out of the
  // proportion check that follows.
  EXPECT_EQ(held[1], held[2]);
  expect_proportional({0, 1, 3}, {held[0], held[1], held[3]});
  // (4,4) → (10,4) → (20,4) → (20,3), the last value ending at its own x.
  const auto& p = steps[1].points;
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].y, p[2].y);
  EXPECT_EQ(p[2].x, p[3].x);
  // Both runs are checked in one list, which proves that the pieces on either side of the gap
  // share one axis.
  expect_proportional({0, 1, 3, 4, 10, 20}, {held[0], held[1], held[3], p[0].x, p[1].x, p[2].x});
}

TEST(LayoutByValue, DatesOnATimeAxisAndPointsTooAndBarsStayEven) {
  // 2024-01-01, 02-01, 03-15 and 06-30, at noon for the last.
  std::vector<double> days = {19723, 19754, 19797, 19904.5};
  Scene s = layout(by_value(Kind::line, XScale::time, days, {1, 2, 3, 4}));
  for (const char* month : {"Jan 2024", "Feb 2024", "Mar 2024", "Jul 2024"}) {
    EXPECT_TRUE(has_text(s, month)) << month;
  }
  std::vector<Polyline> lines = in_color<Polyline>(s, kGreen);
  ASSERT_EQ(lines.size(), 1u);
  std::vector<double> drawn;
  for (const Point& p : lines[0].points) drawn.push_back(p.x);
  expect_proportional(days, drawn);

  ChartInput points = base(Kind::scatter);
  points.x_scale = XScale::time;
  // Midnight, 06:00 and 12:00 of one day: over so short a range the labels have to switch from
  // months to a day and hours.
  points.xs = {19723, 19723.25, 19723.5};
  points.series = {{"Y", {1, 2, 3}}};
  Scene hours = layout(points);
  EXPECT_TRUE(has_text(hours, "Jan 1") && has_text(hours, "12:00"));
  std::vector<double> dots;
  for (const Circle& c : in_color<Circle>(hours, kGreen)) dots.push_back(c.centre.x);
  expect_proportional(points.xs, dots);

  // A bar graph keeps its categories evenly spaced, whatever the input says.
  ChartInput bars = by_value(Kind::bar, XScale::linear, {1, 2, 100}, {1, 2, 3});
  // The values 1, 2 and 100 would put the third bar far away if they were used as positions; equal
  // steps between the bars show that they are not.
  std::vector<Rect> rects = in_color<Rect>(layout(bars), kGreen);
  ASSERT_EQ(rects.size(), 4u);  // the legend's swatch first
  EXPECT_NEAR(rects[3].x - rects[2].x, rects[2].x - rects[1].x, 1e-9);
}

TEST(LayoutByValue, MarkersOnlyWhileThePointsStandApart) {
  struct Case {
    Kind kind;
    int points, width;
    bool marked;
  } cases[] = {
      {Kind::line, 60, 800, true},    // few enough, however close
      {Kind::line, 120, 800, false},  // many, closer than 8 px
      {Kind::step, 120, 800, false},  // the same
      {Kind::line, 200, 4000, true},  // many, far enough apart
      {Kind::step, 10, 800, true},
  };
  // For the crowded cases, 120 points on 800 px are under 7 px apart even if the plot took the
  // full width. In the wide case, 200 points on 4000 px have up to 20 px each.
  for (const Case& c : cases) {
    std::vector<double> xs;
    std::vector<Value> ys;
    for (int i = 0; i < c.points; ++i) {
      xs.push_back(i);
      ys.push_back(i % 3);
    }
    ChartInput in = by_value(c.kind, XScale::linear, xs, ys);
    in.width = c.width;
    std::vector<Circle> marks = in_color<Circle>(layout(in), kGreen);
    // The count is exact because the legend of a line or step graph adds no circle of its own.
    EXPECT_EQ(marks.size(), c.marked ? std::size_t(c.points) : 0u) << c.points << " " << c.width;
  }
}

TEST(LayoutByValue, LineLegendsShowALineAndScatterMarkersAreSeenThrough) {
  Scene line = layout(by_value(Kind::step, XScale::linear, {1, 2}, {1, 2}));
  EXPECT_TRUE(in_color<Rect>(line, kGreen).empty());
  // The data are drawn as a Polyline, so the only green Line is the legend's key, and it must be
  // horizontal.
  std::vector<Line> keys = in_color<Line>(line, kGreen);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].from.y, keys[0].to.y);

  ChartInput in = base(Kind::scatter);
  // Two points share x = 1 and both series hold the same points, so red markers fall exactly on
  // green ones. Opacity below 1 lets the lower one show through.
  in.xs = {1, 1, 2};
  in.series = {{"A", {1, 2, 3}}, {"B", {1, 2, 3}}};
  for (Rgb c : {kGreen, kRed}) {
    for (const Circle& dot : in_color<Circle>(layout(in), c)) {
      EXPECT_LT(dot.fill.opacity, 1);
      EXPECT_TRUE(dot.stroke.paint.on && dot.stroke.paint.color == c);
    }
  }
}

TEST(LayoutPie, AnglesProportionalToSizesAndTheExplodedSliceMovedOut) {
  ChartInput in = base(Kind::pie);
  in.slices = {{"North", 50, false}, {"South", 30, true}, {"East", 20, false}, {"None", 0, false}};
  Scene s = layout(in);
  std::vector<Wedge> w = all<Wedge>(s);
  // Four slices but three wedges: a slice of size 0 draws none.
  ASSERT_EQ(w.size(), 3u);
  const double kTurn = 2 * 3.14159265358979323846;
  // The sizes add up to 100, so 50 takes half a turn and 30 takes 0.3. The last wedge ending at
  // exactly one turn shows that the shares fill the circle.
  EXPECT_NEAR(w[0].end - w[0].start, 0.5 * kTurn, 1e-9);
  EXPECT_NEAR(w[1].end - w[1].start, 0.3 * kTurn, 1e-9);
  EXPECT_NEAR(w[2].end, kTurn, 1e-9);
  EXPECT_EQ(w[0].centre.x, w[2].centre.x);
  double middle = (w[1].start + w[1].end) / 2;
  double dx = w[1].centre.x - w[0].centre.x, dy = w[1].centre.y - w[0].centre.y;
  EXPECT_GT(std::hypot(dx, dy), 0);
  // Wedge angles run clockwise from the top, which atan2(dx, -dy) reproduces with y growing
  // downwards. South runs from 0.5 to 0.8 of a turn, so its middle is 0.65; atan2 answers within
  // half a turn either way, so a whole turn is subtracted, giving -0.35.
  EXPECT_NEAR(std::atan2(dx, -dy), middle - kTurn / 2 * (middle > kTurn / 2) * 2, 1e-9);
  for (const char* t : {"North  50.0%", "South  30.0%", "East  20.0%"}) {
    EXPECT_TRUE(has_text(s, t)) << t;
  }
  EXPECT_FALSE(has_text(s, "Region"));
  expect_texts_inside(s);
}

TEST(LayoutPie, OneSliceIsAWholeCircleAndNoneSaysSo) {
  ChartInput in = base(Kind::pie);
  in.slices = {{"All", 7, false}};
  std::vector<Wedge> w = all<Wedge>(layout(in));
  ASSERT_EQ(w.size(), 1u);
  // The sweep must be a full turn and not collapse to 0, although start and end point in the same
  // direction.
  EXPECT_NEAR(w[0].end - w[0].start, 2 * 3.14159265358979323846, 1e-12);
  in.slices.clear();
  Scene empty = layout(in);
  EXPECT_TRUE(all<Wedge>(empty).empty());
  EXPECT_TRUE(has_text(empty, "Nothing to draw"));
}

// Points exactly on y = 1 + 2x, fed through PointSample as a caller with many rows would do it.
// The fit is written by hand as intercept 1, slope 2, r² 1 and n points, so drawn dots and drawn
// line can be compared.
ChartInput scatter(std::size_t n) {
  ChartInput in = base(Kind::regression);
  PointSample sample(1);
  for (std::size_t i = 0; i < n; ++i) {
    Value y = 2.0 * double(i) + 1;
    sample.add(double(i), std::span<const Value>(&y, 1));
  }
  in.series = {{"SALES", {}}};
  sample.move_into(in);
  in.fits = {{1, 2, 1, n}};
  return in;
}

TEST(LayoutPoints, SampledPointsOnTheAxesOfAllOfThemWithANote) {
  ChartInput in = scatter(25000);
  EXPECT_EQ(in.xs.size(), kMostPointsDrawn);
  EXPECT_EQ(in.total_points, 25000u);
  Scene s = layout(in);
  EXPECT_TRUE(has_text(s, "10,000 of 25,000 points shown"));
  // The last x is 24,999 and a sample may well miss it, so the axis has to come from the range of
  // all the points rather than from the ones kept.
  EXPECT_TRUE(has_text(s, "25,000"));  // the x-axis reaches the last point
  EXPECT_TRUE(has_text(s, "y = 1 + 2x, r\u00B2 = 1"));
  std::vector<Circle> dots = in_color<Circle>(s, kGreen);
  EXPECT_EQ(dots.size(), kMostPointsDrawn);
  // Every point lies on the fitted line as drawn.
  std::vector<Line> fit = in_color<Line>(s, kGreen);
  ASSERT_FALSE(fit.empty());
  // With more than one green line the first is taken as the legend's key and the second as the
  // fit; a single one is the fit itself.
  const Line& l = fit.front().stroke.width > 0 && fit.size() > 1 ? fit[1] : fit[0];
  double slope = (l.to.y - l.from.y) / (l.to.x - l.from.x);
  // Every 997th dot is enough: 11 of the 10,000, spread over the whole sample.
  for (std::size_t i = 0; i < dots.size(); i += 997) {
    EXPECT_NEAR(dots[i].centre.y, l.from.y + slope * (dots[i].centre.x - l.from.x), 1e-6);
  }
  expect_texts_inside(s);
}

TEST(LayoutPoints, TheLayoutSamplesWhenTheCallerDidNot) {
  ChartInput in = base(Kind::scatter);
  in.series = {{"Y", {}}};
  for (int i = 0; i < 12000; ++i) {
    in.xs.push_back(i);
    // Every seventh value is a gap. Gaps count towards the 12,000 in the note but draw no dot, so
    // the number of circles is only bounded from above.
    in.series[0].values.push_back(i % 7 ? Value(i) : Value());
  }
  Scene s = layout(in);
  EXPECT_TRUE(has_text(s, "10,000 of 12,000 points shown"));
  EXPECT_LE(in_color<Circle>(s, kGreen).size(), kMostPointsDrawn);
  EXPECT_EQ(texts(layout(in)), texts(s));  // the same sample every time
}

TEST(PointSample, KeepsEveryPointUpToTheCapacityThenAUniformSample) {
  // Two series and room for four points. Three are added, so all of them stay in order, and a
  // series made up only of gaps still keeps one entry per point.
  PointSample small(2, 4);
  for (int i = 0; i < 3; ++i) {
    Value ys[2] = {double(i), std::nullopt};
    small.add(i, ys);
  }
  ChartInput in;
  small.move_into(in);
  EXPECT_EQ(in.xs, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(in.series[1].values, (std::vector<Value>(3)));
  EXPECT_EQ(in.total_points, 3u);

  PointSample big(1, 1000);
  for (int i = 0; i < 100000; ++i) {
    // y equals x, so a value that was paired with the wrong x after a replacement would show at
    // once.
    Value y = i;
    big.add(i, std::span<const Value>(&y, 1));
  }
  ChartInput out;
  big.move_into(out);
  ASSERT_EQ(out.xs.size(), 1000u);
  int late = 0;
  for (std::size_t i = 0; i < out.xs.size(); ++i) {
    EXPECT_EQ(out.series[0].values[i], out.xs[i]);  // x and y stay together
    late += out.xs[i] >= 50000;
  }
  // About 500 of the 1000 kept should come from the second half. The standard deviation is near
  // 16, so 80 is about five of them: wide enough for chance, narrow enough to catch a sample
  // biased towards early or late points.
  EXPECT_NEAR(late, 500, 80);  // as many from the second half as from the first
  // The range must cover all points added: each end has only a 1 in 100 chance of being in the
  // sample.
  EXPECT_EQ(out.x_range.low, 0);
  EXPECT_EQ(out.x_range.high, 99999);
}

// Long titles and expressions on a small picture: all shrunk, wrapped or shortened.
// A regression line whose ends lie beyond every point: the y axis takes them in, and the
// line runs across the whole x axis, unclipped.
TEST(LayoutPoints, TheYAxisSpansTheFittedLinesEnds) {
  ChartInput in = base(Kind::regression);
  in.series = {{"Y", {5, 5, 5}}};
  in.xs = {0, 5, 10};
  // The ranges are filled by hand, as this input does not pass through PointSample. The y range
  // holds just 5, so ticks at -10 and 30 can only come from the fitted line.
  for (double x : in.xs) in.x_range.add(x);
  in.y_range.add(5);
  in.total_points = 3;
  in.fits = {{-10, 4, 0.5, 3}};  // from -10 at x = 0 to 30 at x = 10
  Scene s = layout(in);
  EXPECT_TRUE(has_text(s, "-10"));
  EXPECT_TRUE(has_text(s, "30"));
  std::vector<Line> green = in_color<Line>(s, kGreen);
  ASSERT_FALSE(green.empty());
  auto length = [](const Line& l) { return std::hypot(l.to.x - l.from.x, l.to.y - l.from.y); };
  // The legend may hold a short green line as well, so the fit is picked as the longest.
  const Line& fit =
      *std::max_element(green.begin(), green.end(),
                        [&](const Line& a, const Line& b) { return length(a) < length(b); });
  // The x axis is the longest line in the frame's colour that lies along the plot's bottom.
  double left = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const Line& l : in_color<Line>(s, kWhite)) {
    if (l.from.y == l.to.y && l.to.x - l.from.x > right - left) {
      left = l.from.x, right = l.to.x, bottom = l.from.y;
    }
  }
  EXPECT_NEAR(fit.from.x, left, 1e-9);
  EXPECT_NEAR(fit.to.x, right, 1e-9);
  // The line starts at -10, the lowest value, so it may touch the bottom of the plot but not pass
  // below it.
  EXPECT_LE(fit.from.y, bottom + 1e-9);
  EXPECT_GT(fit.from.y, fit.to.y);  // rising
}

// Texts, lines and markers keep their pixel size at any picture size; the scale multiplies
// them.
TEST(LayoutFit, TextsKeepTheirSizeAtAnySizeAndTheScaleMultipliesThem) {
  struct Case {
    int width, height;
    double scale;
    double title, label, marker, axis_line;
  };
  // Doubling the width at scale 1 changes no size, while scale 2 doubles each at both picture
  // sizes: the title goes from 20 to 40 and the marker radius from 3 to 6.
  const Case cases[] = {
      {800, 500, 1, 20, 11, 3, 1},   {1600, 500, 1, 20, 11, 3, 1},
      {800, 500, 2, 40, 22, 6, 2},   {1600, 1000, 0.5, 10, 5.5, 1.5, 0.5},
      {1600, 1000, 2, 40, 22, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                 std::to_string(c.scale));
    ChartInput in = categories(Kind::line, {{1, 2, 3}});
    in.width = c.width;
    in.height = c.height;
    in.scale = c.scale;
    Scene s = layout(in);
    for (const Text& t : all<Text>(s)) {
      if (t.text == "Quarterly sales") {
        EXPECT_DOUBLE_EQ(t.size, c.title);
      }
      if (t.text == "C1") {
        EXPECT_DOUBLE_EQ(t.size, c.label);
      }
    }
    std::vector<Circle> markers = in_color<Circle>(s, kGreen);
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_DOUBLE_EQ(markers[0].radius, c.marker);
    std::vector<Line> axes = in_color<Line>(s, kWhite);
    ASSERT_FALSE(axes.empty());
    // The last white line in the scene is taken to be an axis; lines drawn earlier may have
    // another width.
    EXPECT_DOUBLE_EQ(axes.back().stroke.width, c.axis_line);
    expect_texts_inside(s);
  }
  // A picture too small for them still shrinks them, as far as they stay readable.
  ChartInput small = categories(Kind::line, {{1, 2, 3}});
  small.width = 200;
  small.height = 150;
  // The title is 20 px at full size, so it has to come down to about 12 here; the extra hundredth
  // allows for rounding.
  for (const Text& t : all<Text>(layout(small))) EXPECT_LT(t.size, 12.01) << t.text;
}

TEST(LayoutFit, EveryTextStaysInsideASmallPicture) {
  // 80 wide letters without a space cannot be wrapped at a word, so they must be shrunk or
  // shortened. The other text has spaces and can wrap; eight repeats make 88 characters, cut back
  // to 80.
  std::string title80(80, 'W'), words80;
  while (words80.size() < 80) words80 += "Wide words ";
  words80.resize(80);
  std::string expr60 = std::string(60, 'M');
  for (Kind kind :
       {Kind::bar, Kind::pie, Kind::line, Kind::scatter, Kind::step, Kind::regression}) {
    // Six kinds at four sizes make 24 scenes, including a tiny square and two extreme strips where
    // one dimension leaves almost no room.
    for (auto [w, h] : {std::pair{400, 300}, {100, 100}, {10000, 300}, {300, 10000}}) {
      // One input carries the data of all kinds at once, categories, points, fits and slices, so
      // the same code serves each of them.
      ChartInput in = base(kind);
      in.width = w;
      in.height = h;
      in.page_title = title80;
      in.footnote = words80;
      in.x_title = words80;
      in.y_title = title80;
      in.mark = "SAMPLE DATA: values are made up";
      in.notes = {"Note: " + words80};
      for (int k = 0; k < 5; ++k) in.series.push_back({expr60, {}});
      for (int i = 0; i < 40; ++i) {
        in.categories.push_back("Category with a long name " + std::to_string(i));
        in.xs.push_back(i * 1000.5);
        // Values from -100,000 to about 381,481, so tick labels carry signs and separators and
        // take up width.
        for (auto& s : in.series) s.values.push_back(i * 12345.678 - 100000);
      }
      // One fit per series, so a regression graph has five formulas to fit in besides the long
      // names.
      in.fits.assign(5, data::Fit{-1234.5, 98.765, 0.5, 40});
      for (int i = 0; i < 10; ++i) in.slices.push_back({title80, double(i + 1), i == 3});
      SCOPED_TRACE(testing::Message() << int(kind) << " at " << w << "x" << h);
      expect_texts_inside(layout(in));
    }
  }
}

TEST(LayoutFit, ManyCategoriesAreTurnedAndThinnedOut) {
  ChartInput in = base(Kind::bar);
  in.series = {{"Y", {}}};
  for (int i = 0; i < 500; ++i) {
    in.categories.push_back("Item " + std::to_string(i));
    in.series[0].values.push_back(i);
  }
  Scene s = layout(in);
  int turned = 0;
  // rfind with position 0 tests whether the text starts with "Item", which keeps out other turned
  // texts such as a y title.
  for (const Text& t : all<Text>(s)) turned += t.rotation == -90 && t.text.rfind("Item", 0) == 0;
  // Some labels must survive and some must go: neither dropping nearly all of them nor keeping all
  // 500 passes.
  EXPECT_GT(turned, 10);
  EXPECT_LT(turned, 500);
  expect_texts_inside(s);
}

TEST(LayoutFit, HostileTextsAreCleanedAndOddNumbersDoNotBreakTheAxes) {
  ChartInput in = categories(Kind::line, {{INFINITY, NAN, 1e300, -1e300}});
  // The length is given because the text contains a NUL byte, at which the constructor would
  // otherwise stop. The four bytes are a, NUL, b and 0xFF, the last never valid in UTF-8.
  in.page_title = std::string("a\0b\xFF", 4);
  Scene s = layout(in);
  // The NUL and the bad byte each become U+FFFD. The literal is split because a b directly after
  // \xBD would be read as another hex digit.
  EXPECT_TRUE(has_text(s,
                       "a\xEF\xBF\xBD"
                       "b\xEF\xBF\xBD"));
  // Infinity, NaN and values near the limit of a double must not leak into coordinates, whether
  // they are dropped or clamped.
  for (const Polyline& p : all<Polyline>(s)) {
    for (const Point& q : p.points) EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
  }
  expect_texts_inside(s);
}

}  // namespace
}  // namespace chart
