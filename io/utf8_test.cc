/*
 * Checks the UTF-8 functions against tables of byte strings, well-formed and broken, and against
 * their own encoder. A helper runs the decoder over a whole string and records each code point
 * with the bytes it took, so a test sees both the value and how far the position moved. The same
 * table also checks the sequence length at the start of each string. Whole-string validity and the
 * round trip through the encoder have tests of their own.
 */
#include "io/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace io {

namespace {

// Every code point decoded from the bytes, and how many bytes each took.
std::vector<std::pair<char32_t, std::size_t>> decoded(std::string_view bytes) {
  std::vector<std::pair<char32_t, std::size_t>> out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t at = i;
    char32_t code = utf8_decode(bytes, i);
    // The byte count tells a replaced byte (U+FFFD, 1) from a real U+FFFD in the text (U+FFFD, 3).
    out.push_back({code, i - at});
  }
  return out;
}

TEST(Utf8, DecodesWellFormedSequencesAndReadsEveryOtherByteAlone) {
  using Decoded = std::vector<std::pair<char32_t, std::size_t>>;
  const struct {
    const char* name;
    // The case with a NUL gives its length, because a string made from the bare literal would end
    // before the NUL.
    std::string bytes;
    Decoded want;
  } cases[] = {
      {"ASCII and NUL", std::string("a\0", 2), {{'a', 1}, {0, 1}}},
      {"two, three and four bytes",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       {{0xE9, 2}, {0x20AC, 3}, {0x1F600, 4}}},
      {"the highest code point", "\xF4\x8F\xBF\xBF", {{0x10FFFF, 4}}},
      {"a real U+FFFD", "\xEF\xBF\xBD", {{0xFFFD, 3}}},
      {"overlong",
       "\xC0\xAF\xE0\x80\xAF",
       {{0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}}},
      {"a surrogate", "\xED\xA0\x80", {{0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {{0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}, {0xFFFD, 1}}},
      {"cut short", "\xE2\x82", {{0xFFFD, 1}, {0xFFFD, 1}}},
      {"a stray continuation byte", "\x80z", {{0xFFFD, 1}, {'z', 1}}},
      {"a lead byte no sequence has", "\xFF", {{0xFFFD, 1}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decoded(c.bytes), c.want) << c.name;
    // The wanted length follows from the first decoded pair: a replacement that took one byte
    // means no sequence starts there, so 0.
    EXPECT_EQ(utf8_sequence_length(c.bytes),
              c.want[0].first == 0xFFFD && c.want[0].second == 1 ? 0u : c.want[0].second)
        << c.name;
  }
  EXPECT_EQ(utf8_sequence_length(""), 0u);
}

TEST(Utf8, TellsUtf8FromOtherBytes) {
  const struct {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"", true},
      {"abc", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC", true},
      {"\xEF\xBF\xBD", true},  // a real U+FFFD
      {"\xF0\x9F\x98\x80", true},
      {"caf\xE9", false},
      {"\xC3", false},
      {"\xC0\x80", false},  // overlong
      {"\xC0\xAF", false},
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xE2\x82", false},
      {"\xEF\xBF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_utf8(c.bytes), c.utf8) << c.bytes;
  static_assert(is_utf8("caf\xC3\xA9") && !is_utf8("caf\xE9"));
}

TEST(Utf8, EncodesWhatItDecodes) {
  // Both ends of each encoded length: up to 0x7F one byte, 0x7FF two, 0xFFFF three and 0x10FFFF
  // four.
  for (char32_t code : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    std::string bytes;
    append_utf8(bytes, code);
    std::size_t i = 0;
    EXPECT_EQ(utf8_decode(bytes, i), code) << static_cast<unsigned>(code);
    EXPECT_EQ(i, bytes.size()) << static_cast<unsigned>(code);
  }
}

}  // namespace

}  // namespace io
