// Chunks of whole rows: read each with a reader of its own, they give the rows, lines and
// errors of one reader over the whole input, for every block size down to a byte.
#include "data/csv_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/csv_reader.h"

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

TEST(CsvChunker, ChunksGiveTheRowsOfOneReader) {
  const std::string tables[] = {
      "H,I\na,1\nb,2\n",
      "H,I\na,1\nb,2",  // no line end at the end
      "\xEF\xBB\xBFH,I\r\n\"x\ny\",1\r\n\r\n\"a\"\"b\r\nc\",2\n\nz,3",
      "H,I\na\"b,1\n\"x\ny\",2\nc\"\",3\n\"p\nq\",4\n",  // quotes inside fields are data
      "H,I\nq\"uote,1\n\"after\"text\"more,2\n\"\",\"\"\"\"\n,\n",
      "H;I\n\"a;b\n\";1\nc;\"d\n\n\"\n",
      "H,I\n\"never closed,1\nb,2\n",
      "H,I\na,\"b\"\"\n\"\"\n\"\r\nc,d\r",
  };
  for (const std::string& table : tables) {
    char separator = table.find(';') != std::string::npos ? ';' : ',';
    std::string error;
    std::vector<std::string> want;
    {
      // The header read, what follows: the rows of one reader.
      StringInput again(table);
      CsvReader reader(again, separator, 16);
      ASSERT_TRUE(reader.read_header(error));
      want = rows_of(reader);
    }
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

}  // namespace

}  // namespace data
