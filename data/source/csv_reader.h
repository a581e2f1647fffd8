// Reading a CSV table in large blocks: the first row names the columns, fields may be
// quoted with '"' (a doubled quote inside is one quote; quoted fields may hold separators
// and line ends), LF or CRLF line ends, a UTF-8 byte-order mark at the start is skipped,
// empty lines are skipped. Fields are views into the block; only a field that needs
// unquoting is copied. The reader also reports where it met what other CSV readers read
// otherwise (a reader that ends lines at a CR, keeps empty lines or decodes UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/source/byte_input.h"

namespace data {

// Where the reader first met something: line 0 when it met none.
struct CsvFact {
  long line = 0;
  std::uint64_t offset = 0;  // of the byte it was known by, from the start of the input
  explicit operator bool() const { return line != 0; }
};

// What the reader met in the rows it has read, each at its first place.
struct CsvFacts {
  CsvFact byte_order_mark;  // the skipped mark (offset 0)
  CsvFact empty_line;       // at a row's start: an LF, a CRLF, or a CR not before an LF
  CsvFact bare_cr;          // outside quotes, a CR not before an LF (read as data),
                            // known by the byte after it
  CsvFact after_quote;      // text after a closing quote up to the separator (kept)
  CsvFact not_utf8;         // a byte that starts no well-formed UTF-8 sequence
  CsvFact beyond_ascii;     // a byte above 0x7F
  CsvFact beyond_bmp;       // the first byte of a character beyond U+FFFF
};

class CsvReader {
 public:
  enum Status { kRow, kEnd, kError };

  static constexpr std::size_t kBlockSize = std::size_t{1} << 20;

  // separator must not be '"', CR or LF. The block grows (up to 64 MiB) for a longer row.
  CsvReader(ByteInput& input, char separator, std::size_t block_size = kBlockSize);

  // Whether a row without quotes and without CRs but that of its CRLF is split by a quick
  // scan for its separators (the default) or, like every other row, by the full rules: for
  // tests that compare the two.
  void set_plain_split(bool on) { plain_split_ = on; }

  // Reads the header row. False with the reason in error (an empty input has no header).
  bool read_header(std::string& error);
  const std::vector<std::string>& header() const { return header_; }

  // Reads the next row into fields(): kRow, kEnd, or kError with the reason in error
  // ("line 7: ..."); a row with another number of fields than the header is an error.
  Status next(std::string& error);
  // The same, for a caller that judges the width itself: a row of any width is a row.
  Status next_any_width(std::string& error);
  // The current row's fields, valid until the next call of next().
  std::span<const std::string_view> fields() const { return {fields_.data(), field_count_}; }
  // The line on which the current row starts, counted from 1, and the one it ends on.
  long line() const { return row_line_; }
  long end_line() const { return end_line_; }

  char separator() const { return separator_; }

  // For a caller that reads the rest of the input by itself (in chunks of whole rows, each
  // to a reader of its own): the input, the bytes read from it but not yet parsed, whether
  // it has no more, and the line those bytes start on.
  ByteInput& input() { return input_; }
  std::string_view unparsed() const {
    return std::string_view(buffer_.get() + begin_, end_ - begin_);
  }
  bool input_ended() const { return at_end_; }
  long next_line() const { return line_; }
  // Reads rows of a table whose header was read elsewhere, from input's first byte, which
  // stands at the given line.
  void start_rows(const std::vector<std::string>& header, long line) {
    header_ = header;
    line_ = line;
  }
  // Reads from a block read already instead of its own: block, of capacity bytes, holds
  // the input's first bytes at [begin, end), begin at a row start, and the input gives the
  // bytes after them. For a caller that reads ranges of a file into blocks it keeps.
  void adopt_block(std::unique_ptr<char[]> block, std::size_t capacity, std::size_t begin,
                   std::size_t end);
  // The block the reader reads in (grown for a long row, perhaps), for the caller to use
  // again; the reader is done.
  std::unique_ptr<char[]> take_block(std::size_t& capacity) {
    capacity = capacity_;
    capacity_ = 0;
    begin_ = end_ = 0;
    return std::move(buffer_);
  }
  // What the rows read so far (the header too) held that other readers read otherwise.
  const CsvFacts& facts() const { return facts_; }

 private:
  enum Parse { kParsed, kNeedMore, kNothing, kBad };
  Status read_row(std::string& error);
  Parse parse_row(std::string& error);
  // How the quick split of a row went (see quick_split).
  enum QuickSplit { kSplit, kNoLineEnd, kFullRules };
  QuickSplit quick_split(const char* from, const char*& stop);
  Parse end_row(const char* row_start, const char* stop, long row_line, long line);
  void add_field(std::string_view field) {
    if (field_count_ == fields_.size()) fields_.resize(2 * field_count_ + 16);
    fields_[field_count_++] = field;
  }
  bool fill(std::string& error);
  std::uint64_t offset_of(const char* at) const;
  void note(CsvFact& fact, const char* at, long line);
  void scan_text(const char* from, const char* to, long line);
  const char* next_cr(const char* from);

  ByteInput& input_;
  char separator_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t begin_ = 0;  // the next row starts here
  std::size_t end_ = 0;    // the data read ends here
  bool at_end_ = false;    // the input has no more bytes
  long line_ = 1;          // the line at begin_
  long row_line_ = 0;
  long end_line_ = 0;
  std::uint64_t consumed_ = 0;     // the bytes of the input before the block's start
  std::uint64_t ascii_until_ = 0;  // the bytes from the last row scanned up to here are ASCII
  // The last search for a CR: the bytes [cr_from_, cr_at_) hold none, and cr_at_ is a CR
  // unless it is cr_to_, where the search stopped (input offsets, as for ascii_until_).
  std::uint64_t cr_from_ = 0, cr_at_ = 0, cr_to_ = 0;
  CsvFacts facts_;
  std::vector<std::string> header_;
  // The current row's fields are the first field_count_ (the vector only grows).
  std::vector<std::string_view> fields_;
  std::size_t field_count_ = 0;
  bool plain_split_ = true;
  // The bytes from the start of a row not yet ended in the bytes read that hold no LF.
  std::size_t no_line_feed_ = 0;
  std::deque<std::string> unquoted_;  // per field, for fields that needed unquoting
};

}  // namespace data
