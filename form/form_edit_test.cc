/*
 * Checks the rules of form_edit on records built in memory, with no file involved. Each test
 * starts from new_form, plants old contents through the field accessors, makes one kind of edit
 * and reads the result back the same way. The planted values differ from what a wrong edit would
 * leave, so both a missing change and an unwanted one show.
 */
#include "form/form_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "form/form_fields.h"

namespace form {

namespace {

// The type is set after init_new_form and is not checked, so a case can ask for 0 or 9.
GraphForm new_form(int type) {
  GraphForm f;
  init_new_form(f);
  f.graph_type = static_cast<std::uint8_t>(type);
  return f;
}

TEST(FormEdit, ClearingThePieChartsExplodeExpressionZeroesItsWord) {
  const struct {
    const char* name;
    int type;
    int slot;
    std::string text;
    int word_after;
  } cases[] = {
      {"the pie's explode slot cleared", kPieChart, 2, "", 0},
      {"the pie's explode slot set", kPieChart, 2, "AMOUNT > 5", 0x1234},
      {"the pie's size slot cleared", kPieChart, 1, "", 0x1234},
      {"a line graph's Y2 cleared", kLineGraph, 2, "", 0x1234},
      {"a form without a type", 0, 2, "", 0x1234},
  };
  for (const auto& c : cases) {
    GraphForm f = new_form(c.type);
    set_field_text(f, expr_field(c.slot), "OLD");
    // A word that is not zero tells a zeroed word from an untouched one.
    set_explode_word(f, 0x1234);
    set_expression(f, c.slot, c.text);
    EXPECT_EQ(field_text(f, expr_field(c.slot)), c.text) << c.name;
    EXPECT_EQ(get_explode_word(f), c.word_after) << c.name;
  }
}

TEST(FormEdit, TextsLongerThanTheSlotAreCutAndTheRestKept) {
  GraphForm f = new_form(kBarGraph);
  set_field_text(f, expr_field(1), std::string(60, 'z'));
  set_expression(f, 1, "AB");
  EXPECT_EQ(field_text(f, expr_field(1)), "AB");
  // "AB" fills bytes 0 and 1 and the terminator byte 2, so byte 3 is the first one left alone.
  EXPECT_EQ(f.expr[1][3], 'z');  // the bytes after the terminator keep what they held
  // The slot has 61 bytes, one of them for the terminator, so 60 of the 70 characters remain.
  set_expression(f, 1, std::string(70, 'q'));
  EXPECT_EQ(field_text(f, expr_field(1)), std::string(60, 'q'));
}

TEST(FormEdit, ARecordReadyToSaveHasATypeAndItsDerivedYCount) {
  const struct {
    const char* name;
    int type;
    std::vector<std::string> exprs;  // slots 0.. in order
    int stored_y_count;
    int type_after, y_count_after;
  } cases[] = {
      {"no type becomes a bar graph", 0, {"X", "A", "B"}, 0, kBarGraph, 2},
      {"a type beyond the table too", 9, {}, 0, kBarGraph, 0},
      {"a gap ends the run of Y expressions", kLineGraph, {"X", "A", "", "C"}, 3, kLineGraph, 1},
      {"at most five", kStepGraph, {"", "1", "2", "3", "4", "5"}, -1, kStepGraph, 5},
      {"a pie chart has one", kPieChart, {"R", "", ""}, 0, kPieChart, 1},
      {"a wrong count is put right", kScatterPlot, {"X", "Y"}, 7, kScatterPlot, 1},
  };
  for (const auto& c : cases) {
    GraphForm f = new_form(c.type);
    // Slots beyond the case's list stay as new_form left them; the count of 2 for X, A, B needs
    // slot 3 empty.
    for (std::size_t k = 0; k < c.exprs.size(); ++k) {
      set_field_text(f, expr_field(static_cast<int>(k)), c.exprs[k]);
    }
    set_y_count(f, c.stored_y_count);
    make_ready_to_save(f);
    EXPECT_EQ(f.graph_type, c.type_after) << c.name;
    EXPECT_EQ(get_y_count(f), c.y_count_after) << c.name;
  }
}

}  // namespace

}  // namespace form
