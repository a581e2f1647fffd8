// The built grf run on real form files in fresh directories: exact standard output and
// error, exit status and the bytes of every file afterwards; the editor is run beside it
// where grf must give the same bytes as the editor's open-and-save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "grf/grf_e2e_forms.h"
#include "tests/e2e.h"

namespace {

using e2e::Case;
using e2e::Form;
using e2e::kEditor;
using e2e::kGrf;
using e2e::old_layout;

// Runs one Case against the grf binary, so the tests below state just arguments, starting files
// and expected results. Tests that need several runs in one directory use grf() with a Sandbox
// instead.
void check(const Case& c) { e2e::check(kGrf, c); }

// One run of grf in the sandbox's directory.
e2e::RunResult grf(const e2e::Sandbox& box, const std::vector<std::string>& args) {
  // Takes the caller's sandbox, so files left by one call are there for the next; the round trip
  // and the preview tests depend on that.
  return box.run(kGrf, args, "");
}

// The pie chart also stored in the old layout, with filler in the header bytes the
// conversion drops.
using grf_e2e::line_graph;
using grf_e2e::pie_chart;
// Form converts to std::string here, giving the 768 bytes of a record. The three constants must
// stay in this order: kOldPie is built from kPie, and globals in one source file are initialised
// from top to bottom.
const std::string kLine = line_graph();
const std::string kPie = pie_chart();
const std::string kOldPie = old_layout(kPie, "ABCDEFGHI");

// A colour outside 0..15 has no name and is shown as its number: the line graph's second series is
// set to 23 and prints as "Y Expr2 : 23". The pie sets its tenth slice to 0, Black, yet Yellow is
// expected after the old layout, which shows that the colour did not survive old_layout().
TEST(GrfShow, SummarisesFormsOfBothLayoutsUnderTheirTypesLabels) {
  // Empty expression slots are still listed, so the line graph prints five Y rows though it fills
  // two, while the pie uses its own labels and prints ten slices.
  check({.name = "line graph and old pie chart",
         .args = {"show", "LINE.GRF", "OLD.GRF"},
         .before = {e2e::file("LINE.GRF", line_graph().series_color(2, 23)),
                    e2e::file("OLD.GRF", kOldPie)},
         .out = "Form: LINE.GRF (768-byte layout, 768 bytes)\n"
                "Current graph type: Line Graph\n"
                "\n"
                "Current graph value expressions:\n"
                "  X Expr  : MONTH\n"
                "  Y Expr1 : AMOUNT\n"
                "  Y Expr2 : COST\n"
                "  Y Expr3 :\n"
                "  Y Expr4 :\n"
                "  Y Expr5 :\n"
                "\n"
                "Current graph titles:\n"
                "  Page Title : Monthly sales\n"
                "  Footnote   :\n"
                "  x-axis title : Month\n"
                "  y-axis title :\n"
                "\n"
                "Current graph colors:\n"
                "  Background : Blue\n"
                "  Border and Text : White\n"
                "  Y Expr1 : Green\n"
                "  Y Expr2 : 23\n"
                "  Y Expr3 : Red\n"
                "  Y Expr4 : Magenta\n"
                "  Y Expr5 : Lt Blue\n"
                "\n"
                // The old layout's colours are the defaults once converted.
                "Form: OLD.GRF (705-byte layout, 705 bytes)\n"
                "Current graph type: Pie Chart\n"
                "\n"
                "Current graph value expressions:\n"
                "  Slices  : REGION\n"
                "  Size    : AMOUNT\n"
                "  Explode : AMOUNT > 1000\n"
                "\n"
                "Current graph titles:\n"
                "  Page Title : Sales by region\n"
                "  Footnote   : Draft\n"
                "\n"
                "Current graph colors:\n"
                "  Background : Blue\n"
                "  Border and Text : White\n"
                "  Slice  1 : Green\n"
                "  Slice  2 : Cyan\n"
                "  Slice  3 : Red\n"
                "  Slice  4 : Magenta\n"
                "  Slice  5 : Lt Blue\n"
                "  Slice  6 : Lt Green\n"
                "  Slice  7 : Lt Cyan\n"
                "  Slice  8 : Lt Red\n"
                "  Slice  9 : Lt Magenta\n"
                "  Slice 10 : Yellow\n"});
}

// The refusals every reading subcommand shares; the forms after a bad one still go.
TEST(GrfShow, ReportsEachUnreadableFormAndGoesOn) {
  // A.GRF comes last, so its output proves that five refusals before it did not end the run; the
  // status is still 1. SHORT.GRF is one byte below the 705-byte layout. TYPE0.GRF has two faults,
  // a signature of 7 and the type 0 a Form has until type() is called, and show joins both on one
  // line. Opening a FIFO for reading would normally wait for a writer, so PIPE must be refused by
  // its file type.
  check(
      {.name = "bad forms among good",
       .args = {"show", "MISSING.GRF", "SHORT.GRF", "TYPE0.GRF", "DIR", "PIPE", "A.GRF"},
       .before = {e2e::file("SHORT.GRF", kLine.substr(0, 704)),
                  e2e::file("TYPE0.GRF", Form().byte(0, 7)), e2e::directory("DIR"),
                  e2e::fifo("PIPE"),
                  e2e::file("A.GRF", Form().type(4).expr(1, "X").title(4, "Y axis").background(0))},
       .out = "Form: A.GRF (768-byte layout, 768 bytes)\n"
              "Current graph type: Scatter Plot\n"
              "\n"
              "Current graph value expressions:\n"
              "  X Expr  : X\n"
              "  Y Expr1 :\n"
              "  Y Expr2 :\n"
              "  Y Expr3 :\n"
              "  Y Expr4 :\n"
              "  Y Expr5 :\n"
              "\n"
              "Current graph titles:\n"
              "  Page Title :\n"
              "  Footnote   :\n"
              "  x-axis title :\n"
              "  y-axis title : Y axis\n"
              "\n"
              "Current graph colors:\n"
              "  Background : Black\n"
              "  Border and Text : White\n"
              "  Y Expr1 : Green\n"
              "  Y Expr2 : Cyan\n"
              "  Y Expr3 : Red\n"
              "  Y Expr4 : Magenta\n"
              "  Y Expr5 : Lt Blue\n",
       .err =
           "MISSING.GRF: cannot open: No such file or directory\n"
           "SHORT.GRF: size is 704 bytes, neither 705 nor at least 768\n"
           "TYPE0.GRF: not a valid graph form: signature is 7, not 19; graph_type is 0, not 1..6\n"
           "DIR: not a regular file\n"
           "PIPE: not a regular file\n",
       .status = 1});
}

// Covers a current form, an old one and a missing one in a single run: the two good forms give a
// line each, and the missing one still makes the status 1.
TEST(GrfJson, OneObjectPerLineWithEveryField) {
  // Bytes above 127 are the code points of the same value; a text without its terminator
  // is its whole field.
  const std::string series =
      R"("series_colors":[{"number":2,"name":"Green"},{"number":3,"name":"Cyan"},)"
      R"({"number":4,"name":"Red"},{"number":5,"name":"Magenta"},{"number":9,"name":"Lt Blue"},)"
      R"({"number":10,"name":"Lt Green"},{"number":11,"name":"Lt Cyan"},)"
      R"({"number":12,"name":"Lt Red"},{"number":13,"name":"Lt Magenta"},)";
  // Writing 61 bytes at offset 707 fills expr[5] up to the record's end, 707 + 61 = 768, leaving
  // no room for a terminator. The shared series text stops after nine colours because the tenth
  // differs: 0 in PIE.GRF, the default 14 in OLD.GRF. Background 16 is out of range, so its name
  // is null, and the explode word 0x1234 appears in decimal as 4660.
  check({.name = "compact",
         .args = {"json", "PIE.GRF", "OLD.GRF", "NOPE.GRF"},
         .before =
             {e2e::file(
                  "PIE.GRF",
                  pie_chart().title(2, "Caf\xE9").bytes(707, std::string(61, 'z')).background(16)),
              e2e::file("OLD.GRF", kOldPie)},
         .out = R"({"file":"PIE.GRF","layout":768,"file_size":768,"signature":19,)"
                R"("graph_type":{"code":2,"name":"Pie Chart"},"explode_word":4660,"y_count":1,)" +
                series +
                R"({"number":0,"name":"Black"}],"background_color":{"number":16,"name":null},)"
                R"("border_text_color":{"number":15,"name":"White"},)"
                R"("page_title":"Sales by region","footnote":"Café","x_title":"","y_title":"",)"
                R"("expr":["REGION","AMOUNT","AMOUNT > 1000","","",")" +
                std::string(61, 'z') + "\"]}\n" +
                R"({"file":"OLD.GRF","layout":705,"file_size":705,"signature":19,)"
                R"("graph_type":{"code":2,"name":"Pie Chart"},"explode_word":4660,"y_count":1,)" +
                series +
                R"({"number":14,"name":"Yellow"}],"background_color":{"number":1,"name":"Blue"},)"
                R"("border_text_color":{"number":15,"name":"White"},)"
                R"("page_title":"Sales by region","footnote":"Draft","x_title":"","y_title":"",)"
                R"("expr":["REGION","AMOUNT","AMOUNT > 1000","","",""]})"
                "\n",
         .err = "NOPE.GRF: cannot open: No such file or directory\n",
         .status = 1});
}

// Two runs over the same unchanged form, so a difference between the outputs can come only from
// the flag.
TEST(GrfJson, PrettyIndentsTheSameObject) {
  e2e::Sandbox box;
  box.add(e2e::file("A.GRF", kLine));
  e2e::RunResult compact = grf(box, {"json", "A.GRF"});
  e2e::RunResult pretty = grf(box, {"json", "--pretty", "A.GRF"});
  EXPECT_EQ(pretty.status, 0);
  // rfind with position 0 can match only at the start, so this tests a prefix: two-space
  // indentation, and the file and layout keys first.
  EXPECT_EQ(pretty.out.rfind("{\n  \"file\": \"A.GRF\",\n  \"layout\": 768,\n", 0), 0u);
  // ordered_json keeps keys in the order read and compares them in that order, so a pretty form
  // with the same fields rearranged would fail too.
  EXPECT_EQ(nlohmann::ordered_json::parse(pretty.out), nlohmann::ordered_json::parse(compact.out));
}

// Unlike show, check prints a line for each problem: MANY.GRF has four. GOOD, OLD and BIG are
// sound and print nothing; BIG is 768 + 232 = 1000 bytes, and bytes past the record are accepted.
TEST(GrfCheck, ReportsEveryProblemOfEachForm) {
  // The last expression without a terminator, in the old layout: the same problem must be found
  // after conversion as in EXPR.GRF.
  std::string old_without_terminator = old_layout(Form().type(1).bytes(707, std::string(61, 'e')));
  // The Form builder numbers slots from 1 but messages count from 0, so series_color(10, 255) is
  // reported as series_colors[9]. In YCOUNT.GRF slots 2, 3 and 5 are filled; the count stops at
  // the empty slot 4 and gives 2, not 3. A pie counts as 1 even with no expressions, hence
  // PIECOUNT.GRF. S706.GRF shows that a wrong size does not stop the type from being checked as
  // well.
  check({.name = "one form per kind of problem",
         .args = {"check",        "GOOD.GRF", "OLD.GRF",     "BIG.GRF",     "EMPTY.GRF",
                  "S100.GRF",     "S706.GRF", "S767.GRF",    "SIG.GRF",     "TYPE7.GRF",
                  "TITLE.GRF",    "EXPR.GRF", "OLDEXPR.GRF", "COLOURS.GRF", "YCOUNT.GRF",
                  "PIECOUNT.GRF", "MANY.GRF", "MISSING.GRF", "DIR",         "PIPE"},
         .before = {e2e::file("GOOD.GRF", kLine), e2e::file("OLD.GRF", kOldPie),
                    e2e::file("BIG.GRF", kLine + std::string(232, '\xEE')),
                    e2e::file("EMPTY.GRF", ""),
                    e2e::file("S100.GRF", Form().type(1).str().substr(0, 100)),
                    e2e::file("S706.GRF", Form().type(9).str().substr(0, 706)),
                    e2e::file("S767.GRF", kLine.substr(0, 767)),
                    e2e::file("SIG.GRF", Form().type(1).byte(0, 18)),
                    e2e::file("TYPE7.GRF", Form().type(7)),
                    e2e::file("TITLE.GRF", Form().type(1).bytes(78, std::string(81, 't'))),
                    e2e::file("EXPR.GRF", Form().type(1).bytes(707, std::string(61, 'e'))),
                    e2e::file("OLDEXPR.GRF", old_without_terminator),
                    e2e::file("COLOURS.GRF", Form().type(1).background(16).series_color(10, 255)),
                    e2e::file("YCOUNT.GRF",
                              Form().type(1).expr(2, "A").expr(3, "B").expr(5, "D").y_count(3)),
                    e2e::file("PIECOUNT.GRF", Form().type(2).y_count(0)),
                    e2e::file("MANY.GRF", Form().byte(0, 0).type(0).border_text(99).y_count(-1)),
                    e2e::directory("DIR"), e2e::fifo("PIPE")},
         .err = "EMPTY.GRF: size is 0 bytes, neither 705 nor at least 768\n"
                "S100.GRF: size is 100 bytes, neither 705 nor at least 768\n"
                "S706.GRF: size is 706 bytes, neither 705 nor at least 768\n"
                "S706.GRF: graph_type is 9, not 1..6\n"
                "S767.GRF: size is 767 bytes, neither 705 nor at least 768\n"
                "SIG.GRF: signature is 18, not 19\n"
                "TYPE7.GRF: graph_type is 7, not 1..6\n"
                "TITLE.GRF: page_title has no terminator within its 81 bytes\n"
                "EXPR.GRF: expr[5] has no terminator within its 61 bytes\n"
                "OLDEXPR.GRF: expr[5] has no terminator within its 61 bytes\n"
                "COLOURS.GRF: background_color is 16, not 0..15\n"
                "COLOURS.GRF: series_colors[9] is 255, not 0..15\n"
                "YCOUNT.GRF: y_count is 3, the expressions give 2\n"
                "PIECOUNT.GRF: y_count is 0, the expressions give 1\n"
                "MANY.GRF: signature is 0, not 19\n"
                "MANY.GRF: graph_type is 0, not 1..6\n"
                "MANY.GRF: border_text_color is 99, not 0..15\n"
                "MANY.GRF: y_count is -1, the expressions give 0\n"
                "MISSING.GRF: cannot open: No such file or directory\n"
                "DIR: not a regular file\n"
                "PIPE: not a regular file\n",
         .status = 1});
}

// Being in the old layout is not a problem in itself: B.GRF passes just as A.GRF does.
TEST(GrfCheck, SoundFormsAreSilentUnlessVerbose) {
  std::vector<e2e::Entry> forms = {e2e::file("A.GRF", kLine), e2e::file("B.GRF", kOldPie)};
  check({.name = "silent", .args = {"check", "A.GRF", "B.GRF"}, .before = forms});
  check({.name = "verbose",
         .args = {"check", "--verbose", "A.GRF", "B.GRF"},
         .before = forms,
         .out = "A.GRF: ok\nB.GRF: ok\n"});
}

// The editor's open-and-save of an old form, answering nothing: the bytes grf upgrade
// must give.
std::string editor_open_and_save(const std::string& old_form) {
  // A sandbox of its own keeps the editor's copy apart from the one grf upgrades later, so neither
  // program sees the other's result.
  e2e::Sandbox box;
  box.add(e2e::file("OLD.GRF", old_form));
  e2e::RunResult r = box.run(kEditor, {"OLD.GRF"}, "");
  // EXPECT rather than ASSERT, because a googletest ASSERT returns without a value and so does not
  // compile in a function that returns a string.
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");
  return box.snapshot().at("OLD.GRF");
}

// The expected bytes come from running the editor, not from a constant, so grf and the editor are
// held together even when the conversion changes.
TEST(GrfUpgrade, GivesTheBytesOfTheEditorsOpenAndSave) {
  // The length 14 is needed in the second form: built from the literal alone, the string would end
  // at the zero after "Old" and lose the text behind it. That form also says y_count 0 while
  // line_graph() fills two Y expressions. The filler passed to old_layout varies from nine bytes
  // down to two.
  const std::string old_forms[] = {
      kOldPie,
      // A y_count the expressions disagree with, and text after a terminator.
      old_layout(line_graph().y_count(0).bytes(78, std::string("Old\0title rest", 14)),
                 "junk-head"),
      old_layout(Form().type(6).expr(1, "X").expr(2, "Y1").expr(3, "Y2").expr(4, "Y3"), "\xFF\x01"),
  };
  for (const std::string& old_form : old_forms) {
    std::string want = editor_open_and_save(old_form);
    // Stops here if the editor left the form at 705 bytes; otherwise grf would be compared with a
    // form that was never converted.
    ASSERT_EQ(want.size(), 768u);
    check({.name = "upgrade",
           .args = {"upgrade", "OLD.GRF"},
           .before = {e2e::file("OLD.GRF", old_form)},
           .out = "OLD.GRF: upgraded from the 705-byte to the 768-byte layout\n",
           .after = {{"OLD.GRF", want}}});
  }
}

// Being current already counts as success, while a read-only, invalid or non-regular path makes
// the status 1. In the second case 705 bytes are allowed and 768 are needed, so the 63 bytes of
// growth fail.
TEST(GrfUpgrade, LeavesCurrentReadOnlyAndBadFormsAsTheyAre) {
  // RO.GRF has no write bit, which makes it read-only for root too, so the result does not depend
  // on who runs the tests. BIG.GRF has four bytes beyond the record and is still taken as current.
  check({.name = "mixed",
         .args = {"upgrade", "NEW.GRF", "BIG.GRF", "RO.GRF", "BAD.GRF", "DIR"},
         .before = {e2e::file("NEW.GRF", kLine), e2e::file("BIG.GRF", kLine + "tail"),
                    e2e::file("RO.GRF", kOldPie, 0444),
                    e2e::file("BAD.GRF", old_layout(Form().type(7))), e2e::directory("DIR")},
         .out = "NEW.GRF: already in the 768-byte layout, left as it is\n"
                "BIG.GRF: already in the 768-byte layout, left as it is\n",
         .err = "RO.GRF: read-only, left in the 705-byte layout\n"
                "BAD.GRF: not a valid graph form: graph_type is 7, not 1..6\n"
                "DIR: not a regular file\n",
         .status = 1});
  // A size limit below 768 bytes fails the growth; the old form stays whole.
  check({.name = "cannot grow",
         .args = {"upgrade", "OLD.GRF"},
         .before = {e2e::file("OLD.GRF", kOldPie)},
         .err = "OLD.GRF: cannot write: File too large\n",
         .status = 1,
         .options = {.file_size_limit = 705}});
}

// HELD.GRF is named first, so the upgrade of FREE.GRF shows that grf neither waits for the lock
// nor gives up the remaining forms.
TEST(GrfUpgrade, AFormAnotherRunHoldsIsLeftAndTheOthersGoOn) {
  e2e::Sandbox box;
  box.add(e2e::file("HELD.GRF", kOldPie));
  box.add(e2e::file("FREE.GRF", kOldPie));
  // This process holds HELD.GRF's lock, as an editor at a question does.
  int held = open((box.dir() + "/HELD.GRF").c_str(), O_RDONLY | O_CLOEXEC);
  // flock grants an exclusive lock on a descriptor opened just for reading. It also fails if the
  // open above failed, so this one assertion covers both; without the lock the rest would test
  // nothing.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  e2e::RunResult r = grf(box, {"upgrade", "HELD.GRF", "FREE.GRF"});
  // Closing the descriptor drops the lock, so it must come after the grf run has ended.
  close(held);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "FREE.GRF: upgraded from the 705-byte to the 768-byte layout\n");
  EXPECT_EQ(r.err, "HELD.GRF: being edited by another run\n");
  // The refusal has to come before any write: the held form keeps its 705 bytes exactly.
  EXPECT_EQ(box.snapshot().at("HELD.GRF"), kOldPie);
}

// Every field is left out, so this pins the defaults of a new form, with type 1, Bar Graph, filled
// in by make_ready_to_save.
TEST(GrfNew, AnEmptyObjectIsANewBarGraphThatTheEditorOpens) {
  e2e::Sandbox box;
  box.add(e2e::file("fields.json", "{}"));
  e2e::RunResult r = grf(box, {"new", "--from-json", "fields.json", "NEW.GRF"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "NEW.GRF: created, Bar Graph\n");
  EXPECT_EQ(r.err, "");
  const std::string want = Form().type(1);
  e2e::expect_files(box, {{"fields.json", "{}"}, {"NEW.GRF", want}});
  struct stat st;
  ASSERT_EQ(stat((box.dir() + "/NEW.GRF").c_str(), &st), 0);
  // The mask removes the file type bits and keeps the permissions. 0644 is what 0666 becomes under
  // a umask of 022; another umask would give another mode.
  EXPECT_EQ(st.st_mode & 07777, 0644u);  // 0666 less the umask

  e2e::RunResult edited = box.run(kEditor, {"NEW.GRF"}, "");
  EXPECT_EQ(edited.status, 0);
  EXPECT_EQ(edited.err, "");
  EXPECT_EQ(edited.out.rfind("Modifying graph form: NEW.GRF\n", 0), 0u);
  // The editor's own save must change nothing, which shows that grf writes a new form exactly as
  // the editor would.
  e2e::expect_files(box, {{"fields.json", "{}"}, {"NEW.GRF", want}});
}

// Problems in the JSON give messages that begin with the JSON's name, or "-" for standard input;
// problems with the output begin with the form's name.
TEST(GrfNew, RefusesBadFieldsAndExistingFilesWithoutLeavingAFile) {
  // Six faults in one object, to show that reading goes on after a refusal. The title has 81
  // characters where the 81-byte field holds 80 and a terminator, 65536 is one past the largest
  // 16-bit word, and colour 3 is Cyan, not Red.
  const std::string json =
      R"({"graph_type": 7, "page_title": ")" + std::string(81, 'p') +
      R"(", "expr": ["X", "€"], "background_color": {"number": 3, "name": "Red"},)"
      R"( "explode_word": 65536, "colour": 1})";
  check({.name = "every problem named by its field",
         .args = {"new", "--from-json", "fields.json", "NEW.GRF"},
         .before = {e2e::file("fields.json", json)},
         .err = "fields.json: graph_type: 7 is not 1..6\n"
                "fields.json: page_title: 81 characters, at most 80\n"
                "fields.json: expr[1]: U+20AC at character 0 is not a single-byte character "
                "(U+0000..U+00FF)\n"
                "fields.json: background_color: number 3 and name \"Red\" disagree\n"
                "fields.json: explode_word: 65536 is not 0..65535\n"
                "fields.json: colour: not a field of a graph form\n",
         .status = 1});
  // The first expression is X and does not count, so "X" and "Y" give a y_count of 1 and the
  // stated 2 is refused. A given y_count is compared, never stored.
  check({.name = "y_count that the expressions disagree with",
         .args = {"new", "--from-json", "-", "NEW.GRF"},
         .input = R"({"expr": ["X", "Y"], "y_count": 2})",
         .err = "-: y_count: 2 does not match the expressions, which give 1\n",
         .status = 1});
  // The closing brace is the sixteenth character, hence column 16. The wording after "not valid
  // JSON: " is nlohmann's with its bracketed tag removed, so a change of library version may
  // require a new expected text.
  check({.name = "not JSON",
         .args = {"new", "--from-json", "fields.json", "NEW.GRF"},
         .before = {e2e::file("fields.json", "{\"graph_type\": }")},
         .err = "fields.json: not valid JSON: parse error at line 1, column 16: syntax error while "
                "parsing "
                "value - unexpected '}'; expected '[', '{', or a literal\n",
         .status = 1});
  check({.name = "missing JSON",
         .args = {"new", "--from-json", "nothing.json", "NEW.GRF"},
         .err = "nothing.json: cannot open: No such file or directory\n",
         .status = 1});
  // What the name holds must not matter: four bytes that are no form, a read-only form, and a
  // symbolic link whose target does not exist. A check that follows links would take the last one
  // for a free name.
  for (const e2e::Entry& existing :
       {e2e::file("NEW.GRF", "keep"), e2e::file("NEW.GRF", kLine, 0444),
        e2e::symlink("NEW.GRF", "elsewhere.GRF")}) {
    check({.name = "existing file",
           .args = {"new", "--from-json", "fields.json", "NEW.GRF"},
           .before = {e2e::file("fields.json", "{}"), existing},
           .err = "NEW.GRF: already exists, not replaced\n",
           .status = 1});
  }
  // The two bytes of fields.json fit the limit of 100 but the 768-byte record does not, so the
  // failure comes once NEW.GRF exists, and the half-made file must not stay.
  check({.name = "write fails after the create",
         .args = {"new", "--from-json", "fields.json", "NEW.GRF"},
         .before = {e2e::file("fields.json", "{}")},
         .err = "NEW.GRF: cannot write: File too large\n",
         .status = 1,
         .options = {.file_size_limit = 100}});
}

// grf json of a form, grf new from that JSON, grf json of the new form: the same fields.
TEST(GrfNew, RoundTripsTheJsonOfAForm) {
  std::string every_byte;
  // Begins at 1, since a zero byte would end the text, and stops at 80 bytes, the most a title can
  // hold; the values are therefore 1 to 80, control characters, quote and digits among them.
  for (int c = 1; c < 256 && every_byte.size() < 80; ++c) every_byte += static_cast<char>(c);
  std::string latin_tail;
  // The 80 values from 176 to 255 take two bytes each in UTF-8, so the JSON text is 160 bytes
  // long. It must still be accepted, because the limit counts characters.
  for (int c = 176; c < 256; ++c) latin_tail += static_cast<char>(c);
  // A form added here needs a y_count that agrees with its expressions, or grf new refuses the
  // dumped JSON: kLine has 2, the pies 1, and the last form 0.
  const std::string forms[] = {
      kLine,
      kPie,
      kOldPie,
      Form()
          .type(5)
          .title(1, every_byte)
          .title(2, latin_tail)
          .expr(1, "\"quoted\" \\ back")
          .series_color(1, 15)
          .background(0)
          .border_text(14)
          .explode_word(65535),
  };
  for (const std::string& form : forms) {
    // A new sandbox for each form, because grf new will not replace the B.GRF of the previous
    // round.
    e2e::Sandbox box;
    box.add(e2e::file("A.GRF", form));
    e2e::RunResult dumped = grf(box, {"json", "A.GRF"});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    // The dump is passed on unedited, with its file, layout and file_size keys, which read_key
    // skips.
    box.add(e2e::file("fields.json", dumped.out));
    e2e::RunResult created = grf(box, {"new", "--from-json", "fields.json", "B.GRF"});
    ASSERT_EQ(created.status, 0) << created.err;
    e2e::RunResult again = grf(box, {"json", "B.GRF"});
    ASSERT_EQ(again.status, 0) << again.err;

    auto fields = [](const std::string& line) {
      nlohmann::ordered_json j = nlohmann::ordered_json::parse(line);
      // These describe the file, not the record, and may rightly differ: the name changes from
      // A.GRF to B.GRF, and kOldPie goes from layout 705 to 768.
      for (const char* key : {"file", "layout", "file_size"}) j.erase(key);
      return j;
    };
    EXPECT_EQ(fields(again.out), fields(dumped.out)) << dumped.out << again.out;
  }
}

TEST(GrfPreview, WritesThePictureAndNotesStandInColours) {
  e2e::Sandbox box;
  box.add(e2e::file("A.GRF", line_graph().background(23)));
  e2e::RunResult r = grf(box, {"preview", "A.GRF", "-o", "A.svg"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "A.GRF: background_color 23 is outside 0..15, drawn as 1 (Blue)\n");
  std::string svg = box.snapshot().at("A.svg");
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  // Looks for fragments, not the whole picture, so a change of layout does not break the test.
  // #0000AA is the Blue drawn in place of colour 23.
  for (const char* part : {">Monthly sales</text>", ">Month</text>", ">AMOUNT</text>",
                           "fill=\"#0000AA\"", "Note: background_color 23"}) {
    EXPECT_NE(svg.find(part), std::string::npos) << part;
  }

  e2e::RunResult to_stdout = grf(box, {"preview", "A.GRF", "-o", "-"});
  // Besides showing that "-" means standard output, this requires two runs to give identical
  // bytes, so nothing that varies by run may enter the picture.
  EXPECT_EQ(to_stdout.out, svg);
}

// The first case would otherwise destroy its own input. In the last one the directory "no" does
// not exist, and the message names the output, not the form.
TEST(GrfPreview, NeverReplacesTheFormAndReportsUnreadableForms) {
  check({.name = "output is the form",
         .args = {"preview", "A.GRF", "-o", "A.GRF"},
         .before = {e2e::file("A.GRF", kLine)},
         .err = "A.GRF: is the form itself, not overwritten\n",
         .status = 1});
  check({.name = "no form",
         .args = {"preview", "NONE.GRF", "-o", "A.svg"},
         .err = "NONE.GRF: cannot open: No such file or directory\n",
         .status = 1});
  check({.name = "output cannot be created",
         .args = {"preview", "A.GRF", "-o", "no/A.svg"},
         .before = {e2e::file("A.GRF", kLine)},
         .err = "no/A.svg: cannot create: No such file or directory\n",
         .status = 1});
}

TEST(GrfCommandLine, HelpVersionAndUsageErrors) {
  e2e::Sandbox box;
  e2e::RunResult version = grf(box, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "grf 1.1.0\n");
  for (const char* sub : {"show", "json", "check", "upgrade", "new", "preview", "export"}) {
    e2e::RunResult help = grf(box, {sub, "--help"});
    EXPECT_EQ(help.status, 0) << sub;
    EXPECT_NE(help.out.find(std::string("Usage: grf ") + sub), std::string::npos) << help.out;
  }
  // Status 2 is for a command line that cannot be run, 1 for a form that fails. A.GRF is not in
  // the sandbox, so a status of 1 here would mean that grf went on to open files.
  const std::vector<std::vector<std::string>> usage_errors = {
      {},
      {"frobnicate"},
      {"show"},
      {"check", "--quick", "A.GRF"},
      {"new", "A.GRF"},
      {"new", "--from-json", "fields.json"},
      {"preview", "A.GRF"},
      {"preview", "A.GRF", "B.GRF", "-o", "A.svg"},
  };
  for (const auto& args : usage_errors) {
    e2e::RunResult r = grf(box, args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
  e2e::expect_files(box, {});
}

// A word of the command line that CLI11 quotes back reaches the terminal escaped, control
// characters and bidirectional controls alike, and the message is otherwise CLI11's own.
TEST(GrfCommandLine, RefusedWordsAreShownEscaped) {
  e2e::Sandbox box;
  // Mixes an escape sequence, a carriage return, the lone byte 0x9b and the UTF-8 bytes of U+202E,
  // which reverses the direction of the text after it.
  const std::string hostile = "\x1b]0;t\x07\r\x9b\xE2\x80\xAE";
  // The doubled backslashes make this the printed form: each such byte becomes \x and two hex
  // digits, the carriage return included, while "]0;t" is printable and stays.
  const std::string shown = "\\x1b]0;t\\x07\\x0d\\x9b\\xe2\\x80\\xae";
  const std::string more = "\nRun with --help for more information.\n";
  // One case for each place a word is quoted back: an unknown option, a value outside a set, a
  // value a check rejects, an output name without a known ending, and an unknown subcommand.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"render", "--bogus" + hostile, "A.GRF", "--data", "d", "-o", "a.svg"},
       "The following argument was not expected: --bogus" + shown + more},
      {{"render", "--format", "p" + hostile, "A.GRF"},
       "--format: p" + shown + " not in {svg,png,pdf}" + more},
      {{"render", "--size", "1" + hostile, "A.GRF"},
       "--size: WIDTHxHEIGHT, each from 100 to 10000: 1" + shown + more},
      {{"render", "-o", "/no/" + hostile, "A.GRF", "--data", "d"},
       "-o: /no/" + shown + " does not end in .svg, .png or .pdf: give --format" + more},
      {{"frob" + hostile}, "grf: unknown subcommand 'frob" + shown + "'" + more},
  };
  for (const auto& c : cases) {
    e2e::RunResult r = grf(box, c.args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err) << ::testing::PrintToString(c.args);
  }
  // An empty list means that no refused command line, including those with -o, created a file.
  e2e::expect_files(box, {});
}

}  // namespace
