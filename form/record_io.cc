// Record reading and the durable in-place write.
#include "form/record_io.h"

#include <errno.h>
#include <unistd.h>

namespace {

// Reads up to n bytes from offset 0; the count read, or -1 on a read error.
long read_up_to(int fd, std::uint8_t* bytes, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = pread(fd, bytes + got, n - got, static_cast<off_t>(got));
    if (r > 0) {
      got += static_cast<std::size_t>(r);
    } else if (r == 0) {
      break;
    } else if (errno != EINTR) {
      return -1;
    }
  }
  return static_cast<long>(got);
}

bool write_at(int fd, const std::uint8_t* bytes, std::size_t n, off_t offset) {
  while (n > 0) {
    ssize_t w = pwrite(fd, bytes, n, offset);
    if (w > 0) {
      bytes += w;
      n -= static_cast<std::size_t>(w);
      offset += w;
    } else if (w == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

// Extends a file shorter than the record before anything old is overwritten, so a full
// disk or a size limit cannot leave part of the new layout over the old one.
bool grow_to_record(int fd, const std::uint8_t* record, std::size_t stored_size) {
  if (stored_size >= kFormSize) return true;
  off_t old_end = static_cast<off_t>(stored_size);
  if (write_at(fd, record + stored_size, kFormSize - stored_size, old_end)) return true;
  // Back to the old size; the old bytes were never touched. Should even this fail, the
  // failure is still reported.
  int restored = ftruncate(fd, old_end);
  static_cast<void>(restored);
  return false;
}

}  // namespace

ReadOutcome read_record(int fd, GraphForm& record, std::size_t& stored_size) {
  init_new_form(record);
  long got = read_up_to(fd, form_bytes(record), kFormSize);
  if (got == static_cast<long>(kOldFormSize)) {
    convert_old_layout(record);
    stored_size = kOldFormSize;
  } else if (got == static_cast<long>(kFormSize)) {
    stored_size = kFormSize;
  } else {
    return ReadOutcome::kWrongSize;
  }
  return is_valid_form(record) ? ReadOutcome::kRead : ReadOutcome::kNotValid;
}

bool write_record(int fd, const GraphForm& record, std::size_t stored_size) {
  const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  return grow_to_record(fd, bytes, stored_size) && write_at(fd, bytes, kFormSize, 0) &&
         fsync(fd) == 0;
}
