// What a terminal is sent for every byte of a stored text, and for echoed input.
#include "grf/display_text.h"

#include <gtest/gtest.h>

namespace grf {

namespace {

// Zero is left out of the loop's string and tested at the end, where an explicit length of 3
// carries it past the point at which a plain literal would stop.
TEST(DisplayText, EscapesEveryControlByteAndMapsLatin1ToUtf8) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  std::string shown = display_text(all);
  std::string want;
  char escaped[8];
  for (int c = 1; c < 256; ++c) {
    if (c == '\\') {
      want += "\\\\";
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      want += escaped;
    } else if (c < 0x80) {
      want += static_cast<char>(c);
    } else {
      // Two-byte UTF-8: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9, the pair the Caf case
      // below spells out.
      want += static_cast<char>(0xC0 | (c >> 6));
      want += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  EXPECT_EQ(shown, want);
  EXPECT_EQ(display_text("\x1b[31m\x9b"), "\\x1b[31m\\x9b");
  EXPECT_EQ(display_text("Caf\xE9"), "Caf\xC3\xA9");
  EXPECT_EQ(display_text(std::string("a\0b", 3)), "a\\x00b");
}

TEST(DisplayName, KeepsWellFormedUtf8AndEscapesTheRest) {
  // The literal with \x07 is split before its b because a hex escape takes in every hex digit that
  // follows, and b is one.
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"SALES.GRF", "SALES.GRF"},
      {"caf\xC3\xA9/\xE2\x82\xAC.GRF", "caf\xC3\xA9/\xE2\x82\xAC.GRF"},
      {"\xF0\x9F\x93\x88", "\xF0\x9F\x93\x88"},
      {"a\x1b]0;x\x07"
       "b",
       "a\\x1b]0;x\\x07b"},
      {"back\\slash\x7f", "back\\\\slash\\x7f"},
      {"c1 \xC2\x9B \xC2\x80 nbsp \xC2\xA0", "c1 \\xc2\\x9b \\xc2\\x80 nbsp \xC2\xA0"},
      {"latin1 \xE9 \x9B", "latin1 \\xe9 \\x9b"},
      {"overlong \xC0\xAF \xE0\x80\xAF", "overlong \\xc0\\xaf \\xe0\\x80\\xaf"},
      {"surrogate \xED\xA0\x80", "surrogate \\xed\\xa0\\x80"},
      {"cut \xE2\x82", "cut \\xe2\\x82"},
      {"rlo \xE2\x80\xAE lre \xE2\x80\xAA", "rlo \\xe2\\x80\\xae lre \\xe2\\x80\\xaa"},
      {"lri \xE2\x81\xA6 pdi \xE2\x81\xA9", "lri \\xe2\\x81\\xa6 pdi \\xe2\\x81\\xa9"},
      {"kept \xE2\x80\xA9 \xE2\x80\xAF \xE2\x81\xA5 \xE2\x81\xAA",
       "kept \xE2\x80\xA9 \xE2\x80\xAF \xE2\x81\xA5 \xE2\x81\xAA"},
  };
  for (const auto& c : cases) EXPECT_EQ(display_name(c.name), c.shown) << c.name;
}

TEST(EchoPrefix, CutsAndEscapesEverythingOutsidePrintableAscii) {
  EXPECT_EQ(echo_prefix("short"), "short");
  // The default limit of 40 is inclusive: 41 bytes are cut, 40 are not.
  EXPECT_EQ(echo_prefix(std::string(41, 'x')), std::string(40, 'x') + "...");
  EXPECT_EQ(echo_prefix(std::string(40, 'x')), std::string(40, 'x'));
  // The limit counts input bytes, not shown ones: the first three of four bytes become twelve
  // characters, and the backslash is what the dots stand for.
  EXPECT_EQ(echo_prefix("\x1b\xC3\xA9\\", 3), "\\x1b\\xc3\\xa9...");
}

}  // namespace

}  // namespace grf
