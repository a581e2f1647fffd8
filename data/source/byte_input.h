// Where a table's bytes come from: a descriptor, or bytes in memory for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/deadline.h"

namespace data {

class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Reads up to size bytes into buffer: the count read, 0 at the end of the input, or -1
  // with the reason in error.
  virtual long read(char* buffer, std::size_t size, std::string& error) = 0;
  // For a caller that reads the rest by offsets (see FileRangeInput), on other threads: the
  // descriptor of the regular file whose bytes this input gives as they stand, and the
  // offset of the byte read() gives next. False for other inputs (a pipe, bytes
  // decompressed, bytes in memory).
  virtual bool file_position(int& fd, std::uint64_t& offset) const {
    (void)fd;
    (void)offset;
    return false;
  }
};

// Reads a descriptor it does not own. With a deadline set, a read of a descriptor that can
// keep it waiting (a pipe, a FIFO, a terminal, a socket) waits for bytes only until the
// deadline, and is then an error (deadline.problem("")).
class FdInput : public ByteInput {
 public:
  explicit FdInput(int fd, Deadline deadline = {});
  long read(char* buffer, std::size_t size, std::string& error) override;
  bool file_position(int& fd, std::uint64_t& offset) const override;

 private:
  int fd_;
  Deadline deadline_;  // set only for a descriptor that can keep a read waiting
};

// The first bytes of another input, read ahead to tell its format, and then the rest of it.
class HeadInput : public ByteInput {
 public:
  // Reads up to head_size bytes of inner (which must outlive this) ahead; false with the
  // reason in error when it cannot be read.
  explicit HeadInput(ByteInput& inner) : inner_(inner) {}
  bool read_head(std::size_t head_size, std::string& error);
  std::string_view head() const { return head_; }
  long read(char* buffer, std::size_t size, std::string& error) override;
  bool file_position(int& fd, std::uint64_t& offset) const override;

 private:
  ByteInput& inner_;
  std::string head_;
  std::size_t replayed_ = 0;
};

// A block of bytes read from an input in large reads, which grows for a long record: the
// bytes from begin to end are those not yet taken.
struct ReadBlock {
  explicit ReadBlock(std::size_t size) : bytes(new char[size]), capacity(size) {}
  std::unique_ptr<char[]> bytes;
  std::size_t capacity;
  std::size_t begin = 0, end = 0;
  bool at_end = false;  // the input has no more bytes

  // Moves the bytes not taken to the block's start (begin becomes 0) and, when they fill
  // it, doubles it up to max bytes; then reads more after them. False with the reason in
  // error when the input fails, or with too_long (and error untouched) when the block holds
  // max bytes already.
  bool refill(ByteInput& input, std::size_t max, bool& too_long, std::string& error);
};

// The bytes [from, to) of a file, read by their offsets (pread), so that readers of other
// ranges of the same descriptor can read at the same time. Reads of a file cut short
// end early.
class FileRangeInput : public ByteInput {
 public:
  FileRangeInput(int fd, std::uint64_t from, std::uint64_t to) : fd_(fd), at_(from), to_(to) {}
  long read(char* buffer, std::size_t size, std::string& error) override;

 private:
  int fd_;
  std::uint64_t at_, to_;
};

// Reads up to size bytes at offset of fd into buffer, as many as there are: the count
// read (fewer at the end of the file), or -1 with the reason in error.
long read_at(int fd, std::uint64_t offset, char* buffer, std::size_t size, std::string& error);

// Hands out the bytes it was given, at most chunk bytes per read.
class StringInput : public ByteInput {
 public:
  explicit StringInput(std::string_view bytes, std::size_t chunk = static_cast<std::size_t>(-1))
      : bytes_(bytes), chunk_(chunk) {}
  long read(char* buffer, std::size_t size, std::string& error) override;

 private:
  std::string_view bytes_;
  std::size_t chunk_;
};

}  // namespace data
