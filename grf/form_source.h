// Opening a form file the way every subcommand must: only a regular file is a form (a
// FIFO or a device is never opened), and a form without any write bit is read-only for
// every user, root included.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "form/graph_form.h"

class FormFile {
 public:
  FormFile() = default;
  ~FormFile();
  FormFile(const FormFile&) = delete;
  FormFile& operator=(const FormFile&) = delete;

  // Opens the form at the path as given, for reading, and also for writing when
  // for_writing is set and the form may be written (see writable()). On failure returns
  // false with the reason in problem, and nothing is left open.
  bool open(const std::string& path, bool for_writing, std::string& problem);

  // Reads the record as the editor opens a form: converted from the 705-byte layout,
  // and refused unless its size, signature and type are sound. layout becomes 705 or
  // 768. On refusal returns false with the reason in problem.
  bool read(GraphForm& record, std::size_t& layout, std::string& problem);

  // Closes the file; false (with errno set) when the close reports a failure.
  bool close();

  int fd() const { return fd_; }
  const struct stat& status() const { return status_; }
  // Opened for writing: it was asked for, the mode has a write bit and this user may
  // write the file.
  bool writable() const { return writable_; }

 private:
  int fd_ = -1;
  struct stat status_ = {};
  bool writable_ = false;
};

// "cannot open: REASON" and the like: a failed call on a form, with the reason for errno.
std::string failure(const char* what, int error);
