// Replays the fuzz targets' seed corpora and every finding kept as a regression case
// through the same checks, in the ordinary test suite.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.h"

namespace {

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
  static void SetUpTestSuite() { make_scratch_directory(); }
};

TEST_F(Corpus, FormReaderHolds) { replay("form_reader", check_form_reader); }
TEST_F(Corpus, DialogueHolds) { replay("dialogue", check_dialogue); }

}  // namespace
