// The rule for what a table is, as a table of names and first bytes.
#include "data/table_format.h"

#include <gtest/gtest.h>

#include <string>

namespace data {

namespace {

TEST(TableFormat, TellsDatabasesByTheirHeaderAndTsvByItsNameInAnyCase) {
  const std::string sqlite("SQLite format 3\0", 16);
  struct Case {
    std::string path, head;
    TableFormat format;
  };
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table_format(c.path, c.head), c.format) << c.path;
  }
  EXPECT_EQ(table_separator(TableFormat::kTsv), '\t');
  EXPECT_EQ(table_separator(TableFormat::kCsv), ',');
}

}  // namespace

}  // namespace data
