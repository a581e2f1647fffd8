// What a chart is drawn from: the numbers of one graph, its texts, colours and size. The
// caller fills it (from a table's data, or from sample numbers); nothing here reads files.
// Texts are UTF-8; the layout replaces bad bytes and control characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/compute/fit.h"

namespace chart {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour as SVG and CSS write it: "#RRGGBB", upper-case.
inline std::string rgb_hex(Rgb c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "#";
  for (std::uint8_t part : {c.r, c.g, c.b}) {
    out += kHex[part >> 4];
    out += kHex[part & 15];
  }
  return out;
}

enum class Kind { bar, pie, line, scatter, step, regression };

// Whether the kind draws points on two value axes (scatter, regression) rather than
// categories.
constexpr bool rows_are_points(Kind kind) {
  return kind == Kind::scatter || kind == Kind::regression;
}

// How the x axis places what it shows: categories evenly spaced in their order, or by
// value on a linear axis (numbers) or a time axis (days since 1970-01-01, with fractions
// for times of day).
enum class XScale { categories, linear, time };

// A value that may be missing (a gap).
using Value = std::optional<double>;

// One Y expression's values: per category for bar, line and step graphs, per drawn point
// for scatter and regression graphs.
struct Series {
  std::string name;  // the expression, as the legend shows it
  std::vector<Value> values;
};

struct Slice {
  std::string label;
  double size = 0;  // only sizes above 0 are drawn
  bool exploded = false;
};

// The closed interval a value axis must show.
struct Range {
  double low = 0, high = 0;
  bool empty = true;
  void add(double v) {
    if (empty || v < low) low = v;
    if (empty || v > high) high = v;
    empty = false;
  }
};

struct ChartInput {
  Kind kind = Kind::bar;
  int width = 800, height = 500;
  // Multiplies every text, line width, marker and spacing (2 for a picture meant to be
  // shown at half its pixel size); the layout takes 0.5..4.
  double scale = 1;

  // What the picture shows, for its metadata (an SVG's title and description).
  std::string caption, description;

  std::string page_title, footnote, x_title, y_title;
  // A short line in the top right corner (say, that the numbers are made up), and lines
  // above the footnote; both may be empty.
  std::string mark;
  std::vector<std::string> notes;

  Rgb background, border_text;
  // Series or slice k in colour k; at least as many as series (or slices) are drawn.
  std::vector<Rgb> colors;

  // Bar, line and step graphs: the categories in drawing order, and one series per Y.
  std::vector<std::string> categories;
  // Line and step graphs placed by value (x_scale linear or time): each category's x, in
  // ascending order. Scatter and regression graphs always place x by value; time draws
  // their xs on a time axis. Bar graphs always space their categories evenly.
  XScale x_scale = XScale::categories;
  std::vector<double> category_xs;
  // Scatter and regression graphs: the x of each drawn point, the series' y per drawn
  // point, how many points there were in all (drawn or not), and the ranges of x and y
  // over all of them, so a sample is drawn on the axes of the whole.
  std::vector<double> xs;
  std::uint64_t total_points = 0;
  Range x_range, y_range;
  // Regression graphs: one least-squares line per series.
  std::vector<data::Fit> fits;
  std::vector<Series> series;

  // Pie charts.
  std::vector<Slice> slices;
};

}  // namespace chart
