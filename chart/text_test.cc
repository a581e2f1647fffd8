/*
 * Checks how text is cleaned, measured, shortened, fitted and boxed, each test standing alone.
 * Exact widths are asked for at size 2048, the font's units per em, where one font unit is one
 * picture unit. Shortened and fitted texts are instead measured again with text_width and held to
 * the width they were given, so those checks rest on text_width being right.
 */
#include "chart/text.h"

#include <gtest/gtest.h>

namespace chart {
namespace {

// Bad input is replaced byte by byte, so the three bytes of a surrogate give three U+FFFD. The
// text with a zero byte needs its length given, and its expected literal is split because the b
// would otherwise be read as part of the hex escape.
TEST(CleanText, ReplacesBadBytesAndControls) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\tb\nc\rd", "a b c d"},
      {std::string("a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
      {"\x7F\xC2\x85", "\x7F\xC2\x85"},                          // XML carries these
      {"\xE9t\xE9", "\xEF\xBF\xBDt\xEF\xBF\xBD"},                // Latin-1 bytes
      {"\xC3", "\xEF\xBF\xBD"},                                  // cut short
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_text(c.in), c.out) << c.in;
}

TEST(TextWidth, UsesTheFontsAdvanceWidths) {
  // DejaVu Sans: "M" 1767 units, "i" 569, space 651 of 2048; bold "M" 2038.
  EXPECT_DOUBLE_EQ(text_width("M", 2048), 1767);
  EXPECT_DOUBLE_EQ(text_width("Mi M", 2048), 1767 + 569 + 651 + 1767);
  EXPECT_DOUBLE_EQ(text_width("M", 2048, true), 2038);
  EXPECT_DOUBLE_EQ(text_width("", 12), 0);
  // Beyond the table: one em each.
  EXPECT_DOUBLE_EQ(text_width("\xF0\x9F\x98\x80", 10), 10);
  // U+00E9 is inside the table, so this asks only that its entry is filled.
  EXPECT_GT(text_width("\xC3\xA9", 10), 0);
}

TEST(Shorten, KeepsWhatFitsAndEndsWithAnEllipsis) {
  std::string text = "A rather long category label";
  EXPECT_EQ(shorten(text, 1000, 10), text);
  std::string cut = shorten(text, 60, 10);
  EXPECT_LE(text_width(cut, 10), 60);
  EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
  // Searching backwards from position 0 can match only there, so this asks that the kept part is a
  // start of the text.
  EXPECT_EQ(text.rfind(cut.substr(0, cut.size() - 3), 0), 0u);
  EXPECT_EQ(shorten(text, 2, 10), "");
  // Never cuts inside a character.
  std::string accents = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  // A cut inside a character would leave a lone lead byte, which clean_text would turn into
  // U+FFFD, and the two would differ.
  std::string short_accents = shorten(accents, 30, 10);
  EXPECT_EQ(clean_text(short_accents), short_accents);
}

TEST(FitText, ShrinksThenWrapsThenShortensWithinTheWidth) {
  struct Case {
    std::string text;
    double width;
    std::size_t lines;
    bool shrunk;
  } cases[] = {
      {"Short", 200, 1, false},
      {"Slightly too long for it", 120, 1, true},
      {"A title of many words that must be wrapped onto two lines", 200, 2, false},
      {std::string(80, 'W'), 100, 2, true},
      {"word " + std::string(200, 'x'), 100, 2, true},
  };
  // The last two cases hold unbroken runs too long for two lines even at size 7, so they reach the
  // fallback that shortens the last line.
  for (const Case& c : cases) {
    FittedText f = fit_text(c.text, c.width, 12, 7, 2);
    ASSERT_EQ(f.lines.size(), c.lines) << c.text;
    EXPECT_EQ(f.size < 12, c.shrunk) << c.text;
    EXPECT_GE(f.size, 7);
    for (const std::string& line : f.lines) EXPECT_LE(text_width(line, f.size), c.width) << line;
  }
  EXPECT_TRUE(fit_text("", 100, 12, 7, 2).lines.empty());
  EXPECT_TRUE(fit_text("x", 0, 12, 7, 2).lines.empty());
}

TEST(TextBox, FollowsTheAnchorAndTheTurn) {
  Text t{{100, 50}, "MM", 2048, Anchor::end, 0, false, false, {}};
  Box b = text_box(t);
  EXPECT_DOUBLE_EQ(b.right, 100);
  EXPECT_DOUBLE_EQ(b.left, 100 - 2 * 1767);
  EXPECT_NEAR(b.top, 50 - 1901, 1e-9);
  EXPECT_NEAR(b.bottom, 50 + 483, 1e-9);
  t.rotation = -90;  // reads upwards: the end of the text at the anchor, the rest below
  b = text_box(t);
  // The cosine of the turn comes out near zero, not at it, hence the tolerance. The ascent now
  // points left and the descent right.
  EXPECT_NEAR(b.top, 50, 1e-9);
  EXPECT_NEAR(b.bottom, 50 + 2 * 1767, 1e-9);
  EXPECT_NEAR(b.left, 100 - 1901, 1e-9);
  EXPECT_NEAR(b.right, 100 + 483, 1e-9);
}

}  // namespace
}  // namespace chart
