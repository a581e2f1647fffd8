// Min/max decimation: the points a column keeps, and a million-point line drawn from a few
// points per pixel column (so PNG, PDF and SVG cost what a small line does), its PNG's
// pixels checked against the data's extremes per column.
#include "chart/line_decimation.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/axis.h"
#include "chart/cairo_backend.h"
#include "chart/layout.h"
#include "chart/svg.h"

namespace chart {
namespace {

TEST(ColumnDecimator, KeepsEachColumnsFirstLowestHighestAndLast) {
  std::vector<Point> out;
  ColumnDecimator d(10, out);
  // Column 0: 5, 9 (lowest, y grows downwards), 1 (highest), 4; column 1: one point;
  // column 3: the highest before the lowest.
  for (Point p : {Point{10.1, 5}, Point{10.2, 9}, Point{10.4, 1}, Point{10.9, 4}, Point{11.5, 7},
                  Point{13.0, 2}, Point{13.2, 0}, Point{13.5, 8}, Point{13.7, 8}}) {
    d.add(p);
  }
  d.flush();
  std::vector<std::pair<double, double>> got;
  for (Point p : out) got.push_back({p.x, p.y});
  EXPECT_EQ(
      got,
      (std::vector<std::pair<double, double>>{
          {10.5, 5}, {10.5, 9}, {10.5, 1}, {10.5, 4}, {11.5, 7}, {13.5, 2}, {13.5, 0}, {13.5, 8}}));
}

// The line's value at category i: a saw with spikes, so that columns differ, kept off the
// x-axis (which is drawn over it) but for the first, which takes the axis down to 0.
double value_at(std::size_t i) {
  if (i == 0) return 0;
  return 100 + static_cast<double>((i * 7919) % 1000) + (i % 9973 == 0 ? 5000 : 0);
}

TEST(ColumnDecimator, AMillionPointLineIsDrawnFromAFewPointsPerColumnAndCoversItsExtremes) {
  constexpr std::size_t kPoints = 1000000;
  ChartInput in;
  in.kind = Kind::line;
  in.width = 800;
  in.height = 500;
  in.background = {255, 255, 255};
  in.border_text = {0, 0, 0};
  in.colors = {{255, 0, 0}};
  in.categories.resize(kPoints);
  in.series = {{"Y", {}}};
  in.series[0].values.reserve(kPoints);
  for (std::size_t i = 0; i < kPoints; ++i) in.series[0].values.push_back(value_at(i));

  Scene scene = layout(in);
  std::string png, pdf, error;
  for (auto [format, out] :
       {std::pair{CairoFormat::png, &png}, std::pair{CairoFormat::pdf, &pdf}}) {
    ASSERT_TRUE(draw_with_cairo(
        scene, format, [out](std::string_view b) { return out->append(b), true; },
        [](std::string_view) {}, error))
        << error;
  }
  // Drawn from the vertices below, not from every point: each picture as small as a short
  // line's (a point drawn in a PDF or an SVG takes some ten bytes).
  EXPECT_LT(pdf.size(), 200000u);
  EXPECT_LT(svg_document(scene).size(), 200000u);

  // The line's vertices: a few per pixel column, and the note says how many of how many.
  std::vector<Point> vertices;
  std::string note;
  for (const Item& item : scene.items) {
    if (const auto* p = std::get_if<Polyline>(&item)) {
      vertices.insert(vertices.end(), p->points.begin(), p->points.end());
    }
    if (const auto* t = std::get_if<Text>(&item);
        t && t->text.find("points drawn") != std::string::npos) {
      note = t->text;
    }
  }
  ASSERT_FALSE(vertices.empty());
  EXPECT_LE(vertices.size(), 4u * 800);
  EXPECT_EQ(note, format_number(static_cast<double>(vertices.size()), 0) +
                      " of 1,000,000 points drawn: the lowest and highest in each pixel column");

  // Where each category falls: the first vertex is the middle of the plot's first column,
  // and the x-axis runs along the plot's width.
  double left = vertices.front().x - 0.5;
  double right = left;
  for (const Item& item : scene.items) {
    if (const auto* l = std::get_if<Line>(&item); l && l->from.x == left && l->from.y == l->to.y) {
      right = std::max(right, l->to.x);
    }
  }
  ASSERT_GT(right, left + 100);
  double slot = (right - left) / kPoints;
  // The value scale, from the extremes of the data and of the vertices.
  double top = vertices.front().y, bottom = top;
  for (Point p : vertices) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  double low = INFINITY, high = -INFINITY;
  for (std::size_t i = 0; i < kPoints; ++i) {
    low = std::min(low, value_at(i));
    high = std::max(high, value_at(i));
  }
  auto to_y = [&](double v) { return bottom - (v - low) / (high - low) * (bottom - top); };

  // Per column, the data's extremes.
  std::size_t columns = static_cast<std::size_t>(std::ceil(right - left));
  std::vector<double> lowest(columns, INFINITY), highest(columns, -INFINITY);
  for (std::size_t i = 0; i < kPoints; ++i) {
    auto c = static_cast<std::size_t>(std::floor((static_cast<double>(i) + 0.5) * slot));
    lowest[c] = std::min(lowest[c], value_at(i));
    highest[c] = std::max(highest[c], value_at(i));
  }

  // The PNG's red pixels in each column reach the column's highest and lowest value, and
  // no further than the line's width beyond what it and its neighbours hold.
  struct Reader {
    const std::string& bytes;
    std::size_t at = 0;
  } reader{png};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (r->at + length > r->bytes.size()) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r->bytes.data() + r->at, length, data);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(image);
  const unsigned char* pixels = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  auto red = [&](int x, int y) {
    std::uint32_t argb;
    std::memcpy(&argb, pixels + y * stride + x * 4, 4);
    int r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    return r > 200 && g < 100 && b < 100;
  };
  constexpr double kReach = 2.5;  // the line's half width and its smoothing
  int checked = 0;
  for (std::size_t c = 1; c + 1 < columns; ++c) {
    int x = static_cast<int>(left) + static_cast<int>(c);
    int first = -1, last = -1;
    for (int y = 0; y < in.height; ++y) {
      if (!red(x, y)) continue;
      if (first < 0) first = y;
      last = y;
    }
    ASSERT_GE(first, 0) << "column " << c;
    double want_top = to_y(highest[c]), want_bottom = to_y(lowest[c]);
    double reach_top = to_y(std::max({highest[c - 1], highest[c], highest[c + 1]}));
    double reach_bottom = to_y(std::min({lowest[c - 1], lowest[c], lowest[c + 1]}));
    EXPECT_LE(first, want_top + 1) << "column " << c;
    EXPECT_GE(last, want_bottom - 1) << "column " << c;
    EXPECT_GE(first, reach_top - kReach - 1) << "column " << c;
    EXPECT_LE(last, reach_bottom + kReach + 1) << "column " << c;
    ++checked;
  }
  EXPECT_GT(checked, 500);
  cairo_surface_destroy(image);
}

}  // namespace
}  // namespace chart
