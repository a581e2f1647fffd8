// Buffered output to a descriptor.
#include "grf/output.h"

#include <errno.h>

#include "grf/display_text.h"
#include "io/fd_io.h"

namespace {

constexpr std::size_t kFlushAt = 64 * 1024;

}  // namespace

void Output::put(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= kFlushAt) flush();
}

void Output::report(std::string_view name, std::string_view what) {
  append_display_name(buffer_, name);
  buffer_ += ": ";
  buffer_ += what;
  put("\n");
}

bool Output::flush() {
  if (error_ == 0 && !write_all(fd_, buffer_.data(), buffer_.size())) error_ = errno;
  buffer_.clear();
  return error_ == 0;
}
