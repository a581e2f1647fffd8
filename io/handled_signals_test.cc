// What a file armed for removal becomes when it goes: removed only while its name still
// refers to it and, when asked, while it is still empty; and the calls a signal makes
// before the run ends.
#include "io/handled_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace io {

namespace {

class RemovedOnSignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/grfedit-removal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    for (const char* name : {"/f", "/other"}) unlink((dir_ + name).c_str());
    rmdir(dir_.c_str());
  }
  // Makes the file with the bytes and arms removal for it.
  void make(const std::string& path, const std::string& bytes, RemovedOnSignal& removal,
            RemovedOnSignal::When when) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    HandledSignalsBlocked blocked;
    ASSERT_TRUE(removal.arm(path, st, when));
  }
  bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
  std::string dir_;
};

TEST_F(RemovedOnSignalTest, RemovesOnlyTheFileItWatchesAndOnlyAsAsked) {
  struct Case {
    const char* name;
    RemovedOnSignal::When when;
    std::string bytes;
    bool replaced;  // another file renamed over the name before the removal
    bool removed;
  };
  const Case cases[] = {
      {"an empty new file", RemovedOnSignal::When::kIfEmpty, "", false, true},
      {"a new file written meanwhile", RemovedOnSignal::When::kIfEmpty, "saved", false, false},
      {"a temporary file with its content", RemovedOnSignal::When::kAlways, "out", false, true},
      {"another file under the name", RemovedOnSignal::When::kAlways, "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/f";
    RemovedOnSignal removal;
    make(path, c.bytes, removal, c.when);
    if (c.replaced) {
      int fd = open((dir_ + "/other").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0);
      close(fd);
      ASSERT_EQ(rename((dir_ + "/other").c_str(), path.c_str()), 0);
    }
    removal.remove_now();
    EXPECT_EQ(exists(path), !c.removed);
    unlink(path.c_str());
  }
}

TEST_F(RemovedOnSignalTest, ADisarmedFileStays) {
  const std::string path = dir_ + "/f";
  RemovedOnSignal removal;
  make(path, "", removal, RemovedOnSignal::When::kAlways);
  removal.disarm();
  removal.remove_now();
  EXPECT_TRUE(exists(path));
}

// Writes the byte its argument points to on the pipe of the child below.
int call_pipe = -1;
void write_mark(void* mark) { (void)!write(call_pipe, mark, 1); }

TEST(CalledOnSignal, ASignalMakesTheArmedCallsThenEndsTheRun) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    call_pipe = fds[1];
    static char kept = 'k', dropped = 'd';
    CalledOnSignal first, second;
    if (!first.arm(write_mark, &kept) || !second.arm(write_mark, &dropped)) _exit(3);
    second.disarm();
    raise(SIGTERM);
    _exit(4);  // not reached: the signal ends the run
  }
  close(fds[1]);
  char got[8];
  ssize_t n = read(fds[0], got, sizeof got);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "k");
}

}  // namespace

}  // namespace io
