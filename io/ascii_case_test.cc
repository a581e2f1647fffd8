#include "io/ascii_case.h"

#include <gtest/gtest.h>

namespace io {

namespace {

TEST(AsciiCase, OnlyLettersAToZFold) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Regress Line", "REGRESS line", true},
      {"", "", true},
      {"pie", "pie ", false},
      {"[\\]^_`", "{|}~\x7f@", false},  // 0x20 apart, but not letters
      {"\xE9", "\xC9", false},          // é and É in Latin-1: no byte past ASCII folds
      {"z", "Z", true},
      {"@", "`", false},
  };
  for (const auto& c : cases) EXPECT_EQ(same_without_case(c.a, c.b), c.same) << c.a << " " << c.b;
  EXPECT_EQ(ascii_upper('a'), 'A');
  EXPECT_EQ(ascii_upper('{'), '{');
  EXPECT_EQ(ascii_lower('Z'), 'z');
  EXPECT_EQ(ascii_lower('@'), '@');
}

}  // namespace

}  // namespace io
