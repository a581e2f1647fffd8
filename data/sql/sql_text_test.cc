// Texts written into SQL: printable ASCII and well-formed UTF-8 letters, every control
// character escaped.
#include "data/sql/sql_text.h"

#include <gtest/gtest.h>

namespace data {

namespace {

TEST(SqlText, EscapesQuotesBackslashesAndEveryControlCharacter) {
  const struct {
    std::string text, escapes;
  } cases[] = {
      {"plain", "plain"},
      {"it's a\\b", "it\\'s a\\\\b"},
      {"\x1b]0;t\x07\r\n\t\x7f", "\\x1B]0;t\\x07\\x0D\\x0A\\x09\\x7F"},
      {"c1 \xC2\x9B rlo \xE2\x80\xAE pdi \xE2\x81\xA9", "c1 \\u009B rlo \\u202E pdi \\u2069"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x88", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x88"},
      {"stray \x9B", "stray \\x9B"},
  };
  for (const auto& c : cases) EXPECT_EQ(sql_text_escapes(c.text), c.escapes) << c.text;
}

// In the last case the letter's second byte, 0x83, would be a control code if read alone; it must
// come out unchanged, which shows that names are read by character.
TEST(SqlIdentifier, QuotesAndEscapesOnlyWhenAControlCharacterIsThere) {
  const struct {
    std::string name, sql;
  } cases[] = {
      {"sales", "\"sales\""},
      {"say \"hi\" \\ caf\xC3\xA9", "\"say \"\"hi\"\" \\ caf\xC3\xA9\""},
      {"a\x1b[31m\\b\"", "U&\"a\\001B[31m\\\\b\"\"\""},
      {"\xC3\x83 \xE2\x80\xAE", "U&\"\xC3\x83 \\202E\""},
  };
  // EXPECT_EQ goes on after a failure, and the name printed tells which case it was.
  for (const auto& c : cases) EXPECT_EQ(sql_identifier(c.name), c.sql) << c.name;
}

}  // namespace

}  // namespace data
