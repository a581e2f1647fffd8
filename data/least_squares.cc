// The running least-squares fit.
#include "data/least_squares.h"

#include <algorithm>
#include <cmath>

namespace data {

// Folds each point into running sums and x and y ranges, from which fit() solves the line without
// changing them, so points can still be added afterwards.
void LeastSquares::add(double x, double y) {
  if (n_ == 0) {
    min_x_ = max_x_ = x;
    min_y_ = max_y_ = y;
  }
  ++n_;
  sx_.add(x);
  sy_.add(y);
  sxy_.add(x * y);
  sxx_.add(x * x);
  syy_.add(y * y);
  min_x_ = std::min(min_x_, x);
  max_x_ = std::max(max_x_, x);
  min_y_ = std::min(min_y_, y);
  max_y_ = std::max(max_y_, y);
}

Fit LeastSquares::fit() const {
  Fit f;
  f.n = n_;
  // Equal x values are found by comparing the range, because rounding in the sums could leave
  // sxx_n slightly off zero and give a meaningless slope.
  if (n_ < 2 || min_x_ == max_x_) return f;
  double count = static_cast<double>(n_);
  double sx = sx_.value(), sy = sy_.value();
  double sxx_n = count * sxx_.value() - sx * sx;
  double sxy_n = count * sxy_.value() - sx * sy;
  double b = sxy_n / sxx_n;
  double a = (sy - b * sx) / count;
  if (!std::isfinite(a) || !std::isfinite(b)) return f;
  f.a = a;
  f.b = b;
  if (min_y_ != max_y_) {
    double r2 = sxy_n * sxy_n / (sxx_n * (count * syy_.value() - sy * sy));
    if (std::isfinite(r2)) f.r2 = r2;
  }
  return f;
}

}  // namespace data
