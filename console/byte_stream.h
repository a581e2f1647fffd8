// The byte source the console reads answers from and the sink it writes to. The real
// ones are standard input and output; tests and fuzzers put strings in their place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/buffered_writer.h"

namespace console {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte 0..255, or -1 at end of input (or when input cannot be read).
  virtual int read_byte() = 0;
  // Whether the next read_byte() is served from memory; when not, it may wait for input
  // (a person at a terminal, a slow pipe), so whatever they should see must be out first.
  virtual bool buffered() const { return false; }
  // Called once before the program ends: hand back anything read ahead but not used.
  virtual void give_back() {}
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
  // Makes everything written so far visible.
  virtual void flush() {}
};

// Reads a descriptor without ever consuming past the last byte handed out, as far as
// the program's end goes: a regular file is read in blocks and the unused rest is given
// back by seeking; anything else is read a byte at a time.
class FdSource : public ByteSource {
 public:
  explicit FdSource(int fd) : fd_(fd) {}
  int read_byte() override;
  bool buffered() const override { return pos_ < end_; }
  void give_back() override;

 private:
  bool fill();

  int fd_;
  bool probed_ = false;
  bool seekable_ = false;
  unsigned char block_[4096];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
};

// Buffers output until flush(), or until the buffer holds 64 KiB; a sink that cannot be
// written (closed, broken pipe) drops what it is given, so the dialogue goes on without it.
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : out_(fd) {}
  void write(std::string_view bytes) override { out_.put(bytes); }
  void flush() override { out_.flush(); }

 private:
  io::BufferedWriter out_;
};

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  int read_byte() override {
    return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1;
  }
  bool buffered() const override { return true; }
  std::size_t consumed() const { return pos_; }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

class StringSink : public ByteSink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

}  // namespace console
