// Standard input and output as a byte source and sink.
#include "console/byte_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include "io/fd_io.h"

using io::read_some;

namespace console {

bool FdSource::fill() {
  if (!probed_) {
    probed_ = true;
    struct stat st;
    // A seek by 0 moves nothing and only shows whether the offset can be set.
    seekable_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && lseek(fd_, 0, SEEK_CUR) >= 0;
  }
  ssize_t n = read_some(fd_, block_, seekable_ ? sizeof block_ : 1);
  // The indexes stay equal on failure, so the next read_byte() asks again.
  if (n <= 0) return false;
  pos_ = 0;
  end_ = static_cast<std::size_t>(n);
  return true;
}

int FdSource::read_byte() {
  if (pos_ == end_ && !fill()) return -1;
  return block_[pos_++];
}

void FdSource::give_back() {
  if (seekable_ && pos_ < end_) {
    // With 10 of 4096 bytes used, this seeks back 4086.
    lseek(fd_, -static_cast<off_t>(end_ - pos_), SEEK_CUR);
    pos_ = end_;
  }
}

}  // namespace console
