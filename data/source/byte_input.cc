// Reading a descriptor with the loop every layer shares.
#include "data/source/byte_input.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "io/fd_io.h"

using io::read_some;

namespace data {

// Supplies bytes from descriptors, file ranges and strings through one read() convention: a count,
// 0 at the end, or -1 with an error. ReadBlock buffers such input, while HeadInput reads a head in
// advance and replays it before the rest. Descriptors of regular files and block devices get no
// deadline, as only the others are waited for.
FdInput::FdInput(int fd, Deadline deadline) : fd_(fd) {
  struct stat st;
  bool never_waits = fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
  if (!never_waits) deadline_ = deadline;
}

long FdInput::read(char* buffer, std::size_t size, std::string& error) {
  while (deadline_.set()) {
    if (deadline_.passed()) {
      error = deadline_.problem("");
      return -1;
    }
    // Whole milliseconds, rounded up so that the wait ends at or after the deadline.
    double ms = std::ceil(deadline_.seconds_left() * 1000);
    // The cap keeps the conversion within int. A wait that ends with nothing readable goes round
    // to check the deadline again.
    if (io::wait_readable(fd_, ms < 1e9 ? static_cast<int>(ms) : 1000000000)) break;
  }
  ssize_t n = read_some(fd_, buffer, size);
  if (n >= 0) return static_cast<long>(n);
  error = std::string("cannot read: ") + std::strerror(errno);
  return -1;
}

bool FdInput::file_position(int& fd, std::uint64_t& offset) const {
  struct stat st;
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  off_t at = lseek(fd_, 0, SEEK_CUR);
  if (at < 0) return false;
  fd = fd_;
  offset = static_cast<std::uint64_t>(at);
  return true;
}

// Repeats pread until the buffer is full or the file ends, so a short count means the end was
// reached. The descriptor's own position does not move.
long read_at(int fd, std::uint64_t offset, char* buffer, std::size_t size, std::string& error) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("cannot read: ") + std::strerror(errno);
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

long FileRangeInput::read(char* buffer, std::size_t size, std::string& error) {
  // The minimum is taken in 64 bits, before narrowing, so a range too long for size_t is not
  // truncated.
  std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, to_ - at_));
  long got = n == 0 ? 0 : read_at(fd_, at_, buffer, n, error);
  if (got > 0) at_ += static_cast<std::uint64_t>(got);
  // A file cut short since it was measured ends here.
  if (got >= 0 && static_cast<std::size_t>(got) < n) to_ = at_;
  return got;
}

long StringInput::read(char* buffer, std::size_t size, std::string&) {
  std::size_t n = bytes_.size() < size ? bytes_.size() : size;
  if (n > chunk_) n = chunk_;
  bytes_.copy(buffer, n);
  bytes_.remove_prefix(n);
  return static_cast<long>(n);
}

// Moves the unread bytes to the front, doubles the block only if it is still full, then reads
// once. Pointers into the block do not survive this call. On false, too_long tells a full block at
// its limit, which sets no error, from a failed read. The limit is tested before doubling: with
// max 100, a capacity of 64 still grows to 128.
bool ReadBlock::refill(ByteInput& input, std::size_t max, bool& too_long, std::string& error) {
  too_long = false;
  if (begin > 0) {
    std::memmove(bytes.get(), bytes.get() + begin, end - begin);
    end -= begin;
    begin = 0;
  }
  if (end == capacity) {
    if (capacity >= max) {
      too_long = true;
      return false;
    }
    std::unique_ptr<char[]> bigger(new char[capacity * 2]);
    std::memcpy(bigger.get(), bytes.get(), end);
    bytes = std::move(bigger);
    capacity *= 2;
  }
  long n = input.read(bytes.get() + end, capacity - end, error);
  if (n < 0) return false;
  if (n == 0) at_end = true;
  end += static_cast<std::size_t>(n);
  return true;
}

bool HeadInput::read_head(std::size_t head_size, std::string& error) {
  head_.resize(head_size);
  std::size_t filled = 0;
  // One read may return less than asked, as from a pipe, so this continues until the head is full
  // or the input ends.
  while (filled < head_size) {
    long n = inner_.read(head_.data() + filled, head_size - filled, error);
    if (n < 0) return false;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  head_.resize(filled);
  return true;
}

bool HeadInput::file_position(int& fd, std::uint64_t& offset) const {
  if (!inner_.file_position(fd, offset)) return false;
  // The inner position is already past the head, so the unreplayed part is subtracted: at offset
  // 100 with 30 of 100 head bytes replayed, the result is 30.
  std::uint64_t unread = head_.size() - replayed_;
  if (offset < unread) return false;
  offset -= unread;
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
