// The editor on a POSIX host, against the built binary: options never become forms, names
// are found whatever their case, an interrupted or failed run leaves no empty form behind,
// one editor at a time, and the save goes to the file the run opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e.h"
#include "tests/screens.h"

namespace {

using e2e::Case;
using e2e::Form;
using e2e::kEditor;
using namespace screens;

const std::string kUnansweredNewForm = Form().type(1);

TEST(HostOptions, AWordThatBeginsWithADashIsAnOptionAndTouchesNothing) {
  const std::string usage_start = "Usage: grfedit [NAME]\n";
  e2e::Sandbox box;
  e2e::RunResult help = box.run(kEditor, {"--help"}, "");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(usage_start, 0), 0u) << help.out;
  EXPECT_NE(help.out.find("Exit status"), std::string::npos);
  EXPECT_EQ(box.run(kEditor, {"-h"}, "").out, help.out);
  EXPECT_EQ(box.snapshot(), e2e::Files{});

  const Case cases[] = {
      {.name = "version", .args = {"--version"}, .out = "grfedit 1.1.0\n"},
      {.name = "unknown short option",
       .args = {"-x"},
       .err = "grfedit: unknown option '-x'\nTry 'grfedit --help'.\n",
       .status = 2},
      {.name = "unknown long option, name after it",
       .args = {"--verbose", "sales"},
       .err = "grfedit: unknown option '--verbose'\nTry 'grfedit --help'.\n",
       .status = 2},
      {.name = "-- ends the options",
       .args = {"--", "-odd"},
       .out = new_form_no_answers("-ODD.GRF"),
       .after = {{"-ODD.GRF", kUnansweredNewForm}}},
      {.name = "a lone dash is a name",
       .args = {"-"},
       .out = new_form_no_answers("-.GRF"),
       .after = {{"-.GRF", kUnansweredNewForm}}},
      {.name = "-- alone asks for the name", .args = {"--"}, .out = kAskName},
  };
  for (const Case& c : cases) e2e::check(kEditor, c);
}

TEST(HostNames, AnExistingFormIsFoundWhateverTheCaseOfItsName) {
  const std::string line = Form().type(3).expr(1, "MONTH").y_count(0);
  const std::vector<std::string> month = {"MONTH", "", "", "", "", ""};
  const Case cases[] = {
      {.name = "lower-case file",
       .args = {"sales"},
       .before = {e2e::file("sales.grf", line)},
       .out = unchanged_run("sales.grf", 3, month, kNoTitles),
       .after = {{"sales.grf", line}}},
      {.name = "mixed-case file, name typed another way",
       .args = {"SALES.grf"},
       .before = {e2e::file("Sales.GRF", line)},
       .out = unchanged_run("Sales.GRF", 3, month, kNoTitles),
       .after = {{"Sales.GRF", line}}},
      {.name = "the exact name wins over another case",
       .args = {"a"},
       .before = {e2e::file("a.grf", line), e2e::file("A.GRF", line)},
       .out = unchanged_run("A.GRF", 3, month, kNoTitles),
       .after = {{"a.grf", line}, {"A.GRF", line}}},
      {.name = "two matches and no exact one: refused, nothing touched",
       .args = {"a"},
       .before = {e2e::file("a.grf", line), e2e::file("A.grf", line)},
       .out = "\nBad filename: A.GRF\n",
       .status = 1},
      // Found, then refused exactly as the file's own name would be.
      {.name = "lower-case read-only form",
       .args = {"ro"},
       .before = {e2e::file("ro.grf", line, 0444)},
       .out = creating("ro.grf") + "\nCan't create file: ro.grf\n",
       .status = 1},
      {.name = "form in a lower-case directory",
       .args = {"q3/sales"},
       .before = {e2e::directory("q3"), e2e::file("q3/sales.grf", line)},
       .out = unchanged_run("q3/sales.grf", 3, month, kNoTitles),
       .after = {{"q3", "<dir>"}, {"q3/sales.grf", line}}},
      {.name = "a directory that matches is refused as one",
       .args = {"box"},
       .before = {e2e::directory("box.grf")},
       .out = modifying("box.grf") + "\nCan't open file: box.grf\n",
       .status = 1,
       .after = {{"box.grf", "<dir>"}}},
      {.name = "a new form still takes the normalised name",
       .args = {"fresh"},
       .before = {e2e::file("other.grf", line)},
       .out = new_form_no_answers("FRESH.GRF"),
       .after = {{"other.grf", line}, {"FRESH.GRF", kUnansweredNewForm}}},
  };
  for (const Case& c : cases) e2e::check(kEditor, c);
}

// A run of the editor (or of a binary that execs it) that waits at its first question, on
// an input the test holds open: once constructed, it has opened (or created) and locked
// the form, and sleeps at its first question.
class WaitingRun {
 public:
  WaitingRun(const e2e::Sandbox& box, std::vector<std::string> args, std::string binary = kEditor)
      : box_(box) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) abort();
    input_ = fds[1];
    thread_ =
        std::thread([this, args = std::move(args), binary = std::move(binary), read_end = fds[0]] {
          result_ = box_.run(binary, args, "",
                             {.stdin_kind = e2e::Stdin::kShared,
                              .shared_stdin = read_end,
                              .on_start = [this](pid_t pid) { pid_ = pid; }});
          close(read_end);
        });
    // The run locks the form as soon as it is open, then goes on to its first question,
    // where it sleeps in a read of its input.
    for (int tries = 0; tries < 5000 && !(locked() && asleep()); ++tries) usleep(1000);
  }
  ~WaitingRun() { finish(); }

  // Whether the run holds a lock taken with flock (as /proc/locks lists it): asked without
  // taking the lock, which would make the run's own attempt fail.
  bool locked() const {
    if (pid_ == 0) return false;
    std::ifstream locks("/proc/locks");
    std::string owner = " " + std::to_string(pid_) + " ";
    for (std::string line; std::getline(locks, line);) {
      if (line.find("FLOCK") != std::string::npos && line.find(owner) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
  // Whether the run's process is asleep (state S in /proc), as it is in a read.
  bool asleep() const {
    if (pid_ == 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string fields;
    std::getline(stat, fields);
    std::size_t end = fields.rfind(')');
    return end != std::string::npos && end + 2 < fields.size() && fields[end + 2] == 'S';
  }
  void send(int sig) {
    while (pid_ == 0) usleep(1000);
    kill(pid_, sig);
  }
  // Ends the input: every later answer is empty, and the run goes on to its save.
  const e2e::RunResult& finish() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (thread_.joinable()) thread_.join();
    return result_;
  }

 private:
  const e2e::Sandbox& box_;
  int input_ = -1;
  std::atomic<pid_t> pid_ = 0;
  std::thread thread_;
  e2e::RunResult result_;
};

TEST(HostInterrupts, ASignalEndsANewFormsRunWithoutLeavingItsFile) {
  const std::string existing = Form().type(1).expr(1, "X");
  for (int sig : {SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    {
      e2e::Sandbox box;
      WaitingRun run(box, {"sales"});
      ASSERT_TRUE(run.locked());
      run.send(sig);
      const e2e::RunResult& r = run.finish();
      EXPECT_EQ(r.signal, sig);
      EXPECT_EQ(r.out, creating("SALES.GRF") + kTypeList + kTypeNumber);
      EXPECT_EQ(box.snapshot(), e2e::Files{});
    }
    {
      e2e::Sandbox box;
      box.add(e2e::file("OLD.GRF", existing));
      WaitingRun run(box, {"old"});
      ASSERT_TRUE(run.locked());
      run.send(sig);
      EXPECT_EQ(run.finish().signal, sig);
      EXPECT_EQ(box.snapshot(), (e2e::Files{{"OLD.GRF", existing}}));
    }
  }
}

// A run started with a signal ignored (nohup) keeps ignoring it while it guards a new form.
TEST(HostInterrupts, ASignalIgnoredAtTheStartStaysIgnored) {
  e2e::Sandbox box;
  WaitingRun run(box, {"-c", "trap '' HUP; exec \"$0\" sales", kEditor}, "/bin/sh");
  ASSERT_TRUE(run.locked());
  run.send(SIGHUP);
  const e2e::RunResult& r = run.finish();
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, new_form_no_answers("SALES.GRF"));
  EXPECT_EQ(box.snapshot(), (e2e::Files{{"SALES.GRF", kUnansweredNewForm}}));
}

TEST(HostLocking, ASecondRunOnAFormInUseIsRefusedAndTheFirstSaves) {
  e2e::Sandbox box;
  const std::string stale = Form().type(1).expr(1, "X").expr(2, "Y").y_count(0);
  box.add(e2e::file("X.GRF", stale));
  WaitingRun first(box, {"x"});
  ASSERT_TRUE(first.locked());
  e2e::RunResult second = box.run(kEditor, {"X.GRF"}, "y\n1\n");
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out, modifying("X.GRF") + "\nCan't open file: X.GRF\n");
  EXPECT_EQ(second.err, "grfedit: X.GRF is being edited by another run\n");
  EXPECT_EQ(box.snapshot().at("X.GRF"), stale);

  const e2e::RunResult& r = first.finish();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(box.snapshot().at("X.GRF"), Form().type(1).expr(1, "X").expr(2, "Y").y_count(1).str());
}

TEST(HostLocking, AFormReplacedDuringTheRunIsNotWritten) {
  e2e::Sandbox box;
  const std::string stale = Form().type(1).y_count(3);
  const std::string replacement = Form().type(4).expr(1, "NEW");
  box.add(e2e::file("X.GRF", stale));
  WaitingRun run(box, {"x"});
  ASSERT_TRUE(run.locked());
  // Another program renames a new form over the name; the old file lives on as ORPHAN.
  const std::string dir = box.dir() + "/";
  ASSERT_EQ(link((dir + "X.GRF").c_str(), (dir + "ORPHAN").c_str()), 0);
  box.add(e2e::file("NEW.GRF", replacement));
  ASSERT_EQ(rename((dir + "NEW.GRF").c_str(), (dir + "X.GRF").c_str()), 0);

  const e2e::RunResult& r = run.finish();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, unchanged_run("X.GRF", 1, kNoExprs, kNoTitles) + "\nCan't write file: X.GRF\n");
  EXPECT_EQ(r.err, "grfedit: X.GRF was replaced during the edit; nothing was written\n");
  EXPECT_EQ(box.snapshot(), (e2e::Files{{"X.GRF", replacement}, {"ORPHAN", stale}}));
}

}  // namespace
