// Opening, creating and saving forms against the built binary.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e.h"
#include "tests/screens.h"

namespace {

using e2e::Case;
using e2e::Form;
using e2e::kEditor;
using namespace screens;
using namespace std::string_literals;

// The bar graph that a new form becomes when no answer is given.
const std::string kUnansweredNewForm = Form().type(1);

// Runs grfedit once per argument list, one after the other, all reading the one standard
// input (a regular file or a pipe), as `{ grfedit a; grfedit b; } < answers` does.
// `rest` receives what is left unread on that input afterwards.
std::vector<e2e::RunResult> run_in_turn(const e2e::Sandbox& box,
                                        const std::vector<std::vector<std::string>>& runs,
                                        const std::string& input, bool from_pipe,
                                        std::string& rest) {
  // Both branches below end with `in` holding the read side of one open input. The runs inherit
  // that same open input, so the place where one run stops reading is the place where the next one
  // starts.
  int in = -1;
  if (from_pipe) {
    int fds[2];
    // A pipe is the harder of the two forms: bytes taken from it cannot be put back, so a run that
    // reads ahead of its own last line takes answers away from the runs after it.
    if (pipe(fds) != 0) abort();
    // Small enough for the pipe's buffer.
    if (write(fds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) abort();
    // With the write end still open here, a run that asks for more than the input holds would wait
    // instead of seeing end of input, and the draining loop at the end of this function would wait
    // as well.
    close(fds[1]);
    in = fds[0];
  } else {
    // The file from tmpfile() has no name in the sandbox, so the input does not show up in a
    // snapshot of the directory.
    FILE* f = tmpfile();
    if (!f || fwrite(input.data(), 1, input.size(), f) != input.size()) abort();
    // The bytes may still sit in the stream's buffer. They must reach the file before the runs
    // read it through the descriptor, which knows nothing of that buffer.
    fflush(f);
    in = dup(fileno(f));
    // The duplicate made just before keeps the file open. tmpfile() removes its file once it is
    // closed, and fclose() closes only the stream's own descriptor.
    fclose(f);
    // The duplicate shares its offset with the stream, which has just written everything, so it
    // stands at the end. Without going back to 0 the first run would see an empty input.
    lseek(in, 0, SEEK_SET);
  }

  std::vector<e2e::RunResult> results;
  // The runs go strictly one after the other. Each result lands at the index of its argument list,
  // which lets the caller compare by position.
  for (const std::vector<std::string>& args : runs) {
    results.push_back(
        box.run(kEditor, args, "", {.stdin_kind = e2e::Stdin::kShared, .shared_stdin = in}));
  }

  // Whatever the last run did not consume is drained into `rest`. This gives the caller a check on
  // over-reading that the runs' own output could not give.
  rest.clear();
  char buf[4096];
  ssize_t n;
  while ((n = read(in, buf, sizeof buf)) > 0) rest.append(buf, static_cast<std::size_t>(n));
  close(in);
  return results;
}

// ---------------------------------------------------------------------------------------
// Opening and creating: every refusal.

TEST(FormFileOpen, EveryFailureEndsWithStatus1AndLeavesTheFilesAsTheyWere) {
  // A current record of the right size with a type the editor accepts. The cases below each spoil
  // one thing about it or about its surroundings, so the refusal can be put down to that one
  // thing.
  const std::string valid = Form().type(1);
  const std::string old_valid = e2e::old_layout(valid);
  const std::string cant_read = "Modifying graph form: X.GRF\n\nCan't read file: X.GRF\n";
  const std::string not_valid = "Modifying graph form: X.GRF\n\nNot a valid graph file.\n";
  const std::string cant_open = "Modifying graph form: X.GRF\n\nCan't open file: X.GRF\n";
  const std::string cant_create = "Creating graph form: X.GRF\n\nCan't create file: X.GRF\n";
  // Answers that would change the form, were any question asked.
  const std::string answers = "y\n3\ny\n1\nMONTH\nn\nn\nn\n";

  std::vector<Case> cases;
  // The sizes press on the limits of the two layouts: 704 and 706 lie on either side of the 705 of
  // the old one, and 767 is one short of the 768 of the current one. A size of 768 or more is not
  // refused: the 1000-byte form further down opens. The prefixes of 100, 704 and 767 bytes still
  // start with signature 19 and type 1, so their size alone is at fault.
  for (std::size_t size : {0, 100, 704, 706, 767}) {
    std::string bytes = size == 706 ? old_valid + "x" : valid.substr(0, size);
    cases.push_back({.name = "size " + std::to_string(size),
                     .args = {"x"},
                     .before = {e2e::file("X.GRF", bytes)},
                     .out = cant_read,
                     .after = {{"X.GRF", bytes}}});
  }
  // Here the sizes are right and the first two bytes are wrong: byte 0 is the signature, byte 1
  // the type. A bare Form() serves as type 0 because that is how a new one starts. The two
  // old-layout rows show that a 705-byte file goes through the same checks.
  const struct {
    const char* name;
    std::string bytes;
  } invalid[] = {
      {"signature 18", Form().type(1).byte(0, 18)},
      {"signature 0", Form().type(1).byte(0, 0)},
      {"type 0", Form()},
      {"type 7", Form().type(7)},
      {"type 255", Form().type(255)},
      {"old layout, type 7", e2e::old_layout(Form().type(7))},
      {"old layout, signature 18", e2e::old_layout(Form().type(1).byte(0, 18))},
  };
  for (const auto& v : invalid) {
    cases.push_back({.name = v.name,
                     .args = {"x"},
                     .before = {e2e::file("X.GRF", v.bytes)},
                     .out = not_valid,
                     .after = {{"X.GRF", v.bytes}}});
  }
  // A name that exists but is no regular file is announced as modifying and then fails to open,
  // while the read-only cases further down are announced as creating. Both lines of the message
  // are compared, so the two routes cannot be mixed up.
  cases.push_back({.name = "a directory named as the form",
                   .args = {"x"},
                   .before = {e2e::directory("X.GRF")},
                   .out = cant_open,
                   .after = {{"X.GRF", "<dir>"}}});
  // Opening a FIFO for reading and writing would wait forever on the read.
  cases.push_back({.name = "a FIFO named as the form",
                   .args = {"x"},
                   .before = {e2e::fifo("X.GRF")},
                   .out = cant_open,
                   .after = {{"X.GRF", "<fifo>"}}});
  // The refusal comes before any announcement of creating or modifying, and the name in it is
  // already normalised: only the last part is upper-cased and extended. With `after` left out, the
  // directory must stay as it was, here empty.
  cases.push_back({.name = "missing directory",
                   .args = {"nodir/sales"},
                   .out = "\nBad filename: nodir/SALES.GRF\n"});
  // The directory part `afile` exists, yet it cannot contain anything. The expected message is the
  // one for a missing directory, and the file standing in the way keeps its bytes.
  cases.push_back({.name = "a path through a regular file",
                   .args = {"afile/sales"},
                   .before = {e2e::file("afile", "not a directory")},
                   .out = "\nBad filename: afile/SALES.GRF\n",
                   .after = {{"afile", "not a directory"}}});
  // Read-only holds for root too: the mode bits decide, and creating never truncates.
  cases.push_back({.name = "read-only form",
                   .args = {"x"},
                   .before = {e2e::file("X.GRF", valid, 0444)},
                   .out = cant_create,
                   .after = {{"X.GRF", valid}}});
  // The file is both read-only and too short at 5 bytes. The expected text is the one for
  // creating, so the permission must be looked at before the size; the other order would give the
  // "Can't read file" message.
  cases.push_back({.name = "read-only file of a bad size",
                   .args = {"x"},
                   .before = {e2e::file("X.GRF", "short", 0400)},
                   .out = cant_create,
                   .after = {{"X.GRF", "short"}}});
  // The exclusive create refuses the symlink instead of creating its target.
  cases.push_back({.name = "dangling symlink",
                   .args = {"x"},
                   .before = {e2e::symlink("X.GRF", "target.grf")},
                   .out = cant_create,
                   .after = {{"X.GRF", "<symlink>"}}});

  // What all refusals share is filled in here. The answers matter: if a refused form were opened
  // after all, they would change its type to 3 and its first expression to MONTH, and both the
  // output and the file comparison would fail.
  for (Case& c : cases) {
    c.input = answers;
    c.status = 1;
    e2e::check(kEditor, c);
  }
}

// ---------------------------------------------------------------------------------------
// Creating, converting and saving.

TEST(FormFileCreate, EndOfInputAfterTheNameSavesADefaultBarGraph) {
  // Spelled out byte by byte rather than through Form, so the defaults are checked here.
  std::string want(768, '\0');
  // Byte 0 is the signature and byte 1 the graph type, which is 1 because the type question got no
  // answer. The words at 2..5 stay zero, since without expressions the derived count is 0.
  want[0] = 19;
  want[1] = 1;
  // The ten series colours fill bytes 6..15. The run has a gap, from 5 straight to 9, so the
  // values are listed instead of being computed from k.
  const char series[] = {2, 3, 4, 5, 9, 10, 11, 12, 13, 14};
  for (int k = 0; k < 10; ++k) want[6 + k] = series[k];
  // Bytes 26 and 27 are the remaining defaults that are not zero. Everything else, including the
  // whole text area from 78 on, must still be zero in the saved form.
  want[26] = 1;
  want[27] = 15;
  e2e::check(kEditor, {.name = "new form, empty input",
                       .args = {"sales"},
                       .out = new_form_no_answers("SALES.GRF"),
                       .after = {{"SALES.GRF", want}}});
}

// Old and current layouts hold the same 690 bytes of text: 705 - 15 in the old one, 768 - 78 in
// the current one. Conversion moves that block up by 63 bytes and rebuilds what stands before it.
TEST(FormFileOpen, OldLayoutIsConvertedAndSavedAs768Bytes) {
  // 80 different characters, so every byte taken from the old title area is identifiable.
  std::string title;
  // The characters run from '!' (33) to 'p' (112), all printable and none repeated. A byte left
  // behind at a wrong offset therefore tells which title character it came from.
  for (int i = 0; i < 80; ++i) title += static_cast<char>('!' + i);
  // The explode word has two different bytes, 0x12 and 0x34, so a swap in the move would show. The
  // stored count 0x0505 is wrong on purpose: AMOUNT is the only expression in the unbroken run
  // from Y1, so the save must replace it by 1.
  const std::string current = Form()
                                  .type(3)
                                  .explode_word(0x1234)
                                  .y_count(0x0505)
                                  .expr(1, "MONTH")
                                  .expr(2, "AMOUNT")
                                  .expr(6, "LAST")
                                  .title(1, title)
                                  .title(4, "Units");
  // The filler lands on the old bytes 2..5 and 10..14, which the conversion drops.
  const std::string old = e2e::old_layout(current, "abcdefghi");
  // An ASSERT, because a builder that returned another size would have the editor refuse the form
  // for its size, and the comparisons below would then say nothing about conversion.
  ASSERT_EQ(old.size(), 705u);

  // The words move to 2..5 (y_count is then derived again: 1), the texts to 78.., the
  // colours are the defaults, and 16..25 and 28..77 keep the old bytes read there.
  const std::string saved = Form()
                                .type(3)
                                .explode_word(0x1234)
                                .y_count(1)
                                .expr(1, "MONTH")
                                .expr(2, "AMOUNT")
                                .expr(6, "LAST")
                                .title(1, title)
                                .title(4, "Units")
                                .bytes(16, title.substr(1, 10))
                                .bytes(28, title.substr(13, 50));
  // The screens cut the 80-character title to 45 characters and "...", but the saved form above
  // holds all 80. Shortening is for display and must not reach the record.
  const std::string screens = unchanged_run("OLD.GRF", 3, {"MONTH", "AMOUNT", "", "", "", "LAST"},
                                            {title.substr(0, 45) + "...", "", "", "Units"});
  // No input is given, so each question gets the empty answer and the run still saves. That is
  // enough to turn the 705-byte file into one of 768 bytes. The title starts at old offset 15, so
  // new byte 16 holds title[1] and byte 28 holds title[13]; title[0], title[11] and title[12] gave
  // way to default colours at 15, 26 and 27.
  e2e::check(kEditor, {.name = "705-byte form",
                       .args = {"old"},
                       .before = {e2e::file("OLD.GRF", old)},
                       .out = screens,
                       .after = {{"OLD.GRF", saved}}});

  // The saved form opens again as a current one, with the same screens.
  e2e::check(kEditor, {.name = "converted form opened again",
                       .args = {"old"},
                       .before = {e2e::file("OLD.GRF", saved)},
                       .out = screens,
                       .after = {{"OLD.GRF", saved}}});
}

// A file longer than the record is accepted, and the save must neither cut it at 768 nor touch
// what follows. Here that is 232 bytes, which brings the file to 1000.
TEST(FormFileSave, BytesPast768StayAsTheyWere) {
  std::string tail;
  // The values wrap at 256, but because 7 is odd no value comes twice in 232 steps, so a shifted
  // or lost byte is noticed. A NUL is among them, at i = 73 (73 * 7 + 1 = 512), so handling the
  // tail as a C string would lose the rest.
  for (int i = 0; i < 232; ++i) tail += static_cast<char>(i * 7 + 1);
  // The stale y_count shows that the record really was written back.
  e2e::check(
      kEditor,
      {.name = "1000-byte form",
       .args = {"big"},
       .input = "n\nn\nn\nn\n",
       .before = {e2e::file(
           "BIG.GRF", Form().type(4).expr(1, "DAY").title(2, "Note").y_count(4).str() + tail)},
       .out = unchanged_run("BIG.GRF", 4, {"DAY", "", "", "", "", ""}, {"", "Note", "", ""}),
       .after = {
           {"BIG.GRF", Form().type(4).expr(1, "DAY").title(2, "Note").y_count(0).str() + tail}}});
}

// A save writes only the new text and its terminator into the field and does not clear what the
// longer text left behind. The test pins those leftover bytes, which the screens do not show.
TEST(FormFileSave, AShorterTextKeepsTheOldBytesAfterItsTerminator) {
  const std::string before = Form().type(1).expr(1, "MONTH_OF_YEAR").title(1, "Quarterly sales");
  // Setting a slot twice copies what the editor does. MON and its NUL cover the first four bytes
  // of MONTH_OF_YEAR, and "H_OF_YEAR" remains after them; in the title "rterly sales" remains
  // after Q1. A single call with the short text would leave zeros there, which is not what the
  // file holds.
  const std::string after = Form()
                                .type(1)
                                .expr(1, "MONTH_OF_YEAR")
                                .expr(1, "MON")
                                .title(1, "Quarterly sales")
                                .title(1, "Q1");
  // The answers in order: n keeps the type; y, 1 and MON replace the first expression; n ends the
  // expressions; y, 1 and Q1 replace the page title; n ends the titles; n leaves the colours
  // alone.
  e2e::check(kEditor, {
                          .name = "expression and title replaced by shorter ones",
                          .args = {"q1"},
                          .input = "n\ny\n1\nMON\nn\ny\n1\nQ1\nn\nn\n",
                          .before = {e2e::file("Q1.GRF", before)},
                          .out = "Modifying graph form: Q1.GRF\n" + type_screen(1) +
                                 values_screen(1, {"MONTH_OF_YEAR", "", "", "", "", ""}) +
                                 "\nEnter expr number to change: \n"
                                 "Current X Expression: MONTH_OF_YEAR\n" +
                                 kXQuestion + values_screen(1, {"MON", "", "", "", "", ""}) +
                                 titles_screen(1, {"Quarterly sales", "", "", ""}) +
                                 "\nEnter title number to change: \n"
                                 "Current Page Title: Quarterly sales\n"
                                 "Enter a page title (Press Return if none desired) :\n" +
                                 titles_screen(1, {"Q1", "", "", ""}) + kColoursQuestion +
                                 "\nSaving file: Q1.GRF",
                          .after = {{"Q1.GRF", after}},
                      });
}

// A write past RLIMIT_FSIZE raises SIGXFSZ, which kills a process by default. The expected message
// and status 1 therefore also require that the run gets the write error back and lives on to put
// the file right.
TEST(FormFileSave, AFailedWriteIsReportedAndNeverLeavesAHalfWrittenForm) {
  const std::string old = e2e::old_layout(Form().type(1).expr(1, "X").title(1, "Old"));
  // The stored count 3 becomes 0 on saving, as there are no expressions. It lies within the first
  // few bytes of the record, so a part-way write has already changed the file by the time it
  // fails. With a correct count, the old and new records would be equal and a missing restore
  // would pass unnoticed.
  const std::string stale = Form().type(1).y_count(3);
  // A limit of 0 is a real limit and differs from leaving the option out, which sets none. In each
  // row the screens come first and the write error last, in place of the "Saving file" success
  // ending alone: the failure turns up only after the whole dialogue.
  const Case cases[] = {
      // The new form's file was created empty, and goes again when the save fails.
      {.name = "new form, no byte may be written",
       .args = {"sales"},
       .out = new_form_no_answers("SALES.GRF") + "\nCan't write file: SALES.GRF\n",
       .status = 1,
       .after = e2e::Files{},
       .options = {.file_size_limit = 0}},
      // Growing the old form to 768 bytes stops after 15 bytes: it is put back to its 705.
      {.name = "old form cannot grow",
       .args = {"old"},
       .before = {e2e::file("OLD.GRF", old)},
       .out = unchanged_run("OLD.GRF", 1, {"X", "", "", "", "", ""}, {"Old", "", "", ""}) +
              "\nCan't write file: OLD.GRF\n",
       .status = 1,
       .after = {{"OLD.GRF", old}},
       .options = {.file_size_limit = 720}},
      // The write stops part-way; what it wrote over the old record is put back.
      {.name = "current form, only 512 bytes may be written",
       .args = {"x"},
       .before = {e2e::file("X.GRF", stale)},
       .out = unchanged_run("X.GRF", 1, kNoExprs, kNoTitles) + "\nCan't write file: X.GRF\n",
       .status = 1,
       .after = {{"X.GRF", stale}},
       .options = {.file_size_limit = 512}},
      {.name = "current form, only 700 bytes may be written",
       .args = {"x"},
       .before = {e2e::file("X.GRF", stale)},
       .out = unchanged_run("X.GRF", 1, kNoExprs, kNoTitles) + "\nCan't write file: X.GRF\n",
       .status = 1,
       .after = {{"X.GRF", stale}},
       .options = {.file_size_limit = 700}},
      {.name = "current form, no byte may be written",
       .args = {"x"},
       .before = {e2e::file("X.GRF", stale)},
       .out = unchanged_run("X.GRF", 1, kNoExprs, kNoTitles) + "\nCan't write file: X.GRF\n",
       .status = 1,
       .after = {{"X.GRF", stale}},
       .options = {.file_size_limit = 0}},
  };
  for (const Case& c : cases) e2e::check(kEditor, c);
}

// ---------------------------------------------------------------------------------------
// Names.

TEST(FormFileNames, TheFirstWordIsNormalisedIntoTheFileName) {
  // Only X is set, so the stored count of 0 is already right and a save leaves the bytes equal.
  // The type 5 and the T on the screens are what prove that this form was found.
  const std::string existing = Form().type(5).expr(1, "T");
  // None of these runs gets any input, so a name that leads to a new file leaves the default bar
  // graph there. The key in `after` is where the file really lands: "sub/../SALES" is written to
  // SALES beside sub.
  const Case cases[] = {
      {.name = "extension added, letters upper-cased",
       .args = {"sales"},
       .out = new_form_no_answers("SALES.GRF"),
       .after = {{"SALES.GRF", kUnansweredNewForm}}},
      {.name = "own extension kept",
       .args = {"Sales.frm"},
       .out = new_form_no_answers("SALES.FRM"),
       .after = {{"SALES.FRM", kUnansweredNewForm}}},
      {.name = "only letters change",
       .args = {"q1-2024_b"},
       .out = new_form_no_answers("Q1-2024_B.GRF"),
       .after = {{"Q1-2024_B.GRF", kUnansweredNewForm}}},
      // Directory names keep their case: on this file system another case is another name.
      {.name = "directory part kept as given",
       .args = {"Forms/sales"},
       .before = {e2e::directory("Forms")},
       .out = new_form_no_answers("Forms/SALES.GRF"),
       .after = {{"Forms", "<dir>"}, {"Forms/SALES.GRF", kUnansweredNewForm}}},
      {.name = "a dot in a directory part means no extension",
       .args = {"sub/../sales"},
       .before = {e2e::directory("sub")},
       .out = new_form_no_answers("sub/../SALES"),
       .after = {{"sub", "<dir>"}, {"SALES", kUnansweredNewForm}}},
      {.name = "a backslash is an ordinary character",
       .args = {"q3\\sales"},
       .out = new_form_no_answers("Q3\\SALES.GRF"),
       .after = {{"Q3\\SALES.GRF", kUnansweredNewForm}}},
      {.name = "only the first word is used",
       .args = {"sales", "other", "third"},
       .out = new_form_no_answers("SALES.GRF"),
       .after = {{"SALES.GRF", kUnansweredNewForm}}},
      {.name = "the normalised name finds the existing form",
       .args = {"sales"},
       .before = {e2e::file("SALES.GRF", existing), e2e::file("sales", "other file")},
       .out = unchanged_run("SALES.GRF", 5, {"T", "", "", "", "", ""}, kNoTitles),
       .after = {{"SALES.GRF", existing}, {"sales", "other file"}}},
  };
  for (const Case& c : cases) e2e::check(kEditor, c);
}

// Without an argument the first line of input is the name, and the dialogue goes on from the line
// after it. In the three runs that give a name the input then ends, so the form keeps its
// defaults.
TEST(FormFileNames, TheNameIsAskedWhenNotGiven) {
  // The rows with an empty name leave `after` out, so the directory must still be empty. Three of
  // them have "sales" waiting behind the empty answer; a second attempt at the question would pick
  // it up and create SALES.GRF.
  const Case cases[] = {
      {.name = "typed name",
       .input = "sales\n",
       .out = kAskName + new_form_no_answers("SALES.GRF"),
       .after = {{"SALES.GRF", kUnansweredNewForm}}},
      {.name = "typed name with CR LF",
       .input = "Sales.frm\r\n",
       .out = kAskName + new_form_no_answers("SALES.FRM"),
       .after = {{"SALES.FRM", kUnansweredNewForm}}},
      {.name = "typed name ended by end of input",
       .input = "sales",
       .out = kAskName + new_form_no_answers("SALES.GRF"),
       .after = {{"SALES.GRF", kUnansweredNewForm}}},
      // An empty name ends the run at once, successfully, touching nothing.
      {.name = "empty line", .input = "\nsales\n", .out = kAskName},
      {.name = "no input at all", .input = "", .out = kAskName},
      {.name = "CR LF only", .input = "\r\nsales\n", .out = kAskName},
      {.name = "Ctrl-Z",
       .input = "\x1a"
                "sales\n",
       .out = kAskName},
  };
  for (const Case& c : cases) e2e::check(kEditor, c);
}

// The limit applies to the finished name, after the extension is added. Adding ".GRF" costs 4
// characters, so 75 typed letters make 79 and pass, while 76 make 80 and are refused. A name with
// its own extension gets nothing added, yet is measured in the same way.
TEST(FormFileNames, ANormalisedNameMustFitIn79Characters) {
  // The lower-case helper builds what is given to the run and the upper-case one what the editor
  // must make of it, so the two lengths in a row can be compared at a glance.
  auto a = [](std::size_t n) { return std::string(n, 'a'); };
  auto A = [](std::size_t n) { return std::string(n, 'A'); };
  const Case cases[] = {
      {.name = "78 characters",
       .args = {a(74)},
       .out = new_form_no_answers(A(74) + ".GRF"),
       .after = {{A(74) + ".GRF", kUnansweredNewForm}}},
      {.name = "79 characters",
       .args = {a(75)},
       .out = new_form_no_answers(A(75) + ".GRF"),
       .after = {{A(75) + ".GRF", kUnansweredNewForm}}},
      {.name = "80 characters once the extension is added",
       .args = {a(76)},
       .out = "\nBad filename: " + A(76) + ".GRF\n",
       .status = 1},
      {.name = "80 characters with its own extension",
       .args = {a(76) + ".frm"},
       .out = "\nBad filename: " + A(76) + ".FRM\n",
       .status = 1},
      {.name = "typed, 79 characters",
       .input = a(75) + "\n",
       .out = kAskName + new_form_no_answers(A(75) + ".GRF"),
       .after = {{A(75) + ".GRF", kUnansweredNewForm}}},
      {.name = "typed, 80 characters once the extension is added",
       .input = a(76) + "\n",
       .out = kAskName + "\nBad filename: " + A(76) + ".GRF\n",
       .status = 1},
      // A typed line is never cut to fit: the refusal shows all of it.
      {.name = "typed line of 100 characters",
       .input = a(100) + "\n1\n",
       .out = kAskName + "\nBad filename: " + A(100) + ".GRF\n",
       .status = 1},
      {.name = "typed line of 100 characters ending in an extension",
       .input = a(96) + ".frm\n",
       .out = kAskName + "\nBad filename: " + A(96) + ".FRM\n",
       .status = 1},
  };
  for (const Case& c : cases) e2e::check(kEditor, c);
}

// ---------------------------------------------------------------------------------------
// The driver.

TEST(FormFileDriver, YesToTheModifyQuestionRunsOneModifyingPass) {
  // The trailing y would start a third pass if the question were asked again.
  e2e::check(
      kEditor,
      {
          .name = "new line graph turned into a pie chart in the second pass",
          .args = {"sales"},
          .input = "3\nMONTH\nAMOUNT\n\n\n\n\n\nn\ny\ny\n2\nn\nn\nn\ny\n",
          .out = "Creating graph form: SALES.GRF\n" + kTypeList + "\nEnter graph type: \n" +
                 kXQuestion + "\n" + kYQuestion + "\n" + kYQuestion + kTitleQuestions +
                 kColoursQuestion + kModifyQuestion + type_screen(3) + kTypeList +
                 "\nEnter graph type: \n" + values_screen(2, {"MONTH", "AMOUNT", ""}) +
                 titles_screen(2, {"", ""}) + kColoursQuestion + "\nSaving file: SALES.GRF",
          // y_count was 1 after the first pass and is derived again for the pie chart.
          .after = {{"SALES.GRF", Form().type(2).expr(1, "MONTH").expr(2, "AMOUNT").y_count(1)}},
      });
}

// Slot 1 is X and Y1 to Y5 are slots 2 to 6. For the types other than pie the count is the length
// of the unbroken run of filled slots from Y1: with A, empty, C it is 1, since C comes after the
// gap. A pie chart gets 1 whatever its slots hold, even with the size expression empty.
TEST(FormFileDriver, YCountIsDerivedFromTheExpressionsOnEveryPass) {
  // In every row the stored count differs from the derived one, for example 9 against 1. A run
  // that skipped the save, or saved the count it had read, would fail.
  const struct {
    const char* name;
    int type;
    std::vector<std::string> exprs;
    int stored;
    int derived;
  } cases[] = {
      {"Y1 and Y3 set, Y2 empty", 1, {"X", "A", "", "C", "", ""}, 9, 1},
      {"all five", 3, {"X", "A", "B", "C", "D", "E"}, 0, 5},
      {"none", 1, {"X", "", "", "", "", ""}, 5, 0},
      {"counted from Y1 even without X", 4, {"", "A", "B", "", "E", ""}, 0, 2},
      {"pie chart with an empty size expression", 2, {"REGION", "", "BIG"}, 0, 1},
      {"pie chart with unused slots filled", 2, {"R", "S", "E", "P", "Q", "T"}, 5, 1},
  };
  for (const auto& row : cases) {
    Form stored;
    stored.type(row.type).y_count(row.stored);
    // Slots count from 1 and the vector from 0. Pie rows with three expressions leave slots 4 to 6
    // as zeros.
    for (std::size_t i = 0; i < row.exprs.size(); ++i) stored.expr(i + 1, row.exprs[i]);
    // The expected form is a copy of the stored one with one field replaced, so a change to any
    // other byte is reported too.
    Form derived = stored;
    derived.y_count(row.derived);
    e2e::check(kEditor, {.name = row.name,
                         .args = {"y"},
                         .before = {e2e::file("Y.GRF", stored)},
                         .out = unchanged_run("Y.GRF", row.type, row.exprs, kNoTitles),
                         .after = {{"Y.GRF", derived}}});
  }
}

// ---------------------------------------------------------------------------------------
// How answers are read, seen through whole runs.

TEST(FormFileAnswers, ByteLevelVariantsOfTheSameAnswers) {
  // One output and one form serve for all rows: however the answers are spelled in bytes, neither
  // the dialogue nor the file may show a difference.
  const std::string out = "Creating graph form: SALES.GRF\n" + kTypeList +
                          "\nEnter graph type: \n" + kXQuestion + "\n" + kYQuestion + "\n" +
                          kYQuestion + kTitleQuestions + kColoursQuestion + kModifyQuestion +
                          "\nSaving file: SALES.GRF";
  const std::string saved =
      Form().type(3).expr(1, "MONTH").expr(2, "AMOUNT").title(1, "Monthly sales").y_count(1);
  // The plain answers are type 3, MONTH, AMOUNT, an empty line to end the Y expressions, the page
  // title, three empty titles, then n twice. With bit 7 cleared, 0xb3 becomes '3', 0xcd 'M', 0xe1
  // 'a' and 0xee 'n'. The NUL row needs the `s` suffix, since a plain literal would end at its
  // first NUL. In the over-long rows, 3 followed by 299 letters still counts as 3, and n followed
  // by 300 y's is still no.
  const struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"line feeds", "3\nMONTH\nAMOUNT\n\nMonthly sales\n\n\n\nn\nn\n"},
      {"CR LF", "3\r\nMONTH\r\nAMOUNT\r\n\r\nMonthly sales\r\n\r\n\r\n\r\nn\r\nn\r\n"},
      {"bit 7 set", "\xb3\n\xcdONTH\nAMOUNT\n\nMonthly s\xe1les\n\n\n\n\xee\nn\n"},
      {"NUL bytes", "3\0\n\0MO\0NTH\nAMOUNT\n\0\nMonthly sales\n\n\n\nn\nn\n"s},
      // After Ctrl-Z every answer is empty, whatever follows it.
      {"Ctrl-Z",
       "3\nMONTH\nAMOUNT\n\nMonthly sales\x1a"
       "y\ny\ny\ny\ny\ny\n"},
      {"Ctrl-Z on a line of its own", "3\nMONTH\nAMOUNT\n\nMonthly sales\n\x1a\ny\ny\ny\ny\n"},
      // The rest of an over-long line is dropped; it never becomes the next answer.
      {"over-long number line",
       "3" + std::string(299, 'x') + "\nMONTH\nAMOUNT\n\nMonthly sales\n\n\n\nn\nn\n"},
      {"over-long yes/no line",
       "3\nMONTH\nAMOUNT\n\nMonthly sales\n\n\n\nn" + std::string(300, 'y') + "\nn\n"},
  };
  for (const auto& row : cases) {
    e2e::check(kEditor, {.name = row.name,
                         .args = {"sales"},
                         .input = row.input,
                         .out = out,
                         .after = {{"SALES.GRF", saved}}});
  }
}

// The line after the yes is the new type, 2. If the yes were not recognised, the type question
// would not appear and the form would stay a bar graph, so the output and the file would both
// differ.
TEST(FormFileAnswers, YesInOtherByteForms) {
  const std::string out = "Modifying graph form: T.GRF\n" + type_screen(1) + kTypeList +
                          "\nEnter graph type: \n" + values_screen(2, {"", "", ""}) +
                          titles_screen(2, {"", ""}) + kColoursQuestion + "\nSaving file: T.GRF";
  // With bit 7 cleared, 0xd9 is 'Y' and 0xf9 is 'y'. NULs around the letter are dropped, and in
  // the last form leading blanks are skipped and the letters after the y do not matter. The saved
  // count is 1 although nothing was entered, because the form is now a pie chart.
  for (const std::string& yes : {"\xd9\n"s, "\xf9\r\n"s, "\0Y\0\n"s, "  yes\n"s}) {
    e2e::check(kEditor, {.name = "yes as " + yes,
                         .args = {"t"},
                         .input = yes + "2\n",
                         .before = {e2e::file("T.GRF", Form().type(1))},
                         .out = out,
                         .after = {{"T.GRF", Form().type(2).y_count(1)}}});
  }
}

// 4294967299 is 2^32 + 3, so it also catches a number that is first wrapped in 32 bits and only
// then tested against the 16-bit range.
TEST(FormFileAnswers, NumbersOutside16BitsAreBadInputNotWrapped) {
  // A refused number brings the question back without listing the types again. The final type 4
  // equals none of the wrapped values, so a number let through would show in the screens as well
  // as in the file.
  const std::string out = "Modifying graph form: T.GRF\n" + type_screen(1) + kTypeList +
                          "\nEnter graph type: Bad input.  Please try again."
                          "\nEnter graph type: \n" +
                          values_screen(4, kNoExprs) + titles_screen(4, kNoTitles) +
                          kColoursQuestion + "\nSaving file: T.GRF";
  // Wrapped in 16 bits these would be 3, 1, 3 and 2; each is refused, then 4 is taken.
  for (const char* number : {"65539", "-65535", "4294967299", "131074"}) {
    // The y opens the type question, the number is refused, and 4 is the second try. Input ends
    // there, so the remaining questions get empty answers and the form is saved with nothing else
    // changed.
    e2e::check(kEditor, {.name = number,
                         .args = {"t"},
                         .input = "y\n"s + number + "\n4\n",
                         .before = {e2e::file("T.GRF", Form().type(1))},
                         .out = out,
                         .after = {{"T.GRF", Form().type(4)}}});
  }
}

// ---------------------------------------------------------------------------------------
// Standard input and output as a script gives them.

TEST(FormFileSharedInput, EachRunReadsExactlyItsOwnLines) {
  // The first run must stop after "nodir/x", although more lines are waiting. The second gets its
  // name as an argument and so starts at the type, 1. The third reads b as its name and 2 as its
  // type. The last line belongs to nobody and shows whether the third run stopped in time.
  const std::string input =
      // 1: a typed name refused; 2: a bar graph; 3: a typed name and a pie chart.
      "nodir/x\n"
      "1\nA1\n\nTitle A\n\n\n\nn\nn\n"
      "b\n2\nREGION\nSIZE\n\nPie B\n\nn\nn\n"
      "left for later\n";
  const std::vector<e2e::RunResult> want = {
      {.out = kAskName + "\nBad filename: nodir/X.GRF\n", .status = 1},
      {.out = "Creating graph form: A.GRF\n" + kTypeList + "\nEnter graph type: \n" + kXQuestion +
              "\n" + kYQuestion + kTitleQuestions + kColoursQuestion + kModifyQuestion +
              "\nSaving file: A.GRF",
       .status = 0},
      {.out = kAskName + "Creating graph form: B.GRF\n" + kTypeList + "\nEnter graph type: \n" +
              kPieQuestions + kColoursQuestion + kModifyQuestion + "\nSaving file: B.GRF",
       .status = 0},
  };
  // A regular file lets a run read ahead and seek back to the end of its last answer; a pipe does
  // not. Both forms must give the same results.
  for (bool from_pipe : {false, true}) {
    SCOPED_TRACE(from_pipe ? "from a pipe" : "from a regular file");
    e2e::Sandbox box;
    std::string rest;
    // The empty argument lists make the first and third run ask for a name, which is why their
    // expected output starts with that question.
    std::vector<e2e::RunResult> got = run_in_turn(box, {{}, {"a"}, {}}, input, from_pipe, rest);
    // An ASSERT, because the loop below indexes `got` by the positions of `want`.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE("run " + std::to_string(i + 1));
      EXPECT_EQ(got[i].status, want[i].status);
      EXPECT_EQ(got[i].out, want[i].out);
      EXPECT_EQ(got[i].err, "");
    }
    // If a run had taken more than its lines, this text would be cut short or missing; if one had
    // stopped early, earlier answers would stand before it.
    EXPECT_EQ(rest, "left for later\n");
    // The whole directory is compared, so the refused first run must not have left anything. A has
    // no Y expression and keeps a count of 0; B is a pie chart and gets 1.
    const std::map<std::string, std::string> files = {
        {"A.GRF", Form().type(1).expr(1, "A1").title(1, "Title A")},
        {"B.GRF", Form().type(2).expr(1, "REGION").expr(2, "SIZE").title(1, "Pie B").y_count(1)},
    };
    EXPECT_EQ(box.snapshot(), files);
  }
}

// open() hands out the lowest free descriptor number, so with standard output closed the form
// could easily be given 1. The type and the expression must still be saved and the status be 0:
// lost prompts do not count as a failure.
TEST(FormFileStreams, AClosedStandardOutputLosesOnlyThePrompts) {
  // Were the form's descriptor 1, the prompts would be written into it.
  e2e::check(kEditor, {.name = "existing form edited with standard output closed",
                       .args = {"t"},
                       .input = "y\n3\ny\n1\nMONTH\nn\nn\nn\n",
                       .before = {e2e::file("T.GRF", Form().type(1))},
                       .out = "",
                       .after = {{"T.GRF", Form().type(3).expr(1, "MONTH")}},
                       .options = {.stdout_kind = e2e::Stdout::kClosed}});
}

// The same numbering rule applies to descriptor 0 when standard input is closed. The run must
// behave as with an empty input and go through each question to the save.
TEST(FormFileStreams, AClosedStandardInputIsEndOfInput) {
  // Were the form's descriptor 0, its own bytes would be read as answers: its second
  // "line" (after the colour byte 10) starts with the Y of the next byte.
  const std::string form = Form().type(1).series_color(1, 10).series_color(2, 'Y');
  // Read as answers, the form's bytes 0 to 6 would be the first line, ended by the colour 10,
  // which is a line feed. The Y at byte 7 would then say yes to changing the expressions, and the
  // output would no longer be that of an unanswered run.
  e2e::check(kEditor, {.name = "existing form opened with standard input closed",
                       .args = {"t"},
                       .before = {e2e::file("T.GRF", form)},
                       .out = unchanged_run("T.GRF", 1, kNoExprs, kNoTitles),
                       .after = {{"T.GRF", form}},
                       .options = {.stdin_kind = e2e::Stdin::kClosed}});
}

}  // namespace
