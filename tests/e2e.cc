// The end-to-end runner: sandbox directories, running a binary, the case checker.
#include "tests/e2e.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "form/form_fields.h"

using form::expr_field;
using form::FieldId;
using form::form_field;
using form::kFormSize;
using form::series_color_field;
using form::title_field;

namespace e2e {

namespace {

// A file that cannot be opened reads as an empty text.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The inner block closes the stream, and so flushes it, before the mode is set; a mode without
// write permission therefore does not hinder the writing. Setting it with chmod also keeps the
// umask out of it.
void write_file(const std::string& path, const std::string& bytes, mode_t mode) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  chmod(path.c_str(), mode);
}

void remove_tree(const std::string& path) {
  // lstat does not follow a symbolic link, so the link itself is unlinked and its target, which
  // may lie outside the tree, is left alone.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // A case may have made a directory without read or write permission; it could not be listed or
    // emptied as it is.
    chmod(path.c_str(), 0700);
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") remove_tree(path + "/" + n);
      }
      closedir(d);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// Fills out with one entry for each name below base, keyed by its path relative to base. What is
// not a regular file gets a marker instead of content: opening a FIFO to read it would block until
// a writer came. A directory that cannot be opened is listed without its contents.
void list_tree(const std::string& base, const std::string& rel, Files& out) {
  std::string path = rel.empty() ? base : base + "/" + rel;
  DIR* d = opendir(path.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string r = rel.empty() ? n : rel + "/" + n;
    struct stat st;
    if (lstat((base + "/" + r).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      out[r] = "<dir>";
      list_tree(base, r, out);
    } else if (S_ISLNK(st.st_mode)) {
      out[r] = "<symlink>";
    } else if (S_ISFIFO(st.st_mode)) {
      out[r] = "<fifo>";
    } else if (S_ISSOCK(st.st_mode)) {
      out[r] = "<socket>";
    } else {
      out[r] = read_file(base + "/" + r);
    }
  }
  closedir(d);
}

// Shows bytes so that a difference can be read: printable text as it is, others escaped.
std::string visible(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      // The line break is shown as an escape and also made, so that long outputs still read line
      // by line.
      s += "\\n\n";
    } else if (c >= 32 && c < 127) {
      s += static_cast<char>(c);
    } else {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02x", c);
      s += buf;
    }
  }
  return s;
}

// A test process started with a standard descriptor closed would hand its next pipe or
// file that number, and a run would then close or replace it; keep all three taken.
const bool standard_descriptors_taken = [] {
  for (int fd = 0; fd <= 2; ++fd) {
    // open takes the lowest free number, and the numbers below fd are already taken by then, so
    // the new descriptor is fd itself.
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDWR);
  }
  return true;
}();

}  // namespace

Sandbox::Sandbox() {
  // mkdtemp writes the name it chose into this array, so it cannot be a constant.
  char tmpl[] = "/tmp/grfedit-e2e.XXXXXX";
  char* made = mkdtemp(tmpl);
  if (!made) abort();
  root_ = made;
  // The run gets a subdirectory, so that the file holding its standard input, kept in root_, does
  // not show up in a snapshot.
  dir_ = root_ + "/run";
  mkdir(dir_.c_str(), 0755);
}

Sandbox::~Sandbox() { remove_tree(root_); }

// Entries are made in the order they are added, and no parent is made for them: a directory must
// come before what lies in it.
void Sandbox::add(const Entry& entry) const {
  std::string path = dir_ + "/" + entry.path;
  switch (entry.kind) {
    case Entry::kFile:
      write_file(path, entry.bytes, entry.mode);
      break;
    case Entry::kDirectory:
      mkdir(path.c_str(), entry.mode);
      // mkdir takes the umask's bits out of the mode; this sets the mode exactly as the entry has
      // it.
      chmod(path.c_str(), entry.mode);
      break;
    case Entry::kSymlink:
      if (::symlink(entry.target.c_str(), path.c_str()) != 0) abort();
      break;
    case Entry::kFifo:
      if (mkfifo(path.c_str(), entry.mode) != 0) abort();
      break;
  }
}

Files Sandbox::snapshot() const {
  Files out;
  list_tree(dir_, "", out);
  return out;
}

namespace {

// A copy of `fd` above the standard slots, closed on exec; -1 if there is none.
int above_standard(int fd) { return fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 10); }

// In the child: standard input as the options say; -1 if it could not be had.
int child_stdin(const RunOptions& options, const std::string& in_path, int pipe_end,
                const std::string& dir) {
  switch (options.stdin_kind) {
    case Stdin::kClosed:
      return -1;
    case Stdin::kFile:
      return above_standard(open(in_path.c_str(), O_RDONLY | O_CLOEXEC));
    case Stdin::kPipe:
      return above_standard(pipe_end);
    case Stdin::kDevNull:
      return above_standard(open("/dev/null", O_RDONLY | O_CLOEXEC));
    case Stdin::kDirectory:
      return above_standard(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    case Stdin::kShared:
      // The copy shares its file position with the test's own descriptor, so what the run reads
      // moves the position for the test too.
      return above_standard(options.shared_stdin);
  }
  return -1;
}

}  // namespace

namespace {

// Reads a pipe to its end on a thread of its own, so that a run filling one pipe while
// the test reads the other never stalls.
std::thread drain(int fd, std::string& into) {
  // The thread takes over fd and closes it at the end. The string must outlive the thread and may
  // be read only after the join.
  return std::thread([fd, &into] {
    char buf[65536];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      into.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
  });
}

// The test's environment with the run's changes (see RunOptions::env).
std::vector<std::string> run_environment(const std::vector<std::string>& changes) {
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) vars.emplace_back(*e);
  for (const std::string& change : changes) {
    // A change "A=1" sets A, "A=" sets it to an empty value, and "A" alone, where find gives npos
    // and the name is the whole text, removes it.
    std::string name = change.substr(0, change.find('='));
    // The "=" is part of the comparison, so that a change to HOME leaves a variable such as
    // HOMEPAGE alone.
    std::erase_if(
        vars, [&](const std::string& v) { return v.compare(0, name.size() + 1, name + "=") == 0; });
    if (change.size() > name.size()) vars.push_back(change);
  }
  return vars;
}

}  // namespace

RunResult Sandbox::run(const std::string& binary, const std::vector<std::string>& args,
                       const std::string& input, const RunOptions& options) const {
  signal(SIGPIPE, SIG_IGN);  // a run that stops reading must not stop the test
  std::string in_path = root_ + "/stdin";
  if (options.stdin_kind == Stdin::kFile) write_file(in_path, input, 0600);
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  int err_pipe[2] = {-1, -1};
  // Close-on-exec matters here: a program that kept the write end of its own standard input open
  // would never see its end.
  if (options.stdin_kind == Stdin::kPipe && pipe2(in_pipe, O_CLOEXEC) != 0) abort();
  if (options.stdout_kind != Stdout::kClosed && pipe2(out_pipe, O_CLOEXEC) != 0) abort();
  if (pipe2(err_pipe, O_CLOEXEC) != 0) abort();
  if (options.stdout_kind == Stdout::kBrokenPipe) {
    // With the only read end gone before the fork, the first write to standard output fails with
    // EPIPE.
    close(out_pipe[0]);
    out_pipe[0] = -1;
  }

  // Everything the child needs is made before the fork: another thread of the test may hold
  // the allocator's lock at that moment, so the child allocates nothing.
  std::vector<std::string> words = args;
  std::string program = binary;
  // argv and envp point into program, words and vars, so these must not change or grow once the
  // pointers are taken. The copies are needed because execve wants pointers to non-const
  // characters.
  std::vector<char*> argv{program.data()};
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> vars = run_environment(options.env);
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    // Status 127 stands for any failure to set up or start the program; the child leaves by _exit
    // so that it does not run the test's exit handlers or flush its buffers a second time.
    if (chdir(dir_.c_str()) != 0) _exit(127);
    // Fixed here so that the modes of files the run makes do not depend on who runs the tests.
    umask(022);
    // All three are first copied to numbers from 10 up, and only then put on 0, 1 and 2. Copied
    // straight into place, one could overwrite another that still had to be moved.
    int in_fd = child_stdin(options, in_path, in_pipe[0], dir_);
    int out_fd = options.stdout_kind == Stdout::kClosed ? -1 : above_standard(out_pipe[1]);
    int err_fd = above_standard(err_pipe[1]);
    if ((options.stdin_kind != Stdin::kClosed && in_fd < 0) ||
        (options.stdout_kind != Stdout::kClosed && out_fd < 0) || err_fd < 0) {
      _exit(127);
    }
    for (auto [fd, target] : {std::pair{in_fd, 0}, std::pair{out_fd, 1}, std::pair{err_fd, 2}}) {
      if (fd < 0) {
        close(target);
      } else {
        // dup2 clears close-on-exec on the target, so 0, 1 and 2 survive the exec while the high
        // copies close with it.
        dup2(fd, target);
      }
    }
    if (options.file_size_limit) {
      // The soft and the hard limit are both set, so the run cannot simply raise the soft one
      // again.
      rlimit lim{*options.file_size_limit, *options.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    // An ignored signal stays ignored across exec; the tool must ignore these itself.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    // The signal mask is inherited across exec too, so one blocked in the test would stay blocked
    // in the run.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The child has already changed directory, so a relative program path is looked up from the
    // run's directory; PATH is not searched.
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }

  // Called in the test process straight after the fork, when the program may not have started yet.
  // No input is sent, no output read and no time counted until it returns, so it must not wait for
  // the run to finish such work.
  if (options.on_start) options.on_start(pid);
  RunResult result;
  std::thread writer, out_reader, err_reader;
  if (options.stdin_kind == Stdin::kPipe) {
    // The test gives up its read end, so that the writer gets an error once the run is gone
    // instead of blocking on a full pipe.
    close(in_pipe[0]);
    // Input larger than the pipe holds would block the test, so it is written on a thread; input
    // is held by reference, which the join below makes valid.
    writer = std::thread([fd = in_pipe[1], &input] {
      for (std::size_t done = 0; done < input.size();) {
        ssize_t n = write(fd, input.data() + done, input.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the run has ended and left the rest unread
        done += static_cast<std::size_t>(n);
      }
      close(fd);
    });
  }
  // As long as the test held a write end itself, the reader would never come to the end of the
  // pipe.
  if (options.stdout_kind != Stdout::kClosed) close(out_pipe[1]);
  if (options.stdout_kind == Stdout::kPipe) out_reader = drain(out_pipe[0], result.out);
  close(err_pipe[1]);
  err_reader = drain(err_pipe[0], result.err);
  wait_bounded(pid, options.timeout_seconds, result);
  // The texts in result are complete only after these joins: the run can end while bytes are still
  // waiting in the pipes.
  if (writer.joinable()) writer.join();
  if (out_reader.joinable()) out_reader.join();
  if (err_reader.joinable()) err_reader.join();
  EXPECT_FALSE(result.timed_out) << binary << " ran past " << options.timeout_seconds << "s";
  return result;
}

double seconds_since(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond part may be negative and still adds up: from 1.9 s to 3.1 s gives 2 - 0.8 =
  // 1.2.
  return static_cast<double>(now.tv_sec - start.tv_sec) +
         static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Waits for the child, killing it once the time is up.
void wait_bounded(pid_t pid, int timeout_seconds, RunResult& result) {
  timespec start;
  // The monotonic clock keeps a change of the system time from cutting a run short or letting it
  // go on.
  clock_gettime(CLOCK_MONOTONIC, &start);
  int wstatus = 0;
  for (;;) {
    // With WNOHANG the result is 0 while the child still runs, and the loop sleeps 2 ms between
    // looks.
    if (waitpid(pid, &wstatus, WNOHANG) == pid) break;
    if (seconds_since(start) > timeout_seconds) {
      kill(pid, SIGKILL);
      // This wait may block, as SIGKILL cannot be caught; it collects the child and its status.
      waitpid(pid, &wstatus, 0);
      result.timed_out = true;
      break;
    }
    usleep(2000);
  }
  // Just one of the two tells how the run ended: an exit with 3 gives status 3 and signal 0, an
  // end by SIGTERM gives status -1 and that signal's number.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
}

std::string first_difference(const std::string& got, const std::string& want) {
  // Stops at the first unequal byte, or at the shorter length when one text begins with the other.
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  // Both excerpts start at most 80 bytes before the difference: for byte 200 they cover 120 to
  // 359. The start is never past the end of either text, so substr does not throw.
  std::size_t from = at > 80 ? at - 80 : 0;
  return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) +
         ", first difference at byte " + std::to_string(at) + "\n--- got:\n" +
         visible(got.substr(from, 240)) + "\n--- wanted:\n" + visible(want.substr(from, 240));
}

// Compares both ways, so that missing and extra names are both found. The failures do not end the
// test, and one call reports every difference.
void expect_files(const Sandbox& box, const Files& want) {
  Files got = box.snapshot();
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

namespace {

// Reports how an output differs from the one wanted: both whole when they are short,
// else around the first difference.
void expect_same(const char* what, const std::string& got, const std::string& want) {
  if (got == want) return;
  if (got.size() + want.size() < 16384) {
    ADD_FAILURE() << what << " differs\n--- got:\n"
                  << visible(got) << "\n--- wanted:\n"
                  << visible(want);
  } else {
    ADD_FAILURE() << what << " differs: " << first_difference(got, want);
  }
}

}  // namespace

void check(const std::string& binary, const Case& c) {
  SCOPED_TRACE(c.name);
  Sandbox box;
  for (const Entry& e : c.before) box.add(e);
  // Taken after the entries are made and before the run: a case that gives no files for afterwards
  // expects exactly this state again. The given flag keeps that apart from expecting an empty
  // directory.
  Files before = box.snapshot();
  RunResult r = box.run(binary, c.args, c.input, c.options);
  EXPECT_EQ(r.status, c.status);
  expect_same("standard output", r.out, c.out);
  expect_same("standard error", r.err, c.err);
  expect_files(box, c.after.given ? c.after.files : before);
}

// Offsets come from the form's field table; the values are the ones a new form must have.
Form::Form() : b_(kFormSize, '\0') {
  byte(form_field(FieldId::kSignature).offset, 19);
  const unsigned char series[] = {2, 3, 4, 5, 9, 10, 11, 12, 13, 14};
  // The array counts from 0 and series_color from 1: the first call gives series 1 colour 2, the
  // last gives series 10 colour 14.
  for (int k = 0; k < 10; ++k) series_color(k + 1, series[k]);
  background(1);
  border_text(15);
}

Form& Form::type(int t) {
  return byte(form_field(FieldId::kGraphType).offset, static_cast<unsigned char>(t));
}

// Puts a NUL after the text; bytes behind it keep what they held. The length is checked against
// the record and not against the field, so a text that is too long runs into the next field.
Form& Form::text(std::size_t offset, const std::string& text) {
  bytes(offset, text);
  return byte(offset + text.size(), 0);
}

// Slots and title numbers count from 1 here, while the field tables count from 0.
Form& Form::expr(int slot, const std::string& t) { return text(expr_field(slot - 1).offset, t); }
Form& Form::title(int n, const std::string& t) { return text(title_field(n - 1).offset, t); }

// Stores the low byte first: 300 is 0x012C and becomes 2C 01; -1 becomes FF FF.
Form& Form::word(std::size_t offset, int n) {
  byte(offset, static_cast<unsigned char>(n & 0xff));
  return byte(offset + 1, static_cast<unsigned char>((n >> 8) & 0xff));
}

Form& Form::y_count(int n) { return word(form_field(FieldId::kYCount).offset, n); }
Form& Form::explode_word(int n) { return word(form_field(FieldId::kExplodeWord).offset, n); }

Form& Form::background(int c) {
  return byte(form_field(FieldId::kBackground).offset, static_cast<unsigned char>(c));
}
Form& Form::border_text(int c) {
  return byte(form_field(FieldId::kBorderText).offset, static_cast<unsigned char>(c));
}
Form& Form::series_color(int k, int c) {
  return byte(series_color_field(k - 1).offset, static_cast<unsigned char>(c));
}

Form& Form::byte(std::size_t offset, unsigned char value) {
  // at() throws for an offset outside the record, so a wrong one fails the test instead of writing
  // elsewhere.
  b_.at(offset) = static_cast<char>(value);
  return *this;
}

Form& Form::bytes(std::size_t offset, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) b_.at(offset + i) = text[i];
  return *this;
}

// Builds the 705-byte form from a 768-byte record, which must be whole because the last byte read
// is 767. Record bytes 0-1 stay in place, 2-5 go to 6-9, and 78-767 go to 15-704; bytes 6-77 have
// no place in the old layout. The filler takes the gaps, its first four bytes at 2-5 and the next
// five at 10-14; where it is shorter, the zeros stay.
std::string old_layout(const std::string& record, const std::string& header_filler) {
  std::string old(705, '\0');
  old[0] = record[0];
  old[1] = record[1];
  for (std::size_t i = 0; i < 4 && i < header_filler.size(); ++i) old[2 + i] = header_filler[i];
  for (int i = 0; i < 4; ++i) old[6 + i] = record[2 + i];
  for (std::size_t i = 0; i < 5 && 4 + i < header_filler.size(); ++i) {
    old[10 + i] = header_filler[4 + i];
  }
  for (int i = 0; i < 690; ++i) old[15 + i] = record[78 + i];
  return old;
}

}  // namespace e2e
