// The forms the grf end-to-end tests start from.
#pragma once

#include "tests/e2e.h"

namespace grf_e2e {

// A line graph with two Y expressions, and a pie chart with an explode expression and an
// explode word.
inline e2e::Form line_graph() {
  return e2e::Form()
      .type(3)
      .expr(1, "MONTH")
      .expr(2, "AMOUNT")
      .expr(3, "COST")
      .title(1, "Monthly sales")
      .title(3, "Month")
      .y_count(2);
}
inline e2e::Form pie_chart() {
  return e2e::Form()
      .type(2)
      .expr(1, "REGION")
      .expr(2, "AMOUNT")
      .expr(3, "AMOUNT > 1000")
      .title(1, "Sales by region")
      .title(2, "Draft")
      .y_count(1)
      .explode_word(0x1234)
      .series_color(10, 0);
}

}  // namespace grf_e2e
