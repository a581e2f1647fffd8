/*
 * Checks access by field name to the 768-byte form record against byte offsets spelled out by
 * hand. The first test makes the same changes to a real record and to an expected byte string and
 * compares the two whole, so a stray write shows as well as a missing one. The others check which
 * fields a graph type puts in use, what they are called, and that texts end at their field's edge.
 */
#include "form/form_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "form/graph_type.h"

using console::message;

namespace form {

namespace {

// A new bar graph written out byte for byte, so that a wrong offset in the field table
// cannot pass both the table and the code that uses it.
std::string literal_new_bar_graph() {
  std::string b(768, '\0');
  const unsigned char header[28] = {
      19, 1,  0, 0, 0, 0,                   // signature, type, explode_word, y_count
      2,  3,  4, 5, 9, 10, 11, 12, 13, 14,  // series colours 1..10
      0,  0,  0, 0, 0, 0,  0,  0,  0,  0,   // reserved
      1,  15,                               // background, border and text
  };
  std::memcpy(b.data(), header, sizeof header);
  return b;
}

TEST(FormFields, SetByNameLandsOnTheLiteralOffsets) {
  GraphForm f;
  init_new_form(f);
  set_field_number(f, *find_field("graph_type"), kBarGraph);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f), kFormSize), literal_new_bar_graph());

  std::string want = literal_new_bar_graph();
  const struct {
    const char* field;
    std::size_t offset;
  } texts[] = {
      {"page_title", 78}, {"footnote", 159}, {"x_title", 240}, {"y_title", 321},
      {"expr[0]", 402},   {"expr[1]", 463},  {"expr[5]", 707},
  };
  // Titles lie 81 bytes apart from 78 and expressions 61 apart from 402, so expr[5] sits at 402 +
  // 5 * 61 = 707. The terminator after "AB" lands on a byte that is already zero, so want needs
  // only the two letters.
  for (const auto& t : texts) {
    set_field_text(f, *find_field(t.field), "AB");
    want[t.offset] = 'A';
    want[t.offset + 1] = 'B';
  }
  // Colour 10 has index 9, so it lies at 6 + 9 = 15.
  set_field_number(f, *find_field("series_colors[9]"), 7);
  want[15] = 7;
  set_field_number(f, *find_field("border_text_color"), 0);
  want[27] = 0;
  set_field_number(f, *find_field("explode_word"), 0x1234);
  want[2] = 0x34;
  want[3] = 0x12;
  // As a signed 16-bit word -1 is 0xffff, so both bytes change.
  set_field_number(f, *find_field("y_count"), -1);
  want[4] = want[5] = '\xff';
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f), kFormSize), want);
  EXPECT_EQ(field_number(f, *find_field("y_count")), -1);
  EXPECT_EQ(field_number(f, *find_field("explode_word")), 0x1234);
}

TEST(FormFields, TheTypeDecidesWhichFieldsAreInUse) {
  const struct {
    int type;
    int exprs, titles, series;
  } cases[] = {{kPieChart, 3, 2, 10}, {kBarGraph, 6, 4, 5}, {kRegressLine, 6, 4, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(expr_slots_in_use(c.type), c.exprs) << c.type;
    EXPECT_EQ(titles_in_use(c.type), c.titles) << c.type;
    EXPECT_EQ(series_colors_in_use(c.type), c.series) << c.type;
  }
  EXPECT_EQ(field_role(expr_field(2), kPieChart), "explode");
  EXPECT_EQ(field_role(expr_field(2), kLineGraph), "y2");
  EXPECT_EQ(message(field_label(expr_field(0), kPieChart)), "Slices  :");
  EXPECT_EQ(message(field_label(series_color_field(9), kPieChart)), "Slice 10 :");
  EXPECT_EQ(message(field_label(series_color_field(4), kBarGraph)), "Y Expr5 :");
  EXPECT_FALSE(field_in_use(series_color_field(5), kBarGraph));
  EXPECT_FALSE(field_in_use(title_field(2), kPieChart));
  // Indexes run from 0 to 5, and an array name without its index finds nothing.
  EXPECT_EQ(find_field("expr[6]"), nullptr);
  EXPECT_EQ(find_field("expr"), nullptr);
}

TEST(FormFields, TextsStayInsideTheirField) {
  GraphForm f;
  std::memset(&f, 'x', sizeof f);
  EXPECT_EQ(field_text(f, expr_field(5)).size(), kExprSize);  // no terminator: the whole field
  // 80 characters fit beside the terminator in 81 bytes; the neighbour's first byte must keep its
  // 'x'.
  set_field_text(f, title_field(0), std::string(100, 'T'));
  EXPECT_EQ(field_text(f, title_field(0)), std::string(80, 'T'));
  EXPECT_EQ(field_text(f, title_field(1)).front(), 'x');
}

}  // namespace

}  // namespace form
