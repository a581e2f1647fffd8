// The least-squares line through points added one at a time, from running sums: nothing
// holds the points.
#pragma once

#include <cstdint>
#include <optional>

#include "data/sum.h"

namespace data {

// The least-squares line y = a + b*x of one series, with its r^2 over n points; a, b and
// r2 are empty with fewer than two points or all at one x, r2 also when every y is equal.
struct Fit {
  std::optional<double> a, b, r2;
  std::uint64_t n = 0;
};

class LeastSquares {
 public:
  void add(double x, double y);
  Fit fit() const;

 private:
  std::uint64_t n_ = 0;
  Sum sx_, sy_, sxy_, sxx_, syy_;
  // The ranges tell when there is no line (all at one x) or no r^2 (every y equal).
  double min_x_ = 0, max_x_ = 0, min_y_ = 0, max_y_ = 0;
};

}  // namespace data
