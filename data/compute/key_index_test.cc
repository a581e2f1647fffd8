#include "data/compute/key_index.h"

#include <gtest/gtest.h>

#include <string>

namespace data {
namespace {

// Keys are numbered in the order they first come, through every growth of the table, and
// found again by their bytes (a key that is a prefix of another is another key).
TEST(KeyIndex, NumbersKeysInTheOrderTheyFirstCome) {
  KeyIndex<std::string> index;
  for (int round = 0; round < 2; ++round) {
    for (int k = 0; k < 5000; ++k) {
      std::string key = "k" + std::to_string(k * 7919 % 5000);
      ASSERT_EQ(index.find_or_add(key), static_cast<std::size_t>(k)) << key;
    }
  }
  EXPECT_EQ(index.size(), 5000u);
  EXPECT_EQ(index.keys()[1], "k2919");  // 7919 % 5000
  EXPECT_EQ(index.find_or_add("k"), 5000u);
  EXPECT_EQ(index.find_or_add(""), 5001u);
  index.clear();
  EXPECT_EQ(index.find_or_add("k1"), 0u);
}

TEST(KeyIndex, TellsNumbersApart) {
  KeyIndex<double> index;
  const double keys[] = {0.0, 1.0, 0.5, 1e300, -1.0, 4503599627370496.0, 4503599627370497.0};
  for (int round = 0; round < 2; ++round) {
    for (std::size_t k = 0; k < std::size(keys); ++k) EXPECT_EQ(index.find_or_add(keys[k]), k);
  }
}

}  // namespace
}  // namespace data
