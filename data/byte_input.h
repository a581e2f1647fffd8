// Where a table's bytes come from: a descriptor, or bytes in memory for the tests.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace data {

class ByteInput {
 public:
  virtual ~ByteInput() = default;
  // Reads up to size bytes into buffer: the count read, 0 at the end of the input, or -1
  // with the reason in error.
  virtual long read(char* buffer, std::size_t size, std::string& error) = 0;
};

// Reads a descriptor it does not own.
class FdInput : public ByteInput {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  long read(char* buffer, std::size_t size, std::string& error) override;

 private:
  int fd_;
};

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
