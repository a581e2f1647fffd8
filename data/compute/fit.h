// A least-squares line as the computation gives it and the chart draws it; header-only, so
// the chart takes the struct without linking the computation.
#pragma once

#include <cstdint>
#include <optional>

namespace data {

// The least-squares line y = a + b*x of one series, with its r^2 over n points; a, b and
// r2 are empty with fewer than two points or all at one x, r2 also when every y is equal.
struct Fit {
  std::optional<double> a, b, r2;
  std::uint64_t n = 0;
};

}  // namespace data
