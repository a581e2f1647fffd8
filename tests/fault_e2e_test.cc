// Hostile surroundings for the built binary: failing writes, odd standard input and
// output, names that are links or FIFOs, and a real terminal. Each run must end in
// bounded time with its exact message and status, and leave no form changed that it
// did not save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e.h"
#include "tests/screens.h"

namespace {

using e2e::Case;
using e2e::expect_files;
using e2e::Form;
using e2e::kEditor;
using e2e::Stdin;
using e2e::Stdout;
using namespace screens;

// The existing form most runs edit: a bar graph whose stored y_count is stale, so that a
// run which saves always changes the file (the save stores the derived count, 1).
const std::vector<std::string> kSlots = {"MONTH", "AMOUNT", "", "", "", ""};
const std::vector<std::string> kTitles = {"Monthly sales", "", "", ""};
Form existing() {
  return Form().type(1).expr(1, "MONTH").expr(2, "AMOUNT").title(1, "Monthly sales").y_count(0);
}

// ---------------------------------------------------------------------------------------

// A save that must grow the file, with the file-size limit at the old size: a plain
// overwrite would put part of the new layout over the old one before the limit stops it.
TEST(FaultSave, GrowingAnOldFormPastTheSizeLimitLeavesItAsItWas) {
  std::string old = e2e::old_layout(Form()
                                        .type(3)
                                        .expr(1, "MONTH")
                                        .expr(2, "AMOUNT")
                                        .title(1, "Monthly sales")
                                        .title(2, "All regions")
                                        .y_count(1));
  ASSERT_EQ(old.size(), 705u);
  e2e::check(kEditor,
             {.name = "old form at its size limit",
              .args = {"old"},
              .before = {e2e::file("OLD.GRF", old)},
              .out = unchanged_run("OLD.GRF", 3, kSlots, {"Monthly sales", "All regions", "", ""}) +
                     "\nCan't write file: OLD.GRF\n",
              .status = 1,
              .after = {{"OLD.GRF", old}},
              .options = {.stdin_kind = Stdin::kFile, .file_size_limit = 705}});
}

// Standard input that ends at once, or in a way no dialogue expects. Once the form is
// open every question gets the empty answer and the run reaches the save. At the name
// question an empty answer ends the run and a line too long to be a name is refused;
// neither touches anything.
struct InputCase {
  std::string name;
  Stdin in;
  std::string input;
  std::string out_existing;  // with the form name given, on the existing form
  Form saved;
  std::string name_input;  // at the name question, started without a form name
  int name_status;
  std::string out_name;
};

std::vector<InputCase> input_cases() {
  const std::string unanswered = unchanged_run("SALES.GRF", 1, kSlots, kTitles);
  const std::string asked = kAskName;
  const Form resaved = existing().y_count(1);

  // A megabyte line as an expression: the slot keeps its first 60 characters and the
  // rest of the line is dropped, so the answers after it still land where they belong.
  const std::string long_line(1 << 20, 'c');
  const std::string c60(60, 'c');
  const std::string c60_shown = std::string(40, 'c') + "...";
  const std::string long_answers = "n\ny\n3\n" + long_line + "\ny\n4\nTAX\nn\n";
  const std::string long_out =
      modifying("SALES.GRF") + type_screen(1) + values_screen(1, kSlots) + kExprNumber + "\n" +
      kYQuestion + values_screen(1, {"MONTH", "AMOUNT", c60_shown, "", "", ""}) + kExprNumber +
      "\n" + kYQuestion +
      listings_to_save("SALES.GRF", 1, {"MONTH", "AMOUNT", c60_shown, "TAX", "", ""}, kTitles);
  const Form long_saved = existing().expr(3, c60).expr(4, "TAX").y_count(3);
  // At the name question the same line is a name too long to be one, refused whole.
  std::string long_name(long_line.size(), 'C');
  long_name += ".GRF";

  // A million bad answers to the type number, then a good one.
  std::string million = "y\n";
  std::string million_out = modifying("SALES.GRF") + type_screen(1) + kTypeList;
  million.reserve(2'000'010);
  million_out.reserve(48'001'000);
  for (int i = 0; i < 1'000'000; ++i) {
    million += "9\n";
    million_out += kTypeNumber + kBadInput;
  }
  million += "3\n";
  million_out += kTypeNumber + "\n" + listings_to_save("SALES.GRF", 3, kSlots, kTitles);
  const std::string million_empty(1'000'000, '\n');

  std::vector<InputCase> cases = {
      {"closed", Stdin::kClosed, "", unanswered, resaved, "", 0, asked},
      {"empty file", Stdin::kFile, "", unanswered, resaved, "", 0, asked},
      {"empty pipe", Stdin::kPipe, "", unanswered, resaved, "", 0, asked},
      {"/dev/null", Stdin::kDevNull, "", unanswered, resaved, "", 0, asked},
      {"a directory", Stdin::kDirectory, "", unanswered, resaved, "", 0, asked},
  };
  for (Stdin in : {Stdin::kFile, Stdin::kPipe}) {
    std::string how = in == Stdin::kFile ? " from a file" : " from a pipe";
    cases.push_back({"a megabyte line" + how, in, long_answers, long_out, long_saved,
                     long_line + "\n", 1, asked + "\nBad filename: " + long_name + "\n"});
    cases.push_back({"a million lines" + how, in, million, million_out,
                     existing().type(3).y_count(1), million_empty, 0, asked});
  }
  return cases;
}

TEST(FaultInput, ExistingFormRunsToTheSave) {
  for (const InputCase& c : input_cases()) {
    e2e::check(kEditor, {.name = c.name,
                         .args = {"sales"},
                         .input = c.input,
                         .before = {e2e::file("SALES.GRF", existing())},
                         .out = c.out_existing,
                         .after = {{"SALES.GRF", c.saved}},
                         .options = {.stdin_kind = c.in, .timeout_seconds = 60}});
  }
}

TEST(FaultInput, NameQuestionTouchesNothing) {
  for (const InputCase& c : input_cases()) {
    e2e::check(kEditor, {.name = c.name,
                         .input = c.name_input,
                         .before = {e2e::file("SALES.GRF", existing())},
                         .out = c.out_name,
                         .status = c.name_status,
                         .after = {{"SALES.GRF", existing()}},
                         .options = {.stdin_kind = c.in, .timeout_seconds = 60}});
  }
}

// With nobody to read the prompts the dialogue still goes on, and the form's descriptor
// is never standard output, so no prompt lands in the form.
TEST(FaultOutput, LostStandardOutputStillSavesTheAnswers) {
  const std::string answers = "n\ny\n3\nCOST\nn\ny\n2\nAll regions\nn\nn\n";
  const Form saved = existing().expr(3, "COST").title(2, "All regions").y_count(2);
  for (Stdout out : {Stdout::kBrokenPipe, Stdout::kClosed}) {
    for (Stdin in : {Stdin::kFile, Stdin::kPipe}) {
      e2e::check(kEditor,
                 {.name = std::string(out == Stdout::kBrokenPipe ? "reader gone" : "closed") +
                          (in == Stdin::kFile ? ", answers from a file" : ", answers from a pipe"),
                  .args = {"sales"},
                  .input = answers,
                  .before = {e2e::file("SALES.GRF", existing())},
                  .after = {{"SALES.GRF", saved}},
                  .options = {.stdin_kind = in, .stdout_kind = out}});
    }
  }
}

// Names that are not plain forms. A link is never followed into a create, a read-only
// form stays read-only for root too, and only a regular file is opened.
TEST(FaultName, LinksAndSpecialFilesAreRefused) {
  const Form read_only = Form().type(3).expr(1, "MONTH").title(1, "Kept");
  const std::string creating = "Creating graph form: SALES.GRF\n\nCan't create file: SALES.GRF\n";
  const std::string opening = "Modifying graph form: SALES.GRF\n\nCan't open file: SALES.GRF\n";
  const Case cases[] = {
      {.name = "dangling symlink",
       .args = {"sales"},
       .before = {e2e::symlink("SALES.GRF", "nowhere.grf")},
       .out = creating,
       .status = 1,
       .after = {{"SALES.GRF", "<symlink>"}}},
      {.name = "symlink to a read-only form",
       .args = {"sales"},
       .before = {e2e::file("RO.GRF", read_only, 0444), e2e::symlink("SALES.GRF", "RO.GRF")},
       .out = creating,
       .status = 1,
       .after = {{"RO.GRF", read_only}, {"SALES.GRF", "<symlink>"}}},
      {.name = "symlink to a character device",
       .args = {"sales"},
       .before = {e2e::symlink("SALES.GRF", "/dev/null")},
       .out = opening,
       .status = 1,
       .after = {{"SALES.GRF", "<symlink>"}}},
  };
  for (const Case& c : cases) e2e::check(kEditor, c);
}

// A FIFO under the form's name: opening it for reading would wait for a writer, reading
// it would wait for bytes. The tool must do neither, and leave what is queued in it.
TEST(FaultName, FifoIsNeitherWaitedOnNorReadNorWritten) {
  for (bool held_open : {false, true}) {
    SCOPED_TRACE(held_open ? "with bytes queued in it" : "with nobody at the other end");
    e2e::Sandbox box;
    box.add(e2e::fifo("SALES.GRF"));
    int fd = -1;
    const std::string queued = "queued bytes";
    if (held_open) {
      fd = open((box.dir() + "/SALES.GRF").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(write(fd, queued.data(), queued.size()), static_cast<ssize_t>(queued.size()));
    }
    e2e::RunResult r =
        box.run(kEditor, {"sales"}, "", {.stdin_kind = Stdin::kFile, .timeout_seconds = 10});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Modifying graph form: SALES.GRF\n\nCan't open file: SALES.GRF\n");
    EXPECT_EQ(r.err, "");
    expect_files(box, {{"SALES.GRF", "<fifo>"}});
    if (held_open) {
      char buf[256];
      ssize_t n = read(fd, buf, sizeof buf);
      EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), queued);
      close(fd);
    }
  }
}

// ---------------------------------------------------------------------------------------
// A person at a terminal: every prompt must be on the screen before the tool waits for
// its answer, or the answer is never typed.

class Terminal {
 public:
  explicit Terminal(const e2e::Sandbox& box) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (chdir(box.dir().c_str()) != 0) _exit(127);
      execl(kEditor.c_str(), kEditor.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0 && master_ >= 0; }

  // Reads the screen until `text` appears after what was matched before, or the time is
  // up. Carriage returns the terminal adds to line ends are left out.
  bool wait_for(const std::string& text, int timeout_seconds = 10) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      std::size_t at = screen_.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      double left = timeout_seconds - e2e::seconds_since(start);
      if (left <= 0 || !read_some(static_cast<int>(left * 1000) + 1)) return false;
    }
  }
  void type(const std::string& line) {
    std::string bytes = line + "\n";
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads to the end of the screen and waits for the exit status, within the time.
  int finish(int timeout_seconds = 10) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (e2e::seconds_since(start) < timeout_seconds && read_some(100)) {
    }
    e2e::RunResult result;
    e2e::wait_bounded(pid_, static_cast<int>(timeout_seconds - e2e::seconds_since(start)) + 1,
                      result);
    exited_ = true;
    return result.timed_out ? -1 : result.status;
  }
  const std::string& screen() const { return screen_; }

 private:
  // False when nothing more can come: the time is up or the terminal is closed.
  bool read_some(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\r') screen_ += buf[i];
    }
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string screen_;
  std::size_t seen_ = 0;
};

TEST(FaultTerminal, EveryPromptIsShownBeforeItsAnswerIsRead) {
  e2e::Sandbox box;
  Terminal t(box);
  ASSERT_TRUE(t.started());
  const std::vector<std::pair<std::string, std::string>> dialogue = {
      {"Enter name of graph form: ", "sales"},
      {"Enter graph type: ", "3"},
      {"x-axis :\n(Press Return if none desired)\n", "MONTH"},
      {kYQuestion, "AMOUNT"},
      {kYQuestion, ""},
      {"Enter a page title (Press Return if none desired) :\n", "Monthly sales"},
      {"Enter a footnote (Press Return if none desired) :\n", ""},
      {"Enter a X title (Press Return if none desired) :\n", ""},
      {"Enter a Y title (Press Return if none desired) :\n", ""},
      {"Do you wish to select colors (Y/N) ? (Return for N)", "n"},
      {"Do you wish to modify the form just created (Y/N) ? (Return for N) ", "n"},
  };
  for (const auto& [prompt, answer] : dialogue) {
    ASSERT_TRUE(t.wait_for(prompt)) << "never shown: " << prompt << "\n--- screen:\n" << t.screen();
    t.type(answer);
  }
  EXPECT_TRUE(t.wait_for("\nSaving file: SALES.GRF")) << t.screen();
  EXPECT_EQ(t.finish(), 0);
  EXPECT_TRUE(t.screen().ends_with("\nSaving file: SALES.GRF")) << t.screen();
  expect_files(
      box,
      {{"SALES.GRF",
        Form().type(3).expr(1, "MONTH").expr(2, "AMOUNT").title(1, "Monthly sales").y_count(1)}});
}

}  // namespace
