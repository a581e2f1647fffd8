// Chunks of whole rows, cut from a sequential input or placed from a file's byte ranges:
// read each with a reader of its own, they give the rows, lines and errors of one reader
// over the whole input, for every block or range size down to a byte.
#include "data/source/csv_chunks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "data/source/csv_ranges.h"
#include "data/source/csv_reader.h"

namespace data {

namespace {

// Every row as "line: field|field|...", then the error, if any.
std::vector<std::string> rows_of(CsvReader& reader) {
  std::vector<std::string> rows;
  std::string error;
  for (;;) {
    CsvReader::Status status = reader.next_any_width(error);
    if (status == CsvReader::kEnd) break;
    if (status == CsvReader::kError) {
      rows.push_back("error " + error);
      break;
    }
    std::string row = std::to_string(reader.line()) + ":";
    for (std::string_view f : reader.fields()) row += std::string(f) + "|";
    rows.push_back(row);
  }
  return rows;
}

const std::string kTables[] = {
    "H,I\na,1\nb,2\n",
    "H,I\na,1\nb,2",  // no line end at the end
    "\xEF\xBB\xBFH,I\r\n\"x\ny\",1\r\n\r\n\"a\"\"b\r\nc\",2\n\nz,3",
    "H,I\na\"b,1\n\"x\ny\",2\nc\"\",3\n\"p\nq\",4\n",  // quotes inside fields are data
    "H,I\nq\"uote,1\n\"after\"text\"more,2\n\"\",\"\"\"\"\n,\n",
    "H;I\n\"a;b\n\";1\nc;\"d\n\n\"\n",
    "H,I\n\"never closed,1\nb,2\n",
    "H,I\na,\"b\"\"\n\"\"\n\"\r\nc,d\r",
    // A quoted field longer than the ranges, and one that is never closed.
    "H,I\n\"" + std::string(40, 'x') + "\n" + std::string(30, ',') + "\",1\nb,2\n",
    "H,I\na,1\n\"" + std::string(50, '\n') + "\n",
};

char separator_of(const std::string& table) {
  return table.find(';') != std::string::npos ? ';' : ',';
}

// The rows of one reader after the header.
std::vector<std::string> rows_of_one_reader(const std::string& table) {
  std::string error;
  StringInput input(table);
  CsvReader reader(input, separator_of(table), 16);
  EXPECT_TRUE(reader.read_header(error));
  return rows_of(reader);
}

TEST(CsvChunker, ChunksGiveTheRowsOfOneReader) {
  for (const std::string& table : kTables) {
    char separator = separator_of(table);
    std::string error;
    std::vector<std::string> want = rows_of_one_reader(table);
    for (std::size_t block = 1; block <= 20; ++block) {
      StringInput input(table);
      CsvReader header(input, separator, 16);
      ASSERT_TRUE(header.read_header(error));
      CsvChunker chunker(header.input(), separator, header.unparsed(), header.input_ended(), block);
      long line = header.next_line();
      std::vector<std::string> got;
      CsvChunk chunk;
      std::string cut;
      while (chunker.next(chunk, error)) {
        cut += chunk.bytes;
        StringInput bytes(chunk.bytes);
        CsvReader reader(bytes, separator, 16);
        reader.start_rows(header.header(), line);
        line += count_line_feeds(chunk.bytes);
        for (std::string& row : rows_of(reader)) got.push_back(row);
      }
      EXPECT_EQ(error, "");
      EXPECT_EQ(got, want) << "block " << block << " of " << table;
      // The chunks are the bytes after the header, each byte once.
      EXPECT_TRUE(table.ends_with(cut) && table.find('\n') + 1 + cut.size() >= table.size() - 1)
          << "block " << block << " of " << table;
    }
  }
}

// The table in a temporary file, gone with it.
struct TableFile {
  explicit TableFile(const std::string& bytes) {
    char name[] = "/tmp/grf-ranges-XXXXXX";
    fd = mkstemp(name);
    unlink(name);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    lseek(fd, 0, SEEK_SET);
  }
  ~TableFile() { close(fd); }
  int fd;
};

TEST(CsvRange, PlacedRangesGiveTheRowsOfOneReader) {
  for (const std::string& table : kTables) {
    char separator = separator_of(table);
    std::vector<std::string> want = rows_of_one_reader(table);
    TableFile file(table);
    FdInput input(file.fd);
    CsvReader header(input, separator, 16);
    std::string error;
    ASSERT_TRUE(header.read_header(error));
    int fd = -1;
    std::uint64_t offset = 0;
    ASSERT_TRUE(input.file_position(fd, offset));
    const std::uint64_t start = offset - header.unparsed().size();
    for (std::size_t size = 1; size <= 20; ++size) {
      std::vector<std::string> got;
      std::unique_ptr<char[]> block;
      std::size_t capacity = 0;
      RangePlace place{QuoteState::kFieldStart, true, header.next_line()};
      std::uint64_t covered = start;  // the rows of the ranges so far end here
      for (std::uint64_t from = start; from < table.size(); from += size) {
        CsvRange range;
        std::uint64_t to = std::min<std::uint64_t>(from + size, table.size());
        ASSERT_TRUE(range.read(fd, from, to, size, separator, block, capacity, error));
        std::uint64_t rows_from, rows_to;
        long line;
        ASSERT_TRUE(range.rows(place, rows_from, rows_to, line, error));
        place = place_after(place, range.scan(), range.size());
        if (rows_from == rows_to) continue;
        // Each byte in the rows of one range.
        EXPECT_EQ(rows_from, covered) << "ranges of " << size << " of " << table;
        covered = rows_to;
        std::size_t held = range.held_from(rows_from, rows_to);
        FileRangeInput rest(fd, rows_from + held, rows_to);
        CsvReader reader(rest, separator, 16);
        auto at = static_cast<std::size_t>(rows_from - from);
        reader.adopt_block(std::move(block), capacity, at, at + held);
        reader.start_rows(header.header(), line);
        for (std::string& row : rows_of(reader)) got.push_back(row);
        block = reader.take_block(capacity);
      }
      EXPECT_EQ(covered, table.size()) << "ranges of " << size << " of " << table;
      EXPECT_EQ(got, want) << "ranges of " << size << " of " << table;
    }
  }
}

}  // namespace

}  // namespace data
