// Hostile surroundings for the built binary: failing writes, odd standard input and
// output, names that are links or FIFOs, and a real terminal. Each run must end in
// bounded time with its exact message and status, and leave no form changed that it
// did not save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e.h"

namespace {

using e2e::Form;

// ---------------------------------------------------------------------------------------
// A runner for what the shared one cannot give: standard input from /dev/null, a
// directory or a pipe fed while the run goes on; standard output captured through a pipe
// (so a file-size limit applies to the form alone) or a pipe whose reader is gone.

enum class In { kClosed, kFile, kPipe, kDevNull, kDirectory };
enum class Out { kPipe, kClosed, kBrokenPipe };

struct Launch {
  In in = In::kPipe;
  std::string input = {};
  Out out = Out::kPipe;
  std::optional<rlim_t> file_size_limit = {};
  int timeout_seconds = 20;
};

struct Outcome {
  std::string out;
  int status = -1;  // exit status, or -1 when the run did not exit normally
  bool timed_out = false;
};

double seconds_since(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec - start.tv_sec) +
         static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Waits for the child, killing it once the time is up.
void wait_bounded(pid_t pid, int timeout_seconds, Outcome& result) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  int wstatus = 0;
  for (;;) {
    if (waitpid(pid, &wstatus, WNOHANG) == pid) break;
    if (seconds_since(start) > timeout_seconds) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      result.timed_out = true;
      break;
    }
    usleep(2000);
  }
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

// A copy of `fd` above the standard slots, closed on exec; -1 if there is none. The
// test itself may run with a standard descriptor closed, so a pipe or file it opens can
// land on one of them.
int above_standard(int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 10); }

Outcome launch(const e2e::Sandbox& box, const std::vector<std::string>& args, const Launch& how) {
  signal(SIGPIPE, SIG_IGN);  // a run that stops reading must not stop the test
  std::string in_path = box.dir() + "/../fault-stdin";
  if (how.in == In::kFile) {
    int fd = open(in_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (std::size_t done = 0; done < how.input.size();) {
      ssize_t n = write(fd, how.input.data() + done, how.input.size() - done);
      if (n <= 0) abort();
      done += static_cast<std::size_t>(n);
    }
    close(fd);
  }
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  if (how.in == In::kPipe && pipe2(in_pipe, O_CLOEXEC) != 0) abort();
  if (how.out != Out::kClosed && pipe2(out_pipe, O_CLOEXEC) != 0) abort();
  if (how.out == Out::kBrokenPipe) {
    close(out_pipe[0]);  // the reader is gone before the run starts
    out_pipe[0] = -1;
  }

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(box.dir().c_str()) != 0) _exit(127);
    int out_fd = how.out == Out::kClosed ? -1 : above_standard(out_pipe[1]);
    int in_fd = -1;
    switch (how.in) {
      case In::kClosed:
        break;
      case In::kFile:
        in_fd = above_standard(open(in_path.c_str(), O_RDONLY | O_CLOEXEC));
        break;
      case In::kPipe:
        in_fd = above_standard(in_pipe[0]);
        break;
      case In::kDevNull:
        in_fd = above_standard(open("/dev/null", O_RDONLY | O_CLOEXEC));
        break;
      case In::kDirectory:
        in_fd = above_standard(open(box.dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        break;
    }
    if ((how.in != In::kClosed && in_fd < 0) || (how.out != Out::kClosed && out_fd < 0)) {
      _exit(127);
    }
    for (auto [fd, target] : {std::pair{in_fd, 0}, std::pair{out_fd, 1}}) {
      if (fd < 0) {
        close(target);
      } else {
        dup2(fd, target);
      }
    }
    if (how.file_size_limit) {
      rlimit lim{*how.file_size_limit, *how.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    // An ignored signal stays ignored across exec; the tool must ignore these itself.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::string program = GRFEDIT_BINARY;
    std::vector<std::string> words = args;
    std::vector<char*> argv{program.data()};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }

  Outcome result;
  std::thread writer, reader;
  if (how.in == In::kPipe) {
    close(in_pipe[0]);
    writer = std::thread([fd = in_pipe[1], &input = how.input] {
      for (std::size_t done = 0; done < input.size();) {
        ssize_t n = write(fd, input.data() + done, input.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the run has ended and left the rest unread
        done += static_cast<std::size_t>(n);
      }
      close(fd);
    });
  }
  if (how.out != Out::kClosed) close(out_pipe[1]);
  if (how.out == Out::kPipe) {
    reader = std::thread([fd = out_pipe[0], &out = result.out] {
      char buf[65536];
      for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
      }
      close(fd);
    });
  }
  wait_bounded(pid, how.timeout_seconds, result);
  if (writer.joinable()) writer.join();
  if (reader.joinable()) reader.join();
  return result;
}

// Where the output first differs, with a little of both sides; whole outputs can be
// megabytes long.
std::string first_difference(const std::string& got, const std::string& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) +
         ", first difference at byte " + std::to_string(at) + "\n--- got:\n" +
         got.substr(at > 80 ? at - 80 : 0, 240) + "\n--- wanted:\n" +
         want.substr(at > 80 ? at - 80 : 0, 240);
}

void expect_files(const e2e::Sandbox& box, const std::map<std::string, std::string>& want) {
  std::map<std::string, std::string> got = box.snapshot();
  for (const auto& [path, bytes] : want) {
    auto it = got.find(path);
    if (it == got.end()) {
      ADD_FAILURE() << path << " is missing afterwards";
    } else if (it->second != bytes) {
      ADD_FAILURE() << path << " differs: " << first_difference(it->second, bytes);
    }
  }
  for (const auto& [path, bytes] : got) {
    if (!want.count(path)) ADD_FAILURE() << path << " is there afterwards, unexpected";
  }
}

// ---------------------------------------------------------------------------------------
// The screens of an existing form of a type other than the pie chart.

const std::string kTypeList =
    "\nChoose a graph type from one of the following:\n"
    "\n           1 ...... Bar Graph"
    "\n           2 ...... Pie Chart"
    "\n           3 ...... Line Graph"
    "\n           4 ...... Scatter Plot"
    "\n           5 ...... Step Graph"
    "\n           6 ...... Regress Line\n";
const std::string kTypeNumber = "\nEnter graph type: ";
const std::string kBadInput = "Bad input.  Please try again.";
const std::string kExprNumber = "\nEnter expr number to change: ";
const std::string kYQuestion =
    "Enter Numeric expression to graph on the y-axis (Press Return if none desired):\n";
const std::string kColoursQuestion = "\nDo you wish to select colors (Y/N) ? (Return for N)";

std::string type_question(const std::string& type_name) {
  return "\nCurrent graph type: " + type_name +
         "\nDo you wish to change this setting (Y/N) ? (Return for N) ";
}

std::string clip(const std::string& text, std::size_t limit) {
  return text.size() <= limit ? text : text.substr(0, limit) + "...";
}

std::string values_listing(const std::vector<std::string>& slots) {
  static const char* const kLabels[] = {
      "X Expr  :", "Y Expr1 :", "Y Expr2 :", "Y Expr3 :", "Y Expr4 :", "Y Expr5 :"};
  std::string s = "\nCurrent graph value expressions: \n\n";
  for (int i = 0; i < 6; ++i) {
    s += "          " + std::to_string(i + 1) + " ... " + kLabels[i] + " " + clip(slots[i], 40) +
         "\n";
  }
  return s + "\nDo you wish to change any values (Y/N) ? (Return for N) ";
}

std::string titles_listing(const std::vector<std::string>& titles) {
  static const char* const kLabels[] = {
      "Page Title :", "Footnote   :", "x-axis title :", "y-axis title :"};
  std::string s = "\nCurrent graph titles: \n\n";
  for (int i = 0; i < 4; ++i) {
    s += "           " + std::to_string(i + 1) + " ... " + kLabels[i] + " " + clip(titles[i], 45) +
         "\n";
  }
  return s + "\nDo you wish to change any titles (Y/N) ? (Return for N) ";
}

// The existing form most runs edit: a bar graph whose stored y_count is stale, so that a
// run which saves always changes the file (the save stores the derived count, 1).
const std::vector<std::string> kSlots = {"MONTH", "AMOUNT", "", "", "", ""};
const std::vector<std::string> kTitles = {"Monthly sales", "", "", ""};
Form existing() {
  return Form().type(1).expr(1, "MONTH").expr(2, "AMOUNT").title(1, "Monthly sales").y_count(0);
}

// Everything an existing bar graph shows from its opening to the save when every
// question after the type question receives the empty answer.
std::string unanswered_after_type(const std::string& name) {
  return values_listing(kSlots) + titles_listing(kTitles) + kColoursQuestion +
         "\nSaving file: " + name;
}

const std::string kOpened = "Modifying graph form: SALES.GRF\n";

// ---------------------------------------------------------------------------------------

// A save that must grow the file, with the file-size limit at the old size: a plain
// overwrite would put part of the new layout over the old one before the limit stops it.
TEST(FaultSave, GrowingAnOldFormPastTheSizeLimitLeavesItAsItWas) {
  e2e::Sandbox box;
  std::string old = e2e::old_layout(Form()
                                        .type(3)
                                        .expr(1, "MONTH")
                                        .expr(2, "AMOUNT")
                                        .title(1, "Monthly sales")
                                        .title(2, "All regions")
                                        .y_count(1));
  ASSERT_EQ(old.size(), 705u);
  box.add(e2e::file("OLD.GRF", old));
  Outcome r = launch(box, {"old"}, {.in = In::kFile, .file_size_limit = 705});
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  std::string want = "Modifying graph form: OLD.GRF\n" + type_question("Line Graph") +
                     values_listing(kSlots) +
                     titles_listing({"Monthly sales", "All regions", "", ""}) + kColoursQuestion +
                     "\nSaving file: OLD.GRF" + "\nCan't write file: OLD.GRF\n";
  EXPECT_EQ(r.out, want) << first_difference(r.out, want);
  expect_files(box, {{"OLD.GRF", old}});
}

// Standard input that ends at once, or in a way no dialogue expects. Once the form is
// open every question gets the empty answer and the run reaches the save. At the name
// question an empty answer ends the run and a line too long to be a name is refused;
// neither touches anything.
struct InputCase {
  std::string name;
  In in;
  std::string input;
  std::string out_existing;  // with the form name given, on the existing form
  Form saved;
  std::string name_input;  // at the name question, started without a form name
  int name_status;
  std::string out_name;
};

std::vector<InputCase> input_cases() {
  const std::string unanswered =
      kOpened + type_question("Bar Graph") + unanswered_after_type("SALES.GRF");
  const std::string asked = "Enter name of graph form: ";
  const Form resaved = existing().y_count(1);

  // A megabyte line as an expression: the slot keeps its first 60 characters and the
  // rest of the line is dropped, so the answers after it still land where they belong.
  const std::string long_line(1 << 20, 'c');
  const std::string c60(60, 'c');
  const std::string long_answers = "n\ny\n3\n" + long_line + "\ny\n4\nTAX\nn\n";
  const std::string long_out =
      kOpened + type_question("Bar Graph") + values_listing(kSlots) + kExprNumber + "\n" +
      kYQuestion + values_listing({"MONTH", "AMOUNT", c60, "", "", ""}) + kExprNumber + "\n" +
      kYQuestion + values_listing({"MONTH", "AMOUNT", c60, "TAX", "", ""}) +
      titles_listing(kTitles) + kColoursQuestion + "\nSaving file: SALES.GRF";
  const Form long_saved = existing().expr(3, c60).expr(4, "TAX").y_count(3);
  // At the name question the same line is a name too long to be one, refused whole.
  std::string long_name(long_line.size(), 'C');
  long_name += ".GRF";

  // A million bad answers to the type number, then a good one.
  std::string million = "y\n";
  std::string million_out = kOpened + type_question("Bar Graph") + kTypeList;
  million.reserve(2'000'010);
  million_out.reserve(48'001'000);
  for (int i = 0; i < 1'000'000; ++i) {
    million += "9\n";
    million_out += kTypeNumber + kBadInput;
  }
  million += "3\n";
  million_out += kTypeNumber + "\n" + unanswered_after_type("SALES.GRF");
  const std::string million_empty(1'000'000, '\n');

  std::vector<InputCase> cases = {
      {"closed", In::kClosed, "", unanswered, resaved, "", 0, asked},
      {"empty file", In::kFile, "", unanswered, resaved, "", 0, asked},
      {"empty pipe", In::kPipe, "", unanswered, resaved, "", 0, asked},
      {"/dev/null", In::kDevNull, "", unanswered, resaved, "", 0, asked},
      {"a directory", In::kDirectory, "", unanswered, resaved, "", 0, asked},
  };
  for (In in : {In::kFile, In::kPipe}) {
    std::string how = in == In::kFile ? " from a file" : " from a pipe";
    cases.push_back({"a megabyte line" + how, in, long_answers, long_out, long_saved,
                     long_line + "\n", 1, asked + "\nBad filename: " + long_name + "\n"});
    cases.push_back({"a million lines" + how, in, million, million_out,
                     existing().type(3).y_count(1), million_empty, 0, asked});
  }
  return cases;
}

TEST(FaultInput, ExistingFormRunsToTheSave) {
  for (const InputCase& c : input_cases()) {
    SCOPED_TRACE(c.name);
    e2e::Sandbox box;
    box.add(e2e::file("SALES.GRF", existing()));
    Outcome r = launch(box, {"sales"}, {.in = c.in, .input = c.input, .timeout_seconds = 60});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out == c.out_existing) << first_difference(r.out, c.out_existing);
    expect_files(box, {{"SALES.GRF", c.saved}});
  }
}

TEST(FaultInput, NameQuestionTouchesNothing) {
  for (const InputCase& c : input_cases()) {
    SCOPED_TRACE(c.name);
    e2e::Sandbox box;
    box.add(e2e::file("SALES.GRF", existing()));
    Outcome r = launch(box, {}, {.in = c.in, .input = c.name_input, .timeout_seconds = 60});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.name_status);
    EXPECT_TRUE(r.out == c.out_name) << first_difference(r.out, c.out_name);
    expect_files(box, {{"SALES.GRF", existing()}});
  }
}

// With nobody to read the prompts the dialogue still goes on, and the form's descriptor
// is never standard output, so no prompt lands in the form.
TEST(FaultOutput, LostStandardOutputStillSavesTheAnswers) {
  const std::string answers = "n\ny\n3\nCOST\nn\ny\n2\nAll regions\nn\nn\n";
  const Form saved = existing().expr(3, "COST").title(2, "All regions").y_count(2);
  for (Out out : {Out::kBrokenPipe, Out::kClosed}) {
    SCOPED_TRACE(out == Out::kBrokenPipe ? "reader gone" : "closed");
    for (In in : {In::kFile, In::kPipe}) {
      SCOPED_TRACE(in == In::kFile ? "answers from a file" : "answers from a pipe");
      e2e::Sandbox box;
      box.add(e2e::file("SALES.GRF", existing()));
      Outcome r = launch(box, {"sales"}, {.in = in, .input = answers, .out = out});
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.status, 0);
      expect_files(box, {{"SALES.GRF", saved}});
    }
  }
}

// Names that are not plain forms. A link is never followed into a create, a read-only
// form stays read-only for root too, and only a regular file is opened.
TEST(FaultName, LinksAndSpecialFilesAreRefused) {
  const Form read_only = Form().type(3).expr(1, "MONTH").title(1, "Kept");
  const std::string creating = "Creating graph form: SALES.GRF\n\nCan't create file: SALES.GRF\n";
  const std::string opening = "Modifying graph form: SALES.GRF\n\nCan't open file: SALES.GRF\n";
  e2e::check({
      .name = "dangling symlink",
      .args = {"sales"},
      .before = {e2e::symlink("SALES.GRF", "nowhere.grf")},
      .out = creating,
      .status = 1,
      .after = {{"SALES.GRF", "<symlink>"}},
  });
  e2e::check({
      .name = "symlink to a read-only form",
      .args = {"sales"},
      .before = {e2e::file("RO.GRF", read_only, 0444), e2e::symlink("SALES.GRF", "RO.GRF")},
      .out = creating,
      .status = 1,
      .after = {{"RO.GRF", read_only}, {"SALES.GRF", "<symlink>"}},
  });
  e2e::check({
      .name = "symlink to a character device",
      .args = {"sales"},
      .before = {e2e::symlink("SALES.GRF", "/dev/null")},
      .out = opening,
      .status = 1,
      .after = {{"SALES.GRF", "<symlink>"}},
  });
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
    Outcome r = launch(box, {"sales"}, {.in = In::kFile, .timeout_seconds = 10});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Modifying graph form: SALES.GRF\n\nCan't open file: SALES.GRF\n");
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
      execl(GRFEDIT_BINARY, GRFEDIT_BINARY, static_cast<char*>(nullptr));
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
      double left = timeout_seconds - seconds_since(start);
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
    while (seconds_since(start) < timeout_seconds && read_some(100)) {
    }
    Outcome result;
    wait_bounded(pid_, static_cast<int>(timeout_seconds - seconds_since(start)) + 1, result);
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
