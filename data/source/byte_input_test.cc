// A descriptor's reads under a deadline: a pipe that gives nothing stops at the deadline,
// bytes that are there are read at once, and a regular file is read as it is.
#include "data/source/byte_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>

namespace {

using data::Deadline;
using data::FdInput;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(FdInput, APipeWithoutBytesStopsAtTheDeadline) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  FdInput input(ends[0], Deadline::after_seconds(0.2));
  char buffer[16];
  std::string error;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(input.read(buffer, sizeof buffer, error), -1);
  double seconds = seconds_since(start);
  EXPECT_EQ(error, "stopped, the run took longer than --timeout 0.2 s");
  EXPECT_GE(seconds, 0.2);
  EXPECT_LT(seconds, 1);
  // Bytes written before the deadline are read; the writer's end closed is the end.
  FdInput again(ends[0], Deadline::after_seconds(5));
  ASSERT_EQ(write(ends[1], "ab", 2), 2);
  EXPECT_EQ(again.read(buffer, sizeof buffer, error), 2);
  close(ends[1]);
  EXPECT_EQ(again.read(buffer, sizeof buffer, error), 0);
  close(ends[0]);
}

TEST(FdInput, ARegularFileIsReadPastTheDeadline) {
  char name[] = "/tmp/grf-fd-input-XXXXXX";
  int fd = mkostemp(name, O_CLOEXEC);
  ASSERT_GE(fd, 0);
  unlink(name);
  ASSERT_EQ(write(fd, "abc", 3), 3);
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  Deadline passed = Deadline::after_seconds(1e-9);
  while (!passed.passed()) {
  }
  FdInput input(fd, passed);
  char buffer[16];
  std::string error;
  EXPECT_EQ(input.read(buffer, sizeof buffer, error), 3);
  EXPECT_EQ(error, "");
  close(fd);
}

}  // namespace
