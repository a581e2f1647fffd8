// The CSV reader: rows are parsed in place in a block of at least 1 MiB; a row cut by the
// end of the block is parsed again once the block has been refilled behind it. What other
// readers read otherwise is noted as the rows are parsed, and a parsed row's bytes are
// checked as UTF-8, eight ASCII bytes at a time.
#include "data/source/csv_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/value.h"
#include "io/utf8.h"

using io::utf8_sequence_length;

namespace data {

namespace {

// A row longer than this is refused rather than held in memory.
constexpr std::size_t kMaxRowSize = kMaxTextSize;

const char* find(const char* from, const char* to, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

// The first byte at or after from that is above 0x7F, or to.
const char* skip_ascii(const char* from, const char* to) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  // 32 bytes a step while all are ASCII (as a whole block mostly is), then a word a step.
  while (to - from >= 32) {
    std::uint64_t words[4];
    std::memcpy(words, from, 32);
    if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) break;
    from += 32;
  }
  while (to - from >= 8) {
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    if ((word & kHighBits) != 0) break;
    from += 8;
  }
  while (from < to && static_cast<unsigned char>(*from) < 0x80) ++from;
  return from;
}

}  // namespace

CsvReader::CsvReader(ByteInput& input, char separator, std::size_t block_size)
    : input_(input),
      separator_(separator),
      buffer_(new char[block_size < 16 ? 16 : block_size]),
      capacity_(block_size < 16 ? 16 : block_size) {}

void CsvReader::adopt_block(std::unique_ptr<char[]> block, std::size_t capacity, std::size_t begin,
                            std::size_t end) {
  buffer_ = std::move(block);
  capacity_ = capacity;
  begin_ = begin;
  end_ = end;
  at_end_ = false;
  consumed_ = 0;
  ascii_until_ = offset_of(skip_ascii(buffer_.get() + begin, buffer_.get() + end));
  cr_from_ = cr_at_ = cr_to_ = 0;
  no_line_feed_ = 0;
}

bool CsvReader::fill(std::string& error) {
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    consumed_ += begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {
    if (capacity_ >= kMaxRowSize) {
      error = "line " + std::to_string(line_) + ": the row is longer than 64 MiB";
      return false;
    }
    std::unique_ptr<char[]> bigger(new char[capacity_ * 2]);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ *= 2;
  }
  long n = input_.read(buffer_.get() + end_, capacity_ - end_, error);
  if (n < 0) return false;
  if (n == 0) at_end_ = true;
  const char* read_from = buffer_.get() + end_;
  end_ += static_cast<std::size_t>(n);
  // The ASCII run that reached the end of the data may go on in the bytes just read.
  if (ascii_until_ == offset_of(read_from)) {
    ascii_until_ = offset_of(skip_ascii(read_from, buffer_.get() + end_));
  }
  return true;
}

bool CsvReader::read_header(std::string& error) {
  while (!at_end_ && end_ < 3) {
    if (!fill(error)) return false;
  }
  if (end_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0) {
    note(facts_.byte_order_mark, buffer_.get(), 1);
    begin_ = 3;
  }
  switch (read_row(error)) {
    case kRow:
      break;
    case kEnd:
      error = "the file is empty: there is no header row";
      return false;
    case kError:
      return false;
  }
  header_.assign(fields().begin(), fields().end());
  return true;
}

CsvReader::Status CsvReader::next_any_width(std::string& error) { return read_row(error); }

CsvReader::Status CsvReader::next(std::string& error) {
  Status status = read_row(error);
  if (status == kRow && field_count_ != header_.size()) {
    error = "line " + std::to_string(row_line_) + ": the row has " + std::to_string(field_count_) +
            " field" + (field_count_ == 1 ? "" : "s") + ", the header " +
            std::to_string(header_.size());
    return kError;
  }
  return status;
}

CsvReader::Status CsvReader::read_row(std::string& error) {
  for (;;) {
    switch (parse_row(error)) {
      case kParsed:
        return kRow;
      case kNothing:
        return kEnd;
      case kBad:
        return kError;
      case kNeedMore:
        if (!fill(error)) return kError;
        break;
    }
  }
}

std::uint64_t CsvReader::offset_of(const char* at) const {
  return consumed_ + static_cast<std::uint64_t>(at - buffer_.get());
}

void CsvReader::note(CsvFact& fact, const char* at, long line) {
  if (!fact) fact = {line, offset_of(at)};
}

// Rows are scanned in order, so the first of each kind noted is the first in the input;
// a row in a run of ASCII bytes, which the block's refills keep track of, is not scanned.
// The bytes end after a line feed or at the end of the input, so a character cut at `to`
// is cut by the end, not by the block.
void CsvReader::scan_text(const char* from, const char* to, long line) {
  if (offset_of(to) <= ascii_until_) return;
  if (facts_.not_utf8 && facts_.beyond_ascii && facts_.beyond_bmp) return;
  // From here on, bytes are ASCII up to the next byte above 0x7F.
  ascii_until_ = offset_of(skip_ascii(to, buffer_.get() + end_));
  const char* counted = from;
  auto note_here = [&](CsvFact& fact, const char* at) {
    if (fact) return;
    line += std::count(counted, at, '\n');
    counted = at;
    note(fact, at, line);
  };
  for (const char* p = skip_ascii(from, to); p < to; p = skip_ascii(p, to)) {
    if (facts_.not_utf8 && facts_.beyond_ascii && facts_.beyond_bmp) return;
    note_here(facts_.beyond_ascii, p);
    std::size_t length =
        utf8_sequence_length(std::string_view(p, static_cast<std::size_t>(to - p)));
    if (length == 0) {
      note_here(facts_.not_utf8, p);
      ++p;
    } else {
      if (length == 4) note_here(facts_.beyond_bmp, p);
      p += length;
    }
  }
}

// The first CR at or after from in the bytes read, or their end. Most tables hold no CR
// or one per line, so the search runs once per block or per line, not once per row and
// again for its fields.
const char* CsvReader::next_cr(const char* from) {
  const char* end = buffer_.get() + end_;
  std::uint64_t at = offset_of(from);
  bool known = at >= cr_from_ && at <= cr_at_ && (cr_at_ < cr_to_ || cr_to_ == offset_of(end));
  if (!known) {
    const char* cr = find(from, end, '\r');
    cr_from_ = at;
    cr_at_ = offset_of(cr != nullptr ? cr : end);
    cr_to_ = offset_of(end);
  }
  return buffer_.get() + (cr_at_ - consumed_);
}

// Splits the row at from into fields_ at its separators, 16 bytes a step, when its line
// holds no quote and no CR but the one of its CRLF, as most rows do: kSplit, with the LF that
// ends it (or the end of the input) in stop. kNoLineEnd when the bytes read so far end before
// its line does; kFullRules otherwise (and where the step is not built), for the full rules.
CsvReader::QuickSplit CsvReader::quick_split(const char* from, const char*& stop) {
#if defined(__SSE2__)
  const char* const data_end = buffer_.get() + end_;
  const __m128i separators = _mm_set1_epi8(separator_);
  const __m128i quotes = _mm_set1_epi8('"');
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  auto mask = [](__m128i bytes, __m128i of) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, of)));
  };
  const char* field = from;
  std::size_t count = 0;
  for (const char* p = from;; p += 16) {
    if (p >= data_end) {
      if (!at_end_) return kNoLineEnd;
      stop = data_end;
      break;
    }
    __m128i bytes;
    unsigned in_data = 0xFFFFu;
    if (data_end - p >= 16) {
      bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
      char last[16] = {};
      std::memcpy(last, p, static_cast<std::size_t>(data_end - p));
      bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
      in_data = (1u << (data_end - p)) - 1;
    }
    const unsigned lf = mask(bytes, lfs) & in_data;
    const unsigned line_feed = lf & -lf;  // the first LF's bit
    const unsigned in_line = lf != 0 ? line_feed - 1 : in_data;
    // The one CR allowed stands right before the LF, in the same step.
    if (const unsigned special = (mask(bytes, quotes) | mask(bytes, crs)) & in_line;
        special != 0 && (special != line_feed >> 1 || p[std::countr_zero(special)] != '\r')) {
      return kFullRules;
    }
    if (unsigned at_separators = mask(bytes, separators) & in_line; at_separators != 0) {
      // Room for the 16 separators a step may hold, and the last field.
      if (fields_.size() < count + 17) fields_.resize(count + 17 + fields_.size());
      std::string_view* out = fields_.data() + count;
      for (; at_separators != 0; at_separators &= at_separators - 1) {
        const char* at = p + std::countr_zero(at_separators);
        *out++ = std::string_view(field, static_cast<std::size_t>(at - field));
        field = at + 1;
      }
      count = static_cast<std::size_t>(out - fields_.data());
    }
    if (lf != 0) {
      stop = p + std::countr_zero(lf);
      break;
    }
  }
  field_count_ = count;
  // The last field loses the CR of a CRLF (a CR before no LF made the row not plain).
  const char* kept = stop > field && stop[-1] == '\r' ? stop - 1 : stop;
  add_field(std::string_view(field, static_cast<std::size_t>(kept - field)));
  return kSplit;
#else
  (void)from;
  (void)stop;
  return kFullRules;
#endif
}

// Ends the row parsed from row_start (on line row_line) at stop, its LF or the end of the
// input; line is the line stop is on.
CsvReader::Parse CsvReader::end_row(const char* row_start, const char* stop, long row_line,
                                    long line) {
  const char* end = buffer_.get() + end_;
  scan_text(row_start, stop < end ? stop + 1 : end, row_line);
  end_line_ = line;
  if (stop < end) ++line;
  begin_ = stop < end ? static_cast<std::size_t>(stop + 1 - buffer_.get()) : end_;
  line_ = line;
  row_line_ = row_line;
  return kParsed;
}

// Parses the row at begin_. kNeedMore (nothing changed) when the row may go on past the
// bytes read so far.
CsvReader::Parse CsvReader::parse_row(std::string& error) {
  const char* base = buffer_.get();
  const char* end = base + end_;
  const char* q = base + begin_;
  long line = line_;
  // Empty lines are skipped; a CR that is not before an LF is data.
  for (;;) {
    if (q == end) {
      if (!at_end_) return kNeedMore;
      begin_ = end_;
      line_ = line;
      return kNothing;
    }
    if (*q == '\n') {
      note(facts_.empty_line, q, line);
      ++q;
      ++line;
    } else if (*q == '\r' && q + 1 == end && !at_end_) {
      return kNeedMore;
    } else if (*q == '\r' && q + 1 < end && q[1] == '\n') {
      note(facts_.empty_line, q, line);
      q += 2;
      ++line;
    } else {
      // A CR that ends no line here is data, but ends an empty one for some readers.
      if (*q == '\r') note(facts_.empty_line, q, line);
      break;
    }
  }
  const long row_line = line;
  const char* const row_start = q;
  field_count_ = 0;
  if (plain_split_) {
    // A row that goes on past the bytes read is split once its LF is in; until then only
    // the bytes read since are searched for it, so a long row costs its length, not more.
    if (no_line_feed_ > 0) {
      if (find(q + no_line_feed_, end, '\n') == nullptr && !at_end_) {
        no_line_feed_ = static_cast<std::size_t>(end - q);
        return kNeedMore;
      }
      no_line_feed_ = 0;
    }
    const char* stop = nullptr;
    switch (quick_split(q, stop)) {
      case kSplit:
        return end_row(row_start, stop, row_line, line);
      case kNoLineEnd:
        no_line_feed_ = static_cast<std::size_t>(end - q);
        return kNeedMore;
      case kFullRules:
        break;
    }
  }
  std::size_t count = 0;
  const char* line_end = nullptr;  // the LF that ends the row so far, or the end of input
  // A field that stops at the line end loses the CR of a CRLF.
  auto before_crlf = [&](const char* from, const char* stop) {
    return stop == line_end && stop < end && stop > from && stop[-1] == '\r' ? stop - 1 : stop;
  };
  bool bare_cr = false;  // the line so far holds a CR not before its LF
  auto find_line_end = [&](const char* from) {
    line_end = find(from, end, '\n');
    if (line_end == nullptr && at_end_) line_end = end;
    if (line_end != nullptr) bare_cr = next_cr(from) < before_crlf(from, line_end);
    return line_end != nullptr;
  };
  // Where a bare CR is among [from, to) of the current line, said by the byte after it.
  auto note_bare_cr = [&](const char* from, const char* to) {
    const char* cr = bare_cr ? find(from, to, '\r') : nullptr;
    if (cr != nullptr) note(facts_.bare_cr, cr + 1, line);
  };
  if (!find_line_end(q)) return kNeedMore;
  for (;;) {
    std::string_view field;
    const char* stop;  // the separator or the line end after the field
    if (q < end && *q == '"') {
      const char* open = q + 1;
      const char* s = open;
      std::string* unquoted = nullptr;
      const char* close;
      for (;;) {
        close = find(s, end, '"');
        if (close == nullptr) {
          if (!at_end_) return kNeedMore;
          error = "line " + std::to_string(row_line) + ": a quoted field is not closed";
          scan_text(row_start, end, row_line);
          return kBad;
        }
        line += std::count(s, close, '\n');
        if (close + 1 == end && !at_end_) return kNeedMore;
        if (close + 1 == end || close[1] != '"') break;
        if (unquoted == nullptr) {
          if (unquoted_.size() <= count) unquoted_.resize(count + 1);
          unquoted = &unquoted_[count];
          unquoted->clear();
        }
        unquoted->append(s, static_cast<std::size_t>(close + 1 - s));
        s = close + 2;
      }
      // After the closing quote, what stands up to the separator or line end is kept.
      const char* after = close + 1;
      if (!find_line_end(after)) return kNeedMore;
      const char* sep = find(after, line_end, separator_);
      stop = sep != nullptr ? sep : line_end;
      const char* rest_end = before_crlf(after, stop);
      if (after < rest_end) {
        // A CR right after the quote ends the line for some readers: no text follows.
        if (*after != '\r') note(facts_.after_quote, after, line);
        note_bare_cr(after, rest_end);
      }
      if (unquoted == nullptr && rest_end == after) {
        field = std::string_view(open, static_cast<std::size_t>(close - open));
      } else {
        if (unquoted == nullptr) {
          if (unquoted_.size() <= count) unquoted_.resize(count + 1);
          unquoted = &unquoted_[count];
          unquoted->clear();
        }
        unquoted->append(s, static_cast<std::size_t>(close - s));
        unquoted->append(after, static_cast<std::size_t>(rest_end - after));
        field = *unquoted;
      }
    } else {
      const char* sep = find(q, line_end, separator_);
      stop = sep != nullptr ? sep : line_end;
      const char* kept = before_crlf(q, stop);
      note_bare_cr(q, kept);
      field = std::string_view(q, static_cast<std::size_t>(kept - q));
    }
    add_field(field);
    ++count;
    if (stop < line_end) {
      q = stop + 1;
      continue;
    }
    return end_row(row_start, stop, row_line, line);
  }
}

}  // namespace data
