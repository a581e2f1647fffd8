// The deadline of a run.
#include "data/deadline.h"

#include "data/value.h"

namespace data {

Deadline Deadline::after_seconds(double seconds) {
  Deadline d;
  if (!(seconds > 0)) return d;
  d.seconds_ = seconds;
  // A deadline beyond what the clock holds is no deadline in practice: a year.
  double capped = seconds < 3.2e7 ? seconds : 3.2e7;
  d.at_ = std::chrono::steady_clock::now() +
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(capped));
  return d;
}

double Deadline::seconds_left() const {
  if (!set()) return 0;
  double left = std::chrono::duration<double>(at_ - std::chrono::steady_clock::now()).count();
  // Passed already: the least time the server can keep, so that it stops at once.
  return left > 0.001 ? left : 0.001;
}

std::string Deadline::problem(std::string_view where) const {
  char buffer[kNumberTextSize];
  std::string about = where.empty() ? std::string() : std::string(where) + ": ";
  return about + "stopped, the run took longer than --timeout " +
         std::string(number_text(seconds_, buffer)) + " s";
}

}  // namespace data
