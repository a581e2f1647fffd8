// The rule for what a table is, as a table of names and first bytes.
#include "data/source/table_format.h"

#include <gtest/gtest.h>

#include <string>

namespace data {

namespace {

TEST(TableFormat, TellsTablesByTheirFirstBytesThenTheirNamesInAnyCase) {
  // The explicit length keeps the terminating zero, the 16th byte of the header; built from the
  // literal alone, the string would stop at 15 bytes and match no database.
  const std::string sqlite("SQLite format 3\0", 16);
  struct Case {
    std::string path, head;
    TableFormat format;
  };
  // Rows whose name and head disagree pin the order of the checks: "A,B" in t.dbf stays DBF
  // because that ending is tested before the first byte, while '[' in t.ndjson gives JSON because
  // the first byte is tested before that ending.
  const Case cases[] = {
      {"t.csv", "A,B\n1,2\n", TableFormat::kCsv},
      {"t.tsv", "A\tB\n", TableFormat::kTsv},
      {"X.TSV", "A\tB\n", TableFormat::kTsv},
      {"dir/x.Tsv", "", TableFormat::kTsv},
      {"tsv", "", TableFormat::kCsv},
      {"t.tsv.csv", "", TableFormat::kCsv},
      {"-", "", TableFormat::kCsv},
      // The header decides, whatever the name; a part of it does not.
      {"sales.db", sqlite, TableFormat::kSqlite},
      {"sales.tsv", sqlite, TableFormat::kSqlite},
      {"sales.db", sqlite.substr(0, 15), TableFormat::kCsv},
      {"sales.db", "SQLite format 3x", TableFormat::kCsv},
      // Compressed, refused, DBF by name (its header checked as it is opened), JSON by its
      // first byte.
      {"t.csv", "\x1f\x8b\x08", TableFormat::kGzip},
      {"t", "\x28\xb5\x2f\xfd", TableFormat::kZstd},
      {"t.xlsx", "PK\x03\x04", TableFormat::kZip},
      {"t.csv", "PAR1", TableFormat::kParquet},
      {"t.csv", "%PDF-1.4", TableFormat::kPdf},
      {"t.DbF", std::string("\x03\x7c\x0c\x19\x01\0\0\0\x41\0\x05\0", 12), TableFormat::kDbf},
      {"t.csv", std::string("\x03\x7c\x0c\x19\x01\0\0\0\x41\0\x05\0", 12), TableFormat::kCsv},
      {"t.dbf", std::string("\x03\x7c\x0d\x19\x01\0\0\0\x41\0\x05\0", 12), TableFormat::kDbf},
      {"t.dbf", "A,B\n", TableFormat::kDbf},
      {"t.csv", "\xef\xbb\xbf \r\n\t[{", TableFormat::kJson},
      {"t.json", " {\"a\": 1}", TableFormat::kNdjson},
      {"t.JSONL", "", TableFormat::kNdjson},
      {"t.ndjson", "[", TableFormat::kJson},
      {"t.tsv", "{", TableFormat::kNdjson},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table_format(c.path, c.head), c.format) << c.path;
  }
  EXPECT_EQ(table_separator(TableFormat::kTsv), '\t');
  EXPECT_EQ(table_separator(TableFormat::kCsv), ',');
}

TEST(TableFormat, NamesAndCompressionExtensions) {
  // The names and the formats are parallel arrays whose sizes alone are checked at compile time,
  // so these lookups, at indexes 3 and 5, would catch a swapped order.
  EXPECT_EQ(table_format_named("ndjson"), TableFormat::kNdjson);
  EXPECT_EQ(table_format_named("sqlite"), TableFormat::kSqlite);
  // Format names match exactly, unlike file extensions.
  EXPECT_EQ(table_format_named("CSV"), std::nullopt);
  // Only the compression's ending goes, 8 characters less 3, and the rest keeps its case.
  EXPECT_EQ(without_compression_extension("t.TSV.GZ", TableFormat::kGzip), "t.TSV");
  EXPECT_EQ(without_compression_extension("t.dbf.zst", TableFormat::kZstd), "t.dbf");
  // An ending of the other compression is left alone, so the path comes back whole.
  EXPECT_EQ(without_compression_extension("t.dbf.zst", TableFormat::kGzip), "t.dbf.zst");
}

}  // namespace

}  // namespace data
