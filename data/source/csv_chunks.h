// A CSV table's rows cut into chunks of whole rows, so that each chunk can be parsed by a
// reader of its own (on another thread) and give the rows, lines and errors that one
// reader over the whole input gives. Rows are found by following quotes as the reader
// does: a quote opens a field only at its start, and a line end inside a quoted field
// ends no row. A sequential input is cut by one caller as it reads (CsvChunker); a file's
// byte ranges can be followed on their own from every state and placed afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data/source/byte_input.h"

namespace data {

struct CsvChunk {
  std::string bytes;  // whole rows (the last one of the input may lack its line end)
};

// How many line feeds the bytes hold (a chunk's lines: each reader of chunks, on its own
// thread, counts its own).
long count_line_feeds(std::string_view bytes);

// Where the quoting stands between two bytes: at a field's start (after a separator or a
// row end), in an unquoted field, in a quoted one, or just after a quote in a quoted field
// (which closes it unless another quote follows).
enum class QuoteState : unsigned char { kFieldStart, kUnquoted, kQuoted, kAfterQuote };
inline constexpr int kQuoteStates = 4;

// What following some bytes from a state found: the state after them, and the offsets
// just past their first and their last row-ending line feed (npos when none).
struct Followed {
  QuoteState state = QuoteState::kFieldStart;
  std::size_t first_row_end = std::string_view::npos;
  std::size_t last_row_end = std::string_view::npos;
};

// Follows bytes from state from: memchr from quote to quote, so bytes without quotes cost
// a search for a quote and for a line end from each side.
Followed follow_quotes(std::string_view bytes, char separator, QuoteState from);

class CsvChunker {
 public:
  // Reads input, whose first bytes (read already) are `read`, at a row start; ended: the
  // input has no more bytes. block: how much is read at a time.
  CsvChunker(ByteInput& input, char separator, std::string_view read, bool ended,
             std::size_t block);

  // The next chunk: true with it, false at the end of the input (nothing left) or on a
  // read error (error is then set). The memory chunk's bytes hold is used again.
  bool next(CsvChunk& chunk, std::string& error);

 private:
  // Follows the bytes past the ones already followed; the last row end seen is kept in
  // boundary_.
  void follow();

  ByteInput& input_;
  char separator_;
  std::size_t block_;
  bool ended_;
  std::string pending_;                         // bytes read, from a row start on
  std::size_t followed_ = 0;                    // pending_ up to here has been followed
  std::size_t boundary_ = 0;                    // the last row end in pending_ (0: none yet)
  QuoteState state_ = QuoteState::kFieldStart;  // after pending_[0, followed_)
};

}  // namespace data
