// The conversions every value goes through: which texts are numbers, how numbers show
// as texts, and which values count as true.
#include "data/value.h"

#include <gtest/gtest.h>

#include <limits>

namespace data {

namespace {

// Goes through the inline text_to_number, so the cases cover both the texts its first-byte test
// turns away ("abc", "\n1") and those only the full parse refuses ("1e", "1 2").
TEST(TextToNumber, TakesDecimalNumbersOnly) {
  struct Case {
    std::string_view text;
    bool converts;
    double number;
  };
  const Case cases[] = {
      {"12", true, 12},    {"-1.5", true, -1.5}, {"+2", true, 2},      {"1.", true, 1},
      {".5", true, 0.5},   {"1e3", true, 1000},  {"1E-2", true, 0.01}, {" \t7 \t", true, 7},
      {"007", true, 7},    {"1e-400", true, 0},  {"", false, 0},       {" ", false, 0},
      {".", false, 0},     {"1,234", false, 0},  {"abc", false, 0},    {"inf", false, 0},
      {"-inf", false, 0},  {"nan", false, 0},    {"0x10", false, 0},   {"1e", false, 0},
      {"1e400", false, 0}, {"--1", false, 0},    {"+-1", false, 0},    {"1 2", false, 0},
      {"\n1", false, 0},   {"1\r", false, 0},    {"- 1", false, 0},
  };
  for (const Case& c : cases) {
    // No case expects -99, so a conversion that returns true without storing its number fails the
    // second check.
    double n = -99;
    EXPECT_EQ(text_to_number(c.text, n), c.converts) << "\"" << c.text << "\"";
    // For a text that does not convert, the 0 in the table is only a filler and is not compared.
    if (c.converts) {
      EXPECT_EQ(n, c.number) << "\"" << c.text << "\"";
    }
  }
}

TEST(NumberText, IsShortestWithoutExponentInTheMiddleRange) {
  struct Case {
    double number;
    std::string_view text;
  };
  // The pairs around each bound pin the change of form: 1e-6 is still written out and 1e-7 is not,
  // 999999999999999 is and 1e15 is not. The sum 0.1 + 0.2 needs all 17 digits to read back as the
  // same double.
  const Case cases[] = {
      {3, "3"},
      {0.1, "0.1"},
      {1234.5, "1234.5"},
      {-0.0, "0"},
      {0, "0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-6, "0.000001"},
      {1e-7, "1e-07"},
      {999999999999999, "999999999999999"},
      {1e15, "1e+15"},
      {1e20, "1e+20"},
      {-2.5e-10, "-2.5e-10"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
  };
  for (const Case& c : cases) EXPECT_EQ(number_text(c.number), c.text) << c.text;
}

// Text takes both routes to true, as a word and as a number: "2" is true by its value, " 0.0 " is
// false because it converts to 0.
TEST(ValueTruth, FollowsTheKindOfTheValue) {
  struct Case {
    Value value;
    bool truth;
  };
  const Case cases[] = {
      {Value::of_logical(true), true},  {Value::of_logical(false), false},
      {Value::of_number(2), true},      {Value::of_number(0), false},
      {Value::of_text("T"), true},      {Value::of_text("true"), true},
      {Value::of_text("y"), true},      {Value::of_text("Yes"), true},
      {Value::of_text(" yes"), false},  {Value::of_text("no"), false},
      {Value::of_text("F"), false},     {Value::of_text("2"), true},
      {Value::of_text(" 0.0 "), false}, {Value::of_text(""), false},
  };
  for (const Case& c : cases) {
    char buffer[kNumberTextSize];
    // value_text only labels a failed case. It has no text for a missing value, so such a case
    // would fail without a name.
    EXPECT_EQ(value_truth(c.value), c.truth) << value_text(c.value, buffer);
  }
}

}  // namespace

}  // namespace data
