// Whole dialogues against the built binary: every step's screens, new and existing forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e.h"
#include "tests/screens.h"

namespace {

using e2e::Form;
using e2e::kEditor;
using namespace screens;

// The cases all pass the word sales and expect this name: upper-cased, with the extension added.
// It is the key under which a form is laid out before a run and compared after it.
const std::string kFile = "SALES.GRF";

// A case with the file in .before works on an existing form, one without it makes a new form, and
// .input follows from that. An existing form gets a yes or no question for type, values, titles
// and colours, in that order. A new form is asked its type, expressions and titles outright, then
// the colours question, and last whether to modify it.
void check_all(const std::vector<e2e::Case>& cases) {
  for (const e2e::Case& c : cases) e2e::check(kEditor, c);
}

TEST(Dialogue, TypicalNewLineGraph) {
  // The input line by line: 3 is the type, MONTH the X expression and AMOUNT the first Y; the
  // empty line at the second Y ends the Y questions, so y_count is 1. Monthly sales is title 1,
  // and three empty lines pass over the other titles. The two n decline the colours and the modify
  // question.
  e2e::check(kEditor, {
                          .name = "new line graph started with the word sales",
                          .args = {"sales"},
                          .input = "3\nMONTH\nAMOUNT\n\nMonthly sales\n\n\n\nn\nn\n",
                          .out = new_form_run(kFile, 3, 2),
                          .after = {{kFile, Form()
                                                .type(3)
                                                .expr(1, "MONTH")
                                                .expr(2, "AMOUNT")
                                                .title(1, "Monthly sales")
                                                .y_count(1)}},
                      });
}

// In the expected screens a question by number that got a usable answer is wrapped in answered(),
// one that got a bad answer in refused(), and one that got an empty line stands bare. A refused
// question is asked again at once.
TEST(DialogueGraphType, ChoosingAndChangingTheType) {
  const Form step =
      Form().type(5).expr(1, "MONTH").expr(2, "AMOUNT").y_count(1).title(1, "Monthly sales");
  // Two Y expressions give y_count 2. Made a pie chart, the form keeps COST in slot 3, but y_count
  // drops to 1: a pie chart has one size expression, and slot 3 is then its explode expression.
  const Form line = Form().type(3).expr(1, "MONTH").expr(2, "AMOUNT").expr(3, "COST").y_count(2);
  // Here y lists the types and the empty line after it picks none, so type 2 stays. On a new form
  // an empty type means 1 instead.
  const Form pie = Form().type(2).expr(1, "REGION").expr(2, "TOTAL").y_count(1);
  check_all({
      {
          .name = "existing step graph answered no: no list, type unchanged",
          .args = {"sales"},
          .input = "n\nn\nn\nn\n",
          .before = {e2e::file(kFile, step)},
          .out = unchanged_run(kFile, 5, {"MONTH", "AMOUNT", "", "", "", ""},
                               {"Monthly sales", "", "", ""}),
          .after = {{kFile, step}},
      },
      {
          .name = "existing line graph: 7 is bad input, then 2 makes it a pie chart",
          .args = {"sales"},
          .input = "y\n7\n2\nn\nn\nn\n",
          .before = {e2e::file(kFile, line)},
          .out = modifying(kFile) + type_screen(3) + kTypeList + refused(kTypeNumber) +
                 answered(kTypeNumber) +
                 listings_to_save(kFile, 2, {"MONTH", "AMOUNT", "COST"}, kNoTitles),
          .after = {{kFile, Form(line).type(2).y_count(1)}},
      },
      {
          .name = "existing pie chart answered yes, then an empty type: unchanged",
          .args = {"sales"},
          .input = "y\n\nn\nn\nn\n",
          .before = {e2e::file(kFile, pie)},
          .out = modifying(kFile) + type_screen(2) + kTypeList + kTypeNumber +
                 listings_to_save(kFile, 2, {"REGION", "TOTAL", ""}, kNoTitles),
          .after = {{kFile, pie}},
      },
      {
          .name = "new form given no type becomes a bar graph, silently",
          .args = {"sales"},
          .input = "\nMONTH\nSALES\n\n\n\n\n\nn\nn\n",
          .out = new_form_run(kFile, 0, 2),
          .after = {{kFile, Form().type(1).expr(1, "MONTH").expr(2, "SALES").y_count(1)}},
      },
  });
}

// How many lines the input needs depends on the type and the answers. For a bar graph an empty X
// skips the Y questions, so 1 is followed by five empty lines: X and four titles. A pie chart is
// asked three expressions even when the second is empty, then two titles.
TEST(DialogueValues, NewFormsAskSlotBySlot) {
  // The pie chart is saved with y_count 1 though its size expression is empty, while the bar graph
  // without X has 0. The long answer is cut to 60 characters because a slot has 61 bytes and the
  // last one is for the NUL.
  check_all({
      {
          .name = "new bar graph with an empty X expression: no Y question, y_count 0",
          .args = {"sales"},
          .input = "1\n\n\n\n\n\nn\nn\n",
          .out = new_form_run(kFile, 1, 0),
          .after = {{kFile, Form().type(1)}},
      },
      {
          .name = "new pie chart: all three expressions and only two titles are asked",
          .args = {"sales"},
          .input = "2\nREGION\n\n\nSales by region\n\nn\nn\n",
          .out = new_form_run(kFile, 2, 1),
          .after = {{kFile, Form()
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
          .out = new_form_run(kFile, 3, 2),
          .after = {{kFile,
                     Form()
                         .type(3)
                         .expr(1, "IIF(REGION = \"NORTH\", NORTH_SALES, SOUTH_SALES) + ADJUSTMENT")
                         .expr(2, "AMOUNT")
                         .y_count(1)}},
      },
  });
}

// What an empty answer to an expression question does depends on the slot. X of a bar graph is
// kept; a later Y expression and the slice and explode expressions of a pie chart are cleared.
// Clearing touches only the first byte of the slot, so the expected forms patch one NUL: at 402
// for slot 1 and, with 61 bytes a slot, at 402 + 2 * 61 = 524 for slot 3.
TEST(DialogueValues, ExistingFormsListAndChange) {
  // Expressions of 55, 40 and 41 characters as the listing shows them.
  const std::vector<std::string> clipped = {"MONTH",
                                            "NORTH_SALES + SOUTH_SALES + EAST_SALES +...",
                                            "QUANTITY * UNIT_PRICE * (1 + TAX_RATE/1)",
                                            "QUANTITY * UNIT_PRICE * (1 + TAX_RATE/10...",
                                            "",
                                            ""};
  // Fields filled to their last byte, as the listings clip them.
  const std::string xs = std::string(40, 'X') + "...";
  const std::string zs = std::string(40, 'Z') + "...";
  // Titles are clipped at 45 characters, not at 40 as expressions are; the field holds 81 dashes,
  // and the question for the title shows all of them.
  const std::string dashes = std::string(45, '-') + "...";
  // Clearing slot 3 leaves PROFIT in slot 4, but y_count goes from 3 to 1, because it counts the
  // unbroken run of filled slots from slot 2 on. The 0x0305 in explode_word would show if saving a
  // bar graph reset it.
  const Form bar = Form()
                       .type(1)
                       .explode_word(0x0305)
                       .expr(1, "MONTH")
                       .expr(2, "SALES")
                       .expr(3, "COST + TAX")
                       .expr(4, "PROFIT")
                       .y_count(3);
  // One form for two cases that part on explode_word. Clearing slot 1 leaves 0x0201 as it is;
  // clearing slot 3, the explode expression, sets it to 0 as well. So slot 3 must be filled at the
  // start, and explode_word must not be 0 already.
  const Form pie = Form()
                       .type(2)
                       .explode_word(0x0201)
                       .expr(1, "REGION")
                       .expr(2, "TOTAL")
                       .expr(3, "TOTAL > 1000")
                       .y_count(1);
  // The lengths sit around the clipping limit. The expression of 40 characters is listed whole;
  // the one of 41 loses its closing bracket and gains three dots. Replacing the first Y leaves
  // y_count at 3, as slots 2 to 4 are still filled.
  const Form wide = Form()
                        .type(4)
                        .expr(1, "MONTH")
                        .expr(2, "NORTH_SALES + SOUTH_SALES + EAST_SALES + WEST_SALES + 1")
                        .expr(3, "QUANTITY * UNIT_PRICE * (1 + TAX_RATE/1)")
                        .expr(4, "QUANTITY * UNIT_PRICE * (1 + TAX_RATE/10)")
                        .y_count(3);
  // The fields at 402, 707 and 240 are filled to the end and have no NUL. AMOUNT follows slot 1
  // directly, at byte 463, so a read past the 61 X would show it. TAX goes into slot 6 without
  // raising y_count: slot 3 is empty, and the run of Y expressions ends there.
  const Form full = Form()
                        .type(1)
                        .bytes(402, std::string(61, 'X'))
                        .expr(2, "AMOUNT")
                        .bytes(707, std::string(61, 'Z'))
                        .bytes(240, std::string(81, '-'))
                        .title(4, "Dollars")
                        .y_count(1);
  // Each y takes one number, and an n moves on to the titles. An empty line as the number uses up
  // the y: the listing comes again, and wide needs a second y before its 2. A refused number, such
  // as 4 for a pie chart with three expressions, does not: the next line is taken as the number.
  check_all({
      {
          .name = "existing bar graph: empty X answer keeps it, empty Y2 answer clears it "
                  "and ends the count; explode_word goes back as read",
          .args = {"sales"},
          .input = "n\ny\n1\n\ny\n3\n\nn\nn\nn\n",
          .before = {e2e::file(kFile, bar)},
          .out = modifying(kFile) + type_screen(1) +
                 values_screen(1, {"MONTH", "SALES", "COST + TAX", "PROFIT", "", ""}) +
                 answered(kExprNumber) + expr_question(1, 1, "MONTH") +
                 values_screen(1, {"MONTH", "SALES", "COST + TAX", "PROFIT", "", ""}) +
                 answered(kExprNumber) + expr_question(1, 3, "COST + TAX") +
                 listings_to_save(kFile, 1, {"MONTH", "SALES", "", "PROFIT", "", ""}, kNoTitles),
          // Clearing writes one NUL at the slot's first byte; "OST + TAX" stays behind it.
          .after = {{kFile, Form(bar).byte(524, 0).y_count(1)}},
      },
      {
          .name = "existing pie chart: expr number 4 is bad input, an empty slice answer "
                  "clears it; explode_word goes back as read",
          .args = {"sales"},
          .input = "n\ny\n4\n1\n\nn\nn\nn\n",
          .before = {e2e::file(kFile, pie)},
          .out = modifying(kFile) + type_screen(2) +
                 values_screen(2, {"REGION", "TOTAL", "TOTAL > 1000"}) + refused(kExprNumber) +
                 answered(kExprNumber) + expr_question(2, 1, "REGION") +
                 listings_to_save(kFile, 2, {"", "TOTAL", "TOTAL > 1000"}, kNoTitles),
          .after = {{kFile, Form(pie).byte(402, 0)}},
      },
      {
          .name = "existing pie chart: a new size expression, then clearing the explode "
                  "expression sets explode_word to 0",
          .args = {"sales"},
          .input = "n\ny\n2\nQTY\ny\n3\n\nn\nn\nn\n",
          .before = {e2e::file(kFile, pie)},
          .out = modifying(kFile) + type_screen(2) +
                 values_screen(2, {"REGION", "TOTAL", "TOTAL > 1000"}) + answered(kExprNumber) +
                 expr_question(2, 2, "TOTAL") +
                 values_screen(2, {"REGION", "QTY", "TOTAL > 1000"}) + answered(kExprNumber) +
                 expr_question(2, 3, "TOTAL > 1000") +
                 listings_to_save(kFile, 2, {"REGION", "QTY", ""}, kNoTitles),
          .after = {{kFile, Form(pie).explode_word(0).expr(2, "QTY").byte(524, 0)}},
      },
      {
          .name = "listing clips at 40 characters; an empty expr number lists again; the "
                  "current line shows the whole text",
          .args = {"sales"},
          .input = "n\ny\n\ny\n2\nSALES\nn\nn\nn\n",
          .before = {e2e::file(kFile, wide)},
          .out = modifying(kFile) + type_screen(4) + values_screen(4, clipped) + kExprNumber +
                 values_screen(4, clipped) + answered(kExprNumber) +
                 expr_question(4, 2, "NORTH_SALES + SOUTH_SALES + EAST_SALES + WEST_SALES + 1") +
                 listings_to_save(kFile, 4, {"MONTH", "SALES", clipped[2], clipped[3], "", ""},
                                  kNoTitles),
          .after = {{kFile, Form(wide).expr(2, "SALES")}},
      },
      {
          .name = "texts with no NUL in their field are shown as the whole field and no more",
          .args = {"sales"},
          .input = "n\ny\n1\n\ny\n6\nTAX\nn\ny\n3\n\nn\nn\n",
          .before = {e2e::file(kFile, full)},
          .out = modifying(kFile) + type_screen(1) +
                 values_screen(1, {xs, "AMOUNT", "", "", "", zs}) + answered(kExprNumber) +
                 expr_question(1, 1, std::string(61, 'X')) +
                 values_screen(1, {xs, "AMOUNT", "", "", "", zs}) + answered(kExprNumber) +
                 expr_question(1, 6, std::string(61, 'Z')) +
                 values_screen(1, {xs, "AMOUNT", "", "", "", "TAX"}) +
                 titles_screen(1, {"", "", dashes, "Dollars"}) + answered(kTitleNumber) +
                 title_question(3, std::string(81, '-')) +
                 titles_screen(1, {"", "", dashes, "Dollars"}) + kColoursQuestion + saving(kFile),
          .after = {{kFile, Form(full).expr(6, "TAX")}},
      },
  });
}

// An empty answer to a title question keeps the title, where a Y expression would be cleared. How
// many titles can be chosen goes by the type: four for the bar and line graphs here, two for the
// pie chart.
TEST(DialogueTitles, AskingListingAndReplacing) {
  // A page title and a 50-character footnote as the listing shows them.
  const std::vector<std::string> q1 = {"Q1 sales",
                                       "Quarterly sales of the northern region, all s...", "", ""};
  const Form line = Form()
                        .type(3)
                        .expr(1, "MONTH")
                        .expr(2, "AMOUNT")
                        .y_count(1)
                        .title(1, "Q1 sales")
                        .title(2, "Quarterly sales of the northern region, all stores");
  // Title 1 is longer than its replacement: Q2 sales and its NUL take 9 bytes, and the 9 of "long
  // text" stay behind them. Title 3 is set although a pie chart lists only two titles, so that
  // losing it on saving would show.
  const Form pie = Form()
                       .type(2)
                       .expr(1, "REGION")
                       .expr(2, "TOTAL")
                       .y_count(1)
                       .title(1, "Q1 sales long text")
                       .title(3, "Region");
  // In the bar graph case the empty line after MONTH declines the first Y, so y_count stays 0 and
  // the next line is already title 1. The footnote is cut to 80 characters, as a title field has
  // 81 bytes with the NUL.
  check_all({
      {
          .name = "new bar graph: four title questions, each followed by a blank line; a "
                  "103-character footnote is stored as its first 80",
          .args = {"sales"},
          .input = "1\nMONTH\n\nAnnual report\n"
                   "Figures are in thousands of dollars and exclude returns, discounts and the "
                   "closing stock of every store\n"
                   "Year\nDollars\nn\nn\n",
          .out = new_form_run(kFile, 1, 1),
          .after = {{kFile, Form()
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
          .before = {e2e::file(kFile, line)},
          .out = modifying(kFile) + type_screen(3) +
                 values_screen(3, {"MONTH", "AMOUNT", "", "", "", ""}) + titles_screen(3, q1) +
                 answered(kTitleNumber) + title_question(1, "Q1 sales") + titles_screen(3, q1) +
                 kTitleNumber + titles_screen(3, q1) + answered(kTitleNumber) +
                 title_question(1, "Q1 sales") + titles_screen(3, {"Q2 sales", q1[1], "", ""}) +
                 kColoursQuestion + saving(kFile),
          .after = {{kFile, Form(line).title(1, "Q2 sales")}},
      },
      {
          .name = "existing pie chart: title number 3 is bad input; a shorter title leaves "
                  "the old tail after its terminator; the unlisted x title stays",
          .args = {"sales"},
          .input = "n\nn\ny\n3\n1\nQ2 sales\nn\nn\n",
          .before = {e2e::file(kFile, pie)},
          .out = modifying(kFile) + type_screen(2) + values_screen(2, {"REGION", "TOTAL", ""}) +
                 titles_screen(2, {"Q1 sales long text", ""}) + refused(kTitleNumber) +
                 answered(kTitleNumber) + title_question(1, "Q1 sales long text") +
                 titles_screen(2, {"Q2 sales", ""}) + kColoursQuestion + saving(kFile),
          // "Q2 sales" and its NUL over "Q1 sales long text": "long text" stays behind it.
          .after = {{kFile, Form(pie).title(1, "Q2 sales")}},
      },
  });
}

// Two numberings meet here. Value 1 stands for all colours, 2 for the background, 3 for border and
// text, and 4 onward for the series or slices, so value 13 is slice 10. A colour is chosen by its
// number in the list, one more than the byte stored: 16 gives 15, White, and 1 gives 0, Black.
// Bytes such as 23 and 255 have no name and are listed as numbers.
TEST(DialogueColours, ListingAndChoosing) {
  // The default colours but a background byte of 23 and slice 3's byte of 255.
  const std::vector<std::string> odd_bytes =
      with_color(with_color(kDefaultColors, 2, "23"), 6, "255");
  // A line graph's own colours: background, border and text, and series 1..5.
  const std::vector<std::string> own = {"Black",      "23",     "White",  "Yellow",
                                        "Lt Magenta", "Lt Red", "Lt Cyan"};
  // A bar graph lists five series, so the values end at 3 + 5 = 8 and 9 is refused. Series 6 to 10
  // are stored all the same; each gets a byte other than its default, 10 to 14 in order, so that
  // resetting them would show.
  const Form bar = Form()
                       .type(1)
                       .expr(1, "MONTH")
                       .expr(2, "SALES")
                       .y_count(1)
                       .series_color(6, 0)
                       .series_color(7, 7)
                       .series_color(8, 8)
                       .series_color(9, 6)
                       .series_color(10, 15);
  const Form pie = Form()
                       .type(2)
                       .expr(1, "REGION")
                       .expr(2, "TOTAL")
                       .y_count(1)
                       .background(23)
                       .series_color(3, 255);
  // The first case spells out all twelve default colours, which a plain Form() must hold too: the
  // last case expects a form with no colours named once value 1 has put the defaults back. The 5
  // given there as the colour is not applied, as the background is 1 again and not 4. It only
  // confirms the reset, and an empty line calls it off.
  check_all({
      {
          .name = "new form answered no keeps the default colours",
          .args = {"sales"},
          .input = "6\nYEAR\nPRICE\n\n\n\n\n\nn\nn\n",
          .out = new_form_run(kFile, 6, 2),
          .after = {{kFile, Form()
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
          .out = new_form_questions(kFile, 2, 2) + kColoursQuestion +
                 colors_screen(2, kDefaultColors) + answered(kValueNumber) + kColorChoices +
                 answered(kColorNumber) + kColoursQuestion + kModifyQuestion + saving(kFile),
          .after =
              {{kFile,
                Form().type(2).expr(1, "REGION").expr(2, "TOTAL").y_count(1).series_color(1, 15)}},
      },
      {
          .name = "existing bar graph: value 9 is bad input, background made Black, an "
                  "empty colour answer changes nothing; series colours 6..10 go back as read",
          .args = {"sales"},
          .input = "n\nn\nn\ny\n9\n2\n1\ny\n3\n\nn\n",
          .before = {e2e::file(kFile, bar)},
          .out = modifying(kFile) + type_screen(1) +
                 values_screen(1, {"MONTH", "SALES", "", "", "", ""}) +
                 titles_screen(1, kNoTitles) + kColoursQuestion + colors_screen(1, kDefaultColors) +
                 refused(kValueNumber) + answered(kValueNumber) + kColorChoices +
                 answered(kColorNumber) + kColoursQuestion +
                 colors_screen(1, with_color(kDefaultColors, 2, "Black")) + answered(kValueNumber) +
                 kColorChoices + kColorNumber + kColoursQuestion + saving(kFile),
          .after = {{kFile, Form(bar).background(0)}},
      },
      {
          .name = "existing pie chart: bytes 23 and 255 listed as numbers; slice 10 made "
                  "White and listed so",
          .args = {"sales"},
          .input = "n\nn\nn\ny\n13\n16\ny\n\nn\n",
          .before = {e2e::file(kFile, pie)},
          .out = modifying(kFile) + type_screen(2) + values_screen(2, {"REGION", "TOTAL", ""}) +
                 titles_screen(2, kNoTitles) + kColoursQuestion + colors_screen(2, odd_bytes) +
                 answered(kValueNumber) + kColorChoices + answered(kColorNumber) +
                 kColoursQuestion + colors_screen(2, with_color(odd_bytes, 13, "White")) +
                 kValueNumber + kColoursQuestion + saving(kFile),
          .after = {{kFile, Form(pie).series_color(10, 15)}},
      },
      {
          .name = "value 1 with an empty colour answer changes nothing; value 1 with a colour "
                  "puts all twelve colours back to the defaults",
          .args = {"sales"},
          .input = "n\nn\nn\ny\n1\n\ny\n1\n5\nn\n",
          .before = {e2e::file(kFile, Form()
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
          .out = modifying(kFile) + type_screen(3) +
                 values_screen(3, {"MONTH", "AMOUNT", "", "", "", ""}) +
                 titles_screen(3, kNoTitles) + kColoursQuestion + colors_screen(3, own) +
                 answered(kValueNumber) + kColorChoices + kColorNumber + kColoursQuestion +
                 colors_screen(3, own) + answered(kValueNumber) + kColorChoices +
                 answered(kColorNumber) + kColoursQuestion + saving(kFile),
          .after = {{kFile, Form().type(3).expr(1, "MONTH").expr(2, "AMOUNT").y_count(1)}},
      },
  });
}

// A new form answered yes to the modify question gets one pass as an existing form and is then
// saved without being asked again. The end of the input, real or marked by Ctrl-Z, does not stop
// the run: whatever is still asked gets the empty answer, and the form is saved.
TEST(DialogueDriver, PassesAndEndOfInput) {
  // A pie chart lists three expressions, so UNITS in slot 4 is out of sight until the type becomes
  // 1. Then slots 2, 3 and 4 are filled and 5 is empty, and y_count goes from 1 to 3.
  const Form pie = Form()
                       .type(2)
                       .expr(1, "REGION")
                       .expr(2, "TOTAL")
                       .expr(3, "TOTAL > 1000")
                       .expr(4, "UNITS")
                       .y_count(1);
  // Only WEEK gets in. The y, 2 and QTY after the byte 0x1A would turn SALES into QTY if they were
  // read.
  const Form bar = Form().type(1).expr(1, "MONTH").expr(2, "SALES").y_count(1);
  // With no input at all the type question gets an empty answer too, hence type 1; the empty X
  // then skips the Y questions, hence a form with nothing but its type set.
  check_all({
      {
          .name = "new line graph answered yes to modify, made a pie chart: y_count 1, "
                  "no second modify question",
          .args = {"sales"},
          .input = "3\nMONTH\nAMOUNT\nCOST\n\n\n\n\n\nn\ny\ny\n2\nn\nn\nn\n",
          .out = new_form_questions(kFile, 3, 3) + kColoursQuestion + kModifyQuestion +
                 type_screen(3) + kTypeList + answered(kTypeNumber) +
                 listings_to_save(kFile, 2, {"MONTH", "AMOUNT", "COST"}, kNoTitles),
          .after = {{kFile,
                     Form().type(2).expr(1, "MONTH").expr(2, "AMOUNT").expr(3, "COST").y_count(1)}},
      },
      {
          .name = "existing pie chart made a bar graph: y_count counts the run of Y "
                  "expressions, slot 4 included",
          .args = {"sales"},
          .input = "y\n1\nn\nn\nn\n",
          .before = {e2e::file(kFile, pie)},
          .out = modifying(kFile) + type_screen(2) + kTypeList + answered(kTypeNumber) +
                 listings_to_save(kFile, 1, {"REGION", "TOTAL", "TOTAL > 1000", "UNITS", "", ""},
                                  kNoTitles),
          .after = {{kFile, Form(pie).type(1).y_count(3)}},
      },
      {
          .name = "new form with no input at all: every question empty, a bar graph is saved",
          .args = {"sales"},
          .input = "",
          .out = new_form_no_answers(kFile),
          .after = {{kFile, Form().type(1)}},
      },
      {
          .name = "existing bar graph, Ctrl-Z after one change: later questions get the "
                  "empty answer, the bytes after it are never read as answers",
          .args = {"sales"},
          .input = "n\ny\n1\nWEEK\n\x1a"
                   "y\n2\nQTY\nn\n",
          .before = {e2e::file(kFile, bar)},
          .out = modifying(kFile) + type_screen(1) +
                 values_screen(1, {"MONTH", "SALES", "", "", "", ""}) + answered(kExprNumber) +
                 expr_question(1, 1, "MONTH") +
                 listings_to_save(kFile, 1, {"WEEK", "SALES", "", "", "", ""}, kNoTitles),
          .after = {{kFile, Form(bar).expr(1, "WEEK")}},
      },
  });
}

}  // namespace
