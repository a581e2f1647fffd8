// The least-squares fit from exact sums.
#include "data/compute/least_squares.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace data {

namespace {

// Adds sign * a * b to sum exactly: the product as a double and its rounding error.
void add_product(Sum& sum, double a, double b, double sign = 1) {
  double p = a * b;
  sum.add(sign * p);
  // Often exact (small integers): a zero adds nothing, and would take the slow way.
  if (double error = std::fma(a, b, -p); error != 0) sum.add(sign * error);
}

// Adds sign * (sum of a) * (sum of b) to sum exactly.
void add_products(Sum& sum, std::span<const double> a, std::span<const double> b, double sign) {
  for (double x : a) {
    for (double y : b) add_product(sum, x, y, sign);
  }
}

// n * (sum of s) - (sum of a) * (sum of b), exactly: n times the centred sum of products,
// which does not depend on where the data lie.
Sum centred(std::span<const double> count, std::span<const double> s, std::span<const double> a,
            std::span<const double> b) {
  Sum sum;
  add_products(sum, count, s, 1);
  add_products(sum, a, b, -1);
  return sum;
}

}  // namespace

void LeastSquares::add(double x, double y) {
  if (n_ == 0) {
    min_x_ = max_x_ = x;
    min_y_ = max_y_ = y;
  } else {
    min_x_ = std::min(min_x_, x);
    max_x_ = std::max(max_x_, x);
    min_y_ = std::min(min_y_, y);
    max_y_ = std::max(max_y_, y);
  }
  ++n_;
  x_.add(x);
  y_.add(y);
  add_product(xx_, x, x);
  add_product(xy_, x, y);
  add_product(yy_, y, y);
}

void LeastSquares::merge(const LeastSquares& other) {
  if (other.n_ == 0) return;
  if (n_ == 0) {
    *this = other;
    return;
  }
  n_ += other.n_;
  min_x_ = std::min(min_x_, other.min_x_);
  max_x_ = std::max(max_x_, other.max_x_);
  min_y_ = std::min(min_y_, other.min_y_);
  max_y_ = std::max(max_y_, other.max_y_);
  x_.merge(other.x_);
  y_.merge(other.y_);
  xx_.merge(other.xx_);
  xy_.merge(other.xy_);
  yy_.merge(other.yy_);
}

Fit LeastSquares::fit() const {
  Fit f;
  f.n = n_;
  if (n_ < 2 || min_x_ == max_x_) return f;
  std::vector<double> sx, sy, sxx, sxy, syy;
  if (!x_.terms(sx) || !y_.terms(sy) || !xx_.terms(sxx) || !xy_.terms(sxy) || !yy_.terms(syy)) {
    return f;
  }
  // The count as two doubles, each exact.
  const double count[2] = {static_cast<double>(n_ & ~std::uint64_t{0xffffffff}),
                           static_cast<double>(n_ & 0xffffffff)};
  Sum exact_d = centred(count, sxx, sx, sx);
  Sum exact_n = centred(count, sxy, sx, sy);
  double d = exact_d.value();
  double n = exact_n.value();
  double b = n / d;
  if (!std::isfinite(b)) return f;
  // a = (sum of y - b * sum of x) / count for the exact b = N / D: the rounded b alone
  // would leave its rounding times the mean x in a, far more than a's own precision for
  // data far from zero. So b's remainder (N - b * D) / D, worked out from the exact N and
  // D, is taken off too, the difference exact; an exact b leaves nothing to take off.
  std::vector<double> terms_d;
  if (!exact_d.terms(terms_d)) return f;
  Sum remainder = exact_n;
  add_products(remainder, std::span<const double>(&b, 1), terms_d, -1);
  double b_rest = remainder.value() / d;
  Sum e;
  for (double t : sy) e.add(t);
  add_products(e, std::span<const double>(&b, 1), sx, -1);
  if (b_rest != 0) add_products(e, std::span<const double>(&b_rest, 1), sx, -1);
  double a = e.value() / static_cast<double>(n_);
  if (!std::isfinite(a)) return f;
  f.a = a;
  f.b = b;
  if (min_y_ != max_y_) {
    // One rounding where the products stay in range (exact data give the nearest double),
    // else two.
    double v = centred(count, syy, sy, sy).value();
    double r2 = (n * n) / (d * v);
    if (!std::isfinite(r2) || r2 == 0) r2 = b * (n / v);
    if (std::isfinite(r2)) f.r2 = std::clamp(r2, 0.0, 1.0);
  }
  return f;
}

}  // namespace data
