// Choosing the points a picture draws.
#include "grf/chosen_points.h"

#include "chart/point_sample.h"

namespace grf {

ChosenPoints::ChosenPoints(std::size_t series_count)
    : series_count_(series_count), choice_(series_count, chart::kMostPointsDrawn) {}

// The ranges take in every point, including those the choice does not keep. A missing y is
// skipped: 3, none and 7 give a y range of 3 to 7.
void ChosenPoints::add(const data::Point& p) {
  x_range_.add(p.x);
  for (const std::optional<double>& y : p.y) {
    if (y) y_range_.add(*y);
  }
  choice_.add(p.row, p.x, p.y);
}

void ChosenPoints::move_into(chart::ChartInput& input) {
  std::uint64_t seen = choice_.seen();
  data::PointChoice::Chosen chosen = choice_.take();
  input.xs = std::move(chosen.xs);
  // Grows the list but never shrinks it, so series already named keep their names.
  if (input.series.size() < series_count_) input.series.resize(series_count_);
  for (std::size_t k = 0; k < series_count_ && k < chosen.ys.size(); ++k) {
    input.series[k].values = std::move(chosen.ys[k]);
  }
  input.total_points = seen;
  input.x_range = x_range_;
  input.y_range = y_range_;
}

}  // namespace grf
