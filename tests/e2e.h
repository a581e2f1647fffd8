// Running a built binary (the editor or grf) in a fresh directory and comparing what a
// user sees: the bytes on standard output and standard error, the exit status and the
// bytes of every file afterwards.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <time.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Something in the run's directory, by path relative to it.
struct Entry {
  std::string path;
  std::string bytes;  // a regular file's contents
  mode_t mode = 0644;
  enum Kind { kFile, kDirectory, kSymlink, kFifo } kind = kFile;
  std::string target;  // a symlink's target
};

inline Entry file(std::string path, std::string bytes, mode_t mode = 0644) {
  return Entry{std::move(path), std::move(bytes), mode, Entry::kFile, {}};
}
inline Entry directory(std::string path, mode_t mode = 0755) {
  return Entry{std::move(path), {}, mode, Entry::kDirectory, {}};
}
inline Entry symlink(std::string path, std::string target) {
  return Entry{std::move(path), {}, 0777, Entry::kSymlink, std::move(target)};
}
inline Entry fifo(std::string path) { return Entry{std::move(path), {}, 0644, Entry::kFifo, {}}; }

// How standard input is given to the run: the input string through a regular file or a
// pipe (fed while the run goes on), or no input at all in one of several forms; kShared
// hands the run RunOptions::shared_stdin, as a shell gives one input to runs in turn.
enum class Stdin { kFile, kPipe, kClosed, kDevNull, kDirectory, kShared };
// Standard output is captured through a pipe (so a file-size limit binds the form's file
// alone), closed, or a pipe whose reader is gone before the run starts.
enum class Stdout { kPipe, kClosed, kBrokenPipe };

struct RunOptions {
  Stdin stdin_kind = Stdin::kFile;
  Stdout stdout_kind = Stdout::kPipe;
  std::optional<rlim_t> file_size_limit = {};  // RLIMIT_FSIZE for the run
  int timeout_seconds = 30;
  int shared_stdin = -1;  // for Stdin::kShared
  // Changes to the run's environment, applied in turn to the test's own: "NAME=VALUE" sets
  // a variable, "NAME" removes it. Runs may go on from several threads at once.
  std::vector<std::string> env = {};
  // Called with the run's process id once it has started, while it runs.
  std::function<void(pid_t)> on_start = {};
};

struct RunResult {
  std::string out = {};
  std::string err = {};
  int status = -1;  // exit status, or -1 when the run did not exit normally
  int signal = 0;   // the signal that ended the run, or 0
  bool timed_out = false;
};

// The binaries under test, by the paths the build gives them.
#ifdef GRFEDIT_BINARY
inline const std::string kEditor = GRFEDIT_BINARY;
#endif
#ifdef GRF_BINARY
inline const std::string kGrf = GRF_BINARY;
#endif

// Entries of a directory, path to bytes (see Sandbox::snapshot()).
using Files = std::map<std::string, std::string>;

// A fresh temporary directory, removed with everything in it at the end.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& dir() const { return dir_; }
  void add(const Entry& entry) const;
  // Every regular file under the directory (recursively), path to bytes; symlinks and
  // other entries are listed with the bytes "<symlink>", "<dir>", "<fifo>", "<socket>".
  Files snapshot() const;
  // Runs `binary` in the directory, with umask 022, the arguments (argv[1] onward) and
  // input; standard error is captured through a pipe. A run that outlasts its time is
  // killed and reported through GoogleTest.
  RunResult run(const std::string& binary, const std::vector<std::string>& args,
                const std::string& input, const RunOptions& options = {}) const;

 private:
  std::string root_;
  std::string dir_;
};

// What a case leaves in the directory: `{{path, bytes}, ...}` lists every entry afterwards
// (see snapshot(); `Files{}` for none); left out, the directory must be as it was before.
struct After {
  After() = default;
  After(std::initializer_list<Files::value_type> files) : given(true), files(files) {}
  After(Files files) : given(true), files(std::move(files)) {}
  bool given = false;
  Files files;
};

// One row of a table: a run and everything it must leave behind.
struct Case {
  std::string name = {};
  std::vector<std::string> args = {};
  std::string input = {};
  std::vector<Entry> before = {};
  std::string out = {};
  std::string err = {};
  int status = 0;
  After after = {};
  RunOptions options = {};
};

// Runs a case of `binary` and reports every difference through GoogleTest.
void check(const std::string& binary, const Case& c);

// Reports through GoogleTest how the directory differs from `want` (see snapshot()).
void expect_files(const Sandbox& box, const Files& want);

// Waits for a child, killing it once the time is up; sets status and timed_out.
void wait_bounded(pid_t pid, int timeout_seconds, RunResult& result);
double seconds_since(const timespec& start);

// Where two byte strings first differ, with a little of both sides around it.
std::string first_difference(const std::string& got, const std::string& want);

// The bytes of a form, built field by field. Starts as a new form: zeros, the signature
// 19 and the default colours, graph type 0.
class Form {
 public:
  Form();
  Form& type(int t);
  Form& expr(int slot, const std::string& text);  // slot 1..6, text and one NUL
  Form& title(int n, const std::string& text);    // 1 page, 2 footnote, 3 x, 4 y
  Form& y_count(int n);
  Form& explode_word(int n);
  Form& byte(std::size_t offset, unsigned char value);
  Form& bytes(std::size_t offset, const std::string& text);  // raw, no terminator added
  Form& background(int c);
  Form& border_text(int c);
  Form& series_color(int k, int c);  // series or slice k, 1..10
  const std::string& str() const { return b_; }
  operator std::string() const { return b_; }

 private:
  Form& text(std::size_t offset, const std::string& text);
  Form& word(std::size_t offset, int n);
  std::string b_;
};

// The 705-byte layout of an old form built from a current record: its signature and
// type, the two words at 6..9 and the texts from offset 15.
std::string old_layout(const std::string& record, const std::string& header_filler = "");

}  // namespace e2e
