// Buffered output to a descriptor.
#include "grf/output.h"

#include <errno.h>
#include <unistd.h>

namespace {

constexpr std::size_t kFlushAt = 64 * 1024;

}  // namespace

void Output::put(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= kFlushAt) flush();
}

void Output::report(std::string_view name, std::string_view what) {
  buffer_ += name;
  buffer_ += ": ";
  buffer_ += what;
  put("\n");
}

bool Output::flush() {
  std::size_t done = 0;
  while (error_ == 0 && done < buffer_.size()) {
    ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      error_ = n < 0 ? errno : ENOSPC;
    }
  }
  buffer_.clear();
  return error_ == 0;
}
