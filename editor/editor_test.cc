/*
 * Checks derive_y_count on forms filled by hand. Outside the pie chart it must count the unbroken
 * run of filled slots that follows slot 0, so a gap ends the count; a pie chart gives 1.
 */
#include "editor/editor.h"

#include <gtest/gtest.h>

namespace {

TEST(DeriveYCount, CountsTheRunOfYExpressions) {
  const struct {
    int type;
    std::vector<const char*> slots;  // slots 1..6
    int wanted;
  } cases[] = {
      {kBarGraph, {"X", "", "", "", "", ""}, 0},
      {kBarGraph, {"X", "A", "", "C", "", ""}, 1},
      {kLineGraph, {"", "A", "B", "C", "D", "E"}, 5},
      {kLineGraph, {"X", "A", "B", "", "D", "E"}, 2},
      {kPieChart, {"R", "", "", "", "", ""}, 1},
      {kPieChart, {"R", "S", "E", "D", "E", "F"}, 1},
  };
  for (const auto& c : cases) {
    GraphForm f{};
    f.graph_type = static_cast<std::uint8_t>(c.type);
    for (int i = 0; i < kExprCount; ++i) set_field_text(f.expr[i], c.slots[i]);
    EXPECT_EQ(derive_y_count(f), c.wanted);
  }
}

// With every byte set to 'A' no slot has a terminator, yet the five after slot 0 must count.
TEST(DeriveYCount, FullUnterminatedSlotsStillCount) {
  GraphForm f{};
  f.graph_type = kBarGraph;
  for (auto& slot : f.expr) std::fill(std::begin(slot), std::end(slot), 'A');
  EXPECT_EQ(derive_y_count(f), 5);
}

}  // namespace
