// Standard input and output as a byte source and sink.
#include "console/byte_stream.h"

#include <errno.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Waits until fd is ready when it was opened non-blocking; false if it never will be.
bool wait_for(int fd, short events) {
  pollfd p{fd, events, 0};
  while (poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

bool FdSource::fill() {
  if (!probed_) {
    probed_ = true;
    struct stat st;
    seekable_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && lseek(fd_, 0, SEEK_CUR) >= 0;
  }
  std::size_t want = seekable_ ? sizeof block_ : 1;
  for (;;) {
    ssize_t n = read(fd_, block_, want);
    if (n > 0) {
      pos_ = 0;
      end_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd_, POLLIN)) continue;
    return false;
  }
}

int FdSource::read_byte() {
  if (pos_ == end_ && !fill()) return -1;
  return block_[pos_++];
}

void FdSource::give_back() {
  if (seekable_ && pos_ < end_) {
    lseek(fd_, -static_cast<off_t>(end_ - pos_), SEEK_CUR);
    pos_ = end_;
  }
}

void FdSink::write(std::string_view bytes) {
  if (!broken_) buffer_.append(bytes);
}

void FdSink::flush() {
  std::size_t done = 0;
  while (!broken_ && done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd_, POLLOUT)) {
      continue;
    } else {
      broken_ = true;
    }
  }
  buffer_.clear();
}
