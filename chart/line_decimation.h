// A line of more points than the plot has pixels across, reduced to what a picture can
// show: per pixel column, the first, lowest, highest and last of the points that fall in
// it (min/max decimation). The reduced line covers the same pixels as the full one, and
// its size follows the plot's width, not the number of points.
#pragma once

#include <cstddef>
#include <vector>

#include "chart/scene.h"

namespace chart {

class ColumnDecimator {
 public:
  // Columns are one unit wide, counted from left; the points kept go to out.
  ColumnDecimator(double left, std::vector<Point>& out) : left_(left), out_(out) {}

  // The next point of the line, at an x not below the previous one's.
  void add(Point p);
  // Ends the line (before a gap, and at its end): the last column's points go out.
  void flush();

 private:
  void put(Point p);

  double left_;
  std::vector<Point>& out_;
  bool open_ = false;
  long column_ = 0;
  Point first_, low_, high_, last_;
  long count_ = 0, low_at_ = 0, high_at_ = 0;  // points in the column; where low and high came
};

}  // namespace chart
