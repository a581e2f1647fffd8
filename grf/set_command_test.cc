// Edits applied in order, and the differences set and diff print.
#include "grf/set_command.h"

#include <gtest/gtest.h>

#include <cstring>

#include "grf/diff_command.h"

using form::field_text;
using form::get_y_count;
using form::GraphForm;
using form::init_new_form;
using form::kBarGraph;
using form::kLineGraph;
using form::kPieChart;
using form::set_field_text;
using form::set_y_count;

namespace grf {

namespace {

using Problems = std::vector<std::string>;

// The starting record of the tests here: a line graph whose y_count of 1 already agrees with its
// one filled y expression, so what a test sees change comes from its own edits. The defaults of
// init_new_form show up too, such as Yellow (14) in series_colors[9].
GraphForm line_graph() {
  GraphForm f;
  init_new_form(f);
  f.graph_type = kLineGraph;
  set_field_text(f.expr[0], "MONTH");
  set_field_text(f.expr[1], "AMOUNT");
  set_y_count(f, 1);
  return f;
}

TEST(ApplyEdits, LeftToRightEachRoleByTheTypeAtThatPoint) {
  GraphForm f = line_graph();
  // size and explode are looked up while the type is pie, y2 and y1 after it has become bar. The
  // last two words then decide expr[2] and expr[1], whatever the pie edits left there.
  EXPECT_EQ(apply_edits(f, {"type=pie", "size=TOTAL", "explode=X", "type=bar", "y2=Y", "y1="}),
            Problems{});
  EXPECT_EQ(f.graph_type, kBarGraph);
  EXPECT_EQ(field_text(f.expr[1]), "");
  EXPECT_EQ(field_text(f.expr[2]), "Y");
  EXPECT_EQ(get_y_count(f), 0);  // y1 is empty: the run stops there

  GraphForm g = line_graph();
  // FOOTNOTE and footnote are one key, since case is ignored; an empty value is accepted, and the
  // later word wins.
  EXPECT_EQ(apply_edits(g, {"page_title=a=b", "footnote=", "FOOTNOTE=last"}), Problems{});
  EXPECT_EQ(field_text(g.page_title), "a=b");  // the value is all after the first '='
  EXPECT_EQ(field_text(g.footnote), "last");
  EXPECT_EQ(get_y_count(g), 1);
}

TEST(ApplyEdits, EveryProblemNamedByTheKeyAsTyped) {
  GraphForm f = line_graph();
  // Five bad words give five problems in the same order, so none of them stops the ones after it.
  Problems got = apply_edits(
      f, {"Y1=" + std::string(61, 'y'), "slices=A", "nothing", "\x1b[2J=1", "Background_Color=17"});
  // Has to be an ASSERT: with fewer problems the indexing below would read past the end.
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], "Y1: 61 characters, at most 60");
  // rfind with position 0 tests for a prefix, which leaves the rest of the key list open.
  EXPECT_EQ(got[1].rfind("slices: not a key of this form; the keys are graph_type, type, ", 0), 0u);
  EXPECT_EQ(got[2], "nothing: not KEY=VALUE");
  // The escape byte comes back as the four visible characters \x1b, so the report does not pass a
  // control sequence to the terminal.
  EXPECT_EQ(got[3].rfind("\\x1b[2J: not a key", 0), 0u);
  EXPECT_EQ(got[4].rfind("Background_Color: \"17\" is not 0..15", 0), 0u);
}

TEST(FormDifferences, ShownValuesThenRawBytesOnlyWhenAsked) {
  GraphForm a = line_graph();
  GraphForm b = a;
  b.graph_type = kPieChart;
  // No colour has this number, so it is shown bare, while the 14 it replaces has a name.
  b.series_colors[9] = 99;
  b.reserved2[3] = 0xAB;
  // The copied bytes have indexes 0 to 7. The NUL at 5 matches the one already there, so the raw
  // difference covers only 6..7, where x and y are 78 and 79.
  std::memcpy(b.expr[0], "MONTH\0xy", 8);  // same text, other bytes after it
  // One control byte, shown escaped, and one Latin-1 byte, E9, shown as the UTF-8 pair C3 A9.
  set_field_text(b.expr[1], "A\x1b\xE9");
  // The sizes are only arguments; both records are the same struct, and the differing sizes give
  // the layout line.
  std::vector<FieldDifference> plain = form_differences(a, 705, b, 768, false);
  std::vector<FieldDifference> bytes = form_differences(a, 705, b, 768, true);
  auto lines = [](const std::vector<FieldDifference>& ds) {
    std::vector<std::string> out;
    for (const FieldDifference& d : ds) out.push_back(d.key + ": " + d.a + " | " + d.b);
    return out;
  };
  EXPECT_EQ(lines(plain), (std::vector<std::string>{
                              "layout: 705 | 768",
                              "graph_type: Line Graph | Pie Chart",
                              "series_colors[9]: Yellow (14) | 99",
                              "expr[1]: \"AMOUNT\" | \"A\\x1b\xC3\xA9\"",
                          }));
  EXPECT_EQ(lines(bytes), (std::vector<std::string>{
                              "layout: 705 | 768",
                              "graph_type: Line Graph | Pie Chart",
                              "series_colors[9]: Yellow (14) | 99",
                              "reserved2 bytes 3..3: 00 | ab",
                              "expr[0] bytes 6..7: 00 00 | 78 79",
                              "expr[1]: \"AMOUNT\" | \"A\\x1b\xC3\xA9\"",
                          }));
  // Even with raw bytes asked for, equal records of equal layout give no line at all.
  EXPECT_TRUE(form_differences(a, 768, a, 768, true).empty());
}

}  // namespace

}  // namespace grf
