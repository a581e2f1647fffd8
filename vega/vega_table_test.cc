// What Vega reads otherwise, as a table of CSV inputs and the place said: each case read
// whole and a byte at a time into a small block, so that the facts hold wherever a read
// or a block ends.
#include "vega/vega_table.h"

#include <gtest/gtest.h>

#include <string>

using data::CsvReader;
using data::StringInput;

namespace vega {

namespace {

// The flags and the separator have defaults, so a row of the table gives them only where it needs
// them. They are positional: the case with tabs has to write both flags to reach the separator.
struct Case {
  std::string name;
  std::string input;
  std::string said;  // empty: Vega reads it as grf data does
  bool byte_positions = false, text_order = false;
  char separator = ',';
};

// Inputs are written as bytes, with escapes for what is not ASCII. The byte-order mark stands in a
// literal of its own because a hex escape takes every hex digit that follows, and the A of the
// header would become part of it. Cases with two faults pin which one is said, and the last ones
// pin the flags: the same four-byte character gives another text when text_order is set.
const Case kCases[] = {
    {"plain, CRLF, quotes", "A,B\r\n\"x,\"\"y\",1\r\n\"l1\nl2\",\"a\rb\"\r\n", ""},
    {"not ASCII, which is UTF-8", "A,B\n\xC3\xA9t\xC3\xA9,\xF0\x9F\x98\x80\n", ""},
    {"a byte-order mark",
     "\xEF\xBB\xBF"
     "A,B\n1,2\n",
     "line 1: a byte-order mark, which Vega reads as part of the first name"},
    {"a character that starts like a mark", "\xEF\xAC\x80,B\n1,2\n", ""},
    {"a bare CR", "A,B\n1,2\r3,4\n",
     "line 2: a carriage return without a line feed, which Vega reads as a line end"},
    {"a bare CR after a quote", "A,B\n\"1\"\r3,4\n",
     "line 2: a carriage return without a line feed, which Vega reads as a line end"},
    {"a CR at the very end", "A,B\n1,2\r",
     "line 2: a carriage return without a line feed, which Vega reads as a line end"},
    {"an empty line", "A,B\n1,2\n\n3,4\n", "line 3: an empty line, which Vega reads as a row"},
    {"an empty line at the end", "A,B\n1,2\n\r\n",
     "line 3: an empty line, which Vega reads as a row"},
    {"a CR at a line's start", "A,B\n\rx,2\n", "line 2: an empty line, which Vega reads as a row"},
    {"an empty line before the header", "\nA,B\n",
     "line 1: an empty line, which Vega reads as a row"},
    {"a ragged row", "A,B\n1,2\n3\n",
     "line 3: the row has 1 fields, the header 2; Vega would fill or drop them"},
    {"a ragged row named by its last line", "A,B\n\"x\ny\"\n",
     "line 3: the row has 1 fields, the header 2; Vega would fill or drop them"},
    {"text after a closing quote", "A,B\n\"1\"x,2\n",
     "line 2: text after a closing quote, which Vega reads differently"},
    {"bytes that are not UTF-8", "A,B\n\xE9,2\n",
     "line 2: bytes that are not UTF-8, which Vega would read differently"},
    {"a surrogate", "A\n\xED\xA0\x80\n",
     "line 2: bytes that are not UTF-8, which Vega would read differently"},
    {"a character cut by the line end", "A\n\"\xC3\nx\"\n",
     "line 2: bytes that are not UTF-8, which Vega would read differently"},
    {"a character cut by the end", "A\nx\n\xE2\x82",
     "line 3: bytes that are not UTF-8, which Vega would read differently"},
    {"not UTF-8 inside an unclosed quote", "A\n\"x\n\xFF",
     "line 3: bytes that are not UTF-8, which Vega would read differently"},
    {"an unclosed quote", "A\n1\n\"abc\ndef\n", "line 3: a quoted field is not closed"},
    // What the steps rely on: only when they do.
    {"not ASCII, counted in bytes", "T\nabc\n\xC3\xA9\n",
     "line 3: text that is not ASCII, where LEFT, RIGHT and SUBSTR count bytes and Vega "
     "counts characters",
     true},
    {"beyond U+FFFF, compared", "T\nabc\n\xF0\x9F\x98\x80\n",
     "line 3: a character beyond U+FFFF, which Vega orders differently from its bytes in "
     "comparisons",
     true, true},
    {"beyond U+FFFF, counted", "T\nabc\n\xF0\x9F\x98\x80\n",
     "line 3: text that is not ASCII, where LEFT, RIGHT and SUBSTR count bytes and Vega "
     "counts characters",
     true},
    // The first in the table is said; at one byte, what Vega would see first.
    {"an empty line before bad bytes", "A\n\n\xFF\n",
     "line 2: an empty line, which Vega reads as a row"},
    {"bad bytes before a ragged row", "A,B\n\xFF\n",
     "line 2: bytes that are not UTF-8, which Vega would read differently"},
    {"a quote's text before bad bytes", "A,B\n\"1\"x\xFF,2\n",
     "line 2: text after a closing quote, which Vega reads differently"},
    {"bad bytes before a quote's text", "A,B\n\xFF,\"1\"x\n",
     "line 2: bytes that are not UTF-8, which Vega would read differently"},
    {"tabs", "A\tB\n1,5\t2\n\n", "line 3: an empty line, which Vega reads as a row", false, false,
     '\t'},
};

// Runs one case with reads of at most chunk bytes into blocks of the given size. The header is
// read first, as vega_reads_otherwise expects. A header that fails gives a text starting with "no
// header", which no case expects, so the test fails and shows the reader's error.
std::string said(const Case& c, std::size_t chunk, std::size_t block) {
  StringInput input(c.input, chunk);
  CsvReader reader(input, c.separator, block);
  std::string error;
  if (!reader.read_header(error)) return "no header: " + error;
  return vega_reads_otherwise(reader, c.byte_positions, c.text_order);
}

// Both ways of reading must give the same words, line number included, so a fact lost or counted
// twice at a boundary shows as a difference.
TEST(VegaTable, SaysTheFirstPlaceVegaReadsOtherwise) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cast of -1 is the largest size_t, so the whole input may come in one read.
    EXPECT_EQ(said(c, static_cast<std::size_t>(-1), CsvReader::kBlockSize), c.said);
    // With one byte a read, each CR LF pair, doubled quote and multi-byte character is split
    // between reads. Blocks of 16 bytes are shorter than several of the inputs, so those rows
    // cross a block's end as well.
    EXPECT_EQ(said(c, 1, 16), c.said);
  }
}

// Each origin is given as format, compressed, regular file, and the full message is compared,
// since users see it as it stands.
TEST(VegaTable, RefusesTheTablesVegaCannotReadByTheirName) {
  using data::TableFormat;
  // A copy of the advice in vega_table.cc, whose constant is private to that file; a change of the
  // wording has to be made in both.
  const std::string kInline = "; give --inline to embed the numbers instead";
  // The PostgreSQL row is neither a readable format nor a regular file and pins that the format is
  // said. The SQLite row takes the default branch, the one for formats without a message of their
  // own.
  const struct {
    data::TableOrigin origin;
    std::string said;
  } cases[] = {
      {{TableFormat::kCsv, false, true}, ""},
      {{TableFormat::kTsv, false, true}, ""},
      {{TableFormat::kJson, false, true}, ""},
      {{TableFormat::kCsv, true, true},
       "--transforms: Vega cannot read a compressed table" + kInline},
      {{TableFormat::kNdjson, false, true},
       "--transforms: Vega reads a JSON array, not one object per line" + kInline},
      {{TableFormat::kDbf, false, true}, "--transforms: Vega cannot read a DBF table" + kInline},
      {{TableFormat::kPostgresql, false, false},
       "--transforms: Vega cannot read a PostgreSQL database" + kInline},
      {{TableFormat::kSqlite, false, true},
       "--transforms reads CSV files only (and JSON arrays); Vega cannot read this table" +
           kInline},
      {{TableFormat::kCsv, false, false},
       "--transforms: Vega reads the table by its name, and this is no regular file" + kInline},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EQ(transforms_refusal(c.origin), c.said);
  }
}

// Calls the check on single values, so no JSON table is needed and the flags can be set value by
// value.
TEST(VegaTable, SaysTheJsonValuesVegaReadsOtherwise) {
  using data::Value;
  // Spelled out again, like the messages in the rows below, so that a change in the wording shows
  // up as a failure.
  const char* kBytes =
      "text that is not ASCII, where LEFT, RIGHT and SUBSTR count bytes and Vega counts "
      "characters";
  const char* kOrder =
      "a character beyond U+FFFF, which Vega orders differently from its bytes in comparisons";
  // The last member has no default, so each row writes all three flags before it. The numbers
  // stand on both sides of the bounds: 1e-6 and -9.99e14 pass, 1e-7 and -1e15 do not, and the
  // negative ones show that the magnitude counts. The texts at the end show that a character is a
  // fault only under the flag it breaks, and that bytes are said before order when both are set.
  const struct {
    Value value;
    bool nested = false, byte_positions = false, text_order = false;
    const char* said;  // null: Vega reads it as grf data does
  } cases[] = {
      {Value::missing(data::Missing::kNull), false, false, false,
       "a null, an absent key or a number beyond range, which Vega reads otherwise"},
      {Value::of_logical(true), false, false, false, "a logical, which Vega reads as a text"},
      {Value::of_number(0), false, false, false, nullptr},
      {Value::of_number(12.5), false, false, false, nullptr},
      {Value::of_number(1e-6), false, false, false, nullptr},
      {Value::of_number(-9.99e14), false, false, false, nullptr},
      {Value::of_number(1e-7), false, false, false, "a number that Vega writes otherwise"},
      {Value::of_number(-1e15), false, false, false, "a number that Vega writes otherwise"},
      {Value::of_text("abc"), false, false, false, nullptr},
      {Value::of_text("[1,2]"), true, false, false,
       "a nested array or object, which Vega reads otherwise"},
      {Value::of_text("12"), false, false, false,
       "a number in a string, which Vega reads as a number"},
      {Value::of_text("\xC3\xA9"), false, false, true, nullptr},
      {Value::of_text("\xC3\xA9"), false, true, false, kBytes},
      {Value::of_text("\xF0\x9F\x98\x80"), false, false, false, nullptr},
      {Value::of_text("\xF0\x9F\x98\x80"), false, false, true, kOrder},
      {Value::of_text("\xF0\x9F\x98\x80"), false, true, true, kBytes},
  };
  for (const auto& c : cases) {
    const char* said =
        vega_reads_value_otherwise(c.value, c.nested, c.byte_positions, c.text_order);
    // EXPECT_STREQ compares the characters, not the pointers, and takes two nulls as equal, which
    // the rows expecting null rely on.
    EXPECT_STREQ(said, c.said) << (c.said ? c.said : "null");
  }
}

}  // namespace

}  // namespace vega
