// Every writer of the built binaries under faults: signals at each write and sync (strace's
// fault injection), names replaced during a run, locks that fail, outputs that are links,
// devices, FIFOs or other users' files. After each run the form or the output is checked
// byte for byte, and the directory holds nothing else.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e.h"

namespace {

using e2e::Files;
using e2e::Form;
using e2e::kEditor;
using e2e::kGrf;

const std::string kStrace = GRFEDIT_STRACE;

#define REQUIRE_STRACE()                                                              \
  if (kStrace.empty()) {                                                              \
    GTEST_SKIP() << "strace is not installed: scripts/install-deps test installs it"; \
  }
#define REQUIRE_ROOT()                                                                      \
  if (geteuid() != 0) {                                                                     \
    GTEST_SKIP() << "needs root (for other users' files, devices and dropping privileges)"; \
  }

// What drops privileges for the runs as another user.
constexpr const char* kSetpriv = "/usr/bin/setpriv";

// A sanitizer build's leak check cannot run under ptrace: the traced runs go without it.
const std::string kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0";

// The words that run binary under strace with one fault injected (strace's own lines go
// nowhere); strace ends as its tracee ends, by the same signal.
std::vector<std::string> injected(const std::string& fault, const std::string& binary,
                                  const std::vector<std::string>& args) {
  std::vector<std::string> words = {"-qq",       "-E", kNoLeakCheck,      "-o",
                                    "/dev/null", "-e", "inject=" + fault, binary};
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One binary's run over fresh files, as it is without a fault: its output and what it
// leaves, so that a faulted run can be checked against the bytes of the whole write.
struct Writer {
  std::string name;
  std::string binary;
  std::vector<std::string> args;
  std::string input = {};
  e2e::RunOptions options = {};
};

Files reference_files(const Writer& w, const std::vector<e2e::Entry>& before) {
  e2e::Sandbox box;
  for (const e2e::Entry& e : before) box.add(e);
  e2e::RunResult r = box.run(w.binary, w.args, w.input, w.options);
  EXPECT_EQ(r.status, 0) << w.name << ": " << r.err;
  return box.snapshot();
}

e2e::RunResult run_injected(const e2e::Sandbox& box, const Writer& w, const std::string& fault) {
  return box.run(kStrace, injected(fault, w.binary, w.args), w.input, w.options);
}

const std::string kLineForm = Form().type(3).expr(1, "MONTH").expr(2, "AMOUNT").y_count(1);
// An old form whose save changes most of its bytes: its texts move and its colours change.
const std::string kOld = e2e::old_layout(
    Form().type(3).expr(1, "MONTH").expr(2, "AMOUNT").title(1, "Monthly sales").y_count(1));
const std::string kSales = "MONTH,AMOUNT\nJan,3\nFeb,5\n";

// ---------------------------------------------------------------------------------------
// Forms saved in place.

// The record goes out in one write, and the handled signals wait until it is synced: a
// signal at the write or the sync ends the run only once the whole new record is on disk.
// SIGKILL cannot wait, and still finds either the old layout or the whole record.
TEST(WritersSignals, AnOldFormSavedUnderASignalIsTheOldOrTheWholeNewRecord) {
  REQUIRE_STRACE();
  const std::vector<e2e::Entry> before = {e2e::file("OLD.GRF", kOld)};
  const Writer writers[] = {
      {"grfedit", kEditor, {"old"}},
      {"grf upgrade", kGrf, {"upgrade", "OLD.GRF"}},
      {"grf set", kGrf, {"set", "OLD.GRF", "page_title=Sales"}},
  };
  for (const Writer& w : writers) {
    const Files saved = reference_files(w, before);
    ASSERT_EQ(saved.at("OLD.GRF").size(), 768u);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
      // A second write of the record, were there one, is a moment with half a record.
      for (const char* at : {"pwrite64:when=1", "pwrite64:when=2", "fsync:when=1"}) {
        SCOPED_TRACE(w.name + ", " + strsignal(sig) + " at " + at);
        e2e::Sandbox box;
        for (const e2e::Entry& e : before) box.add(e);
        std::string fault = at;
        fault.insert(fault.find(':'), std::string(":signal=") + sigabbrev_np(sig));
        e2e::RunResult r = run_injected(box, w, fault);
        if (fault.find("when=2") == std::string::npos) {
          EXPECT_EQ(r.signal, sig);
        }
        Files got = box.snapshot();
        if (sig == SIGKILL && got.at("OLD.GRF") == kOld) continue;
        EXPECT_EQ(got, saved);
      }
    }
  }
}

// A new form's empty file goes when a signal ends the run before the save (here just after
// the lock); a signal at the write or the sync waits until the form is saved.
TEST(WritersSignals, ANewFormEndedByASignalBeforeItsSaveIsRemoved) {
  REQUIRE_STRACE();
  const Writer writers[] = {
      {"grfedit", kEditor, {"new"}},
      {"grf new", kGrf, {"new", "--from-json", "-", "NEW.GRF"}, R"({"expr": ["MONTH", "AMOUNT"]})"},
  };
  for (const Writer& w : writers) {
    const Files saved = reference_files(w, {});
    ASSERT_EQ(saved.at("NEW.GRF").size(), 768u);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      for (const char* at : {"flock", "pwrite64", "fsync"}) {
        SCOPED_TRACE(w.name + ", " + strsignal(sig) + " at " + at);
        e2e::Sandbox box;
        e2e::RunResult r =
            run_injected(box, w, std::string(at) + ":signal=" + sigabbrev_np(sig) + ":when=1");
        EXPECT_EQ(r.signal, sig);
        EXPECT_EQ(box.snapshot(), std::string(at) == "flock" ? Files{} : saved);
      }
    }
  }
}

// The words and options that run grf under strace, stopped by SIGSTOP just after the
// syscall `at` first returns; meanwhile is called while it stands still (strace's trace
// says when it is stopped), then the run goes on.
struct Paused {
  std::vector<std::string> words;
  e2e::RunOptions options;
};
Paused paused_at(const e2e::Sandbox& box, const std::string& at,
                 const std::vector<std::string>& args, std::function<void()> meanwhile,
                 e2e::RunOptions options = {}) {
  const std::string trace = box.dir() + "/../trace";
  Paused p{{"-qq", "-E", kNoLeakCheck, "-o", trace, "-e", "trace=" + at, "-e", "signal=STOP", "-e",
            "inject=" + at + ":signal=STOP:when=1", kGrf},
           options};
  p.words.insert(p.words.end(), args.begin(), args.end());
  p.options.on_start = [trace, meanwhile](pid_t strace_pid) {
    const std::string children =
        "/proc/" + std::to_string(strace_pid) + "/task/" + std::to_string(strace_pid) + "/children";
    for (int tries = 0; tries < 10000; ++tries, usleep(1000)) {
      if (read_file(trace).find("--- stopped by SIGSTOP ---") == std::string::npos) continue;
      meanwhile();
      kill(std::atoi(read_file(children).c_str()), SIGCONT);
      return;
    }
    ADD_FAILURE() << "the run never stopped";
  };
  return p;
}

// Another program renames a file over the form's name while the run holds the form open:
// nothing is written to either, and the file under the name is never removed.
TEST(WritersRaces, AFormRenamedOverDuringTheRunIsNeitherWrittenNorRemoved) {
  REQUIRE_STRACE();
  const std::string other = Form().type(4).expr(1, "OTHER");
  struct Race {
    std::string name;
    std::vector<std::string> args;
    std::string pause_at;  // the syscall after which the name is replaced
    std::string err;
    Files after;
    e2e::RunOptions options = {};
  };
  const Race races[] = {
      {"grf upgrade",
       {"upgrade", "OLD.GRF"},
       "flock",
       "OLD.GRF: was replaced during the run; nothing was written\n",
       {{"OLD.GRF", other}, {"ORPHAN", kOld}, {"j", "{}"}}},
      {"grf set",
       {"set", "OLD.GRF", "page_title=Sales"},
       "flock",
       "OLD.GRF: was replaced during the run; nothing was written\n",
       {{"OLD.GRF", other}, {"ORPHAN", kOld}, {"j", "{}"}}},
      {"grf new",
       {"new", "--from-json", "j", "OLD.GRF"},
       "flock",
       "OLD.GRF: was replaced during the run; nothing was written\n",
       {{"OLD.GRF", other}, {"ORPHAN", ""}, {"j", "{}"}}},
      // The write fails, and the file moved under the name meanwhile is not the new form's.
      {"grf new whose write fails",
       {"new", "--from-json", "j", "OLD.GRF"},
       "ftruncate",
       "OLD.GRF: cannot write: File too large\n",
       {{"OLD.GRF", other}, {"ORPHAN", ""}, {"j", "{}"}},
       {.file_size_limit = 700}},
  };
  for (const Race& race : races) {
    SCOPED_TRACE(race.name);
    e2e::Sandbox box;
    bool creates = race.args[0] == "new";
    if (!creates) box.add(e2e::file("OLD.GRF", kOld));
    box.add(e2e::file("j", "{}"));
    box.add(e2e::file("OTHER", other));
    const std::string dir = box.dir() + "/";
    Paused paused = paused_at(
        box, race.pause_at, race.args,
        [&] {
          EXPECT_EQ(link((dir + "OLD.GRF").c_str(), (dir + "ORPHAN").c_str()), 0);
          EXPECT_EQ(rename((dir + "OTHER").c_str(), (dir + "OLD.GRF").c_str()), 0);
        },
        race.options);
    e2e::RunResult r = box.run(kStrace, paused.words, "", paused.options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, race.err);
    EXPECT_EQ(box.snapshot(), race.after);
  }
}

// ---------------------------------------------------------------------------------------
// Locks.

// Only a file system without locks lets a form be written unlocked; any other failure of
// the lock is refused as a lock another run holds.
TEST(WritersLocks, AFailedLockIsRefusedUnlessTheFileSystemHasNone) {
  REQUIRE_STRACE();
  const std::string stale = Form().type(1).expr(1, "X").expr(2, "Y").y_count(0);
  const std::vector<e2e::Entry> existing = {e2e::file("SALES.GRF", stale)};
  struct LockCase {
    Writer writer;
    std::vector<e2e::Entry> before;
    std::string refused_out;
    std::string refused_err;
  };
  const LockCase cases[] = {
      {{"grfedit on a form", kEditor, {"sales"}},
       existing,
       "Modifying graph form: SALES.GRF\n\nCan't open file: SALES.GRF\n",
       "grfedit: SALES.GRF cannot be locked: Input/output error\n"},
      {{"grfedit on a new form", kEditor, {"sales"}},
       {},
       "Creating graph form: SALES.GRF\n\nCan't open file: SALES.GRF\n",
       "grfedit: SALES.GRF cannot be locked: Input/output error\n"},
      {{"grf set", kGrf, {"set", "SALES.GRF", "page_title=Sales"}},
       existing,
       "",
       "SALES.GRF: cannot open: Input/output error\n"},
      {{"grf new", kGrf, {"new", "--from-json", "-", "SALES.GRF"}, "{}"},
       {},
       "",
       "SALES.GRF: cannot open: Input/output error\n"},
  };
  for (const LockCase& c : cases) {
    e2e::Sandbox reference;
    for (const e2e::Entry& e : c.before) reference.add(e);
    e2e::RunResult unlocked = reference.run(c.writer.binary, c.writer.args, c.writer.input);
    ASSERT_EQ(unlocked.status, 0) << c.writer.name;
    for (const char* error : {"EIO", "ENOLCK", "EOPNOTSUPP", "EINVAL"}) {
      SCOPED_TRACE(c.writer.name + ", " + error);
      e2e::Sandbox box;
      for (const e2e::Entry& e : c.before) box.add(e);
      Files before = box.snapshot();
      e2e::RunResult r = run_injected(box, c.writer, std::string("flock:error=") + error);
      if (std::string(error) == "EIO") {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.refused_out);
        EXPECT_EQ(r.err, c.refused_err);
        EXPECT_EQ(box.snapshot(), before);
      } else {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, unlocked.out);
        EXPECT_EQ(r.err, unlocked.err);
        EXPECT_EQ(box.snapshot(), reference.snapshot());
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Outputs (-o).

const std::vector<e2e::Entry> kInputs = {e2e::file("S.GRF", kLineForm),
                                         e2e::file("sales.csv", kSales)};

// Each command that writes an output file, to OUT.
std::vector<Writer> output_writers(const std::string& out) {
  return {
      {"grf data", kGrf, {"data", "S.GRF", "--data", "sales.csv", "-o", out}},
      {"grf render",
       kGrf,
       {"render", "S.GRF", "--data", "sales.csv", "--format", "svg", "-o", out}},
      {"grf export", kGrf, {"export", "S.GRF", "--data", "sales.csv", "-o", out}},
      {"grf preview", kGrf, {"preview", "S.GRF", "-o", out}},
  };
}

// What the writer puts on standard output given "-o -".
std::string output_of(Writer w) {
  w.args.back() = "-";
  e2e::Sandbox box;
  for (const e2e::Entry& e : kInputs) box.add(e);
  e2e::RunResult r = box.run(w.binary, w.args, "");
  EXPECT_EQ(r.status, 0) << w.name << ": " << r.err;
  return r.out;
}

// A signal before the rename leaves the old output and removes the temporary file; one at
// the rename waits until the new output is in place.
TEST(WritersSignals, AnOutputEndedByASignalIsTheOldOrTheNewFileAndNoTemporary) {
  REQUIRE_STRACE();
  std::vector<e2e::Entry> before = kInputs;
  before.push_back(e2e::file("OUT", "old output"));
  for (const Writer& w : output_writers("OUT")) {
    Files old = Files{{"S.GRF", kLineForm}, {"sales.csv", kSales}, {"OUT", "old output"}};
    Files replaced = old;
    replaced["OUT"] = output_of(w);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
      for (const char* at : {"write", "fsync", "rename"}) {
        SCOPED_TRACE(w.name + ", " + strsignal(sig) + " at " + at);
        e2e::Sandbox box;
        for (const e2e::Entry& e : before) box.add(e);
        e2e::RunResult r =
            run_injected(box, w, std::string(at) + ":signal=" + sigabbrev_np(sig) + ":when=1");
        EXPECT_EQ(r.signal, sig);
        EXPECT_EQ(box.snapshot(), std::string(at) == "rename" ? replaced : old);
      }
    }
  }
}

// A table row for outputs: files before (and hard links among them), the run, and every
// file after.
struct OutputCase {
  std::string name;
  std::vector<std::string> args;
  std::vector<e2e::Entry> before;
  std::vector<std::pair<std::string, std::string>> hard_links = {};  // existing, new
  std::string out = {};
  std::string err = {};
  int status = 0;
  Files after = {};
  e2e::RunOptions options = {};
};

void check_output(const OutputCase& c) {
  SCOPED_TRACE(c.name);
  e2e::Sandbox box;
  for (const e2e::Entry& e : c.before) box.add(e);
  for (const auto& [existing, name] : c.hard_links) {
    ASSERT_EQ(link((box.dir() + "/" + existing).c_str(), (box.dir() + "/" + name).c_str()), 0);
  }
  e2e::RunResult r = box.run(kGrf, c.args, "", c.options);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(box.snapshot(), c.after);
}

TEST(WritersOutput, LinksAreFollowedAndNeitherTheFormNorTheDataIsReplaced) {
  const std::string svg = output_of(output_writers("")[3]);
  const std::string csv = output_of(output_writers("")[0]);
  const std::string other = Form().type(4).expr(1, "OTHER");
  const Files inputs = {{"S.GRF", kLineForm}, {"sales.csv", kSales}};
  auto with = [&](Files extra) {
    Files all = inputs;
    all.insert(extra.begin(), extra.end());
    return all;
  };
  auto preview = [](const std::string& out) {
    return std::vector<std::string>{"preview", "S.GRF", "-o", out};
  };
  auto data = [](const std::string& out) {
    return std::vector<std::string>{"data", "S.GRF", "--data", "sales.csv", "-o", out};
  };
  auto plus = [&](std::vector<e2e::Entry> extra) {
    std::vector<e2e::Entry> all = kInputs;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  const std::string long_name = std::string(246, 'p') + ".svg";
  const OutputCase cases[] = {
      {.name = "preview: a symlink to the form",
       .args = preview("L"),
       .before = plus({e2e::symlink("L", "S.GRF")}),
       .err = "L: is the form itself, not overwritten\n",
       .status = 1,
       .after = with({{"L", "<symlink>"}})},
      {.name = "preview: a hard link to the form",
       .args = preview("L"),
       .before = kInputs,
       .hard_links = {{"S.GRF", "L"}},
       .err = "L: is the form itself, not overwritten\n",
       .status = 1,
       .after = with({{"L", kLineForm}})},
      {.name = "data: a symlink to the data",
       .args = data("L"),
       .before = plus({e2e::symlink("L", "sales.csv")}),
       .err = "L: is the data file itself, not overwritten\n",
       .status = 1,
       .after = with({{"L", "<symlink>"}})},
      {.name = "data: a hard link to the data",
       .args = data("L"),
       .before = kInputs,
       .hard_links = {{"sales.csv", "L"}},
       .err = "L: is the data file itself, not overwritten\n",
       .status = 1,
       .after = with({{"L", kSales}})},
      {.name = "preview: a symlink to another form replaces that form, the link stays",
       .args = preview("L"),
       .before = plus({e2e::file("B.GRF", other), e2e::symlink("L", "B.GRF")}),
       .after = with({{"B.GRF", svg}, {"L", "<symlink>"}})},
      {.name = "preview: a hard link to another form: the other name keeps its bytes",
       .args = preview("L"),
       .before = plus({e2e::file("B.GRF", other)}),
       .hard_links = {{"B.GRF", "L"}},
       .after = with({{"B.GRF", other}, {"L", svg}})},
      {.name = "preview: a symlink into another directory, written there",
       .args = preview("L"),
       .before = plus({e2e::directory("sub"), e2e::file("sub/pic.svg", "old"),
                       e2e::symlink("L", "sub/pic.svg")}),
       .after = with({{"sub", "<dir>"}, {"sub/pic.svg", svg}, {"L", "<symlink>"}})},
      {.name = "preview: a symlink that leads nowhere is not followed into a new file",
       .args = preview("L"),
       .before = plus({e2e::symlink("L", "nowhere.svg")}),
       .err = "L: is a symbolic link that leads nowhere, not written\n",
       .status = 1,
       .after = with({{"L", "<symlink>"}})},
      {.name = "preview: a directory",
       .args = preview("sub"),
       .before = plus({e2e::directory("sub")}),
       .err = "sub: cannot replace: Is a directory\n",
       .status = 1,
       .after = with({{"sub", "<dir>"}})},
      {.name = "preview: past a file-size limit the old picture stays whole",
       .args = preview("pic.svg"),
       .before = plus({e2e::file("pic.svg", "old picture")}),
       .err = "pic.svg: cannot write: File too large\n",
       .status = 1,
       .after = with({{"pic.svg", "old picture"}}),
       .options = {.file_size_limit = 1000}},
      {.name = "preview: a name of 250 bytes",
       .args = preview(long_name),
       .before = kInputs,
       .after = with({{long_name, svg}})},
      {.name = "data: a symlink to the run's standard output writes to it",
       .args = data("L"),
       .before = plus({e2e::symlink("L", "/proc/self/fd/1")}),
       .out = csv,
       .after = with({{"L", "<symlink>"}})},
  };
  for (const OutputCase& c : cases) check_output(c);
}

// Every writer refuses an OUT that is the file it reads on standard input (--data -), under
// any name of it, before reading a byte of it; another OUT is written as from the file.
TEST(WritersOutput, TheFileStandardInputReadsIsNeverReplaced) {
  const Writer writers[] = {
      {"grf data", kGrf, {"data", "S.GRF", "--data", "-", "-o"}},
      {"grf render", kGrf, {"render", "S.GRF", "--data", "-", "--format", "svg", "-o"}},
      {"grf export", kGrf, {"export", "S.GRF", "--data", "-", "-o"}},
  };
  struct Out {
    std::string name;
    std::vector<e2e::Entry> extra;
    bool hard_link;
    Files after;
  };
  const Out outs[] = {
      {"sales.csv", {}, false, {}},
      {"./sales.csv", {}, false, {}},
      {"/dev/stdin", {}, false, {}},
      {"L", {e2e::symlink("L", "sales.csv")}, false, {{"L", "<symlink>"}}},
      {"L", {}, true, {{"L", kSales}}},
  };
  for (const Writer& w : writers) {
    for (const Out& o : outs) {
      SCOPED_TRACE(w.name + " -o " + o.name + (o.hard_link ? " (a hard link)" : ""));
      e2e::Sandbox box;
      std::vector<e2e::Entry> before = kInputs;
      before.insert(before.end(), o.extra.begin(), o.extra.end());
      for (const e2e::Entry& e : before) box.add(e);
      std::string table = box.dir() + "/sales.csv";
      if (o.hard_link) {
        ASSERT_EQ(link(table.c_str(), (box.dir() + "/L").c_str()), 0);
      }
      int input = open(table.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(input, 0);
      std::vector<std::string> args = w.args;
      args.push_back(o.name);
      e2e::RunResult r =
          box.run(w.binary, args, "", {.stdin_kind = e2e::Stdin::kShared, .shared_stdin = input});
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, o.name + ": is the data file itself (standard input), not overwritten\n");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(lseek(input, 0, SEEK_CUR), 0) << "standard input was read";
      close(input);
      Files after = {{"S.GRF", kLineForm}, {"sales.csv", kSales}};
      after.insert(o.after.begin(), o.after.end());
      EXPECT_EQ(box.snapshot(), after);
    }
    SCOPED_TRACE(w.name + " -o another file");
    e2e::Sandbox box;
    for (const e2e::Entry& e : kInputs) box.add(e);
    auto run_to = [&](const std::string& out) {
      int input = open((box.dir() + "/sales.csv").c_str(), O_RDONLY | O_CLOEXEC);
      std::vector<std::string> args = w.args;
      args.push_back(out);
      e2e::RunResult r =
          box.run(w.binary, args, "", {.stdin_kind = e2e::Stdin::kShared, .shared_stdin = input});
      close(input);
      EXPECT_EQ(r.status, 0) << r.err;
      return r.out;
    };
    std::string shown = run_to("-");
    EXPECT_NE(shown, "");
    run_to("OUT");
    EXPECT_EQ(read_file(box.dir() + "/OUT"), shown);
  }
}

// A FIFO as OUT is written, never replaced: its reader gets the output.
TEST(WritersOutput, AFifoIsWrittenDirectly) {
  for (const Writer& w : output_writers("fifo")) {
    SCOPED_TRACE(w.name);
    e2e::Sandbox box;
    for (const e2e::Entry& e : kInputs) box.add(e);
    box.add(e2e::fifo("fifo"));
    std::string read;
    // The reader waits (at most 10 s at a time) for a writer, then reads to the end.
    std::thread reader([&] {
      int fd = open((box.dir() + "/fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      char buf[65536];
      for (pollfd p{fd, POLLIN, 0}; fd >= 0 && poll(&p, 1, 10000) > 0;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
          read.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EAGAIN) {
          break;
        }
      }
      if (fd >= 0) close(fd);
    });
    e2e::RunResult r = box.run(w.binary, w.args, "", {.timeout_seconds = 10});
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read, output_of(w));
    EXPECT_EQ(box.snapshot(),
              (Files{{"S.GRF", kLineForm}, {"sales.csv", kSales}, {"fifo", "<fifo>"}}));
  }
}

// A socket as OUT cannot be opened as a file: the run fails, saying why, and leaves the
// socket as it was, never replaced by a file.
TEST(WritersOutput, ASocketIsNeverReplaced) {
  for (const Writer& w : output_writers("sock")) {
    SCOPED_TRACE(w.name);
    e2e::Sandbox box;
    for (const e2e::Entry& e : kInputs) box.add(e);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = box.dir() + "/sock";
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << strerror(errno);
    e2e::RunResult r = box.run(w.binary, w.args, "");
    close(fd);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("sock: cannot open: No such device or address\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(box.snapshot(),
              (Files{{"S.GRF", kLineForm}, {"sales.csv", kSales}, {"sock", "<socket>"}}));
  }
}

// Devices as OUT, made by the test in its own directory (never the system's /dev): written
// directly, the node left as it is; a full device fails the run.
TEST(WritersOutput, ADeviceIsWrittenDirectlyAndStaysADevice) {
  REQUIRE_ROOT();
  for (const Writer& w : output_writers("null")) {
    SCOPED_TRACE(w.name);
    e2e::Sandbox box;
    for (const e2e::Entry& e : kInputs) box.add(e);
    if (mknod((box.dir() + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
      GTEST_SKIP() << "device nodes cannot be made here: " << strerror(errno);
    }
    ASSERT_EQ(mknod((box.dir() + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    e2e::RunResult r = box.run(w.binary, w.args, "");
    EXPECT_EQ(r.status, 0) << r.err;
    Writer full = w;
    full.args.back() = "full";
    r = box.run(full.binary, full.args, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.substr(r.err.rfind("full: ")), "full: cannot write: No space left on device\n");
    for (const char* node : {"null", "full"}) {
      struct stat st;
      ASSERT_EQ(lstat((box.dir() + "/" + node).c_str(), &st), 0);
      EXPECT_TRUE(S_ISCHR(st.st_mode)) << node;
    }
  }
}

// The replaced output keeps its mode, and its owner and group where the run may give them:
// as root both; as another user the group when the user belongs to it.
TEST(WritersOutput, AReplacedOutputKeepsItsModeAndOwner) {
  REQUIRE_ROOT();
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNogroup = 65534;
  constexpr gid_t kUsers = 100;
  struct Owners {
    std::string name;
    std::vector<std::string> as;  // setpriv's options, or none to run as root
    uid_t uid;
    gid_t gid;
    uid_t uid_after;
    gid_t gid_after;
  };
  const std::string nobody = std::to_string(kNobody);
  const Owners cases[] = {
      {"root, another user's file", {}, kNobody, kUsers, kNobody, kUsers},
      {"a user in the file's group",
       {"--reuid=" + nobody, "--regid=" + nobody, "--groups=" + std::to_string(kUsers)},
       kNobody,
       kUsers,
       kNobody,
       kUsers},
      {"a user outside the file's group",
       {"--reuid=" + nobody, "--regid=" + nobody, "--clear-groups"},
       0,
       kUsers,
       kNobody,
       kNogroup},
  };
  for (const Owners& c : cases) {
    for (const Writer& w : output_writers("OUT")) {
      SCOPED_TRACE(c.name + ", " + w.name);
      e2e::Sandbox box;
      for (const e2e::Entry& e : kInputs) box.add(e);
      box.add(e2e::file("OUT", "old output", 0640));
      const std::string out = box.dir() + "/OUT";
      ASSERT_EQ(chown(out.c_str(), c.uid, c.gid), 0);
      // The run's directory is the other user's to write in.
      ASSERT_EQ(chmod(box.dir().substr(0, box.dir().rfind('/')).c_str(), 0755), 0);
      ASSERT_EQ(chown(box.dir().c_str(), kNobody, kNogroup), 0);
      std::string binary = w.binary;
      std::vector<std::string> args = w.args;
      if (!c.as.empty()) {
        if (access(kSetpriv, X_OK) != 0) {
          GTEST_SKIP() << kSetpriv << " (util-linux) is missing: no run as another user";
        }
        args.insert(args.begin(), w.binary);
        args.insert(args.begin(), c.as.begin(), c.as.end());
        binary = kSetpriv;
      }
      e2e::RunResult r = box.run(binary, args, "");
      EXPECT_EQ(r.status, 0) << r.err;
      struct stat st;
      ASSERT_EQ(stat(out.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
      EXPECT_EQ(st.st_uid, c.uid_after);
      EXPECT_EQ(st.st_gid, c.gid_after);
      EXPECT_EQ(read_file(out), output_of(w));
    }
  }
}

// ---------------------------------------------------------------------------------------
// Durability.

// The system calls of a run, one name per line as strace lists them.
std::vector<std::string> calls_of(const Writer& w) {
  e2e::Sandbox box;
  for (const e2e::Entry& e : kInputs) box.add(e);
  const std::string trace = box.dir() + "/../trace";
  std::vector<std::string> args = {
      "-qq", "-E", kNoLeakCheck, "-o", trace, "-e", "trace=pwrite64,fsync,rename,openat", w.binary};
  args.insert(args.end(), w.args.begin(), w.args.end());
  e2e::RunResult r = box.run(kStrace, args, w.input);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> calls;
  std::istringstream lines(read_file(trace));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("O_DIRECTORY") != std::string::npos) {
      calls.push_back("open directory");
    } else if (line.rfind("openat", 0) != 0) {
      calls.push_back(line.substr(0, line.find('(')));
    }
  }
  return calls;
}

// The file is synced before it is renamed or counted saved, and its directory after.
TEST(WritersDurability, TheFileAndThenItsDirectoryAreSynced) {
  REQUIRE_STRACE();
  using Calls = std::vector<std::string>;
  const Calls replaced = {"fsync", "rename", "open directory", "fsync"};
  EXPECT_EQ(calls_of(output_writers("OUT")[0]), replaced);
  EXPECT_EQ(calls_of(output_writers("OUT")[3]), replaced);
  EXPECT_EQ(calls_of({"grf new", kGrf, {"new", "--from-json", "-", "NEW.GRF"}, "{}"}),
            (Calls{"pwrite64", "fsync", "open directory", "fsync"}));
}

}  // namespace
