// Whole dialogues against the built binary: every step's screens, new and existing forms.
#include <gtest/gtest.h>

#include "tests/e2e.h"

namespace {

using e2e::Form;

TEST(Dialogue, TypicalNewLineGraph) {
  e2e::check({
      .name = "new line graph started with the word sales",
      .args = {"sales"},
      .input = "3\nMONTH\nAMOUNT\n\nMonthly sales\n\n\n\nn\nn\n",
      .out = "Creating graph form: SALES.GRF\n"
             "\nChoose a graph type from one of the following:\n"
             "\n           1 ...... Bar Graph"
             "\n           2 ...... Pie Chart"
             "\n           3 ...... Line Graph"
             "\n           4 ...... Scatter Plot"
             "\n           5 ...... Step Graph"
             "\n           6 ...... Regress Line\n"
             "\nEnter graph type: \n"
             "Enter a Character or Numeric expression to graph on the x-axis :\n"
             "(Press Return if none desired)\n"
             "\n"
             "Enter Numeric expression to graph on the y-axis (Press Return if none desired):\n"
             "\n"
             "Enter Numeric expression to graph on the y-axis (Press Return if none desired):\n"
             "Enter a page title (Press Return if none desired) :\n"
             "\n"
             "Enter a footnote (Press Return if none desired) :\n"
             "\n"
             "Enter a X title (Press Return if none desired) :\n"
             "\n"
             "Enter a Y title (Press Return if none desired) :\n"
             "\n"
             "\nDo you wish to select colors (Y/N) ? (Return for N)"
             "\nDo you wish to modify the form just created (Y/N) ? (Return for N) "
             "\nSaving file: SALES.GRF",
      .status = 0,
      .after = {{"SALES.GRF", Form()
                                  .type(3)
                                  .expr(1, "MONTH")
                                  .expr(2, "AMOUNT")
                                  .title(1, "Monthly sales")
                                  .y_count(1)}},
  });
}

}  // namespace
