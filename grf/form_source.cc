// Opening and reading form files for the subcommands.
#include "grf/form_source.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "form/record_io.h"
#include "grf/check.h"

std::string failure(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

FormFile::~FormFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool FormFile::open(const std::string& path, bool for_writing, std::string& problem) {
  struct stat probed;
  if (stat(path.c_str(), &probed) != 0) {
    problem = failure("cannot open", errno);
    return false;
  }
  if (!S_ISREG(probed.st_mode)) {
    problem = "not a regular file";
    return false;
  }
  // access() alone would grant root a form that has no write bit, so the mode bits are tested as
  // well.
  writable_ =
      (probed.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(path.c_str(), W_OK) == 0;
  // Non-blocking, so that something swapped in under the name since the probe cannot
  // hold the open; the descriptor is then checked to be the regular file probed.
  int flags = (for_writing && writable_ ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    problem = failure("cannot open", errno);
    return false;
  }
  if (fstat(fd, &status_) != 0 || !S_ISREG(status_.st_mode)) {
    ::close(fd);
    problem = "not a regular file";
    return false;
  }
  // Up to here the flag said that the form may be written; from here on it says that the
  // descriptor was opened for it.
  writable_ = writable_ && for_writing;
  fd_ = fd;
  return true;
}

bool FormFile::read(GraphForm& record, std::size_t& layout, std::string& problem) {
  // Cleared so that a non-zero errno after the read can only come from the read. A wrong size then
  // has three explanations, tried in order: the size seen at open, a failed read, or a file that
  // changed in between.
  errno = 0;
  switch (read_record(fd_, record, layout)) {
    case ReadOutcome::kRead:
      return true;
    case ReadOutcome::kWrongSize:
      if (!is_form_size(status_.st_size)) {
        problem = size_problem(status_.st_size);
      } else if (errno != 0) {
        problem = failure("cannot read", errno);
      } else {
        problem = "cannot read: the file changed while it was read";
      }
      return false;
    case ReadOutcome::kNotValid:
      problem = "not a valid graph form:";
      for (const std::string& p : header_problems(record)) problem += " " + p + ";";
      // Drops the semicolon after the last problem, as in "signature is 7, not 19; graph_type is
      // 0, not 1..6".
      problem.pop_back();
      return false;
  }
  return false;
}

bool FormFile::close() {
  int fd = fd_;
  // Forgotten before the close, so that the destructor does not close the same number again, even
  // when this close fails.
  fd_ = -1;
  return fd < 0 || ::close(fd) == 0;
}
