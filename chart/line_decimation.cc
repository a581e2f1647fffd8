// Min/max decimation of a line, column by column.
#include "chart/line_decimation.h"

#include <cmath>

namespace chart {

void ColumnDecimator::add(Point p) {
  long column = static_cast<long>(std::floor(p.x - left_));
  if (open_ && column != column_) flush();
  if (!open_) {
    open_ = true;
    column_ = column;
    first_ = low_ = high_ = last_ = p;
    count_ = low_at_ = high_at_ = 0;
    return;
  }
  ++count_;
  // y grows downwards: the lowest value is the largest y.
  if (p.y > low_.y) {
    low_ = p;
    low_at_ = count_;
  }
  if (p.y < high_.y) {
    high_ = p;
    high_at_ = count_;
  }
  last_ = p;
}

void ColumnDecimator::flush() {
  if (!open_) return;
  open_ = false;
  double x = left_ + static_cast<double>(column_) + 0.5;
  bool low_first = low_at_ <= high_at_;
  const Point& a = low_first ? low_ : high_;
  const Point& b = low_first ? high_ : low_;
  for (const Point& p : {first_, a, b, last_}) put({x, p.y});
}

void ColumnDecimator::put(Point p) {
  if (!out_.empty() && out_.back().x == p.x && out_.back().y == p.y) return;
  out_.push_back(p);
}

}  // namespace chart
