// What a terminal is sent for every byte of a stored text, and for echoed input.
#include "grf/display_text.h"

#include <gtest/gtest.h>

namespace {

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
      want += static_cast<char>(0xC0 | (c >> 6));
      want += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  EXPECT_EQ(shown, want);
  EXPECT_EQ(display_text("\x1b[31m\x9b"), "\\x1b[31m\\x9b");
  EXPECT_EQ(display_text("Caf\xE9"), "Caf\xC3\xA9");
  EXPECT_EQ(display_text(std::string("a\0b", 3)), "a\\x00b");
}

TEST(EchoPrefix, CutsAndEscapesEverythingOutsidePrintableAscii) {
  EXPECT_EQ(echo_prefix("short"), "short");
  EXPECT_EQ(echo_prefix(std::string(41, 'x')), std::string(40, 'x') + "...");
  EXPECT_EQ(echo_prefix(std::string(40, 'x')), std::string(40, 'x'));
  EXPECT_EQ(echo_prefix("\x1b\xC3\xA9\\", 3), "\\x1b\\xc3\\xa9...");
}

}  // namespace
