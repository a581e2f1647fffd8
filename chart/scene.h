// The drawing model: what a chart is made of, in picture coordinates (pixels, or points
// on a PDF page; y grows downwards). The layout builds a scene once; each back end only
// writes it out.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "chart/chart_input.h"

namespace chart {

struct Point {
  double x = 0, y = 0;
};

// A fill or a stroke: none, or a colour, opaque or seen through (opacity below 1).
struct Paint {
  bool on = false;
  Rgb color;
  double opacity = 1;
  static Paint none() { return {}; }
  static Paint of(Rgb c, double opacity = 1) { return {true, c, opacity}; }
};

struct Stroke {
  Paint paint;
  double width = 1;
};

struct Rect {
  double x, y, w, h;
  Paint fill;
  Stroke stroke;
};

struct Line {
  Point from, to;
  Stroke stroke;
};

// Joined segments through the points, never closed or filled.
struct Polyline {
  std::vector<Point> points;
  Stroke stroke;
};

// A pie slice: from angle start to end (radians, clockwise from twelve o'clock).
struct Wedge {
  Point centre;
  double radius, start, end;
  Paint fill;
  Stroke stroke;
};

struct Circle {
  Point centre;
  double radius;
  Paint fill;
  Stroke stroke;
};

enum class Anchor { start, middle, end };

// One line of text. at is the anchor point on the baseline; the text is turned by
// rotation degrees about it (negative turns it anticlockwise: -90 reads upwards).
struct Text {
  Point at;
  std::string text;  // UTF-8, no control characters
  double size;       // font size: the em in picture units
  Anchor anchor = Anchor::start;
  double rotation = 0;
  bool bold = false;
  bool italic = false;
  Rgb color;
};

using Item = std::variant<Rect, Line, Polyline, Wedge, Circle, Text>;

struct Scene {
  double width = 0, height = 0;
  std::string title;        // what the picture shows, for its metadata
  std::string description;  // ditto, a sentence or two
  std::vector<Item> items;  // in drawing order
};

}  // namespace chart
