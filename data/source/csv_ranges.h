// A CSV file's rows after its header, cut into byte ranges that are each read (by offset,
// so on threads of their own) and followed from every quoting state they may start in,
// then placed in order: the state a range starts in, and the line, follow from the ranges
// before it, and tell which rows it holds — from its first row start to the first row
// start at or after its end. Each row is in exactly one range, as one reader would read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "data/source/csv_chunks.h"

namespace data {

// What a range's bytes tell about it, for each state it may start in.
struct RangeScan {
  Followed from[kQuoteStates];
  long line_feeds = 0;
};

// Where a range starts, once the ranges before it are placed.
struct RangePlace {
  QuoteState state = QuoteState::kFieldStart;
  bool row_start = true;  // a row starts at its first byte
  long line = 1;          // the line its first byte is on
};

// The place of the range that follows one of size bytes at place, whose scan is scan.
RangePlace place_after(const RangePlace& place, const RangeScan& scan, std::size_t size);

// One range of a file read into a block its caller keeps from range to range.
class CsvRange {
 public:
  // Reads the bytes [from, to) of fd into block (grown when it is smaller than they and
  // slack bytes), and up to slack bytes after them, where the range's last row may end;
  // then follows them. False with the reason in error.
  bool read(int fd, std::uint64_t from, std::uint64_t to, std::size_t slack, char separator,
            std::unique_ptr<char[]>& block, std::size_t& capacity, std::string& error);
  const RangeScan& scan() const { return scan_; }
  std::size_t size() const { return static_cast<std::size_t>(to_ - from_); }

  // The range's rows once it is placed, as file offsets [rows_from, rows_to) (empty when
  // no row starts in it) and the line they start on; the bytes past the range are read
  // (by offset) up to the row end found there, or the file's end, or a run longer than
  // any row a reader takes. False with the reason in error.
  bool rows(const RangePlace& place, std::uint64_t& rows_from, std::uint64_t& rows_to, long& line,
            std::string& error) const;

  // How many bytes from rows_from on the block holds (the rest are for the reader to read).
  std::size_t held_from(std::uint64_t rows_from, std::uint64_t rows_to) const;

 private:
  int fd_ = -1;
  char separator_ = ',';
  std::uint64_t from_ = 0, to_ = 0;
  const char* bytes_ = nullptr;  // the block: from_ on
  std::size_t read_ = 0;         // bytes read into it, the slack included
  RangeScan scan_;
};

}  // namespace data
