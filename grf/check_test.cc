// The problem list of grf check: each kind of problem, in the record's order, for both layouts.
#include "grf/check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using form::GraphForm;
using form::init_new_form;
using form::kBarGraph;
using form::kExprSize;
using form::kFormSize;
using form::kLineGraph;
using form::kOldFormSize;
using form::kPieChart;
using form::kSignature;
using form::kTitleSize;
using form::set_field_text;
using form::set_y_count;

namespace grf {

namespace {

using Problems = std::vector<std::string>;

// A bar graph that passes every check. Each test spoils its own copy, so whatever is reported
// comes from that change alone.
GraphForm sound_bar_graph() {
  GraphForm f;
  init_new_form(f);
  f.graph_type = kBarGraph;
  return f;
}

struct RecordCase {
  const char* name;
  std::function<void(GraphForm&)> change;
  Problems want;
};

// Whole lists are compared, so a missing line, an extra one or a different order fails the case.
TEST(RecordProblems, NamesEachProblemOfTheRecord) {
  const RecordCase cases[] = {
      {"sound", [](GraphForm&) {}, {}},
      {"signature", [](GraphForm& f) { f.signature = 18; }, {"signature is 18, not 19"}},
      {"type 0", [](GraphForm& f) { f.graph_type = 0; }, {"graph_type is 0, not 1..6"}},
      {"type 7", [](GraphForm& f) { f.graph_type = 7; }, {"graph_type is 7, not 1..6"}},
      {"type 6 is sound", [](GraphForm& f) { f.graph_type = 6; }, {}},
      {"title without terminator",
       [](GraphForm& f) { std::memset(f.y_title, 'y', kTitleSize); },
       {"y_title has no terminator within its 81 bytes"}},
      {"80 characters and the terminator are sound",
       [](GraphForm& f) {
         // Fills 80 bytes and puts the terminator in the 81st, the last: the longest text a title
         // can hold.
         std::memset(f.footnote, 'f', kTitleSize - 1);
         f.footnote[kTitleSize - 1] = '\0';
       },
       {}},
      {"expression without terminator",
       [](GraphForm& f) { std::memset(f.expr[0], 'x', kExprSize); },
       {"expr[0] has no terminator within its 61 bytes"}},
      {"colours",
       [](GraphForm& f) {
         // 16 is the first number past the range and 255 the largest a byte holds, while 15 is the
         // last allowed, so only two lines are expected.
         f.background_color = 16;
         f.series_colors[0] = 255;
         f.series_colors[9] = 15;
       },
       {"background_color is 16, not 0..15", "series_colors[0] is 255, not 0..15"}},
      {"y_count behind the expressions",
       [](GraphForm& f) { set_field_text(f.expr[1], "Y1"); },
       {"y_count is 0, the expressions give 1"}},
      {"y_count stops at the first empty Y",
       [](GraphForm& f) {
         // Slot 2 stays empty, so counting ends after slot 1 and the text in slot 3 adds nothing:
         // the stored 1 agrees.
         set_field_text(f.expr[1], "Y1");
         set_field_text(f.expr[3], "Y3");
         set_y_count(f, 1);
       },
       {}},
      {"pie chart is always 1",
       [](GraphForm& f) {
         // Two expressions are filled, but a pie's count is derived as 1 without counting them, so
         // the stored 2 is reported.
         f.graph_type = kPieChart;
         set_field_text(f.expr[1], "SIZE");
         set_field_text(f.expr[2], "EXPLODE");
         set_y_count(f, 2);
       },
       {"y_count is 2, the expressions give 1"}},
      {"y_count is signed",
       [](GraphForm& f) { set_y_count(f, 0xFFFF); },
       {"y_count is -1, the expressions give 0"}},
      {"all at once, in the record's order",
       [](GraphForm& f) {
         // One problem for each stage of the check. The type 200 also shows that a y_count is
         // still derived, here as 0, when the type is not a known one.
         f.signature = 0;
         f.graph_type = 200;
         std::memset(f.page_title, 'p', kTitleSize);
         f.border_text_color = 20;
         set_y_count(f, 5);
       },
       {"signature is 0, not 19", "graph_type is 200, not 1..6",
        "page_title has no terminator within its 81 bytes", "border_text_color is 20, not 0..15",
        "y_count is 5, the expressions give 0"}},
  };
  for (const RecordCase& c : cases) {
    // Built anew for each case, so no change carries over into the next.
    GraphForm f = sound_bar_graph();
    c.change(f);
    EXPECT_EQ(record_problems(f), c.want) << c.name;
  }
}

// Copies the record's memory as a file's bytes. The count must not exceed the size of the record,
// or the copy reads past it.
std::vector<std::uint8_t> bytes_of(const GraphForm& f, std::size_t count) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(&f);
  return std::vector<std::uint8_t>(b, b + count);
}

// Counts 0 and 1 are too short to hold the type, so only the size is reported; from 2 on, the
// header is checked as well. 704 and 767 lie one below the accepted sizes.
TEST(FormProblems, SizesTheEditorDoesNotReadHaveOnlyTheirHeaderChecked) {
  GraphForm bad = sound_bar_graph();
  // The signature stays right, so the header adds exactly one line.
  bad.graph_type = 9;
  bad.background_color = 99;  // past the header: not looked at
  struct SizeCase {
    std::size_t count;
    Problems want;
  } cases[] = {
      {0, {"size is 0 bytes, neither 705 nor at least 768"}},
      {1, {"size is 1 bytes, neither 705 nor at least 768"}},
      {2, {"size is 2 bytes, neither 705 nor at least 768", "graph_type is 9, not 1..6"}},
      {704, {"size is 704 bytes, neither 705 nor at least 768", "graph_type is 9, not 1..6"}},
      {767, {"size is 767 bytes, neither 705 nor at least 768", "graph_type is 9, not 1..6"}},
  };
  for (const SizeCase& c : cases) {
    std::vector<std::uint8_t> b = bytes_of(bad, c.count);
    EXPECT_EQ(form_problems(b.data(), b.size()), c.want) << c.count;
  }
}

TEST(FormProblems, OldLayoutIsCheckedAsTheEditorConvertsIt) {
  // Old layout: the two words at 6..9, texts from 15; its colour bytes are dropped.
  std::vector<std::uint8_t> old(kOldFormSize, 0);
  old[0] = kSignature;
  old[1] = kLineGraph;
  old[8] = 1;                                              // y_count
  // 0xEE is 238, which would be reported if it reached a colour field, so the empty list below
  // also proves that these bytes are not carried over.
  for (int i : {2, 3, 10, 11, 12, 13, 14}) old[i] = 0xEE;  // dropped header bytes
  // Past the header, the four titles and expr[0]: 15 + 4 * 81 + 61 = 400.
  const std::size_t y1 = 15 + 4 * kTitleSize + kExprSize;  // expr[1] in the old layout
  // Seven bytes are the six letters and their terminator.
  std::memcpy(&old[y1], "AMOUNT", 7);
  EXPECT_EQ(form_problems(old.data(), old.size()), Problems{});

  // The same buffer goes on with expr[1] filled. Filling expr[5] does not raise the derived count,
  // because expr[2] is still empty, so it stays 1 against the stored 2.
  old[8] = 2;
  // The last 61 of the 705 bytes, from 644 on, without a terminator.
  std::memset(&old[kOldFormSize - kExprSize], 'e', kExprSize);  // expr[5], the last field
  EXPECT_EQ(form_problems(old.data(), old.size()),
            (Problems{"expr[5] has no terminator within its 61 bytes",
                      "y_count is 2, the expressions give 1"}));
}

TEST(FormProblems, CurrentLayoutIsTheRecord) {
  GraphForm f = sound_bar_graph();
  f.series_colors[4] = 16;
  // All 768 bytes are passed, so no conversion takes place and the colour is read where the record
  // holds it.
  std::vector<std::uint8_t> b = bytes_of(f, kFormSize);
  EXPECT_EQ(form_problems(b.data(), b.size()), Problems{"series_colors[4] is 16, not 0..15"});
}

}  // namespace

}  // namespace grf
