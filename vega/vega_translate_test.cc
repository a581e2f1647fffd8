// The translation into Vega's expression language: what cannot be said exactly is
// refused with its name, the steps grow with the expression and not faster, and what the
// steps rely on is reported. (That the steps compute grf data's values is checked by
// running them in Vega: tests/vega.)
#include "vega/vega_translate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using data::Expression;
using data::ExpressionProblem;

namespace vega {

namespace {

const std::vector<std::string> kColumns = {"A", "B", "T", "a.b"};

bool translate(const std::string& text, VegaTranslation& out, std::string& error) {
  Expression e;
  ExpressionProblem p;
  EXPECT_TRUE(e.compile(text, kColumns, p)) << text << ": " << p.message;
  return translate_to_vega(e, kColumns, "y1", out, error);
}

TEST(VegaTranslate, RefusesWhatVegaCannotComputeExactlyNamingIt) {
  struct Case {
    std::string expression;
    std::string error;
  };
  const Case cases[] = {
      {"A ^ 2",
       "the power operator ^ cannot be translated: JavaScript's pow and the C "
       "library's round some results differently"},
      {"1 + A ** B",
       "the power operator ^ cannot be translated: JavaScript's pow and the C "
       "library's round some results differently"},
      {"STR(A, 2)",
       "STR with decimals cannot be translated: Vega's format rounds halves and "
       "writes minus signs differently"},
      {"ROUND(A, B)",
       "ROUND with decimals other than a number written in the expression cannot be translated"},
      {"T = '\xE9'", "the text '\xE9' is not UTF-8, and Vega compares only UTF-8 texts as bytes"},
  };
  for (const Case& c : cases) {
    VegaTranslation out;
    std::string error;
    EXPECT_FALSE(translate(c.expression, out, error)) << c.expression;
    EXPECT_EQ(error, c.error) << c.expression;
  }
}

TEST(VegaTranslate, StepsGrowLinearlyWithTheExpression) {
  // Each operand is a field of its own step, never written out again: a deep expression
  // costs steps of bounded size.
  std::string deep = "A";
  for (int i = 0; i < 60; ++i) deep = "(" + deep + " + B * A)";
  VegaTranslation out;
  std::string error;
  ASSERT_TRUE(translate(deep, out, error)) << error;
  std::size_t longest = 0;
  for (const VegaStep& s : out.steps) longest = std::max(longest, s.expression.size());
  EXPECT_LT(longest, 1000u);
  EXPECT_LT(out.steps.size(), 60u * 6);
}

TEST(VegaTranslate, ResultIsTheLastFieldAndColumnsAreReadByName) {
  VegaTranslation out;
  std::string error;
  ASSERT_TRUE(translate("`a.b`", out, error)) << error;
  ASSERT_EQ(out.steps.size(), 1u);
  EXPECT_EQ(out.result, "y1_0");
  // A dot in a column name is no path: the field is read whole.
  EXPECT_NE(out.steps[0].expression.find("datum[\"a.b\"]"), std::string::npos);

  ASSERT_TRUE(translate("7", out, error)) << error;
  ASSERT_EQ(out.steps.size(), 1u);
  EXPECT_EQ(out.steps[0].expression, "7");
}

TEST(VegaTranslate, ReportsWhatItReliesOnAboutTexts) {
  struct Case {
    std::string expression;
    bool byte_positions;
    bool text_order;
  };
  const Case cases[] = {
      {"A + B", false, false},       {"LEFT(T, 2)", true, false},
      {"SUBSTR(T, 2)", true, false}, {"RIGHT(T, 1) = 'x'", true, false},
      {"T < 'b'", false, true},      {"A < B", false, true},
      {"1 < 2", false, false},       {"T = 'b'", false, false},
  };
  for (const Case& c : cases) {
    VegaTranslation out;
    std::string error;
    ASSERT_TRUE(translate(c.expression, out, error)) << c.expression << ": " << error;
    EXPECT_EQ(out.byte_positions, c.byte_positions) << c.expression;
    EXPECT_EQ(out.text_order, c.text_order) << c.expression;
  }
}

}  // namespace

}  // namespace vega
