// The JSON of a form: what a dump holds, what a new form takes from an object, what it refuses.
#include "grf/json_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "form/form_fields.h"
#include "form/graph_type.h"

using form::derive_y_count;
using form::expr_field;
using form::field_text;
using form::FormField;
using form::get_explode_word;
using form::get_y_count;
using form::GraphForm;
using form::init_new_form;
using form::kBarGraph;
using form::kExprCount;
using form::kPieChart;
using form::kRegressLine;
using form::kScatterPlot;
using form::kStepGraph;
using form::kTitleSize;
using form::set_explode_word;
using form::set_field_text;
using form::set_y_count;
using form::title_field;

namespace grf {

namespace {

using Problems = std::vector<std::string>;

// Parses with Json::parse, which throws on a syntax error, so the text passed in must be valid
// JSON; malformed text goes to form_from_json_text instead. The problems argument is overwritten,
// not appended to.
GraphForm from(const std::string& json, Problems& problems) {
  GraphForm f;
  problems = form_from_json(Json::parse(json), f);
  return f;
}

TEST(FormFromJson, AnEmptyObjectIsANewBarGraph) {
  GraphForm want;
  init_new_form(want);
  // The default type comes from form_from_json, not from init_new_form, so the expected record
  // sets it by hand.
  want.graph_type = kBarGraph;
  for (const char* json : {"{}", R"({"file": "OLD.GRF", "layout": 705, "file_size": 9})"}) {
    Problems problems;
    GraphForm f = from(json, problems);
    EXPECT_EQ(problems, Problems{}) << json;
    // Compares the whole record byte by byte, so bytes behind the empty texts must match a new
    // form as well, not just the texts up to their terminators.
    EXPECT_EQ(std::memcmp(&f, &want, sizeof f), 0) << json;
  }
}

// An object that must be taken without a problem, and the checks made on the record built from it.
struct Accepted {
  const char* json;
  std::function<void(const GraphForm&)> expect;
};

TEST(FormFromJson, TakesNumbersNamesOrBoth) {
  const Accepted cases[] = {
      {R"({"graph_type": {"name": "Pie Chart"}})",
       [](const GraphForm& f) {
         EXPECT_EQ(f.graph_type, kPieChart);
         // The object gives no expressions, yet a pie chart derives 1, where a bar graph without
         // expressions derives 0. The count therefore depends on the type as well as on the texts.
         EXPECT_EQ(get_y_count(f), 1);
       }},
      {R"({"graph_type": {"code": 6, "name": "Regress Line"}, "expr": ["X", "A", "B"]})",
       [](const GraphForm& f) {
         EXPECT_EQ(f.graph_type, kRegressLine);
         // The first expression is not counted: of "X", "A" and "B", only the last two are Y
         // expressions.
         EXPECT_EQ(get_y_count(f), 2);
       }},
      {R"({"background_color": {"name": "Lt Cyan"}, "border_text_color": 0,
           "series_colors": [0, {"number": 7, "name": "Grey"}]})",
       [](const GraphForm& f) {
         EXPECT_EQ(f.background_color, 11);
         EXPECT_EQ(f.border_text_color, 0);
         // Only the first two elements were given, as 0 and 7. The other eight keep the colours of
         // a new form, so a short array replaces the front and leaves the rest alone.
         const std::uint8_t series[] = {0, 7, 4, 5, 9, 10, 11, 12, 13, 14};
         EXPECT_EQ(std::memcmp(f.series_colors, series, sizeof series), 0);
       }},
      // Bare codes and names, in any case, and short type names.
      {R"({"graph_type": "PIE", "background_color": "lt blue", "border_text_color": "Dark GREY",
           "series_colors": ["0", "15", {"name": "YELLOW"}]})",
       [](const GraphForm& f) {
         EXPECT_EQ(f.graph_type, kPieChart);
         EXPECT_EQ(f.background_color, 9);
         EXPECT_EQ(f.border_text_color, 8);
         // Digits in a string are read as the number, so "0" and "15" give 0 and 15, and YELLOW
         // matches 14 whatever its case. Only the three given elements are compared here.
         const std::uint8_t series[] = {0, 15, 14};
         EXPECT_EQ(std::memcmp(f.series_colors, series, sizeof series), 0);
       }},
      {R"({"graph_type": "regress line"})",
       [](const GraphForm& f) { EXPECT_EQ(f.graph_type, kRegressLine); }},
      {R"({"graph_type": {"name": "scatter"}})",
       [](const GraphForm& f) { EXPECT_EQ(f.graph_type, kScatterPlot); }},
      {R"({"explode_word": 65535, "y_count": 0, "signature": 19})",
       [](const GraphForm& f) { EXPECT_EQ(get_explode_word(f), 65535); }},
      {R"({"page_title": "Caf\u00e9 \u00ff", "expr": ["", "", "Y2"]})",
       [](const GraphForm& f) {
         // A code point up to U+00FF becomes the one byte of that value: U+00E9 is stored as E9,
         // not as the two bytes it has in UTF-8.
         EXPECT_EQ(field_text(f.page_title), "Caf\xE9 \xFF");
         EXPECT_EQ(get_y_count(f), 0);  // the run of Y expressions starts empty
       }},
  };
  for (const Accepted& c : cases) {
    Problems problems;
    GraphForm f = from(c.json, problems);
    EXPECT_EQ(problems, Problems{}) << c.json;
    c.expect(f);
  }
}

TEST(FormFromJson, TextsAtTheirLongestFit) {
  // The inner braces around the single string make an array of one element, which expr requires.
  // Both lengths are one below the refused ones in the next test, 81 and 61 characters.
  Json json = {{"page_title", std::string(80, 't')}, {"expr", {std::string(60, 'x')}}};
  GraphForm f;
  EXPECT_EQ(form_from_json(json, f), Problems{});
  EXPECT_EQ(field_text(f.page_title).size(), 80u);
  EXPECT_EQ(field_text(f.expr[0]).size(), 60u);
}

// An input and the exact list of problems it must give, in order; an extra or a missing problem
// fails the case as much as a wrong wording.
struct Refused {
  std::string json;
  Problems want;
};

// The colour names as refusals list them, each with the number the record holds.
const std::string kColorNames =
    "Black (0), Blue (1), Green (2), Cyan (3), Red (4), Magenta (5), Brown (6), Grey (7), "
    "Dark Grey (8), Lt Blue (9), Lt Green (10), Lt Cyan (11), Lt Red (12), Lt Magenta (13), "
    "Yellow (14), White (15)";

TEST(FormFromJson, RefusesWhatNoFormHoldsNamingTheField) {
  const Refused cases[] = {
      {"[]", {"form: must be a JSON object"}},
      {R"({"signature": 20})", {"signature: 20 is not 19"}},
      {R"({"graph_type": 0})", {"graph_type: 0 is not 1..6"}},
      {R"({"graph_type": true})",
       {R"(graph_type: must be a number, a name or an object with "code" and "name")"}},
      {R"({"graph_type": "Donut", "background_color": "7", "border_text_color": "16"})",
       {R"(graph_type: "Donut" is not 1..6 or one of the names: Bar Graph (bar), Pie Chart )"
        R"((pie), Line Graph (line), Scatter Plot (scatter), Step Graph (step), Regress Line )"
        R"((regression))",
        R"(border_text_color: "16" is not 0..15 or one of the names: )" + kColorNames}},
      {R"({"graph_type": {"name": "pie"}, "background_color": {"number": 1, "name": "Blu"}})",
       {R"(background_color.name: "Blu" is not 0..15 or one of the names: )" + kColorNames}},
      // Echoed values are cut short, and a nested value is never written out.
      {R"({"signature": ")" + std::string(100, 's') + R"(", "explode_word": [[1]], "a\u001bb": 1})",
       {R"(signature: ")" + std::string(39, 's') + R"(... is not 19)",
        "explode_word: [...] is not an integer 0..65535",
        "a\\x1b"
        "b: not a field of a graph form"}},
      {R"({"graph_type": {"code": 2, "name": "Bar Graph"}})",
       {R"(graph_type: code 2 and name "Bar Graph" disagree)"}},
      {R"({"graph_type": {}})", {R"(graph_type: needs "code" or "name")"}},
      {R"({"graph_type": {"code": 1.5}})", {"graph_type.code: 1.5 is not an integer 1..6"}},
      {R"({"background_color": 16})", {"background_color: 16 is not 0..15"}},
      {R"({"border_text_color": -1})", {"border_text_color: -1 is not 0..15"}},
      {R"({"border_text_color": 18446744073709551615})",
       {"border_text_color: 18446744073709551615 is not 0..15"}},
      {R"({"series_colors": [1, {"name": "Purple"}, {"number": 2, "shade": 1}]})",
       {R"(series_colors[1].name: "Purple" is not 0..15 or one of the names: )" + kColorNames,
        "series_colors[2].shade: not a part of this field"}},
      {R"({"series_colors": [0,0,0,0,0,0,0,0,0,0,0]})",
       {"series_colors: must be an array of at most 10 elements"}},
      {R"({"expr": "X"})", {"expr: must be an array of at most 6 elements"}},
      {R"({"expr": ["a", 3]})", {"expr[1]: must be a string"}},
      {R"({"explode_word": 65536})", {"explode_word: 65536 is not 0..65535"}},
      {R"({"explode_word": "0"})", {R"(explode_word: "0" is not an integer 0..65535)"}},
      {R"({"y_title": ")" + std::string(81, 'y') + R"("})", {"y_title: 81 characters, at most 80"}},
      {R"({"expr": ["", ")" + std::string(61, 'e') + R"("]})",
       {"expr[1]: 61 characters, at most 60"}},
      {R"({"footnote": "ok \u0100"})",
       {"footnote: U+0100 at character 3 is not a single-byte character (U+0000..U+00FF)"}},
      {R"({"x_title": "a\u0000b"})", {"x_title: contains U+0000, which would end the text"}},
      {R"({"y_count": 1})", {"y_count: 1 does not match the expressions, which give 0"}},
      {R"({"graph_type": 2, "y_count": 0})",
       {"y_count: 0 does not match the expressions, which give 1"}},
      {R"({"colours": {}})", {"colours: not a field of a graph form"}},
      // Every problem is reported, in the object's order.
      {R"({"x_title": 1, "graph_type": 9, "footnote": null})",
       {"x_title: must be a string", "graph_type: 9 is not 1..6", "footnote: must be a string"}},
  };
  for (const Refused& c : cases) {
    Problems problems;
    // The returned record is dropped, since its content counts only when there are no problems.
    from(c.json, problems);
    EXPECT_EQ(problems, c.want) << c.json;
  }
}

TEST(FormToJson, NamesColoursAndKeepsWholeFieldsOfUnterminatedTexts) {
  GraphForm f;
  init_new_form(f);
  f.graph_type = kStepGraph;
  // 99 is outside 0..15, so the dump must keep the number and give a null name rather than fail.
  f.series_colors[3] = 99;
  // Fills the field to its last byte and leaves no terminator, so the dump has to stop at the
  // field's end: 81 characters, one more than a new form accepts.
  std::memset(f.x_title, 'x', kTitleSize);
  set_field_text(f.footnote, "\xE9t\xE9");
  Json j = form_to_json(f, "A.GRF", 768, 1000);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(j["graph_type"], (Json{{"code", 5}, {"name", "Step Graph"}}));
  EXPECT_EQ(j["series_colors"][3], (Json{{"number", 99}, {"name", nullptr}}));
  EXPECT_EQ(j["background_color"], (Json{{"number", 1}, {"name", "Blue"}}));
  EXPECT_EQ(j["x_title"], std::string(81, 'x'));
  // The stored byte E9 is code point U+00E9, which the JSON string holds as the two UTF-8 bytes C3
  // A9.
  EXPECT_EQ(j["footnote"], "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(j["file_size"], 1000);
  std::vector<std::string> keys;
  // Json is an ordered type, so iteration gives the keys as they were inserted and the list below
  // checks their order as well as their presence.
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "file", "layout", "file_size", "signature", "graph_type", "explode_word",
                      "y_count", "series_colors", "background_color", "border_text_color",
                      "page_title", "footnote", "x_title", "y_title", "expr"}));
}

// Records with arbitrary texts and colours go to JSON text and back with every field.
TEST(FormJson, RoundTripsEveryField) {
  // A fixed seed makes the records the same on each run, so a failing round number can be
  // reproduced.
  std::uint32_t seed = 12345;
  // Gives a number from 0 to below - 1; below must not be 0. The multiplication wraps at 32 bits,
  // and the low 8 bits are dropped because they repeat after short periods in such a generator.
  auto next = [&](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  auto fill = [&](GraphForm& f, const FormField& field) {
    std::string text;
    // The length is at most size - 1, which leaves room for the terminator. Bytes run from 1 to
    // 255: a 0 would end the text early, and those above 127 exercise the mapping between bytes
    // and code points.
    for (std::size_t n = next(field.size); n > 0; --n) text += static_cast<char>(1 + next(255));
    set_field_text(f, field, text);
  };
  for (int round = 0; round < 50; ++round) {
    GraphForm f;
    init_new_form(f);
    f.graph_type = static_cast<std::uint8_t>(1 + next(6));
    set_explode_word(f, static_cast<int>(next(65536)));
    for (int k = 0; k < 4; ++k) fill(f, title_field(k));
    for (int k = 0; k < kExprCount; ++k) fill(f, expr_field(k));
    for (auto& c : f.series_colors) c = static_cast<std::uint8_t>(next(16));
    f.background_color = static_cast<std::uint8_t>(next(16));
    f.border_text_color = static_cast<std::uint8_t>(next(16));
    // Has to follow the type and the expressions, from which the count is derived. The dump
    // includes y_count, and form_from_json refuses one that differs from its own derivation.
    set_y_count(f, derive_y_count(f));

    GraphForm back;
    // Goes through dumped text and a fresh parse rather than handing the object over, so escaping
    // and UTF-8 encoding are part of the round trip.
    Problems problems =
        form_from_json(Json::parse(form_to_json(f, "A.GRF", 768, 768).dump()), back);
    // Ends the test at the first refused record, as the comparisons below mean nothing for a
    // record that came with problems.
    ASSERT_EQ(problems, Problems{}) << round;
    // Bytes after the terminators are not fields; a new form has zeros there.
    EXPECT_EQ(std::memcmp(&back, &f, offsetof(GraphForm, page_title)), 0) << round;
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(field_text(back, title_field(k)), field_text(f, title_field(k))) << round;
    }
    for (int slot = 0; slot < kExprCount; ++slot) {
      EXPECT_EQ(field_text(back.expr[slot]), field_text(f.expr[slot])) << round;
    }
  }
}

}  // namespace

namespace {

// An object whose one field holds that many arrays inside each other. The object is a level too,
// so nested(64) is 65 deep, the first depth to be refused.
std::string nested(int arrays) {
  return R"({"explode_word": )" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
}

// The unclosed run of 200000 brackets must be reported as too deep, not as a syntax error, which
// shows that parsing stops at the limit instead of reading to the end. 1e400 is too large for a
// double, so the parser itself fails, and the problem still names the field, or "form" when the
// number is in no field.
TEST(FormFromJsonText, RefusesEveryParseFailureNamingTheField) {
  const Refused cases[] = {
      {R"({"explode_word": 1e400})", {"explode_word: number overflow parsing '1e400'"}},
      {"[1e400]", {"form: number overflow parsing '1e400'"}},
      {nested(100000), {"explode_word: nested deeper than 64 levels"}},
      {nested(64), {"explode_word: nested deeper than 64 levels"}},
      // The object and 63 arrays are 64 levels: parsed, then refused as a value.
      {nested(63), {"explode_word: [...] is not an integer 0..65535"}},
      {std::string(200000, '['), {"form: nested deeper than 64 levels"}},
      {"{\"page_title\": \"\x1b\"}",
       {"not valid JSON: parse error at line 1, column 17: syntax error while parsing value - "
        "invalid string: control character U+001B (ESC) must be escaped to \\\\u001B; last "
        "read: '\"<U+001B>'"}},
      // What the parser last read is cut short, its bytes escaped.
      {"{\"a\": \"\x9b",
       {"not valid JSON: parse error at line 1, column 8: syntax error while parsing value - "
        "invalid string: ill-formed UTF-8 byte; last read: '\"\\x9b'"}},
      {"{\"a\": \"" + std::string(1000, 'x') + "\x9b",
       {"not valid JSON: parse error at line 1, column 1008: syntax error while parsing value "
        "- invalid string: ill-formed UTF-8 byte; last read: '\"" +
        std::string(77, 'x') + "..."}},
  };
  for (const Refused& c : cases) {
    GraphForm f;
    // Inputs run up to 200000 characters, so a failure message shows only the first 80.
    EXPECT_EQ(form_from_json_text(c.json, f), c.want) << c.json.substr(0, 80);
  }
}

}  // namespace

}  // namespace grf
