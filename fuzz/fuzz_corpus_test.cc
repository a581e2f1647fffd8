// Replays the fuzz targets' seed corpora and every finding kept as a regression case
// through the same checks, in the ordinary test suite.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/chart_checks.h"
#include "fuzz/fuzz_checks.h"
#ifdef GRF_JSON_CHECKS
#include "fuzz/json_checks.h"

using grf::check_json_input;
#endif
#ifdef GRFEDIT_DATA_CORPUS
#include "fuzz/data_checks.h"

using data::check_data;
#endif

using chart::check_chart_layout;
using editor::check_dialogue;
using editor::check_form_reader;
using editor::make_scratch_directory;

namespace {

// A directory that cannot be opened gives an empty list, which replay turns into a failure.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> paths;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') paths.push_back(dir + "/" + e->d_name);
    }
    closedir(d);
  }
  return paths;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using Check = std::string (*)(const std::uint8_t*, std::size_t);

// Each file gets its own EXPECT, so one bad case does not hide those after it, and the path in the
// message tells which one failed.
void replay(const std::string& target, Check check) {
  std::vector<std::string> paths = files_in(std::string(GRFEDIT_CORPUS_DIR) + "/" + target);
  ASSERT_FALSE(paths.empty()) << "no corpus for " << target;
  for (const std::string& path : paths) {
    std::string bytes = contents(path);
    EXPECT_EQ(check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "") << path;
  }
}

class Corpus : public ::testing::Test {
 protected:
  // Runs once, before the suite's first test, which suits a function to be called once; the form
  // reader and dialogue checks keep their file there.
  static void SetUpTestSuite() { make_scratch_directory(); }
};

TEST_F(Corpus, FormReaderHolds) { replay("form_reader", check_form_reader); }
TEST_F(Corpus, DialogueHolds) { replay("dialogue", check_dialogue); }
#ifdef GRF_JSON_CHECKS
TEST_F(Corpus, JsonHolds) { replay("json", check_json_input); }
#endif
#ifdef GRFEDIT_DATA_CORPUS
TEST_F(Corpus, DataHolds) { replay("data", check_data); }
#endif
TEST_F(Corpus, ChartLayoutHolds) { replay("chart_layout", check_chart_layout); }

// A process that made the scratch directory and ran a check in it leaves nothing behind.
TEST(ScratchDirectory, RemovedAtExit) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::fflush(nullptr);  // the child must not write out the parent's buffered output again
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ends[0]);
    // The child inherits the parent's globals and exit handlers. This call points the globals at a
    // directory of the child's own, so an inherited handler does not remove the parent's.
    std::string dir = make_scratch_directory();
    std::string bytes = contents(std::string(GRFEDIT_CORPUS_DIR) + "/form_reader/line_graph");
    check_form_reader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // _exit skips the exit handlers, and status 2 fails the parent's assertion.
    if (write(ends[1], dir.data(), dir.size()) != static_cast<ssize_t>(dir.size())) _exit(2);
    // exit, not _exit: it runs the handler that removes the directory, which is what this test is
    // about.
    exit(0);
  }
  // With its own write end still open, the parent's read would wait forever if the child died
  // before writing.
  close(ends[1]);
  char dir[256];
  ssize_t n = read(ends[0], dir, sizeof dir);
  close(ends[0]);
  int status = 0;
  // The removal happens while the child exits, so the stat below has meaning only after this wait.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(n, 0);
  struct stat st;
  EXPECT_NE(stat(std::string(dir, n).c_str(), &st), 0) << std::string(dir, n) << " was left";
}

}  // namespace
