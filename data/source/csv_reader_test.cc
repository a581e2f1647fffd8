// The CSV reader's rules as a table of inputs and the rows (or the error) they give; every
// case is read whole, a byte at a time, and into a block smaller than its rows, so that
// each rule holds wherever a read or a block ends.
#include "data/source/csv_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace data {

namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Case {
  std::string name;
  std::string input;
  Rows rows;                     // the header first
  std::vector<long> lines = {};  // the line each data row starts on, when checked
  std::string error = {};        // the error that ends the reading
  char separator = ',';
};

const Case kCases[] = {
    {"plain", "a,b\n1,2\n3,4\n", {{"a", "b"}, {"1", "2"}, {"3", "4"}}, {2, 3}},
    {"no line end at the end", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
    {"CRLF", "a,b\r\n1,2\r\n3,4", {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
    {"byte-order mark",
     "\xEF\xBB\xBF"
     "a,b\n1,2\n",
     {{"a", "b"}, {"1", "2"}}},
    {"mark only at the start", "a\n\xEF\xBB\xBFx\n", {{"a"}, {"\xEF\xBB\xBFx"}}},
    {"quoted separator and quote",
     "a,b\n\"x,y\",\"he said \"\"hi\"\"\"\n",
     {{"a", "b"}, {"x,y", "he said \"hi\""}}},
    {"line ends inside quotes",
     "a,b\n\"l1\nl2\",\"x\r\ny\"\n3,4\n",
     {{"a", "b"}, {"l1\nl2", "x\r\ny"}, {"3", "4"}},
     {2, 5}},
    {"a quote opening the last field of a line", "a,b\n1,\"\n2\"\n", {{"a", "b"}, {"1", "\n2"}}},
    {"text after the closing quote", "a,b\n\"ab\"cd,\"\"\"\"e\n", {{"a", "b"}, {"abcd", "\"e"}}},
    {"quote inside a field", "a\nx\"y\"\n", {{"a"}, {"x\"y\""}}},
    {"empty quoted field", "a,b\n\"\",x\n", {{"a", "b"}, {"", "x"}}},
    {"quoted last field with CRLF", "a,b\r\n1,\"2\"\r\n", {{"a", "b"}, {"1", "2"}}},
    {"lone CR is data", "a,b\nx\ry,2\r\n", {{"a", "b"}, {"x\ry", "2"}}},
    {"CR at the very end is data", "a\nx\r", {{"a"}, {"x\r"}}},
    {"empty lines skipped",
     "\n\na,b\n\n1,2\n\r\n\n3,4\n\n",
     {{"a", "b"}, {"1", "2"}, {"3", "4"}},
     {5, 8}},
    {"a line of blanks is a row", "a\n \n", {{"a"}, {" "}}},
    {"empty last field", "a,b\n1,\n", {{"a", "b"}, {"1", ""}}},
    {"header only", "a,b\n", {{"a", "b"}}},
    {"tab separator", "a\tb\n1,5\t2\n", {{"a", "b"}, {"1,5", "2"}}, {}, {}, '\t'},
    {"empty input", "", {}, {}, "the file is empty: there is no header row"},
    {"empty lines only", "\n\r\n\n", {}, {}, "the file is empty: there is no header row"},
    {"ragged row",
     "a,b\n1,2\n3\n",
     {{"a", "b"}, {"1", "2"}},
     {},
     "line 3: the row has 1 field, the header 2"},
    {"long row", "a\n1,2,3\n", {{"a"}}, {}, "line 2: the row has 3 fields, the header 1"},
    {"ragged row named by its first line",
     "a,b\n\"x\ny\"\n",
     {{"a", "b"}},
     {},
     "line 2: the row has 1 field, the header 2"},
    {"unterminated quote",
     "a\n1\n\"abc\ndef\n",
     {{"a"}, {"1"}},
     {},
     "line 3: a quoted field is not closed"},
    {"unterminated quote in the header", "\"a\n", {}, {}, "line 1: a quoted field is not closed"},
};

void check_once(const Case& c, std::size_t chunk, std::size_t block, bool plain_split) {
  StringInput input(c.input, chunk);
  CsvReader reader(input, c.separator, block);
  reader.set_plain_split(plain_split);
  std::string error;
  Rows rows;
  std::vector<long> lines;
  if (reader.read_header(error)) {
    rows.push_back(reader.header());
    CsvReader::Status status;
    while ((status = reader.next(error)) == CsvReader::kRow) {
      rows.emplace_back(reader.fields().begin(), reader.fields().end());
      lines.push_back(reader.line());
    }
    if (status == CsvReader::kEnd) {
      EXPECT_EQ(error, "");
    }
  }
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(rows, c.rows);
  if (!c.lines.empty()) {
    EXPECT_EQ(lines, c.lines);
  }
}

// Reads the case with the quick split of plain rows and with the full rules for every row.
void check(const Case& c, std::size_t chunk, std::size_t block) {
  for (bool plain_split : {true, false}) {
    SCOPED_TRACE(c.name + " (reads of " + std::to_string(chunk) + ", block " +
                 std::to_string(block) + (plain_split ? ")" : ", full rules only)"));
    check_once(c, chunk, block, plain_split);
  }
}

TEST(CsvReader, ReadsEachCaseWholeAByteAtATimeAndInSmallBlocks) {
  for (const Case& c : kCases) {
    check(c, static_cast<std::size_t>(-1), CsvReader::kBlockSize);
    check(c, 1, CsvReader::kBlockSize);
    check(c, 3, 16);
  }
}

// Rows are read across many refills of the block, and a row longer than one block grows it.
TEST(CsvReader, ReadsRowsAcrossBlocks) {
  std::string input = "name,n\n";
  std::string big(3 << 20, 'x');
  input += "\"" + big + "\",1\n";
  for (int i = 0; i < 200000; ++i)
    input += "r" + std::to_string(i) + "," + std::to_string(i) + "\n";
  StringInput in(input, 100000);
  CsvReader reader(in, ',');
  std::string error;
  ASSERT_TRUE(reader.read_header(error));
  ASSERT_EQ(reader.next(error), CsvReader::kRow);
  EXPECT_EQ(reader.fields()[0].size(), big.size());
  long count = 0;
  while (reader.next(error) == CsvReader::kRow) {
    ASSERT_EQ(reader.fields()[1], std::to_string(count));
    ++count;
  }
  EXPECT_EQ(error, "");
  EXPECT_EQ(count, 200000);
  EXPECT_EQ(reader.line(), 200002);
}

// Rows of fields without separators, LFs or a quote at their start, but with CRs and
// quotes inside, at every place in the 16-byte steps a row is split in: each row reads back
// as the fields it was written from, whatever the reads and the block.
TEST(CsvReader, ReadsBackUnquotedFieldsWithCRsAndQuotesInsideWhereverTheyFall) {
  std::mt19937 random(19);
  const std::string bytes = "ab\r\"";
  Rows rows = {{"h1", "h2", "h3"}};
  std::string input = "h1,h2,h3\n";
  for (int r = 0; r < 3000; ++r) {
    bool crlf = random() % 2 == 0;
    std::vector<std::string> row(3);
    for (std::size_t f = 0; f < row.size(); ++f) {
      std::size_t length = random() % 21;
      for (std::size_t i = 0; i < length; ++i) {
        row[f] += bytes[random() % bytes.size()];
        // A quote at a field's start opens a quoted field.
        if (row[f] == "\"") row[f] = "a";
      }
    }
    // A CR that ends the row before its LF is read as the CR of a CRLF.
    if (!crlf && !row.back().empty() && row.back().back() == '\r') row.back().back() = 'b';
    input += row[0] + "," + row[1] + "," + row[2] + (crlf ? "\r\n" : "\n");
    rows.push_back(row);
  }
  for (auto [chunk, block] :
       {std::pair<std::size_t, std::size_t>{static_cast<std::size_t>(-1), CsvReader::kBlockSize},
        {1, 16},
        {7, 64}}) {
    Case c{"unquoted fields", input, rows};
    check(c, chunk, block);
  }
}

std::string repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// What the reader met that other readers read otherwise: the line and offset of the first
// of each kind, wherever the reads and the block end.
TEST(CsvReader, ReportsTheFirstPlaceOfWhatOtherReadersReadOtherwise) {
  struct Expected {
    std::string name, input;
    // byte-order mark, empty line, bare CR, after quote, not UTF-8, beyond ASCII, beyond
    // U+FFFF: {line, offset}, line 0 for none.
    std::vector<std::pair<long, std::uint64_t>> facts;
  };
  const Expected cases[] = {
      {"nothing", "a,b\r\n\"x\ry\",\"\"\"\"\n", {{}, {}, {}, {}, {}, {}, {}}},
      {"every kind",
       "\xEF\xBB\xBF"
       "a,b\n\n\"q\"x,1\r2\n\xC3\xA9,\xF0\x9F\x98\x80\n\xFF,1\n",
       {{1, 0}, {2, 7}, {3, 15}, {3, 11}, {5, 25}, {4, 17}, {4, 20}}},
      {"a CR that starts a line", "a\n\rb\n", {{}, {2, 2}, {2, 3}, {}, {}, {}, {}}},
      {"a character cut by the line end, in quotes",
       "a\n\"x\xE2\x82\ny\"\n",
       {{}, {}, {}, {}, {2, 4}, {2, 4}, {}}},
      {"a character cut by the end", "a\nx\n\xF0\x9F", {{}, {}, {}, {}, {3, 4}, {3, 4}, {}}},
      {"a bare CR after lines ended by CRLF",
       "a,b\r\nx,y\r\nz\rw,1\n",
       {{}, {}, {3, 12}, {}, {}, {}, {}}},
      {"a bare CR after many lines without one",
       "a\n" + repeated("x\n", 20) + "y\rz\n",
       {{}, {}, {22, 44}, {}, {}, {}, {}}},
      {"the second of a kind is not said", "a\n\xFF\n\xFE\n", {{}, {}, {}, {}, {2, 2}, {2, 2}, {}}},
  };
  for (const Expected& c : cases) {
    for (auto [chunk, plain_split] :
         {std::pair{static_cast<std::size_t>(-1), true}, {1, true}, {1, false}}) {
      SCOPED_TRACE(c.name + (chunk == 1 ? " (a byte at a time)" : "") +
                   (plain_split ? "" : " (full rules only)"));
      StringInput input(c.input, chunk);
      CsvReader reader(input, ',', 16);
      reader.set_plain_split(plain_split);
      std::string error;
      ASSERT_TRUE(reader.read_header(error)) << error;
      while (reader.next(error) == CsvReader::kRow) {
      }
      EXPECT_EQ(error, "");
      const CsvFacts& f = reader.facts();
      std::vector<std::pair<long, std::uint64_t>> met;
      for (const CsvFact* fact : {&f.byte_order_mark, &f.empty_line, &f.bare_cr, &f.after_quote,
                                  &f.not_utf8, &f.beyond_ascii, &f.beyond_bmp}) {
        met.emplace_back(fact->line, fact->offset);
      }
      EXPECT_EQ(met, c.facts);
    }
  }
}

}  // namespace

}  // namespace data
