// The buffered descriptor writer.
#include "io/buffered_writer.h"

#include <errno.h>

#include "io/fd_io.h"

namespace io {

bool BufferedWriter::flush() {
  if (error_ == 0 && !buffer_.empty() && !write_all(fd_, buffer_.data(), buffer_.size())) {
    // An errno of 0 becomes EIO, because 0 in error_ means that no write has failed.
    error_ = errno != 0 ? errno : EIO;
  }
  buffer_.clear();
  return error_ == 0;
}

}  // namespace io
