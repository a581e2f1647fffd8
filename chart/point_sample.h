// The points a scatter or regression graph draws: at most a fixed number, a uniform sample
// of any more, taken as they stream past.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "chart/chart_input.h"

namespace chart {

inline constexpr std::size_t kMostPointsDrawn = 10000;

// Reservoir sampling with a fixed seed, so the same points in the same order always give
// the same picture. Counts every point and keeps the ranges of x and y over all of them.
class PointSample {
 public:
  explicit PointSample(std::size_t series_count, std::size_t capacity = kMostPointsDrawn);

  // One point: its x and each series' y (a missing y is a gap for that series).
  void add(double x, std::span<const Value> ys);

  // Moves the sample into the input: xs, each series' values (the names stay as they
  // are), total_points and the ranges.
  void move_into(ChartInput& input);

 private:
  std::size_t capacity_;
  std::uint64_t seen_ = 0;
  std::mt19937_64 random_;
  std::vector<double> xs_;
  std::vector<std::vector<Value>> ys_;
  Range x_range_, y_range_;
};

}  // namespace chart
