// Output to a descriptor gathered in memory and written in large pieces, so that many small
// texts cost few system calls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace io {

class BufferedWriter {
 public:
  // What the buffer holds before put() writes it out.
  static constexpr std::size_t kFlushAt = 64 * 1024;

  explicit BufferedWriter(int fd) : fd_(fd) {}
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  // Adds the bytes, and writes out the buffer once it holds kFlushAt bytes or more. After a
  // failed write everything is dropped.
  void put(std::string_view bytes) {
    append(bytes);
    flush_when_full();
  }
  // Adds the bytes without writing any out, so that a record put together from pieces is
  // written whole: the caller ends it with flush_when_full().
  void append(std::string_view bytes) {
    if (error_ == 0) buffer_.append(bytes);
  }
  void flush_when_full() {
    if (buffer_.size() >= kFlushAt) flush();
  }
  // Drops what is not written yet.
  void discard() { buffer_.clear(); }

  // Writes out what is buffered; nothing is written on destruction unless this is called.
  // False once any write has failed.
  bool flush();
  bool failed() const { return error_ != 0; }
  // The errno of the failed write, or 0.
  int error() const { return error_; }

 private:
  int fd_;
  std::string buffer_;
  int error_ = 0;
};

}  // namespace io
