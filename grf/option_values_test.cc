// The values of an option are read back from its check.
#include "grf/option_values.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

namespace {

using grf::one_of;
using grf::one_of_values;

TEST(OptionValues, AreTheValuesItsCheckTakes) {
  CLI::App app;
  std::string mode;
  std::string other;
  std::string free;
  CLI::Option* checked = app.add_option("--mode", mode)->check(one_of({"auto", "always", "never"}));
  // A check of another kind does not count as a one_of check: its values come back empty, as they
  // do for an option with no check.
  CLI::Option* otherwise = app.add_option("--other", other)->check(CLI::NonNegativeNumber);
  CLI::Option* unchecked = app.add_option("--free", free);
  EXPECT_EQ(one_of_values(*checked), (std::vector<std::string>{"auto", "always", "never"}));
  EXPECT_EQ(one_of_values(*otherwise), std::vector<std::string>{});
  EXPECT_EQ(one_of_values(*unchecked), std::vector<std::string>{});

  // CLI11 takes a vector of arguments last first, so this is the command line "--mode never".
  app.parse(std::vector<std::string>{"never", "--mode"});
  EXPECT_EQ(mode, "never");
  // The check itself must refuse what the list read back leaves out.
  EXPECT_THROW(app.parse(std::vector<std::string>{"sometimes", "--mode"}), CLI::ValidationError);
}

}  // namespace
