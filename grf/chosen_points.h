// The points a scatter or regression picture draws, taken as grf data's points stream
// past: at most chart::kMostPointsDrawn of them, chosen by a fixed hash of their row
// numbers (so the same rows give the same picture whatever the order or the number of
// threads they were read with), with the ranges of x and y over every point.
#pragma once

#include <cstddef>

#include "chart/chart_input.h"
#include "data/compute/graph_numbers.h"
#include "data/compute/point_choice.h"

namespace grf {

class ChosenPoints {
 public:
  explicit ChosenPoints(std::size_t series_count);

  void add(const data::Point& p);

  // Moves the chosen points into the input, in row order: xs, each series' values (the
  // names stay as they are), total_points and the ranges.
  void move_into(chart::ChartInput& input);

 private:
  std::size_t series_count_;
  data::PointChoice choice_;
  chart::Range x_range_, y_range_;
};

}  // namespace grf
