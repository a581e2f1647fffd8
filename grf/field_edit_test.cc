// Keys and values of field edits: the look-ups by code and name, the keys by name and role,
// and a value applied as the editor would apply it.
#include "grf/field_edit.h"

#include <gtest/gtest.h>

#include <cstring>

using form::expr_field;
using form::field_text;
using form::FieldId;
using form::form_field;
using form::FormField;
using form::get_explode_word;
using form::GraphForm;
using form::init_new_form;
using form::kBarGraph;
using form::kLineGraph;
using form::kPieChart;
using form::kRegressLine;
using form::kStepGraph;
using form::set_explode_word;
using form::set_field_text;

namespace grf {

namespace {

// Each row feeds one word to parse_coded_word and expects a number, or -1 for a refusal. The near
// misses matter most: "Pie " shows that trailing blanks are not trimmed, "regressio" and "Lt" that
// a prefix of a name is not enough, and "007" that leading zeros are allowed.
TEST(CodedWords, CodesAndNamesInAnyCase) {
  const struct {
    const Coding& coding;
    const char* word;
    int want;  // -1 when refused
  } cases[] = {
      {kTypeCoding, "1", 1},          {kTypeCoding, "6", 6},
      {kTypeCoding, "pie", 2},        {kTypeCoding, "PIE CHART", 2},
      {kTypeCoding, "Regress", 6},    {kTypeCoding, "regress line", 6},
      {kTypeCoding, "scatter", 4},    {kTypeCoding, "0", -1},
      {kTypeCoding, "7", -1},         {kTypeCoding, "", -1},
      {kTypeCoding, "Pie ", -1},      {kTypeCoding, "chart", -1},
      {kTypeCoding, "regression", 6}, {kTypeCoding, "REGRESSION", 6},
      {kTypeCoding, "regressio", -1}, {kTypeCoding, "line graph", 3},
      {kColorCoding, "0", 0},         {kColorCoding, "15", 15},
      {kColorCoding, "007", 7},       {kColorCoding, "16", -1},
      {kColorCoding, "1000", -1},     {kColorCoding, "-1", -1},
      {kColorCoding, "lt blue", 9},   {kColorCoding, "DARK GREY", 8},
      {kColorCoding, "Lt", -1},       {kColorCoding, "lt", -1},
      {kColorCoding, "Dark", -1},     {kColorCoding, "", -1},
  };
  for (const auto& c : cases) {
    std::string problem;
    // The message string is new for each row, so the check on it below reflects this call alone.
    std::optional<int> got = parse_coded_word(c.coding, c.word, problem);
    EXPECT_EQ(got.value_or(-1), c.want) << c.word;
    // Result and message must agree: a word that gives a number leaves problem empty, and a
    // refused one fills it.
    EXPECT_EQ(problem.empty(), c.want >= 0) << c.word << ": " << problem;
  }
  // The whole message is pinned once, names in code order. The list offers "regression" for type
  // 6, while the shorter "regress" is accepted without being listed.
  std::string problem;
  parse_coded_word(kTypeCoding, "donut", problem);
  EXPECT_EQ(problem,
            "\"donut\" is not 1..6 or one of the names: Bar Graph (bar), Pie Chart (pie), Line "
            "Graph (line), Scatter Plot (scatter), Step Graph (step), Regress Line (regression)");
}

// The same slot answers to different keys by type: expr[0] is "x" on a bar graph but "slices" on a
// pie chart, where "x" finds nothing. Record fields such as y_count, explode_word and signature
// are refused as keys, and so is an index past the last slot, "expr[6]".
TEST(EditKeys, NamesAndTheRolesOfTheFormsType) {
  const struct {
    const char* key;
    int type;
    const char* want;  // the field's name, or null
  } cases[] = {
      {"graph_type", kBarGraph, "graph_type"},
      {"TYPE", kPieChart, "graph_type"},
      {"Page_Title", kLineGraph, "page_title"},
      {"expr[5]", kPieChart, "expr[5]"},
      {"EXPR[0]", kBarGraph, "expr[0]"},
      {"series_colors[9]", kBarGraph, "series_colors[9]"},
      {"x", kBarGraph, "expr[0]"},
      {"Y5", kStepGraph, "expr[5]"},
      {"slices", kPieChart, "expr[0]"},
      {"SIZE", kPieChart, "expr[1]"},
      {"explode", kPieChart, "expr[2]"},
      {"x", kPieChart, nullptr},
      {"y1", kPieChart, nullptr},
      {"size", kBarGraph, nullptr},
      {"y_count", kBarGraph, nullptr},
      {"explode_word", kPieChart, nullptr},
      {"signature", kBarGraph, nullptr},
      {"reserved1", kBarGraph, nullptr},
      {"expr", kBarGraph, nullptr},
      {"expr[6]", kBarGraph, nullptr},
      {"", kBarGraph, nullptr},
  };
  for (const auto& c : cases) {
    const FormField* f = find_edit_key(c.key, c.type);
    // A null on either side is turned into an empty string, so a key that should find nothing
    // compares equal when it finds nothing.
    EXPECT_EQ(f ? std::string(f->name) : "", c.want ? c.want : "") << c.key << " " << c.type;
  }
  // Every key listed is found again.
  for (int type : {kBarGraph, kPieChart}) {
    std::string keys = edit_keys(type);
    // Walks the list by its ", " separators: in "a, b" the first key ends at 1 and the next starts
    // at 3. With no separator left, the rest is the last key and the loop ends.
    for (std::size_t at = 0; at < keys.size();) {
      std::size_t end = keys.find(", ", at);
      std::string key = keys.substr(at, end == std::string::npos ? end : end - at);
      EXPECT_NE(find_edit_key(key, type), nullptr) << key;
      at = end == std::string::npos ? keys.size() : end + 2;
    }
  }
}

TEST(ApplyValue, TextsFitTheirFieldAndKeepTheBytesAfterTheTerminator) {
  GraphForm f;
  init_new_form(f);
  f.graph_type = kLineGraph;
  // Nine bytes are copied, past the terminator, to leave "old" behind it as leftover text that a
  // later edit must not disturb.
  std::memcpy(f.x_title, "Month\0old", 9);
  std::string problem;
  ASSERT_TRUE(apply_value(f, form_field(FieldId::kXTitle), "Mo", problem)) << problem;
  // Only "Mo" and its terminator are written: the "th" of "Month", the former terminator and "old"
  // keep their places.
  EXPECT_EQ(std::memcmp(f.x_title, "Mo\0th\0old", 9), 0);
  // Sixty characters are the longest expression, the last byte of the 61 being the terminator; the
  // refused list below tries 61.
  ASSERT_TRUE(apply_value(f, expr_field(1), std::string(60, 'e'), problem));
  EXPECT_EQ(field_text(f.expr[1]), std::string(60, 'e'));
  // The two UTF-8 bytes C3 A9 become the single byte E9, so five bytes given are four stored.
  ASSERT_TRUE(apply_value(f, form_field(FieldId::kPageTitle), "Caf\xC3\xA9", problem));
  EXPECT_EQ(field_text(f.page_title), "Caf\xE9");

  GraphForm before = f;
  const struct {
    const FormField& field;
    std::string value;
    const char* problem;
  } refused[] = {
      {expr_field(0), std::string(61, 'e'), "61 characters, at most 60"},
      {form_field(FieldId::kFootnote), std::string(81, 'f'), "81 characters, at most 80"},
      {form_field(FieldId::kFootnote), "\xE2\x82\xAC",
       "U+20AC at character 0 is not a single-byte character (U+0000..U+00FF)"},
      {form_field(FieldId::kFootnote), "a\xC3",
       "U+FFFD at character 1 is not a single-byte "
       "character (U+0000..U+00FF)"},
      {form_field(FieldId::kFootnote), "\xC0\x81",
       "U+FFFD at character 0 is not a single-byte "
       "character (U+0000..U+00FF)"},
  };
  // Malformed UTF-8 is reported as U+FFFD at the character where it starts: the cut-off sequence
  // in "a\xC3" is at character 1, and the overlong "\xC0\x81" at character 0.
  for (const auto& c : refused) {
    EXPECT_FALSE(apply_value(f, c.field, c.value, problem));
    EXPECT_EQ(problem, c.problem);
  }
  // Comparing the whole record after all the refusals shows that none of them wrote part of a
  // value before failing.
  EXPECT_EQ(std::memcmp(&f, &before, sizeof f), 0);
}

TEST(ApplyValue, ClearingOnlyAPieChartsExplodeExpressionZeroesTheExplodeWord) {
  // Runs through all six type codes, because slot 2 is the explode expression only on a pie chart;
  // elsewhere it is a Y expression, and clearing it must leave the word alone.
  for (int type = kBarGraph; type <= kRegressLine; ++type) {
    GraphForm f;
    init_new_form(f);
    f.graph_type = static_cast<std::uint8_t>(type);
    set_explode_word(f, 0x1234);
    set_field_text(f.expr[2], "A > 1");
    std::string problem;
    // Replacing the expression with another text keeps the word, on a pie chart too; only the
    // empty text below resets it.
    ASSERT_TRUE(apply_value(f, expr_field(2), "B", problem));
    EXPECT_EQ(get_explode_word(f), 0x1234);
    ASSERT_TRUE(apply_value(f, expr_field(2), "", problem));
    EXPECT_EQ(field_text(f.expr[2]), "");
    EXPECT_EQ(get_explode_word(f), type == kPieChart ? 0 : 0x1234) << type;
  }
}

}  // namespace

}  // namespace grf
