// Cutting a CSV input into chunks of whole rows by following its quotes.
#include "data/source/csv_chunks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "data/value.h"

namespace data {

namespace {

// A row is refused past this length (as the reader refuses it); a longer run without a row
// end is handed on whole, for the reader to refuse.
constexpr std::size_t kMostPending = kMaxTextSize + 1;

const char* find_last(const char* from, const char* to, char c) {
  return static_cast<const char*>(memrchr(from, c, static_cast<std::size_t>(to - from)));
}

}  // namespace

// Eight bytes at a time.
long count_line_feeds(std::string_view bytes) {
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu, kLineFeeds = 0x0a0a0a0a0a0a0a0au;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  long n = 0;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    std::uint64_t t = word ^ kLineFeeds;  // a zero byte for each line feed
    // One in each byte that is not zero, added up by a multiplication into the top byte.
    std::uint64_t nonzero = ((((t & kLow7) + kLow7) | t) & ~kLow7) >> 7;
    n += 8 - static_cast<long>((nonzero * 0x0101010101010101u) >> 56);
  }
  return n + static_cast<long>(std::count(p, end, '\n'));
}

CsvChunker::CsvChunker(ByteInput& input, char separator, std::string_view read, bool ended,
                       std::size_t block)
    : input_(input),
      separator_(separator),
      block_(std::max<std::size_t>(block, 1)),
      ended_(ended),
      pending_(read) {}

Followed follow_quotes(std::string_view bytes, char separator, QuoteState from) {
  Followed f;
  QuoteState state = from;
  const char* base = bytes.data();
  const char* p = base;
  const char* end = base + bytes.size();
  auto row_end = [&](const char* lf) {
    auto at = static_cast<std::size_t>(lf + 1 - base);
    if (f.first_row_end == std::string_view::npos) f.first_row_end = at;
    f.last_row_end = at;
  };
  while (p < end) {
    switch (state) {
      case QuoteState::kFieldStart:
      case QuoteState::kUnquoted: {
        const char* q = static_cast<const char*>(std::memchr(p, '"', end - p));
        const char* stop = q != nullptr ? q : end;
        if (const char* last = find_last(p, stop, '\n')) {
          if (f.first_row_end == std::string_view::npos)
            row_end(static_cast<const char*>(std::memchr(p, '\n', last + 1 - p)));
          row_end(last);
        }
        if (q == nullptr) {
          if (stop > p) {
            state = stop[-1] == separator || stop[-1] == '\n' ? QuoteState::kFieldStart
                                                              : QuoteState::kUnquoted;
          }
          p = end;
          break;
        }
        bool opens =
            q == p ? state == QuoteState::kFieldStart : q[-1] == separator || q[-1] == '\n';
        state = opens ? QuoteState::kQuoted : QuoteState::kUnquoted;
        p = q + 1;
        break;
      }
      case QuoteState::kQuoted: {
        const char* q = static_cast<const char*>(std::memchr(p, '"', end - p));
        if (q == nullptr) {
          p = end;
        } else {
          state = QuoteState::kAfterQuote;
          p = q + 1;
        }
        break;
      }
      case QuoteState::kAfterQuote:
        // A doubled quote stays in the field; anything else closed it.
        if (*p == '"') {
          state = QuoteState::kQuoted;
        } else if (*p == separator) {
          state = QuoteState::kFieldStart;
        } else if (*p == '\n') {
          state = QuoteState::kFieldStart;
          row_end(p);
        } else {
          state = QuoteState::kUnquoted;
        }
        ++p;
        break;
    }
  }
  f.state = state;
  return f;
}

void CsvChunker::follow() {
  std::string_view rest = std::string_view(pending_).substr(followed_);
  Followed f = follow_quotes(rest, separator_, state_);
  if (f.last_row_end != std::string_view::npos) boundary_ = followed_ + f.last_row_end;
  state_ = f.state;
  followed_ = pending_.size();
}

bool CsvChunker::next(CsvChunk& chunk, std::string& error) {
  for (;;) {
    follow();
    std::size_t cut = 0;
    if (ended_) {
      cut = pending_.size();  // the rest of the input
    } else if (boundary_ > 0) {
      cut = boundary_;
    } else if (pending_.size() >= kMostPending) {
      // A row longer than any the reader takes: handed on for the reader to refuse, and
      // nothing after it read.
      cut = pending_.size();
      ended_ = true;
    }
    if (cut > 0) {
      // The chunk takes the bytes; only what follows the cut is copied.
      chunk.bytes.swap(pending_);
      pending_.assign(chunk.bytes, cut);
      chunk.bytes.resize(cut);
      followed_ -= std::min(followed_, cut);
      boundary_ = 0;
      return true;
    }
    if (ended_) return false;
    std::size_t had = pending_.size();
    pending_.resize(had + block_);
    long n = input_.read(pending_.data() + had, block_, error);
    pending_.resize(had + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n < 0) return false;
    if (n == 0) ended_ = true;
  }
}

}  // namespace data
