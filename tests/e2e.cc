// The end-to-end runner: sandbox directories, running the binary, the case checker.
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

namespace e2e {

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes, mode_t mode) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  chmod(path.c_str(), mode);
}

void remove_tree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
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

void list_tree(const std::string& base, const std::string& rel,
               std::map<std::string, std::string>& out) {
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
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDWR);
  }
  return true;
}();

}  // namespace

Sandbox::Sandbox() {
  char tmpl[] = "/tmp/grfedit-e2e.XXXXXX";
  char* made = mkdtemp(tmpl);
  if (!made) abort();
  root_ = made;
  dir_ = root_ + "/run";
  mkdir(dir_.c_str(), 0755);
}

Sandbox::~Sandbox() { remove_tree(root_); }

void Sandbox::add(const Entry& entry) const {
  std::string path = dir_ + "/" + entry.path;
  switch (entry.kind) {
    case Entry::kFile:
      write_file(path, entry.bytes, entry.mode);
      break;
    case Entry::kDirectory:
      mkdir(path.c_str(), entry.mode);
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

std::map<std::string, std::string> Sandbox::snapshot() const {
  std::map<std::string, std::string> out;
  list_tree(dir_, "", out);
  return out;
}

RunResult Sandbox::run(const std::vector<std::string>& args, const std::string& input,
                       const RunOptions& options) const {
  std::string in_path = root_ + "/stdin";
  std::string out_path = root_ + "/stdout";
  write_file(in_path, input, 0600);
  write_file(out_path, "", 0600);

  int pipe_fds[2] = {-1, -1};
  if (options.stdin_kind == Stdin::kPipe && pipe(pipe_fds) != 0) abort();

  pid_t pid = fork();
  if (pid == 0) {
    // Whatever the tool ignores, it must ignore itself.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    if (chdir(dir_.c_str()) != 0) _exit(127);
    if (options.stdin_kind == Stdin::kFile) {
      int fd = open(in_path.c_str(), O_RDONLY);
      dup2(fd, 0);
      close(fd);
    } else if (options.stdin_kind == Stdin::kPipe) {
      dup2(pipe_fds[0], 0);
      close(pipe_fds[0]);
      close(pipe_fds[1]);
    } else {
      close(0);
    }
    if (options.stdout_kind == Stdout::kFile) {
      int fd = open(out_path.c_str(), O_WRONLY);
      dup2(fd, 1);
      close(fd);
    } else {
      close(1);
    }
    if (options.file_size_limit) {
      rlimit lim{*options.file_size_limit, *options.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    std::vector<char*> argv;
    std::string program = GRFEDIT_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }

  if (options.stdin_kind == Stdin::kPipe) {
    close(pipe_fds[0]);
    // The input is small enough for the pipe's buffer; a reader that stops early
    // must not stop the test.
    signal(SIGPIPE, SIG_IGN);
    std::size_t done = 0;
    while (done < input.size()) {
      ssize_t n = write(pipe_fds[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(pipe_fds[1]);
  }

  RunResult result;
  int wstatus = 0;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    pid_t r = waitpid(pid, &wstatus, WNOHANG);
    if (r == pid) break;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec > options.timeout_seconds) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      result.timed_out = true;
      break;
    }
    usleep(2000);
  }
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = read_file(out_path);
  return result;
}

void check(const Case& c) {
  SCOPED_TRACE(c.name);
  Sandbox box;
  for (const Entry& e : c.before) box.add(e);
  RunResult r = box.run(c.args, c.input);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, c.out) << "--- got:\n" << visible(r.out) << "\n--- wanted:\n" << visible(c.out);
  std::map<std::string, std::string> files = box.snapshot();
  for (const auto& [path, bytes] : c.after) {
    auto it = files.find(path);
    if (it == files.end()) {
      ADD_FAILURE() << path << " is missing afterwards";
    } else if (it->second != bytes) {
      std::size_t at = 0;
      while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at]) ++at;
      ADD_FAILURE() << path << " differs from byte " << at << " (size " << it->second.size()
                    << ", wanted " << bytes.size() << ")";
    }
  }
  for (const auto& [path, bytes] : files) {
    if (!c.after.count(path)) ADD_FAILURE() << path << " is there afterwards, unexpected";
  }
}

Form::Form() : b_(768, '\0') {
  b_[0] = 19;
  const unsigned char series[] = {2, 3, 4, 5, 9, 10, 11, 12, 13, 14};
  for (int k = 0; k < 10; ++k) b_[6 + k] = static_cast<char>(series[k]);
  b_[26] = 1;
  b_[27] = 15;
}

Form& Form::type(int t) { return byte(1, static_cast<unsigned char>(t)); }

Form& Form::expr(int slot, const std::string& text) {
  bytes(402 + 61 * (slot - 1), text);
  return byte(402 + 61 * (slot - 1) + text.size(), 0);
}

Form& Form::title(int n, const std::string& text) {
  bytes(78 + 81 * (n - 1), text);
  return byte(78 + 81 * (n - 1) + text.size(), 0);
}

Form& Form::y_count(int n) {
  byte(4, static_cast<unsigned char>(n & 0xff));
  return byte(5, static_cast<unsigned char>((n >> 8) & 0xff));
}

Form& Form::explode_word(int n) {
  byte(2, static_cast<unsigned char>(n & 0xff));
  return byte(3, static_cast<unsigned char>((n >> 8) & 0xff));
}

Form& Form::byte(std::size_t offset, unsigned char value) {
  b_.at(offset) = static_cast<char>(value);
  return *this;
}

Form& Form::bytes(std::size_t offset, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) b_.at(offset + i) = text[i];
  return *this;
}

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
