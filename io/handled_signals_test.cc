// What a file armed for removal becomes when it goes: removed only while its name still
// refers to it and, when asked, while it is still empty.
#include "io/handled_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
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

}  // namespace

}  // namespace io
