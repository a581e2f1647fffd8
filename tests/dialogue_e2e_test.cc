// Whole dialogues against the built binary: every step's screens, new and existing forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e.h"
#include "tests/screens.h"

namespace {

using e2e::Form;
using e2e::kEditor;
using screens::kColorChoices;
using screens::kTypeList;

void check_all(const std::vector<e2e::Case>& cases) {
  for (const e2e::Case& c : cases) e2e::check(kEditor, c);
}

TEST(Dialogue, TypicalNewLineGraph) {
  e2e::check(
      kEditor,
      {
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

TEST(DialogueGraphType, ChoosingAndChangingTheType) {
  check_all({
      {
          .name = "existing step graph answered no: no list, type unchanged",
          .args = {"sales"},
          .input = "n\nn\nn\nn\n",
          .before = {e2e::file("SALES.GRF", Form()
                                                .type(5)
                                                .expr(1, "MONTH")
                                                .expr(2, "AMOUNT")
                                                .y_count(1)
                                                .title(1, "Monthly sales"))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Step Graph\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) "
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : MONTH\n"
                 "          2 ... Y Expr1 : AMOUNT\n"
                 "          3 ... Y Expr2 : \n"
                 "          4 ... Y Expr3 : \n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : Monthly sales\n"
                 "           2 ... Footnote   : \n"
                 "           3 ... x-axis title : \n"
                 "           4 ... y-axis title : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF", Form()
                                      .type(5)
                                      .expr(1, "MONTH")
                                      .expr(2, "AMOUNT")
                                      .y_count(1)
                                      .title(1, "Monthly sales")}},
      },
      {
          .name = "existing line graph: 7 is bad input, then 2 makes it a pie chart",
          .args = {"sales"},
          .input = "y\n7\n2\nn\nn\nn\n",
          .before = {e2e::file(
              "SALES.GRF",
              Form().type(3).expr(1, "MONTH").expr(2, "AMOUNT").expr(3, "COST").y_count(2))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Line Graph\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) " +
                 kTypeList +
                 "\nEnter graph type: Bad input.  Please try again."
                 "\nEnter graph type: \n"
                 "\nCurrent graph value expressions: \n\n"
                 "           1 ... Slices  : MONTH\n"
                 "           2 ... Size    : AMOUNT\n"
                 "           3 ... Explode : COST\n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF",
                     Form().type(2).expr(1, "MONTH").expr(2, "AMOUNT").expr(3, "COST").y_count(1)}},
      },
      {
          .name = "existing pie chart answered yes, then an empty type: unchanged",
          .args = {"sales"},
          .input = "y\n\nn\nn\nn\n",
          .before = {e2e::file("SALES.GRF",
                               Form().type(2).expr(1, "REGION").expr(2, "TOTAL").y_count(1))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Pie Chart\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) " +
                 kTypeList +
                 "\nEnter graph type: "
                 "\nCurrent graph value expressions: \n\n"
                 "           1 ... Slices  : REGION\n"
                 "           2 ... Size    : TOTAL\n"
                 "           3 ... Explode : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF", Form().type(2).expr(1, "REGION").expr(2, "TOTAL").y_count(1)}},
      },
      {
          .name = "new form given no type becomes a bar graph, silently",
          .args = {"sales"},
          .input = "\nMONTH\nSALES\n\n\n\n\n\nn\nn\n",
          .out = "Creating graph form: SALES.GRF\n" + kTypeList +
                 "\nEnter graph type: "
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
          .after = {{"SALES.GRF", Form().type(1).expr(1, "MONTH").expr(2, "SALES").y_count(1)}},
      },
  });
}

TEST(DialogueValues, NewFormsAskSlotBySlot) {
  check_all({
      {
          .name = "new bar graph with an empty X expression: no Y question, y_count 0",
          .args = {"sales"},
          .input = "1\n\n\n\n\n\nn\nn\n",
          .out = "Creating graph form: SALES.GRF\n" + kTypeList +
                 "\nEnter graph type: \n"
                 "Enter a Character or Numeric expression to graph on the x-axis :\n"
                 "(Press Return if none desired)\n"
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
          .after = {{"SALES.GRF", Form().type(1)}},
      },
      {
          .name = "new pie chart: all three expressions and only two titles are asked",
          .args = {"sales"},
          .input = "2\nREGION\n\n\nSales by region\n\nn\nn\n",
          .out = "Creating graph form: SALES.GRF\n" + kTypeList +
                 "\nEnter graph type: \n"
                 "Enter a Character Expression to determine different pie slices : \n"
                 "\n"
                 "Enter a Numeric Expression to determine the size of pie slices :\n"
                 "\n"
                 "Enter a Logical Expression to determine if a slice should be exploded :\n"
                 "(Press Return if none desired)\n"
                 "\n"
                 "Enter a page title (Press Return if none desired) :\n"
                 "\n"
                 "Enter a footnote (Press Return if none desired) :\n"
                 "\n"
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nDo you wish to modify the form just created (Y/N) ? (Return for N) "
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF", Form()
                                      .type(2)
                                      .expr(1, "REGION")
                                      .title(1, "Sales by region")
                                      .y_count(1)
                                      .explode_word(0)}},
      },
      {
          .name = "new line graph: a 72-character answer is stored as its first 60",
          .args = {"sales"},
          .input = "3\n"
                   "IIF(REGION = \"NORTH\", NORTH_SALES, SOUTH_SALES) + ADJUSTMENT_OF_THE_YEAR\n"
                   "AMOUNT\n\n\n\n\n\nn\nn\n",
          .out = "Creating graph form: SALES.GRF\n" + kTypeList +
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
          .after = {{"SALES.GRF",
                     Form()
                         .type(3)
                         .expr(1, "IIF(REGION = \"NORTH\", NORTH_SALES, SOUTH_SALES) + ADJUSTMENT")
                         .expr(2, "AMOUNT")
                         .y_count(1)}},
      },
  });
}

TEST(DialogueValues, ExistingFormsListAndChange) {
  check_all({
      {
          .name = "existing bar graph: empty X answer keeps it, empty Y2 answer clears it "
                  "and ends the count; explode_word goes back as read",
          .args = {"sales"},
          .input = "n\ny\n1\n\ny\n3\n\nn\nn\nn\n",
          .before = {e2e::file("SALES.GRF", Form()
                                                .type(1)
                                                .explode_word(0x0305)
                                                .expr(1, "MONTH")
                                                .expr(2, "SALES")
                                                .expr(3, "COST + TAX")
                                                .expr(4, "PROFIT")
                                                .y_count(3))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Bar Graph\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) "
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : MONTH\n"
                 "          2 ... Y Expr1 : SALES\n"
                 "          3 ... Y Expr2 : COST + TAX\n"
                 "          4 ... Y Expr3 : PROFIT\n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nEnter expr number to change: \n"
                 "Current X Expression: MONTH\n"
                 "Enter a Character or Numeric expression to graph on the x-axis :\n"
                 "(Press Return if none desired)\n"
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : MONTH\n"
                 "          2 ... Y Expr1 : SALES\n"
                 "          3 ... Y Expr2 : COST + TAX\n"
                 "          4 ... Y Expr3 : PROFIT\n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nEnter expr number to change: \n"
                 "Current Y Expr2 : COST + TAX\n"
                 "Enter Numeric expression to graph on the y-axis (Press Return if none desired):\n"
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : MONTH\n"
                 "          2 ... Y Expr1 : SALES\n"
                 "          3 ... Y Expr2 : \n"
                 "          4 ... Y Expr3 : PROFIT\n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "           3 ... x-axis title : \n"
                 "           4 ... y-axis title : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          // Clearing writes one NUL at the slot's first byte; "OST + TAX" stays behind it.
          .after = {{"SALES.GRF", Form()
                                      .type(1)
                                      .explode_word(0x0305)
                                      .expr(1, "MONTH")
                                      .expr(2, "SALES")
                                      .expr(3, "COST + TAX")
                                      .byte(524, 0)
                                      .expr(4, "PROFIT")
                                      .y_count(1)}},
      },
      {
          .name = "existing pie chart: expr number 4 is bad input, an empty slice answer "
                  "clears it; explode_word goes back as read",
          .args = {"sales"},
          .input = "n\ny\n4\n1\n\nn\nn\nn\n",
          .before = {e2e::file("SALES.GRF", Form()
                                                .type(2)
                                                .explode_word(0x0201)
                                                .expr(1, "REGION")
                                                .expr(2, "TOTAL")
                                                .expr(3, "TOTAL > 1000")
                                                .y_count(1))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Pie Chart\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) "
                 "\nCurrent graph value expressions: \n\n"
                 "           1 ... Slices  : REGION\n"
                 "           2 ... Size    : TOTAL\n"
                 "           3 ... Explode : TOTAL > 1000\n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nEnter expr number to change: Bad input.  Please try again."
                 "\nEnter expr number to change: \n"
                 "Current Slice Expression: REGION\n"
                 "Enter a Character Expression to determine different pie slices : \n"
                 "\nCurrent graph value expressions: \n\n"
                 "           1 ... Slices  : \n"
                 "           2 ... Size    : TOTAL\n"
                 "           3 ... Explode : TOTAL > 1000\n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF", Form()
                                      .type(2)
                                      .explode_word(0x0201)
                                      .expr(1, "REGION")
                                      .byte(402, 0)
                                      .expr(2, "TOTAL")
                                      .expr(3, "TOTAL > 1000")
                                      .y_count(1)}},
      },
      {
          .name = "existing pie chart: a new size expression, then clearing the explode "
                  "expression sets explode_word to 0",
          .args = {"sales"},
          .input = "n\ny\n2\nQTY\ny\n3\n\nn\nn\nn\n",
          .before = {e2e::file("SALES.GRF", Form()
                                                .type(2)
                                                .explode_word(0x0201)
                                                .expr(1, "REGION")
                                                .expr(2, "TOTAL")
                                                .expr(3, "TOTAL > 1000")
                                                .y_count(1))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Pie Chart\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) "
                 "\nCurrent graph value expressions: \n\n"
                 "           1 ... Slices  : REGION\n"
                 "           2 ... Size    : TOTAL\n"
                 "           3 ... Explode : TOTAL > 1000\n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nEnter expr number to change: \n"
                 "Current Size Expression: TOTAL\n"
                 "Enter a Numeric Expression to determine the size of pie slices :\n"
                 "\nCurrent graph value expressions: \n\n"
                 "           1 ... Slices  : REGION\n"
                 "           2 ... Size    : QTY\n"
                 "           3 ... Explode : TOTAL > 1000\n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nEnter expr number to change: \n"
                 "Current Explode Expression: TOTAL > 1000\n"
                 "Enter a Logical Expression to determine if a slice should be exploded :\n"
                 "(Press Return if none desired)\n"
                 "\nCurrent graph value expressions: \n\n"
                 "           1 ... Slices  : REGION\n"
                 "           2 ... Size    : QTY\n"
                 "           3 ... Explode : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF", Form()
                                      .type(2)
                                      .explode_word(0)
                                      .expr(1, "REGION")
                                      .expr(2, "TOTAL")
                                      .expr(2, "QTY")
                                      .expr(3, "TOTAL > 1000")
                                      .byte(524, 0)
                                      .y_count(1)}},
      },
      {
          .name = "listing clips at 40 characters; an empty expr number lists again; the "
                  "current line shows the whole text",
          .args = {"sales"},
          .input = "n\ny\n\ny\n2\nSALES\nn\nn\nn\n",
          .before = {e2e::file(
              "SALES.GRF", Form()
                               .type(4)
                               .expr(1, "MONTH")
                               .expr(2, "NORTH_SALES + SOUTH_SALES + EAST_SALES + WEST_SALES + 1")
                               .expr(3, "QUANTITY * UNIT_PRICE * (1 + TAX_RATE/1)")
                               .expr(4, "QUANTITY * UNIT_PRICE * (1 + TAX_RATE/10)")
                               .y_count(3))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Scatter Plot\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) "
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : MONTH\n"
                 "          2 ... Y Expr1 : NORTH_SALES + SOUTH_SALES + EAST_SALES +...\n"
                 "          3 ... Y Expr2 : QUANTITY * UNIT_PRICE * (1 + TAX_RATE/1)\n"
                 "          4 ... Y Expr3 : QUANTITY * UNIT_PRICE * (1 + TAX_RATE/10...\n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nEnter expr number to change: "
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : MONTH\n"
                 "          2 ... Y Expr1 : NORTH_SALES + SOUTH_SALES + EAST_SALES +...\n"
                 "          3 ... Y Expr2 : QUANTITY * UNIT_PRICE * (1 + TAX_RATE/1)\n"
                 "          4 ... Y Expr3 : QUANTITY * UNIT_PRICE * (1 + TAX_RATE/10...\n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nEnter expr number to change: \n"
                 "Current Y Expr1 : NORTH_SALES + SOUTH_SALES + EAST_SALES + WEST_SALES + 1\n"
                 "Enter Numeric expression to graph on the y-axis (Press Return if none desired):\n"
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : MONTH\n"
                 "          2 ... Y Expr1 : SALES\n"
                 "          3 ... Y Expr2 : QUANTITY * UNIT_PRICE * (1 + TAX_RATE/1)\n"
                 "          4 ... Y Expr3 : QUANTITY * UNIT_PRICE * (1 + TAX_RATE/10...\n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "           3 ... x-axis title : \n"
                 "           4 ... y-axis title : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF",
                     Form()
                         .type(4)
                         .expr(1, "MONTH")
                         .expr(2, "NORTH_SALES + SOUTH_SALES + EAST_SALES + WEST_SALES + 1")
                         .expr(2, "SALES")
                         .expr(3, "QUANTITY * UNIT_PRICE * (1 + TAX_RATE/1)")
                         .expr(4, "QUANTITY * UNIT_PRICE * (1 + TAX_RATE/10)")
                         .y_count(3)}},
      },
      {
          .name = "texts with no NUL in their field are shown as the whole field and no more",
          .args = {"sales"},
          .input = "n\ny\n1\n\ny\n6\nTAX\nn\ny\n3\n\nn\nn\n",
          .before = {e2e::file("SALES.GRF", Form()
                                                .type(1)
                                                .bytes(402, std::string(61, 'X'))
                                                .expr(2, "AMOUNT")
                                                .bytes(707, std::string(61, 'Z'))
                                                .bytes(240, std::string(81, '-'))
                                                .title(4, "Dollars")
                                                .y_count(1))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Bar Graph\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) "
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : " +
                 std::string(40, 'X') +
                 "...\n"
                 "          2 ... Y Expr1 : AMOUNT\n"
                 "          3 ... Y Expr2 : \n"
                 "          4 ... Y Expr3 : \n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : " +
                 std::string(40, 'Z') +
                 "...\n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nEnter expr number to change: \n"
                 "Current X Expression: " +
                 std::string(61, 'X') +
                 "\n"
                 "Enter a Character or Numeric expression to graph on the x-axis :\n"
                 "(Press Return if none desired)\n"
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : " +
                 std::string(40, 'X') +
                 "...\n"
                 "          2 ... Y Expr1 : AMOUNT\n"
                 "          3 ... Y Expr2 : \n"
                 "          4 ... Y Expr3 : \n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : " +
                 std::string(40, 'Z') +
                 "...\n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nEnter expr number to change: \n"
                 "Current Y Expr5 : " +
                 std::string(61, 'Z') +
                 "\n"
                 "Enter Numeric expression to graph on the y-axis (Press Return if none desired):\n"
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : " +
                 std::string(40, 'X') +
                 "...\n"
                 "          2 ... Y Expr1 : AMOUNT\n"
                 "          3 ... Y Expr2 : \n"
                 "          4 ... Y Expr3 : \n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : TAX\n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "           3 ... x-axis title : " +
                 std::string(45, '-') +
                 "...\n"
                 "           4 ... y-axis title : Dollars\n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nEnter title number to change: \n"
                 "Current X Title: " +
                 std::string(81, '-') +
                 "\n"
                 "Enter a X title (Press Return if none desired) :\n"
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "           3 ... x-axis title : " +
                 std::string(45, '-') +
                 "...\n"
                 "           4 ... y-axis title : Dollars\n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF", Form()
                                      .type(1)
                                      .bytes(402, std::string(61, 'X'))
                                      .expr(2, "AMOUNT")
                                      .bytes(707, std::string(61, 'Z'))
                                      .expr(6, "TAX")
                                      .bytes(240, std::string(81, '-'))
                                      .title(4, "Dollars")
                                      .y_count(1)}},
      },
  });
}

TEST(DialogueTitles, AskingListingAndReplacing) {
  check_all({
      {
          .name = "new bar graph: four title questions, each followed by a blank line; a "
                  "103-character footnote is stored as its first 80",
          .args = {"sales"},
          .input = "1\nMONTH\n\nAnnual report\n"
                   "Figures are in thousands of dollars and exclude returns, discounts and the "
                   "closing stock of every store\n"
                   "Year\nDollars\nn\nn\n",
          .out = "Creating graph form: SALES.GRF\n" + kTypeList +
                 "\nEnter graph type: \n"
                 "Enter a Character or Numeric expression to graph on the x-axis :\n"
                 "(Press Return if none desired)\n"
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
          .after = {{"SALES.GRF", Form()
                                      .type(1)
                                      .expr(1, "MONTH")
                                      .title(1, "Annual report")
                                      .title(2,
                                             "Figures are in thousands of dollars and exclude "
                                             "returns, discounts and the closi")
                                      .title(3, "Year")
                                      .title(4, "Dollars")}},
      },
      {
          .name = "existing line graph: an empty answer keeps Q1 sales, an empty number "
                  "lists again, Q2 sales replaces it; a 50-character footnote is clipped",
          .args = {"sales"},
          .input = "n\nn\ny\n1\n\ny\n\ny\n1\nQ2 sales\nn\nn\n",
          .before = {e2e::file(
              "SALES.GRF", Form()
                               .type(3)
                               .expr(1, "MONTH")
                               .expr(2, "AMOUNT")
                               .y_count(1)
                               .title(1, "Q1 sales")
                               .title(2, "Quarterly sales of the northern region, all stores"))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Line Graph\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) "
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : MONTH\n"
                 "          2 ... Y Expr1 : AMOUNT\n"
                 "          3 ... Y Expr2 : \n"
                 "          4 ... Y Expr3 : \n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : Q1 sales\n"
                 "           2 ... Footnote   : Quarterly sales of the northern region, all s...\n"
                 "           3 ... x-axis title : \n"
                 "           4 ... y-axis title : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nEnter title number to change: \n"
                 "Current Page Title: Q1 sales\n"
                 "Enter a page title (Press Return if none desired) :\n"
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : Q1 sales\n"
                 "           2 ... Footnote   : Quarterly sales of the northern region, all s...\n"
                 "           3 ... x-axis title : \n"
                 "           4 ... y-axis title : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nEnter title number to change: "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : Q1 sales\n"
                 "           2 ... Footnote   : Quarterly sales of the northern region, all s...\n"
                 "           3 ... x-axis title : \n"
                 "           4 ... y-axis title : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nEnter title number to change: \n"
                 "Current Page Title: Q1 sales\n"
                 "Enter a page title (Press Return if none desired) :\n"
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : Q2 sales\n"
                 "           2 ... Footnote   : Quarterly sales of the northern region, all s...\n"
                 "           3 ... x-axis title : \n"
                 "           4 ... y-axis title : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF",
                     Form()
                         .type(3)
                         .expr(1, "MONTH")
                         .expr(2, "AMOUNT")
                         .y_count(1)
                         .title(1, "Q2 sales")
                         .title(2, "Quarterly sales of the northern region, all stores")}},
      },
      {
          .name = "existing pie chart: title number 3 is bad input; a shorter title leaves "
                  "the old tail after its terminator; the unlisted x title stays",
          .args = {"sales"},
          .input = "n\nn\ny\n3\n1\nQ2 sales\nn\nn\n",
          .before = {e2e::file("SALES.GRF", Form()
                                                .type(2)
                                                .expr(1, "REGION")
                                                .expr(2, "TOTAL")
                                                .y_count(1)
                                                .title(1, "Q1 sales long text")
                                                .title(3, "Region"))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Pie Chart\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) "
                 "\nCurrent graph value expressions: \n\n"
                 "           1 ... Slices  : REGION\n"
                 "           2 ... Size    : TOTAL\n"
                 "           3 ... Explode : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : Q1 sales long text\n"
                 "           2 ... Footnote   : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nEnter title number to change: Bad input.  Please try again."
                 "\nEnter title number to change: \n"
                 "Current Page Title: Q1 sales long text\n"
                 "Enter a page title (Press Return if none desired) :\n"
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : Q2 sales\n"
                 "           2 ... Footnote   : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          // "Q2 sales" and its NUL over "Q1 sales long text": "long text" stays behind it.
          .after = {{"SALES.GRF", Form()
                                      .type(2)
                                      .expr(1, "REGION")
                                      .expr(2, "TOTAL")
                                      .y_count(1)
                                      .title(1, "Q1 sales long text")
                                      .title(1, "Q2 sales")
                                      .title(3, "Region")}},
      },
  });
}

TEST(DialogueColours, ListingAndChoosing) {
  check_all({
      {
          .name = "new form answered no keeps the default colours",
          .args = {"sales"},
          .input = "6\nYEAR\nPRICE\n\n\n\n\n\nn\nn\n",
          .out = "Creating graph form: SALES.GRF\n" + kTypeList +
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
          .after = {{"SALES.GRF", Form()
                                      .type(6)
                                      .expr(1, "YEAR")
                                      .expr(2, "PRICE")
                                      .y_count(1)
                                      .background(1)
                                      .border_text(15)
                                      .series_color(1, 2)
                                      .series_color(2, 3)
                                      .series_color(3, 4)
                                      .series_color(4, 5)
                                      .series_color(5, 9)
                                      .series_color(6, 10)
                                      .series_color(7, 11)
                                      .series_color(8, 12)
                                      .series_color(9, 13)
                                      .series_color(10, 14)}},
      },
      {
          .name = "new pie chart: slice 1 made White from the thirteen-line listing",
          .args = {"sales"},
          .input = "2\nREGION\nTOTAL\n\n\n\ny\n4\n16\nn\nn\n",
          .out = "Creating graph form: SALES.GRF\n" + kTypeList +
                 "\nEnter graph type: \n"
                 "Enter a Character Expression to determine different pie slices : \n"
                 "\n"
                 "Enter a Numeric Expression to determine the size of pie slices :\n"
                 "\n"
                 "Enter a Logical Expression to determine if a slice should be exploded :\n"
                 "(Press Return if none desired)\n"
                 "\n"
                 "Enter a page title (Press Return if none desired) :\n"
                 "\n"
                 "Enter a footnote (Press Return if none desired) :\n"
                 "\n"
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nCurrent graph colors:  \n\n"
                 "          1 ... Default colors\n"
                 "          2 ... Background : Blue\n"
                 "          3 ... Border and Text : White\n"
                 "          4 ... Slice  1 : Green\n"
                 "          5 ... Slice  2 : Cyan\n"
                 "          6 ... Slice  3 : Red\n"
                 "          7 ... Slice  4 : Magenta\n"
                 "          8 ... Slice  5 : Lt Blue\n"
                 "          9 ... Slice  6 : Lt Green\n"
                 "         10 ... Slice  7 : Lt Cyan\n"
                 "         11 ... Slice  8 : Lt Red\n"
                 "         12 ... Slice  9 : Lt Magenta\n"
                 "         13 ... Slice 10 : Yellow\n"
                 "\nEnter value number to change: \n" +
                 kColorChoices +
                 "\nEnter new color number: \n"
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nDo you wish to modify the form just created (Y/N) ? (Return for N) "
                 "\nSaving file: SALES.GRF",
          .after =
              {{"SALES.GRF",
                Form().type(2).expr(1, "REGION").expr(2, "TOTAL").y_count(1).series_color(1, 15)}},
      },
      {
          .name = "existing bar graph: value 9 is bad input, background made Black, an "
                  "empty colour answer changes nothing; series colours 6..10 go back as read",
          .args = {"sales"},
          .input = "n\nn\nn\ny\n9\n2\n1\ny\n3\n\nn\n",
          .before = {e2e::file("SALES.GRF", Form()
                                                .type(1)
                                                .expr(1, "MONTH")
                                                .expr(2, "SALES")
                                                .y_count(1)
                                                .series_color(6, 0)
                                                .series_color(7, 7)
                                                .series_color(8, 8)
                                                .series_color(9, 6)
                                                .series_color(10, 15))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Bar Graph\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) "
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : MONTH\n"
                 "          2 ... Y Expr1 : SALES\n"
                 "          3 ... Y Expr2 : \n"
                 "          4 ... Y Expr3 : \n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "           3 ... x-axis title : \n"
                 "           4 ... y-axis title : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nCurrent graph colors:  \n\n"
                 "          1 ... Default colors\n"
                 "          2 ... Background : Blue\n"
                 "          3 ... Border and Text : White\n"
                 "          4 ... Y Expr1 : Green\n"
                 "          5 ... Y Expr2 : Cyan\n"
                 "          6 ... Y Expr3 : Red\n"
                 "          7 ... Y Expr4 : Magenta\n"
                 "          8 ... Y Expr5 : Lt Blue\n"
                 "\nEnter value number to change: Bad input.  Please try again."
                 "\nEnter value number to change: \n" +
                 kColorChoices +
                 "\nEnter new color number: \n"
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nCurrent graph colors:  \n\n"
                 "          1 ... Default colors\n"
                 "          2 ... Background : Black\n"
                 "          3 ... Border and Text : White\n"
                 "          4 ... Y Expr1 : Green\n"
                 "          5 ... Y Expr2 : Cyan\n"
                 "          6 ... Y Expr3 : Red\n"
                 "          7 ... Y Expr4 : Magenta\n"
                 "          8 ... Y Expr5 : Lt Blue\n"
                 "\nEnter value number to change: \n" +
                 kColorChoices +
                 "\nEnter new color number: "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF", Form()
                                      .type(1)
                                      .expr(1, "MONTH")
                                      .expr(2, "SALES")
                                      .y_count(1)
                                      .series_color(6, 0)
                                      .series_color(7, 7)
                                      .series_color(8, 8)
                                      .series_color(9, 6)
                                      .series_color(10, 15)
                                      .background(0)}},
      },
      {
          .name = "existing pie chart: bytes 23 and 255 listed as numbers; slice 10 made "
                  "White and listed so",
          .args = {"sales"},
          .input = "n\nn\nn\ny\n13\n16\ny\n\nn\n",
          .before = {e2e::file("SALES.GRF", Form()
                                                .type(2)
                                                .expr(1, "REGION")
                                                .expr(2, "TOTAL")
                                                .y_count(1)
                                                .background(23)
                                                .series_color(3, 255))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Pie Chart\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) "
                 "\nCurrent graph value expressions: \n\n"
                 "           1 ... Slices  : REGION\n"
                 "           2 ... Size    : TOTAL\n"
                 "           3 ... Explode : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nCurrent graph colors:  \n\n"
                 "          1 ... Default colors\n"
                 "          2 ... Background : 23\n"
                 "          3 ... Border and Text : White\n"
                 "          4 ... Slice  1 : Green\n"
                 "          5 ... Slice  2 : Cyan\n"
                 "          6 ... Slice  3 : 255\n"
                 "          7 ... Slice  4 : Magenta\n"
                 "          8 ... Slice  5 : Lt Blue\n"
                 "          9 ... Slice  6 : Lt Green\n"
                 "         10 ... Slice  7 : Lt Cyan\n"
                 "         11 ... Slice  8 : Lt Red\n"
                 "         12 ... Slice  9 : Lt Magenta\n"
                 "         13 ... Slice 10 : Yellow\n"
                 "\nEnter value number to change: \n" +
                 kColorChoices +
                 "\nEnter new color number: \n"
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nCurrent graph colors:  \n\n"
                 "          1 ... Default colors\n"
                 "          2 ... Background : 23\n"
                 "          3 ... Border and Text : White\n"
                 "          4 ... Slice  1 : Green\n"
                 "          5 ... Slice  2 : Cyan\n"
                 "          6 ... Slice  3 : 255\n"
                 "          7 ... Slice  4 : Magenta\n"
                 "          8 ... Slice  5 : Lt Blue\n"
                 "          9 ... Slice  6 : Lt Green\n"
                 "         10 ... Slice  7 : Lt Cyan\n"
                 "         11 ... Slice  8 : Lt Red\n"
                 "         12 ... Slice  9 : Lt Magenta\n"
                 "         13 ... Slice 10 : White\n"
                 "\nEnter value number to change: "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF", Form()
                                      .type(2)
                                      .expr(1, "REGION")
                                      .expr(2, "TOTAL")
                                      .y_count(1)
                                      .background(23)
                                      .series_color(3, 255)
                                      .series_color(10, 15)}},
      },
      {
          .name = "value 1 with an empty colour answer changes nothing; value 1 with a colour "
                  "puts all twelve colours back to the defaults",
          .args = {"sales"},
          .input = "n\nn\nn\ny\n1\n\ny\n1\n5\nn\n",
          .before = {e2e::file("SALES.GRF", Form()
                                                .type(3)
                                                .expr(1, "MONTH")
                                                .expr(2, "AMOUNT")
                                                .y_count(1)
                                                .background(0)
                                                .border_text(23)
                                                .series_color(1, 15)
                                                .series_color(2, 14)
                                                .series_color(3, 13)
                                                .series_color(4, 12)
                                                .series_color(5, 11)
                                                .series_color(6, 7)
                                                .series_color(7, 8)
                                                .series_color(8, 6)
                                                .series_color(9, 0)
                                                .series_color(10, 1))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Line Graph\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) "
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : MONTH\n"
                 "          2 ... Y Expr1 : AMOUNT\n"
                 "          3 ... Y Expr2 : \n"
                 "          4 ... Y Expr3 : \n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "           3 ... x-axis title : \n"
                 "           4 ... y-axis title : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nCurrent graph colors:  \n\n"
                 "          1 ... Default colors\n"
                 "          2 ... Background : Black\n"
                 "          3 ... Border and Text : 23\n"
                 "          4 ... Y Expr1 : White\n"
                 "          5 ... Y Expr2 : Yellow\n"
                 "          6 ... Y Expr3 : Lt Magenta\n"
                 "          7 ... Y Expr4 : Lt Red\n"
                 "          8 ... Y Expr5 : Lt Cyan\n"
                 "\nEnter value number to change: \n" +
                 kColorChoices +
                 "\nEnter new color number: "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nCurrent graph colors:  \n\n"
                 "          1 ... Default colors\n"
                 "          2 ... Background : Black\n"
                 "          3 ... Border and Text : 23\n"
                 "          4 ... Y Expr1 : White\n"
                 "          5 ... Y Expr2 : Yellow\n"
                 "          6 ... Y Expr3 : Lt Magenta\n"
                 "          7 ... Y Expr4 : Lt Red\n"
                 "          8 ... Y Expr5 : Lt Cyan\n"
                 "\nEnter value number to change: \n" +
                 kColorChoices +
                 "\nEnter new color number: \n"
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF", Form().type(3).expr(1, "MONTH").expr(2, "AMOUNT").y_count(1)}},
      },
  });
}

TEST(DialogueDriver, PassesAndEndOfInput) {
  check_all({
      {
          .name = "new line graph answered yes to modify, made a pie chart: y_count 1, "
                  "no second modify question",
          .args = {"sales"},
          .input = "3\nMONTH\nAMOUNT\nCOST\n\n\n\n\n\nn\ny\ny\n2\nn\nn\nn\n",
          .out = "Creating graph form: SALES.GRF\n" + kTypeList +
                 "\nEnter graph type: \n"
                 "Enter a Character or Numeric expression to graph on the x-axis :\n"
                 "(Press Return if none desired)\n"
                 "\n"
                 "Enter Numeric expression to graph on the y-axis (Press Return if none desired):\n"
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
                 "\nCurrent graph type: Line Graph\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) " +
                 kTypeList +
                 "\nEnter graph type: \n"
                 "\nCurrent graph value expressions: \n\n"
                 "           1 ... Slices  : MONTH\n"
                 "           2 ... Size    : AMOUNT\n"
                 "           3 ... Explode : COST\n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF",
                     Form().type(2).expr(1, "MONTH").expr(2, "AMOUNT").expr(3, "COST").y_count(1)}},
      },
      {
          .name = "existing pie chart made a bar graph: y_count counts the run of Y "
                  "expressions, slot 4 included",
          .args = {"sales"},
          .input = "y\n1\nn\nn\nn\n",
          .before = {e2e::file("SALES.GRF", Form()
                                                .type(2)
                                                .expr(1, "REGION")
                                                .expr(2, "TOTAL")
                                                .expr(3, "TOTAL > 1000")
                                                .expr(4, "UNITS")
                                                .y_count(1))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Pie Chart\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) " +
                 kTypeList +
                 "\nEnter graph type: \n"
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : REGION\n"
                 "          2 ... Y Expr1 : TOTAL\n"
                 "          3 ... Y Expr2 : TOTAL > 1000\n"
                 "          4 ... Y Expr3 : UNITS\n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "           3 ... x-axis title : \n"
                 "           4 ... y-axis title : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF", Form()
                                      .type(1)
                                      .expr(1, "REGION")
                                      .expr(2, "TOTAL")
                                      .expr(3, "TOTAL > 1000")
                                      .expr(4, "UNITS")
                                      .y_count(3)}},
      },
      {
          .name = "new form with no input at all: every question empty, a bar graph is saved",
          .args = {"sales"},
          .input = "",
          .out = "Creating graph form: SALES.GRF\n" + kTypeList +
                 "\nEnter graph type: "
                 "Enter a Character or Numeric expression to graph on the x-axis :\n"
                 "(Press Return if none desired)\n"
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
          .after = {{"SALES.GRF", Form().type(1)}},
      },
      {
          .name = "existing bar graph, Ctrl-Z after one change: later questions get the "
                  "empty answer, the bytes after it are never read as answers",
          .args = {"sales"},
          .input = "n\ny\n1\nWEEK\n\x1a"
                   "y\n2\nQTY\nn\n",
          .before = {e2e::file("SALES.GRF",
                               Form().type(1).expr(1, "MONTH").expr(2, "SALES").y_count(1))},
          .out = "Modifying graph form: SALES.GRF\n"
                 "\nCurrent graph type: Bar Graph\n"
                 "Do you wish to change this setting (Y/N) ? (Return for N) "
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : MONTH\n"
                 "          2 ... Y Expr1 : SALES\n"
                 "          3 ... Y Expr2 : \n"
                 "          4 ... Y Expr3 : \n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nEnter expr number to change: \n"
                 "Current X Expression: MONTH\n"
                 "Enter a Character or Numeric expression to graph on the x-axis :\n"
                 "(Press Return if none desired)\n"
                 "\nCurrent graph value expressions: \n\n"
                 "          1 ... X Expr  : WEEK\n"
                 "          2 ... Y Expr1 : SALES\n"
                 "          3 ... Y Expr2 : \n"
                 "          4 ... Y Expr3 : \n"
                 "          5 ... Y Expr4 : \n"
                 "          6 ... Y Expr5 : \n"
                 "\nDo you wish to change any values (Y/N) ? (Return for N) "
                 "\nCurrent graph titles: \n\n"
                 "           1 ... Page Title : \n"
                 "           2 ... Footnote   : \n"
                 "           3 ... x-axis title : \n"
                 "           4 ... y-axis title : \n"
                 "\nDo you wish to change any titles (Y/N) ? (Return for N) "
                 "\nDo you wish to select colors (Y/N) ? (Return for N)"
                 "\nSaving file: SALES.GRF",
          .after = {{"SALES.GRF",
                     Form().type(1).expr(1, "MONTH").expr(1, "WEEK").expr(2, "SALES").y_count(1)}},
      },
  });
}

}  // namespace
