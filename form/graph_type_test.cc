/*
 * Holds the type table to figures written out by hand, so the counts it derives from the field
 * table at compile time are compared with independent numbers. The three tests cover what each row
 * says, how a code outside the table reads, and which words find a type.
 */
#include "form/graph_type.h"

#include <gtest/gtest.h>

#include <string>

using console::message;

namespace form {

namespace {

TEST(GraphTypes, EachRowSaysWhatTheTypeReads) {
  const struct {
    int code;
    std::string name, short_name;
    bool pie, points;
    int exprs, titles, series;
  } cases[] = {
      {1, "Bar Graph", "bar", false, false, 6, 4, 5},
      {2, "Pie Chart", "pie", true, false, 3, 2, 10},
      {3, "Line Graph", "line", false, false, 6, 4, 5},
      {4, "Scatter Plot", "scatter", false, true, 6, 4, 5},
      {5, "Step Graph", "step", false, false, 6, 4, 5},
      {6, "Regress Line", "regression", false, true, 6, 4, 5},
  };
  // A type added to the table without a case here stops the test.
  ASSERT_EQ(std::size(kGraphTypes), std::size(cases));
  for (const auto& c : cases) {
    ASSERT_TRUE(is_graph_type(c.code));
    const GraphTypeInfo& t = graph_type(c.code);
    EXPECT_EQ(t.code, c.code);
    EXPECT_EQ(message(t.name), c.name);
    EXPECT_EQ(t.short_name, c.short_name);
    EXPECT_EQ(t.pie, c.pie) << c.code;
    EXPECT_EQ(t.points, c.points) << c.code;
    EXPECT_EQ(t.expr_slots, c.exprs) << c.code;
    EXPECT_EQ(t.titles, c.titles) << c.code;
    EXPECT_EQ(t.series_colors, c.series) << c.code;
    // Compares addresses: the lookup must give the table's own row, not an equal copy.
    EXPECT_EQ(graph_type_by_short_name(c.short_name), &t);
  }
}

TEST(GraphTypes, CodesOutsideTheTableReadAsABarGraph) {
  // 0 and 7 are the direct neighbours of the valid range 1 to 6.
  for (int code : {0, 7, 255, -1}) {
    EXPECT_FALSE(is_graph_type(code)) << code;
    EXPECT_EQ(graph_type(code).code, kBarGraph) << code;
  }
}

TEST(GraphTypes, ShortNamesInAnyCaseAndTheOlderRegress) {
  const struct {
    const char* word;
    int code;  // 0 when it names none
  } cases[] = {
      {"PIE", 2},       {"Regression", 6}, {"regress", 6}, {"REGRESS", 6},
      {"Scatter", 4},   {"pie ", 0},       {"regres", 0},  {"regressions", 0},
      {"Bar Graph", 0}, {"", 0},           {"type", 0},
  };
  for (const auto& c : cases) {
    const GraphTypeInfo* t = graph_type_by_short_name(c.word);
    // No type has code 0, so it can stand for a null result.
    EXPECT_EQ(t ? static_cast<int>(t->code) : 0, c.code) << c.word;
  }
}

}  // namespace

}  // namespace form
