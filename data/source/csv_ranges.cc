// Ranges of a CSV file followed on their own and placed in order.
#include "data/source/csv_ranges.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "data/source/byte_input.h"
#include "data/value.h"

namespace data {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// A run this long without a row end is handed on whole, for the reader to refuse as a
// row longer than it takes.
constexpr std::uint64_t kMostPending = kMaxTextSize + 1;

// How much is read at a time past a range while looking for the end of its last row.
constexpr std::size_t kSearchBlock = std::size_t{64} << 10;

}  // namespace

RangePlace place_after(const RangePlace& place, const RangeScan& scan, std::size_t size) {
  const Followed& f = scan.from[static_cast<int>(place.state)];
  return {f.state, f.last_row_end == size, place.line + scan.line_feeds};
}

bool CsvRange::read(int fd, std::uint64_t from, std::uint64_t to, std::size_t slack, char separator,
                    std::unique_ptr<char[]>& block, std::size_t& capacity, std::string& error) {
  fd_ = fd;
  separator_ = separator;
  from_ = from;
  to_ = to;
  std::size_t want = size() + slack;
  if (capacity < want) {
    block.reset();
    block.reset(new char[want]);
    capacity = want;
  }
  long n = read_at(fd, from, block.get(), want, error);
  if (n < 0) return false;
  bytes_ = block.get();
  read_ = static_cast<std::size_t>(n);
  // A file cut short since it was measured ends where its bytes do.
  if (read_ < size()) to_ = from_ + read_;
  std::string_view bytes(bytes_, size());
  scan_.line_feeds = count_line_feeds(bytes);
  if (std::memchr(bytes.data(), '"', bytes.size()) == nullptr) {
    // Without quotes every line end ends a row, unless the range starts in a quoted field.
    Followed f = follow_quotes(bytes, separator, QuoteState::kFieldStart);
    for (int s = 0; s < kQuoteStates; ++s) scan_.from[s] = f;
    scan_.from[static_cast<int>(QuoteState::kQuoted)] = {QuoteState::kQuoted, kNone, kNone};
    if (bytes.empty()) {
      for (int s = 0; s < kQuoteStates; ++s) scan_.from[s].state = static_cast<QuoteState>(s);
    }
  } else {
    for (int s = 0; s < kQuoteStates; ++s)
      scan_.from[s] = follow_quotes(bytes, separator, static_cast<QuoteState>(s));
  }
  return true;
}

bool CsvRange::rows(const RangePlace& place, std::uint64_t& rows_from, std::uint64_t& rows_to,
                    long& line, std::string& error) const {
  const Followed& f = scan_.from[static_cast<int>(place.state)];
  std::size_t first = place.row_start ? 0 : f.first_row_end;
  if (first == kNone) {
    rows_from = rows_to = to_;
    line = place.line;
    return true;
  }
  rows_from = from_ + first;
  line = place.line + count_line_feeds(std::string_view(bytes_, first));
  if (f.last_row_end == size() || size() == 0) {
    rows_to = to_;
    return true;
  }
  // The last row goes on past the range: first in the slack read with it, then further.
  Followed after =
      follow_quotes(std::string_view(bytes_ + size(), read_ - size()), separator_, f.state);
  std::uint64_t at = to_ + (read_ - size());
  std::vector<char> more;
  while (after.first_row_end == kNone) {
    if (at - to_ >= kMostPending) {
      rows_to = at;
      return true;
    }
    more.resize(kSearchBlock);
    long n = read_at(fd_, at, more.data(), more.size(), error);
    if (n < 0) return false;
    if (n == 0) {
      rows_to = at;  // the end of the file
      return true;
    }
    after = follow_quotes(std::string_view(more.data(), static_cast<std::size_t>(n)), separator_,
                          after.state);
    if (after.first_row_end != kNone) {
      rows_to = at + after.first_row_end;
      return true;
    }
    at += static_cast<std::uint64_t>(n);
  }
  rows_to = to_ + after.first_row_end;
  return true;
}

std::size_t CsvRange::held_from(std::uint64_t rows_from, std::uint64_t rows_to) const {
  std::uint64_t held_to = std::min<std::uint64_t>(rows_to, from_ + read_);
  return held_to > rows_from ? static_cast<std::size_t>(held_to - rows_from) : 0;
}

}  // namespace data
