// grf export run as a user runs it: what it refuses rather than write a chart that is not
// exact, and the chart it writes, the same to a file as to standard output. (That
// the charts draw grf data's numbers is checked by Vega itself: tests/vega.)
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

using e2e::Case;
using e2e::Form;

// Binds the shared checker to the grf program, so the cases below list only arguments, files and
// what is expected.
void check(const Case& c) { e2e::check(e2e::kGrf, c); }

// A bar graph of y by A.
std::string bar_graph(const std::string& y) {
  // Expression slot 1 holds X and slot 2 the first Y; y_count must agree with the number of Y
  // slots filled.
  return Form().type(1).expr(1, "A").expr(2, y).y_count(1);
}
const std::string kBar = bar_graph("B");
const std::string kTable = "A,B\nx,1\ny,2\n";

TEST(GrfExport, RefusesWhatItCannotWriteExactly) {
  const Case cases[] = {
      {.name = "--inline without data",
       .args = {"export", "A.GRF", "--inline"},
       .before = {e2e::file("A.GRF", kBar)},
       .err = "grf export: --inline needs --data\n",
       .status = 2},
      {.name = "no Y expression",
       .args = {"export", "A.GRF"},
       .before = {e2e::file("A.GRF", Form().type(1).expr(1, "A"))},
       .err = "A.GRF: has no y1 expression: nothing to draw\n",
       .status = 1},
      {.name = "an operator Vega computes differently",
       .args = {"export", "A.GRF", "--data", "t.csv", "--transforms"},
       .before = {e2e::file("A.GRF", bar_graph("B ^ 2")), e2e::file("t.csv", kTable)},
       .err = "A.GRF: y1 expression \"B ^ 2\": the power operator ^ cannot be translated: "
              "JavaScript's pow and the C library's round some results differently\n",
       .status = 1},
      {.name = "a pie of medians, whose Other Vega's steps cannot give",
       .args = {"export", "A.GRF", "--data", "t.csv", "--transforms"},
       .before = {e2e::file("A.GRF", Form().type(2).expr(1, "A").expr(2, "MEDIAN(B)")),
                  e2e::file("t.csv", kTable)},
       .err = "A.GRF: size expression \"MEDIAN(B)\": a pie of medians cannot be translated: its "
              "Other is the median of all its slices' values, which Vega's steps do not keep\n",
       .status = 1},
      {.name = "an unknown name, with the data",
       .args = {"export", "A.GRF", "--data", "t.csv", "--transforms"},
       .before = {e2e::file("A.GRF", bar_graph("C")), e2e::file("t.csv", kTable)},
       .err = "A.GRF: y1 expression \"C\", at 1: no column named C; the columns are: A, B\n",
       .status = 1},
      {.name = "a syntax error, without the data",
       .args = {"export", "A.GRF"},
       .before = {e2e::file("A.GRF", bar_graph("b + B +"))},
       .err = "A.GRF: \"b + B +\", at 8: the expression ends too early\n",
       .status = 1},
      {.name = "a table Vega reads differently",
       .args = {"export", "A.GRF", "--data", "t.csv", "--transforms"},
       .before = {e2e::file("A.GRF", kBar), e2e::file("t.csv", "A,B\nx,1\ry,2\n")},
       .err = "t.csv: line 2: a carriage return without a line feed, which Vega reads as a "
              "line end\n",
       .status = 1},
      {.name = "standard input as the data of transforms",
       .args = {"export", "A.GRF", "--data", "-", "--transforms"},
       .before = {e2e::file("A.GRF", kBar)},
       .err = "-: --transforms names the data file in the chart; standard input has no name\n",
       .status = 1},
      {.name = "output is the form",
       .args = {"export", "A.GRF", "--data", "t.csv", "-o", "A.GRF"},
       .before = {e2e::file("A.GRF", kBar), e2e::file("t.csv", kTable)},
       .err = "A.GRF: is the form itself, not overwritten\n",
       .status = 1},
      {.name = "output is the data",
       .args = {"export", "A.GRF", "--data", "t.csv", "--transforms", "-o", "t.csv"},
       .before = {e2e::file("A.GRF", kBar), e2e::file("t.csv", kTable)},
       .err = "t.csv: is the data file itself, not overwritten\n",
       .status = 1},
      {.name = "both ways at once",
       .args = {"export", "A.GRF", "--data", "t.csv", "--inline", "--transforms"},
       .before = {e2e::file("A.GRF", kBar), e2e::file("t.csv", kTable)},
       .err = "--inline excludes --transforms\nRun with --help for more information.\n",
       .status = 2},
      {.name = "--strict where Vega computes the numbers",
       .args = {"export", "A.GRF", "--data", "t.csv", "--transforms", "--strict"},
       .before = {e2e::file("A.GRF", kBar), e2e::file("t.csv", kTable)},
       .err = "grf export: --strict checks the numbers grf computes; with --transforms Vega "
              "computes them\n",
       .status = 2},
      {.name = "--data-url for embedded numbers",
       .args = {"export", "A.GRF", "--data", "t.csv", "--data-url", "t.csv"},
       .before = {e2e::file("A.GRF", kBar), e2e::file("t.csv", kTable)},
       .err = "grf export: --data-url names the table a --transforms chart loads\n",
       .status = 2},
      {.name = "--strict and every row left out",
       .args = {"export", "A.GRF", "--data", "t.csv", "--strict"},
       .before = {e2e::file("A.GRF", Form().type(1).expr(1, "YEAR(A)").expr(2, "B").y_count(1)),
                  e2e::file("t.csv", kTable)},
       .err = "A.GRF: x expression \"YEAR(A)\": no value at line 2 (not a date)\n",
       .status = 1},
      {.name = "a separator that Vega reads otherwise, with its line",
       .args = {"export", "A.GRF", "--data", "t.csv", "--transforms", "--separator", ";"},
       .before = {e2e::file("A.GRF", kBar), e2e::file("t.csv", "A;B\nx;1\n\ny;2\n")},
       .err = "t.csv: line 3: an empty line, which Vega reads as a row\n",
       .status = 1},
  };
  // Messages are compared as a terminal gets them, so a change of wording in the program has to be
  // made here too.
  for (const Case& c : cases) check(c);
}

TEST(GrfExport, WritesTheSameSpecificationToAFileAsToStandardOutput) {
  // One sandbox serves both modes, so the second pass writes A.json over the chart of the first:
  // an existing output that is neither the form nor the table may be replaced.
  e2e::Sandbox box;
  box.add(e2e::file("A.GRF", kBar));
  box.add(e2e::file("t.csv", kTable));
  for (const char* mode : {"--inline", "--transforms"}) {
    e2e::RunResult printed = box.run(e2e::kGrf, {"export", "A.GRF", "--data", "t.csv", mode}, "");
    EXPECT_EQ(printed.status, 0) << printed.err;
    e2e::RunResult written =
        box.run(e2e::kGrf, {"export", "A.GRF", "--data", "t.csv", mode, "-o", "A.json"}, "");
    EXPECT_EQ(written.status, 0) << written.err;
    // With -o naming a file, nothing may reach standard output, or a pipeline would receive stray
    // text.
    EXPECT_EQ(written.out, "");
    // The comparison is byte for byte, so indentation and the final line feed count too; parsing
    // both sides would hide such differences.
    EXPECT_EQ(box.snapshot().at("A.json"), printed.out);
    nlohmann::json vl = nlohmann::json::parse(printed.out);
    EXPECT_EQ(vl["$schema"], "https://vega.github.io/schema/vega-lite/v6.json");
    // Both modes take titles and colours from the same form_look, so the same values are expected
    // whichever way the numbers reach the chart.
    EXPECT_EQ(vl["encoding"]["color"]["scale"]["range"][0], "#00AA00");
    EXPECT_EQ(vl["config"]["background"], "#0000AA");
    EXPECT_EQ(vl["title"]["color"], "#FFFFFF");
  }
  // The data block is tested for transforms alone, since an inline chart does not load the table.
  // Without --data-url the url is the --data path as typed, and each column is parsed as a string,
  // so that Vega does not guess types of its own.
  nlohmann::json transforms = nlohmann::json::parse(
      box.run(e2e::kGrf, {"export", "A.GRF", "--data", "t.csv", "--transforms"}, "").out);
  EXPECT_EQ(transforms["data"], nlohmann::json::parse(R"({"url": "t.csv", "format":
      {"type": "csv", "parse": {"A": "string", "B": "string"}}})"));
}

// The chart names its table as the page that shows it loads it, and a table with another
// separator as Vega's delimiter-separated values.
TEST(GrfExport, NamesTheTableByTheUrlAndSeparatorGiven) {
  // Two names are in play: grf itself opens t.csv in the sandbox, while the chart carries only the
  // given URL, query part included. The address is copied, never fetched.
  e2e::Sandbox box;
  box.add(e2e::file("A.GRF", kBar));
  box.add(e2e::file("t.csv", "A;B\nx;1\ny;2\n"));
  e2e::RunResult r = box.run(e2e::kGrf,
                             {"export", "A.GRF", "--data", "t.csv", "--transforms", "--separator",
                              ";", "--data-url", "https://example.org/t.csv?v=2"},
                             "");
  // An assertion and not an expectation: after a failure there would be no JSON to parse, and the
  // parser's exception would hide the message in r.err.
  ASSERT_EQ(r.status, 0) << r.err;
  // A semicolon turns the format type from csv into dsv and adds the delimiter; the parse entries
  // stay those of a comma-separated table.
  EXPECT_EQ(nlohmann::json::parse(r.out)["data"], nlohmann::json::parse(R"({
      "url": "https://example.org/t.csv?v=2", "format": {"type": "dsv", "delimiter": ";",
      "parse": {"A": "string", "B": "string"}}})"));
}

// A table is TSV by its name in any case, as grf data reads it: the chart names it so, and
// its tabs separate the columns.
TEST(GrfExport, ReadsATsvFileAsTsvWhateverTheCaseOfItsName) {
  // The names differ in the case of the extension only, and no --separator or --data-format is
  // given, so the name alone has to select tabs.
  for (const char* name : {"t.tsv", "X.TSV", "y.Tsv"}) {
    SCOPED_TRACE(name);
    e2e::Sandbox box;
    box.add(e2e::file("A.GRF", kBar));
    // The comma inside the first cell tells the two readings apart: split at commas, the header
    // would be a single column, B would name nothing and the export would fail.
    box.add(e2e::file(name, "A\tB\nx,y\t1\n"));
    e2e::RunResult r = box.run(e2e::kGrf, {"export", "A.GRF", "--data", name, "--transforms"}, "");
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json data = nlohmann::json::parse(r.out)["data"];
    // The case of the name is kept in the url, since a server or file system may tell X.TSV from
    // x.tsv.
    EXPECT_EQ(data["url"], name);
    EXPECT_EQ(data["format"], nlohmann::json::parse(R"({"type": "tsv", "parse":
        {"A": "string", "B": "string"}})"));
    // What Vega would read otherwise is looked for between tabs too.
    box.add(e2e::file(name, "A\tB\n\"x\"y\t1\n"));
    r = box.run(e2e::kGrf, {"export", "A.GRF", "--data", name, "--transforms"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(name) +
                         ": line 2: text after a closing quote, which Vega reads "
                         "differently\n");
  }
}

}  // namespace
