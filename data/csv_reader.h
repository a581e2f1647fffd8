// Reading a CSV table in large blocks: the first row names the columns, fields may be
// quoted with '"' (a doubled quote inside is one quote; quoted fields may hold separators
// and line ends), LF or CRLF line ends, a UTF-8 byte-order mark at the start is skipped,
// empty lines are skipped. Fields are views into the block; only a field that needs
// unquoting is copied.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/byte_input.h"

class CsvReader {
 public:
  enum Status { kRow, kEnd, kError };

  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  // separator must not be '"', CR or LF. The block grows (up to 64 MiB) for a longer row.
  CsvReader(ByteInput& input, char separator, std::size_t block_size = kBlockSize);

  // Reads the header row. False with the reason in error (an empty input has no header).
  bool read_header(std::string& error);
  const std::vector<std::string>& header() const { return header_; }

  // Reads the next row into fields(): kRow, kEnd, or kError with the reason in error
  // ("line 7: ..."); a row with another number of fields than the header is an error.
  Status next(std::string& error);
  // The current row's fields, valid until the next call of next().
  const std::vector<std::string_view>& fields() const { return fields_; }
  // The line on which the current row starts, counted from 1.
  long line() const { return row_line_; }

 private:
  enum Parse { kParsed, kNeedMore, kNothing, kBad };
  Status read_row(std::string& error);
  Parse parse_row(std::string& error);
  bool fill(std::string& error);

  ByteInput& input_;
  char separator_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t begin_ = 0;  // the next row starts here
  std::size_t end_ = 0;    // the data read ends here
  bool at_end_ = false;    // the input has no more bytes
  long line_ = 1;          // the line at begin_
  long row_line_ = 0;
  std::vector<std::string> header_;
  std::vector<std::string_view> fields_;
  std::deque<std::string> unquoted_;  // per field, for fields that needed unquoting
};
