// Reading a descriptor with the loop every layer shares.
#include "data/byte_input.h"

#include <errno.h>

#include <algorithm>
#include <cstring>

#include "io/fd_io.h"

using io::read_some;

namespace data {

long FdInput::read(char* buffer, std::size_t size, std::string& error) {
  ssize_t n = read_some(fd_, buffer, size);
  if (n >= 0) return static_cast<long>(n);
  error = std::string("cannot read: ") + std::strerror(errno);
  return -1;
}

long StringInput::read(char* buffer, std::size_t size, std::string&) {
  std::size_t n = bytes_.size() < size ? bytes_.size() : size;
  if (n > chunk_) n = chunk_;
  bytes_.copy(buffer, n);
  bytes_.remove_prefix(n);
  return static_cast<long>(n);
}

bool HeadInput::read_head(std::size_t head_size, std::string& error) {
  head_.resize(head_size);
  std::size_t filled = 0;
  while (filled < head_size) {
    long n = inner_.read(head_.data() + filled, head_size - filled, error);
    if (n < 0) return false;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  head_.resize(filled);
  return true;
}

long HeadInput::read(char* buffer, std::size_t size, std::string& error) {
  if (replayed_ < head_.size()) {
    std::size_t n = std::min(size, head_.size() - replayed_);
    head_.copy(buffer, n, replayed_);
    replayed_ += n;
    return static_cast<long>(n);
  }
  return inner_.read(buffer, size, error);
}

}  // namespace data
