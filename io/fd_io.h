// Reading and writing a descriptor whole: the loops every layer shares. A descriptor may
// be non-blocking (a standard stream set so by another program): these wait until it is
// ready instead of failing.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace io {

// One read of at most n bytes: the count (0 at end of file), or -1 with errno set.
// Interrupted reads are retried.
ssize_t read_some(int fd, void* buffer, std::size_t n);

// Waits at most timeout_ms milliseconds until fd can be read without blocking (it has
// bytes, its end or an error): false when the time ran out first, or the wait was
// interrupted (the caller checks its clock and waits again).
bool wait_readable(int fd, int timeout_ms);

// Reads until n bytes are in or the end of the file: the count read (less than n only at
// the end), or -1 with errno set.
ssize_t read_up_to(int fd, void* buffer, std::size_t n);

// Writes all n bytes, at the current position or, when offset is not negative, at that
// offset (the position then stays where it was). False with errno set when that cannot be
// done; a write that takes nothing counts as a failure (ENOSPC). When written is given, it
// receives how many bytes went out, whether or not all did.
bool write_all(int fd, const void* bytes, std::size_t n, off_t offset = -1,
               std::size_t* written = nullptr);

}  // namespace io
