// Reading a descriptor with the loop every layer shares.
#include "data/byte_input.h"

#include <errno.h>

#include <cstring>

#include "io/fd_io.h"

using io::read_some;

namespace data {

long FdInput::read(char* buffer, std::size_t size, std::string& error) {
  ssize_t n = read_some(fd_, buffer, size);
  // 0, the end of the input, leaves error untouched.
  if (n >= 0) return static_cast<long>(n);
  error = std::string("cannot read: ") + std::strerror(errno);
  return -1;
}

long StringInput::read(char* buffer, std::size_t size, std::string&) {
  std::size_t n = bytes_.size() < size ? bytes_.size() : size;
  // Ten bytes with chunk 4 and size 8 come as 4, 4, 2, then 0.
  if (n > chunk_) n = chunk_;
  bytes_.copy(buffer, n);
  // Only the view moves on; the bytes behind it must outlive the last read.
  bytes_.remove_prefix(n);
  return static_cast<long>(n);
}

}  // namespace data
