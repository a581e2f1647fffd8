// Reservoir sampling of points.
#include "chart/point_sample.h"

namespace chart {

namespace {
constexpr std::uint64_t kSeed = 20261222;
}

PointSample::PointSample(std::size_t series_count, std::size_t capacity)
    : capacity_(capacity), random_(kSeed), ys_(series_count) {}

// The ranges are taken before the sampling below can return early, so they also cover the points
// that are not kept.
void PointSample::add(double x, std::span<const Value> ys) {
  x_range_.add(x);
  for (const Value& y : ys) {
    if (y) y_range_.add(*y);
  }
  std::uint64_t index = seen_++;
  std::size_t slot;
  if (xs_.size() < capacity_) {
    slot = xs_.size();
    xs_.push_back(x);
    // Keeps each series as long as xs_, so one slot number serves them all.
    for (auto& series : ys_) series.emplace_back();
  } else {
    // The engine's output is fixed by the standard, unlike the distributions'.
    std::uint64_t pick = random_() % (index + 1);
    // With a capacity of 3, the tenth point draws a pick from 0 to 9 and stays only for 0, 1 or 2;
    // the pick is then also the slot it overwrites.
    if (pick >= capacity_) return;
    slot = static_cast<std::size_t>(pick);
    xs_[slot] = x;
  }
  for (std::size_t k = 0; k < ys_.size(); ++k) ys_[k][slot] = k < ys.size() ? ys[k] : Value();
}

void PointSample::move_into(ChartInput& input) {
  input.xs = std::move(xs_);
  if (input.series.size() < ys_.size()) input.series.resize(ys_.size());
  for (std::size_t k = 0; k < ys_.size(); ++k) input.series[k].values = std::move(ys_[k]);
  input.total_points = seen_;
  input.x_range = x_range_;
  input.y_range = y_range_;
}

}  // namespace chart
