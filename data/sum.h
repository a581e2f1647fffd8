// How a sum is kept. Every total the graphs show (a series' value in a category, a pie
// slice's size, the pie's Other) and every sum a least-squares fit needs is added through
// this one type, so that how the digits come out is decided here alone.
#pragma once

namespace data {

// A sum of doubles, added in the order they come.
class Sum {
 public:
  void add(double value) { total_ += value; }
  // Adds what another sum holds: the sum of sums, such as Other's of its slices, or one of
  // partial sums kept apart.
  void add(const Sum& other) { total_ += other.total_; }
  double value() const { return total_; }

 private:
  double total_ = 0;
};

}  // namespace data
