// Latin-1 bytes to UTF-8 and back, and what the way back refuses.
#include "grf/text_codec.h"

#include <gtest/gtest.h>

namespace grf {

namespace {

TEST(TextCodec, EveryByteRoundTripsThroughItsCodePoint) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string utf8 = latin1_to_utf8(all);
  EXPECT_EQ(utf8.size(), 128u + 2 * 128u);
  EXPECT_EQ(latin1_to_utf8("Caf\xE9"), "Caf\xC3\xA9");
  SingleByteText back = utf8_to_latin1(utf8);
  EXPECT_TRUE(back.ok);
  EXPECT_EQ(back.bytes, all);
}

TEST(TextCodec, RefusesWhatNoSingleByteHolds) {
  struct Case {
    const char* utf8;
    char32_t refused;
    std::size_t position;
  } cases[] = {
      {"ab\xC4\x80", 0x100, 2},             // U+0100, the first past Latin-1
      {"\xC3\xA9\xE2\x82\xAC", 0x20AC, 1},  // é then €
      {"x\xF0\x9F\x98\x80", 0x1F600, 1},
      {"\xC0\x80", 0xFFFD, 0},       // overlong NUL
      {"\xC3", 0xFFFD, 0},           // cut short
      {"\x80", 0xFFFD, 0},           // a stray continuation byte
      {"a\xED\xA0\x80", 0xFFFD, 1},  // a surrogate is malformed, not a code point
      {"\xE0\x82\x80", 0xFFFD, 0},   // U+0080, overlong
  };
  for (const Case& c : cases) {
    SingleByteText t = utf8_to_latin1(c.utf8);
    EXPECT_FALSE(t.ok) << c.utf8;
    EXPECT_EQ(t.refused, c.refused) << c.utf8;
    EXPECT_EQ(t.position, c.position) << c.utf8;
  }
}

}  // namespace

}  // namespace grf
