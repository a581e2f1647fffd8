// How long a run may read its table: a deadline on the steady clock, which the sources
// check as they go (SQLite also while it computes a row), so that no table or query keeps
// a run going without end.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace data {

class Deadline {
 public:
  // No deadline.
  Deadline() = default;
  // seconds from now; 0 or less: none.
  static Deadline after_seconds(double seconds);

  bool set() const { return seconds_ > 0; }
  // Whether it is set and has passed.
  bool passed() const { return set() && std::chrono::steady_clock::now() >= at_; }
  // The seconds still to go when set (more than 0, even once passed), for a server that
  // keeps the time itself; 0 when not set.
  double seconds_left() const;
  // What stops the reading when it has passed, about the row at where ("row 5"), or with
  // where empty about the reading as a whole.
  std::string problem(std::string_view where) const;

 private:
  double seconds_ = 0;
  std::chrono::steady_clock::time_point at_;
};

}  // namespace data
