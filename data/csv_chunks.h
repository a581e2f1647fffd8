// A CSV table's rows cut into chunks of whole rows, so that each chunk can be parsed by a
// reader of its own (on another thread) and give the rows, lines and errors that one
// reader over the whole input gives. The input is read once, in order, by one caller
// (standard input works as a file does); a chunk ends at the last row end of a block,
// found by following quotes as the reader does: a quote opens a field only at its start,
// and a line end inside a quoted field ends no row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data/byte_input.h"

namespace data {

struct CsvChunk {
  std::string bytes;  // whole rows (the last one of the input may lack its line end)
};

// How many line feeds the bytes hold (a chunk's lines: each reader of chunks, on its own
// thread, counts its own).
long count_line_feeds(std::string_view bytes);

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
  enum State { kFieldStart, kUnquoted, kQuoted, kAfterQuote };
  // Follows the bytes from `from` on, past the ones already followed; the last row end seen
  // is kept in boundary_.
  void follow();

  ByteInput& input_;
  char separator_;
  std::size_t block_;
  bool ended_;
  std::string pending_;        // bytes read, from a row start on
  std::size_t followed_ = 0;   // pending_ up to here has been followed
  std::size_t boundary_ = 0;   // the last row end in pending_ (0: none yet)
  State state_ = kFieldStart;  // after pending_[0, followed_)
};

}  // namespace data
