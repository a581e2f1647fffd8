// The least-squares line through points added one at a time, accurate whatever the offset
// of the data: the sums it needs are kept exactly (the products split into two doubles
// with fma), and the centred sums are worked out exactly from them, so the line is the
// same whatever the order of the points or how they were split into merged partials.
// Nothing holds the points.
#pragma once

#include <cstdint>

#include "data/compute/fit.h"
#include "data/compute/sum.h"

namespace data {

// One series' fit, one point at a time (finite x and y), in one pass.
class LeastSquares {
 public:
  void add(double x, double y);

  // Adds the points of another fit (a partial over other points).
  void merge(const LeastSquares& other);

  std::uint64_t count() const { return n_; }

  // The line: b and r^2 each within a few units in the last place of the exact
  // least-squares values, a within that plus about 1e-31 of b times the mean x (b's
  // rounding is taken out of a); r^2 within [0, 1]. Exact as long as the sums of x and
  // of y stay below about 1e154 in magnitude (their squares are formed) and no product of
  // the data falls below the normal range (|x| and |y| above about 1e-145, or 0); a and b
  // are empty, as for fewer than two points, when the result is not a finite number.
  Fit fit() const;

 private:
  std::uint64_t n_ = 0;
  double min_x_ = 0, max_x_ = 0, min_y_ = 0, max_y_ = 0;
  Sum x_, y_, xx_, xy_, yy_;
};

}  // namespace data
