// The built grf's set and diff run on real form files: exact output, exit status and the
// bytes of every file afterwards; the editor is run beside set where both must give the
// same bytes for the same change. Also what show prints of hostile texts, and the JSON
// input that once crashed grf new.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "grf/grf_e2e_forms.h"
#include "tests/e2e.h"

namespace {

using e2e::Case;
using e2e::Files;
using e2e::Form;
using e2e::kEditor;
using e2e::kGrf;
using e2e::old_layout;

// Binds the shared checker to the grf binary. Cases that expect silence, success or untouched
// files simply leave out .out, .err, .status or .after.
void check(const Case& c) { e2e::check(kGrf, c); }

// The shared line graph with text after the x title's terminator, and the shared pie
// chart with a reserved byte set.
Form line_graph() { return grf_e2e::line_graph().bytes(246, "old"); }
// Byte 20 is byte 4 of reserved1, which starts at offset 16. Form's expr, title and series_color
// count from 1 while grf's keys count from 0, so expr(2, ...) is expr[1] and series_color(10, ...)
// is series_colors[9].
Form pie_chart() { return grf_e2e::pie_chart().byte(20, 0x5A); }
// The x title starts at 240, so "Month" and its terminator fill 240..245 and the "old" put at 246
// lies just past them. An edit of the title has to leave those bytes alone. The expectations call
// line_graph() again and alter that new form, which leaves kLine as the common start.
const std::string kLine = line_graph();
const std::string kPie = pie_chart();

// The tail of the message that refuses a colour. The number after each name is the stored code,
// running 0..15 in order.
const std::string kColorNames =
    "Black (0), Blue (1), Green (2), Cyan (3), Red (4), Magenta (5), Brown (6), Grey (7), "
    "Dark Grey (8), Lt Blue (9), Lt Green (10), Lt Cyan (11), Lt Red (12), Lt Magenta (13), "
    "Yellow (14), White (15)";

struct Edit {
  std::string name;
  std::string start;
  // The KEY=VALUE arguments put after the file name, in this order; order matters when an edit
  // changes the graph type or repeats a key.
  std::vector<std::string> words;
  // Each line must end in a newline, since the loop that adds the prefix drops an unterminated
  // last line.
  std::string changes;  // what set prints, each line after "F.GRF: "
  std::string want;     // the form afterwards
};

// Each case is one set run on a fresh F.GRF. The changes are printed in the order of the form's
// fields, not of the arguments: Y1 comes first on the command line but page_title is printed
// first. A y_count line appears when the edits alter the count, although no argument names it.
TEST(GrfSet, ChangesNamedFieldsAndPrintsEachChange) {
  // Text is stored in place, one byte per character plus a terminator, and what lies beyond stays:
  // "Mo" over "Month" gives "Mo\0th\0". Expressions are 61 bytes apart, expr[1] at 463 and expr[2]
  // at 524. In "TOTAL > 5\0000" the compiler reads \000 and then the digit 0, so the 11 bytes are
  // the 9 characters, the terminator over the old "1", and an old "0" that was already there.
  const Edit edits[] = {
      {"texts by name and by role, any case",
       kLine,
       {"Y1=SALES", "page_title=Caf\xC3\xA9 \\ 42", "X_Title=Mo", "expr[5]=LATE"},
       "page_title: \"Monthly sales\" -> \"Café \\\\ 42\"\n"
       "x_title: \"Month\" -> \"Mo\"\n"
       "expr[1]: \"AMOUNT\" -> \"SALES\"\n"
       "expr[5]: \"\" -> \"LATE\"\n",
       line_graph()
           .expr(2, "SALES")
           .title(1, "Caf\xE9 \\ 42")
           .bytes(240, std::string("Mo\0th\0old", 9))
           .expr(6, "LATE")
           .y_count(2)},
      {"a cleared Y expression shortens the run",
       kLine,
       {"y1="},
       "y_count: 2 -> 0\nexpr[1]: \"AMOUNT\" -> \"\"\n",
       line_graph().bytes(463, std::string("\0MOUNT", 6)).y_count(0)},
      {"a repeated key takes its last value",
       kLine,
       {"footnote=one", "FOOTNOTE=two"},
       "footnote: \"\" -> \"two\"\n",
       line_graph().title(2, "two")},
      {"the pie chart's roles",
       kPie,
       {"slices=AREA", "Size=TOTAL", "explode=TOTAL > 5"},
       "expr[0]: \"REGION\" -> \"AREA\"\n"
       "expr[1]: \"AMOUNT\" -> \"TOTAL\"\n"
       "expr[2]: \"AMOUNT > 1000\" -> \"TOTAL > 5\"\n",
       pie_chart()
           .expr(1, "AREA")
           .bytes(463, std::string("TOTAL\0", 6))
           .bytes(524, std::string("TOTAL > 5\0000", 11))},
      {"clearing a pie chart's explode expression zeroes explode_word",
       kPie,
       {"explode="},
       "explode_word: 4660 -> 0\nexpr[2]: \"AMOUNT > 1000\" -> \"\"\n",
       pie_chart().explode_word(0).byte(524, 0)},
      {"the same slot of a line graph leaves it",
       line_graph().explode_word(7),
       {"y2="},
       "y_count: 2 -> 1\nexpr[2]: \"COST\" -> \"\"\n",
       line_graph().explode_word(7).byte(524, 0).y_count(1)},
      {"roles follow the type the edits have given so far",
       kLine,
       {"type=PIE", "size=TOTAL", "graph_type=2"},
       "graph_type: Line Graph -> Pie Chart\ny_count: 2 -> 1\nexpr[1]: \"AMOUNT\" -> \"TOTAL\"\n",
       line_graph().type(2).y_count(1).expr(2, "TOTAL")},
      {"the type by code and by its long name",
       kPie,
       {"type=6", "type=Scatter plot"},
       "graph_type: Pie Chart -> Scatter Plot\ny_count: 1 -> 2\n",
       pie_chart().type(4).y_count(2)},
  };
  // y_count is the unbroken run of Y expressions from expr[1]. Clearing y1 gives 0 although y2
  // still holds COST, and filling expr[5] past the empty expr[3] leaves it at 2. A pie chart
  // counts one Y at most, so turning the line graph into a pie gives 1, and turning the pie into a
  // scatter plot gives 2 because its explode expression in expr[2] becomes a second Y.
  for (const Edit& e : edits) {
    std::vector<std::string> args = {"set", "F.GRF"};
    args.insert(args.end(), e.words.begin(), e.words.end());
    std::string changes;
    // Cuts changes at each newline, keeping the newline, and puts the file name in front: "a\nb\n"
    // becomes "F.GRF: a\nF.GRF: b\n".
    for (std::size_t at = 0, end; (end = e.changes.find('\n', at)) != std::string::npos;
         at = end + 1) {
      changes += "F.GRF: " + e.changes.substr(at, end + 1 - at);
    }
    check({.name = e.name,
           .args = args,
           .before = {e2e::file("F.GRF", e.start)},
           .out = changes,
           .after = {{"F.GRF", e.want}}});
  }
}

// The name grf data prints as a graph's type is a name grf set and grf new take, and
// the older "regress" is still taken; once "regression" was printed but refused.
TEST(GrfSet, TakesTheTypeNamesGrfDataPrints) {
  // Code 6 is listed twice because it has two accepted names; both lead to the same stored code
  // and the same long name in the output.
  const struct {
    int code;
    std::string name, long_name;
  } types[] = {{1, "bar", "Bar Graph"},       {2, "pie", "Pie Chart"},
               {3, "line", "Line Graph"},     {4, "scatter", "Scatter Plot"},
               {5, "step", "Step Graph"},     {6, "regression", "Regress Line"},
               {6, "regress", "Regress Line"}};
  // The smallest form used here, one X and one Y. With a single Y expression y_count is 1 for the
  // pie chart as for the others, so one builder serves all the codes.
  auto form = [](int code) { return Form().type(code).expr(1, "X").expr(2, "Y").y_count(1); };
  for (const auto& t : types) {
    // grf data prints "regression" for code 6, so the older name can be tested as input but not as
    // output.
    if (t.name != "regress") {
      e2e::Sandbox box;
      box.add(e2e::file("F.GRF", form(t.code)));
      box.add(e2e::file("t.csv", "X,Y\n1,2\n"));
      e2e::RunResult data =
          box.run(kGrf, {"data", "F.GRF", "--data", "t.csv", "--format", "json"}, "");
      EXPECT_EQ(data.status, 0) << t.name << ": " << data.err;
      // rfind with position 0 can match only at the start, so this tests a prefix: the type must
      // be the first member of the JSON object.
      EXPECT_EQ(data.out.rfind("{\"type\":\"" + t.name + "\",", 0), 0u) << data.out;
    }
    // The starting type must differ from the wanted one, or set would have no change to print. Bar
    // starts from line (3) and the rest start from bar (1).
    int from = t.code == 1 ? 3 : 1;
    check({.name = "set type=" + t.name,
           .args = {"set", "F.GRF", "type=" + t.name},
           .before = {e2e::file("F.GRF", form(from))},
           .out = "F.GRF: graph_type: " + std::string(from == 1 ? "Bar Graph" : "Line Graph") +
                  " -> " + t.long_name + "\n",
           .after = {{"F.GRF", form(t.code)}}});
    // The JSON gives no y_count, yet the new file must equal form(code) with its count of 1, so
    // grf new has to derive the count from the expressions.
    check({.name = "new graph_type=" + t.name,
           .args = {"new", "--from-json", "-", "X.GRF"},
           .input = R"({"graph_type": ")" + t.name + R"(", "expr": ["X", "Y"]})",
           .out = "X.GRF: created, " + t.long_name + "\n",
           .after = {{"X.GRF", form(t.code)}}});
  }
}

TEST(GrfSet, ColoursByNumberAndNameAndTheOldLayoutConverted) {
  // Four colours are given and three lines expected: series_colors[9] is already Yellow (14) in
  // the line graph, so setting it changes nothing and prints nothing. Names match in any case, and
  // "15" is taken as a code.
  check({.name = "colours",
         .args = {"set", "F.GRF", "background_color=0", "border_text_color=lt BLUE",
                  "series_colors[9]=Yellow", "series_colors[0]=15"},
         .before = {e2e::file("F.GRF", kLine)},
         .out = "F.GRF: series_colors[0]: Green (2) -> White (15)\n"
                "F.GRF: background_color: Blue (1) -> Black (0)\n"
                "F.GRF: border_text_color: White (15) -> Lt Blue (9)\n",
         .after = {{"F.GRF", line_graph().background(0).border_text(9).series_color(1, 15)}}});
  // The editor's open-and-save gives the converted bytes.
  e2e::Sandbox box;
  const std::string old_form = old_layout(kLine, "HEADFILL");
  box.add(e2e::file("F.GRF", old_form));
  // With empty input the editor opens the form, converts it and saves it without any edit. Its
  // output becomes the expected bytes below, so set is held to the editor's conversion rather than
  // to a hand-built one.
  e2e::RunResult saved = box.run(kEditor, {"F.GRF"}, "");
  ASSERT_EQ(saved.status, 0) << saved.out;
  // The title is given the value it already has, so the conversion from 705 to 768 bytes is the
  // one change. That alone is enough for the file to be written; a form already in the new layout
  // would be reported as unchanged.
  check({.name = "old layout",
         .args = {"set", "F.GRF", "page_title=Monthly sales"},
         .before = {e2e::file("F.GRF", old_form)},
         .out = "F.GRF: layout: 705 -> 768\n",
         .after = {{"F.GRF", box.snapshot().at("F.GRF")}}});
}

// The edits of a run stand or fall together: one refused argument means that the valid ones beside
// it are not written either.
TEST(GrfSet, RefusesBadEditsAndWritesNothing) {
  // The keys common to all graph types, in the order the message lists them. The role names that
  // follow depend on the type: x and y1..y5 for a line graph; slices, size and explode for a pie
  // chart.
  const std::string keys_of_line =
      "graph_type, type, series_colors[0], series_colors[1], series_colors[2], "
      "series_colors[3], series_colors[4], series_colors[5], series_colors[6], "
      "series_colors[7], series_colors[8], series_colors[9], background_color, "
      "border_text_color, page_title, footnote, x_title, y_title, expr[0], expr[1], expr[2], "
      "expr[3], expr[4], expr[5]";
  // One run must report all its refusals, in argument order. The limits are probed from both
  // sides: 61 characters in x is refused, while y1 with exactly 60 draws no message. The euro sign
  // is valid UTF-8 but lies above U+00FF. The lone byte FF is not valid UTF-8, so it is reported
  // as the replacement character U+FFFD. y_count is refused as a key because it is derived from
  // the expressions.
  check({.name = "every refusal named by its key",
         .args = {"set", "F.GRF", "colour=1", "size=X", "y_count=3",
                  "page_title=" + std::string(81, 't'), "x=" + std::string(61, 'e'),
                  "y1=" + std::string(60, 'e'), "background_color=16",
                  "border_text_color=", "series_colors[2]=purple", "type=donut",
                  "type=", "footnote=\xE2\x82\xAC", "y2=\xFF", "noequals"},
         .before = {e2e::file("F.GRF", kLine)},
         .err = "F.GRF: colour: not a key of this form; the keys are " + keys_of_line +
                ", x, y1, y2, y3, y4, y5\n"
                "F.GRF: size: not a key of this form; the keys are " +
                keys_of_line +
                ", x, y1, y2, y3, y4, y5\n"
                "F.GRF: y_count: not a key of this form; the keys are " +
                keys_of_line +
                ", x, y1, y2, y3, y4, y5\n"
                "F.GRF: page_title: 81 characters, at most 80\n"
                "F.GRF: x: 61 characters, at most 60\n"
                "F.GRF: background_color: \"16\" is not 0..15 or one of the names: " +
                kColorNames +
                "\n"
                "F.GRF: border_text_color: \"\" is not 0..15 or one of the names: " +
                kColorNames +
                "\n"
                "F.GRF: series_colors[2]: \"purple\" is not 0..15 or one of the names: " +
                kColorNames +
                "\n"
                "F.GRF: type: \"donut\" is not 1..6 or one of the names: Bar Graph (bar), Pie "
                "Chart (pie), Line Graph (line), Scatter Plot (scatter), Step Graph (step), "
                "Regress Line (regression)\n"
                "F.GRF: type: \"\" is not 1..6 or one of the names: Bar Graph (bar), Pie Chart "
                "(pie), Line Graph (line), Scatter Plot (scatter), Step Graph (step), Regress "
                "Line (regression)\n"
                "F.GRF: footnote: U+20AC at character 0 is not a single-byte character "
                "(U+0000..U+00FF)\n"
                "F.GRF: y2: U+FFFD at character 0 is not a single-byte character "
                "(U+0000..U+00FF)\n"
                "F.GRF: noequals: not KEY=VALUE\n",
         .status = 1});
  // size is accepted here though the line graph above refuses it, which shows that role keys are
  // looked up by the form's type. The valid size=A must still not reach the file.
  check({.name = "a pie chart has no y3",
         .args = {"set", "F.GRF", "size=A", "y3=B"},
         .before = {e2e::file("F.GRF", kPie)},
         .err = "F.GRF: y3: not a key of this form; the keys are " + keys_of_line +
                ", slices, size, explode\n",
         .status = 1});
  check({.name = "read-only",
         .args = {"set", "F.GRF", "y1=A"},
         .before = {e2e::file("F.GRF", kLine, 0444)},
         .err = "F.GRF: read-only, not changed\n",
         .status = 1});
  check({.name = "not a form",
         .args = {"set", "F.GRF", "y1=A"},
         .before = {e2e::file("F.GRF", Form().type(9))},
         .err = "F.GRF: not a valid graph form: graph_type is 9, not 1..6\n",
         .status = 1});
  check({.name = "missing",
         .args = {"set", "F.GRF", "y1=A"},
         .err = "F.GRF: cannot open: No such file or directory\n",
         .status = 1});
  // The limit equals the size of the old form, so the file as it stands fits but the 768 bytes of
  // the converted one do not. The expected output is empty: the change lines must not appear when
  // the write fails.
  check({.name = "the write fails and is rolled back",
         .args = {"set", "F.GRF", "y1=A"},
         .before = {e2e::file("F.GRF", old_layout(kLine))},
         .err = "F.GRF: cannot write: File too large\n",
         .status = 1,
         .options = {.file_size_limit = 705}});
}

// Plays the other run by holding a lock on the file while set works. Set has to give up at once
// with an error; if it waited for the lock the test would hang, as the lock is released only after
// the run ends.
TEST(GrfSet, LeavesAFormAnotherRunHolds) {
  e2e::Sandbox box;
  box.add(e2e::file("F.GRF", kLine));
  // A read-only descriptor is enough, because flock does not depend on the open mode. O_CLOEXEC
  // keeps the descriptor out of the program started below, so the lock stays with the test alone.
  // If open fails, flock on -1 fails too and the assertion stops the test.
  int held = open((box.dir() + "/F.GRF").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  e2e::RunResult r = box.run(kGrf, {"set", "F.GRF", "y1=A"}, "");
  close(held);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "F.GRF: being edited by another run\n");
  e2e::expect_files(box, {{"F.GRF", kLine}});
}

TEST(GrfSet, DryRunQuietAndUnchangedForms) {
  // The file has mode 0444, which a real set refuses as read-only. A dry run accepts it, since it
  // has nothing to write, and still prints the derived y_count change.
  check({.name = "dry run prints and writes nothing",
         .args = {"set", "--dry-run", "F.GRF", "type=bar", "y2="},
         .before = {e2e::file("F.GRF", kLine, 0444)},
         .out = "F.GRF: graph_type: Line Graph -> Bar Graph\n"
                "F.GRF: y_count: 2 -> 1\n"
                "F.GRF: expr[2]: \"COST\" -> \"\"\n"});
  // Bytes 4 and 5 hold y_count and are zeroed before the form is put in the old layout. y1 is
  // given its present value, yet the count is worked out again from the two Y expressions, hence 0
  // -> 2. The layout line comes first.
  check({.name = "dry run of an old form",
         .args = {"set", "--dry-run", "F.GRF", "y1=AMOUNT"},
         .before = {e2e::file(
             "F.GRF", old_layout(kLine.substr(0, 4) + std::string("\0\0", 2) + kLine.substr(6)))},
         .out = "F.GRF: layout: 705 -> 768\nF.GRF: y_count: 0 -> 2\n"});
  // -q silences the change lines but not the write, so the file must still hold the new
  // expression.
  check({.name = "quiet",
         .args = {"set", "-q", "F.GRF", "y1=A"},
         .before = {e2e::file("F.GRF", kLine)},
         .after = {{"F.GRF", line_graph().expr(2, "A")}}});
  // Both values are those already stored and the form is in the new layout, so there is no reason
  // to write. The run counts as a success.
  check({.name = "nothing changes, nothing is written",
         .args = {"set", "F.GRF", "x=MONTH", "x_title=Month"},
         .before = {e2e::file("F.GRF", kLine, 0644)},
         .out = "F.GRF: unchanged, not written\n"});
}

// An edit, the editor's answers that make the same change through its modify screens, and
// the form both start from.
struct SameChange {
  std::string name;
  std::string start;
  std::vector<std::string> words;
  // The whole typed input, one answer to a line. It has to match the editor's questions exactly,
  // since one answer too many or too few shifts all the later ones onto the wrong question.
  std::string answers;
};

// "n, y, 2, SALES, n, n, n" reads: keep the type, change values, number 2, its new text, no more
// values, no titles, no colours. The screens count from 1, so value 2 is expr[1] and title 3 is
// x_title. Colour choices are also one above the code: choice 5 is Red (4) and choice 14 is Lt
// Magenta (13). On the colour screen, value 2 is the background and 13 is series_colors[9].
TEST(GrfSet, GivesTheBytesOfTheEditorMakingTheSameChange) {
  // Modify screens in order: type (change?), values (change? number, answer; again),
  // titles (the same), colours (select? value number, colour choice; again).
  const SameChange cases[] = {
      {"a Y expression", kLine, {"y1=SALES"}, "n\ny\n2\nSALES\nn\nn\nn\n"},
      {"a Y expression cleared", kLine, {"y1="}, "n\ny\n2\n\nn\nn\nn\n"},
      {"a shorter X title keeps the bytes after it",
       kLine,
       {"x_title=Mo"},
       "n\nn\ny\n3\nMo\nn\nn\n"},
      {"the type", kLine, {"type=pie"}, "y\n2\nn\nn\nn\n"},
      {"the type and a role of the new type",
       kLine,
       {"type=pie", "explode=A > 1"},
       "y\n2\ny\n3\nA > 1\nn\nn\nn\n"},
      {"a pie chart's explode expression cleared", kPie, {"explode="}, "n\ny\n3\n\nn\nn\nn\n"},
      {"a pie chart's size", kPie, {"size=TOTAL"}, "n\ny\n2\nTOTAL\nn\nn\nn\n"},
      {"colours",
       kPie,
       {"background_color=red", "series_colors[9]=lt magenta"},
       "n\nn\nn\ny\n2\n5\ny\n13\n14\nn\n"},
      {"an old form's expression",
       old_layout(kLine, "HEADFILL"),
       {"y2=TAX"},
       "n\ny\n3\nTAX\nn\nn\nn\n"},
      {"a y_count the expressions disagree with",
       line_graph().y_count(5),
       {"footnote=F"},
       "n\nn\ny\n2\nF\nn\nn\n"},
  };
  for (const SameChange& c : cases) {
    SCOPED_TRACE(c.name);
    // Each program gets its own sandbox holding the same starting bytes, so neither can see what
    // the other wrote.
    e2e::Sandbox by_editor;
    by_editor.add(e2e::file("F.GRF", c.start));
    e2e::RunResult edited = by_editor.run(kEditor, {"F.GRF"}, c.answers);
    // An assertion, not an expectation: without a finished editor run there are no bytes to
    // compare with. It ends the whole test, so later cases are not run.
    ASSERT_EQ(edited.status, 0) << edited.out;

    e2e::Sandbox by_set;
    by_set.add(e2e::file("F.GRF", c.start));
    std::vector<std::string> args = {"set", "-q", "F.GRF"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    e2e::RunResult set = by_set.run(kGrf, args, "");
    EXPECT_EQ(set.status, 0) << set.err;
    std::string want = by_editor.snapshot().at("F.GRF");
    std::string got = by_set.snapshot().at("F.GRF");
    // Guards the comparison below. If the answers went astray and the editor saved the form
    // unchanged, a set that also did nothing would pass as equal.
    EXPECT_NE(want, c.start);
    EXPECT_EQ(got, want) << e2e::first_difference(got, want);
  }
}

// The statuses follow diff: 0 when no field differs, 1 when some do, 2 when a form cannot be read.
TEST(GrfDiff, ListsTheFieldsThatDifferWithDiffsStatuses) {
  // A form may be longer than 768 bytes, and what follows the layout takes no part in the
  // comparison.
  check({.name = "the same",
         .args = {"diff", "A.GRF", "B.GRF"},
         .before = {e2e::file("A.GRF", kLine), e2e::file("B.GRF", kLine + "tail")}});
  // expr[5] differs and is listed although y_count does not reach it. A colour outside 0..15 has
  // no name and is printed as the bare number 99. The x titles differ after their terminators,
  // "old" against "new", which is left out because --bytes is not given.
  check({.name = "fields differ, unused ones too",
         .args = {"diff", "A.GRF", "B.GRF"},
         .before = {e2e::file("A.GRF", kLine),
                    e2e::file("B.GRF", line_graph()
                                           .type(1)
                                           .expr(6, "\x1b[2J")
                                           .series_color(10, 99)
                                           .bytes(240, std::string("Month\0new", 9)))},
         .out = "graph_type: Line Graph | Bar Graph\n"
                "series_colors[9]: Yellow (14) | 99\n"
                "expr[5]: \"\" | \"\\x1b[2J\"\n",
         .status = 1});
  check({.name = "an old form and its upgrade differ in the layout",
         .args = {"diff", "OLD.GRF", "NEW.GRF"},
         .before = {e2e::file("OLD.GRF", old_layout(kLine)), e2e::file("NEW.GRF", kLine)},
         .out = "layout: 705 | 768\n",
         .status = 1});
  // Offsets in the output count from the start of each field. reserved1 starts at 16, so the
  // differing bytes 20 and 23 print as 4..7 with the equal bytes between them included. page_title
  // starts at 78; the terminator written at index 16 is the same in both forms, so the difference
  // is 17..18, the "xy".
  check({.name = "bytes after terminators and reserved bytes",
         .args = {"diff", "--bytes", "A.GRF", "B.GRF"},
         .before = {e2e::file("A.GRF", kPie),
                    e2e::file("B.GRF", pie_chart().byte(20, 0).byte(23, 1).bytes(
                                           78 + 16, std::string("\0xy", 3)))},
         .out = "reserved1 bytes 4..7: 5a 00 00 00 | 00 00 00 01\n"
                "page_title bytes 17..18: 00 00 | 78 79\n",
         .status = 1});
  // A missing second form gives status 2 and no output, so a script can tell trouble from a plain
  // difference, which is 1.
  check({.name = "trouble",
         .args = {"diff", "A.GRF", "NONE.GRF"},
         .before = {e2e::file("A.GRF", kLine)},
         .err = "NONE.GRF: cannot open: No such file or directory\n",
         .status = 2});
  check({.name = "not a form",
         .args = {"diff", "A.GRF", "B.GRF"},
         .before = {e2e::file("A.GRF", kLine), e2e::file("B.GRF", "short")},
         .err = "B.GRF: size is 5 bytes, neither 705 nor at least 768\n",
         .status = 2});
}

// Stored text is Latin-1. Bytes from A0 up become two-byte UTF-8, such as E9 to C3 A9, while
// 01..1F, 7F and 80..9F are printed as \x escapes so that a terminal does not act on them. The
// edges 1F, 7F, 80, 9F, A0 and FF are all present. A backslash is doubled, so that a real one can
// be told from an escape.
TEST(GrfShow, EscapesControlBytesAndShowsLatin1AsUtf8) {
  e2e::Sandbox box;
  box.add(e2e::file("F.GRF", Form()
                                 .type(2)
                                 .expr(1, "A\x1b[31mB\x7f\x9b\\")
                                 .title(1, "Caf\xE9 \xA0\xFF")
                                 .title(2, std::string("\x01\x1f\x80\x9f", 4))));
  e2e::RunResult r = box.run(kGrf, {"show", "F.GRF"}, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("  Slices  : A\\x1b[31mB\\x7f\\x9b\\\\\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  Page Title : Caf\xC3\xA9 \xC2\xA0\xC3\xBF\n"), std::string::npos);
  EXPECT_NE(r.out.find("  Footnote   : \\x01\\x1f\\x80\\x9f\n"), std::string::npos);
}

// Names from outside, such as those a glob gives, are shown escaped too.
TEST(GrfShow, EscapesControlBytesInNames) {
  e2e::Sandbox box;
  box.add(e2e::file("E\x1b[2J.GRF", kLine));
  // The second name holds a bare 9B and then the UTF-8 form of U+009B. Names are escaped byte by
  // byte, so the valid pair C2 9B is not let through as a character. That file does not exist,
  // which makes the status 1, but the first form is still shown.
  e2e::RunResult r = box.run(kGrf, {"show", "E\x1b[2J.GRF", "\x9b\xC2\x9b.GRF"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("Form: E\\x1b[2J.GRF (768-byte layout, 768 bytes)\n", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "\\x9b\\xc2\\x9b.GRF: cannot open: No such file or directory\n");
  e2e::RunResult unknown = box.run(kGrf, {"\x1b[2J"}, "");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err,
            "grf: unknown subcommand '\\x1b[2J'\nRun with --help for more information.\n");
}

TEST(GrfNew, InputThatOnceCrashedIsRefusedCleanly) {
  // Brackets 100000 deep would exhaust the stack of a parser or printer that recursed without a
  // bound. The shorter text of 1000 levels is also far past the limit of 64 and must get the same
  // message.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string echoed = std::string(1000, '[') + std::string(1000, ']');
  const struct {
    std::string json;
    std::string err;
  } cases[] = {
      {R"({"explode_word": 1e400})", "-: explode_word: number overflow parsing '1e400'\n"},
      {"[1e400]", "-: form: number overflow parsing '1e400'\n"},
      {R"({"explode_word": )" + deep + "}", "-: explode_word: nested deeper than 64 levels\n"},
      {R"({"explode_word": )" + echoed + "}", "-: explode_word: nested deeper than 64 levels\n"},
      {R"({"footnote": [[["a"]]], "page_title": ")" + std::string(5000, 'p') + "\x1b\"}",
       "-: not valid JSON: parse error at line 1, column 5040: syntax error while parsing value - "
       "invalid string: control character U+001B (ESC) must be escaped to \\\\u001B; last read: "
       "'\"" +
           std::string(42, 'p') + "...\n"},
  };
  // The last case pins a column: 39 characters come before the text, then 5000 times "p", so the
  // escape byte is at column 5040. The message quotes the opening quote and 42 of the "p"s, then
  // "...", which keeps a huge input from flooding the terminal. The parser's own backslash is
  // doubled by the escaping of output.
  for (const auto& c : cases) {
    // The name is cut to 30 characters because the JSON itself can run to 200000.
    check({.name = c.json.substr(0, 30),
           .args = {"new", "--from-json", "-", "X.GRF"},
           .input = c.json,
           .err = c.err,
           .status = 1});
  }
}

TEST(GrfNew, TakesBareCodesAndNamesInAnyCase) {
  // A colour may be a number, a string holding a number, or an object with a name. The array gives
  // three series colours and the other seven keep the values of a plain Form(). No expressions are
  // given, yet a pie chart's y_count is 1.
  check({.name = "names",
         .args = {"new", "--from-json", "-", "X.GRF"},
         .input = R"({"graph_type": "Pie", "background_color": "LT BLUE",)"
                  R"( "series_colors": [0, "15", {"name": "yellow"}]})",
         .out = "X.GRF: created, Pie Chart\n",
         .after = {{"X.GRF", Form()
                                 .type(2)
                                 .y_count(1)
                                 .background(9)
                                 .series_color(1, 0)
                                 .series_color(2, 15)
                                 .series_color(3, 14)}}});
}

TEST(GrfCommandLine, UnknownSubcommandsAndUpgradeDryRun) {
  check({.name = "unknown",
         .args = {"foo", "A.GRF"},
         .err = "grf: unknown subcommand 'foo'\nRun with --help for more information.\n",
         .status = 2});
  // set needs at least one edit and diff needs exactly two forms. The wording of the complaint is
  // left open; it must go to stderr with the usage status 2.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"set", "A.GRF"}, {"diff", "A.GRF"}, {"diff", "A.GRF", "B.GRF", "C.GRF"}}) {
    e2e::Sandbox box;
    e2e::RunResult r = box.run(kGrf, args, "");
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err, "");
  }
  // Help asked for is a success: it goes to stdout with status 0, and it must be the subcommand's
  // own usage text.
  for (const char* sub : {"set", "diff"}) {
    e2e::Sandbox box;
    e2e::RunResult help = box.run(kGrf, {sub, "--help"}, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find(std::string("Usage: grf ") + sub), std::string::npos) << help.out;
  }
  // Unlike set --dry-run, upgrade counts a read-only old form as a failure even in a dry run, so
  // the status is 1. The other two forms are still reported, and none of the three is written.
  check({.name = "upgrade dry run",
         .args = {"upgrade", "--dry-run", "OLD.GRF", "NEW.GRF", "RO.GRF"},
         .before = {e2e::file("OLD.GRF", old_layout(kLine)), e2e::file("NEW.GRF", kLine),
                    e2e::file("RO.GRF", old_layout(kLine), 0444)},
         .out = "OLD.GRF: would be upgraded from the 705-byte to the 768-byte layout\n"
                "NEW.GRF: already in the 768-byte layout, left as it is\n",
         .err = "RO.GRF: read-only, left in the 705-byte layout\n",
         .status = 1});
}

}  // namespace
