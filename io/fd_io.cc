// The descriptor loops.
#include "io/fd_io.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace io {

namespace {

// Waits until fd is ready for the events; false if it never will be.
bool wait_for(int fd, short events) {
  pollfd p{fd, events, 0};
  // With no time limit, poll returns on an error or a hang-up as well as on readiness, and the
  // retried read or write then reports which it was.
  while (poll(&p, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK; }

}  // namespace

ssize_t read_some(int fd, void* buffer, std::size_t n) {
  for (;;) {
    ssize_t got = read(fd, buffer, n);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    // A failed wait falls through to the -1, with errno as poll left it.
    if (would_block() && wait_for(fd, POLLIN)) continue;
    return -1;
  }
}

bool wait_readable(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  int ready = poll(&p, 1, timeout_ms);
  // A descriptor poll cannot wait for is left to the read to tell about.
  return ready > 0 || (ready < 0 && errno != EINTR);
}

ssize_t read_up_to(int fd, void* buffer, std::size_t n) {
  char* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    // Each pass asks only for what is still missing, since a pipe may give less than asked. An
    // error after some bytes gives -1, without the count so far.
    ssize_t got = read_some(fd, bytes + done, n - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

bool write_all(int fd, const void* bytes, std::size_t n, off_t offset, std::size_t* written) {
  const char* all = static_cast<const char*>(bytes);
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < n) {
    // A short write goes on where it stopped: of 10 bytes for offset 100, if 4 are taken, the next
    // call puts 6 at 104.
    ssize_t put = offset < 0 ? write(fd, all + done, n - done)
                             : pwrite(fd, all + done, n - done, offset + static_cast<off_t>(done));
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put == 0) {
      // A write that returns 0 sets no errno, and trying again could loop for ever.
      errno = ENOSPC;
      ok = false;
    } else if (errno != EINTR && !(would_block() && wait_for(fd, POLLOUT))) {
      ok = false;
    }
  }
  if (written) *written = done;
  return ok;
}

}  // namespace io
