// An output file written under a temporary name beside its path and renamed over the path
// only when complete, so a failure part-way leaves no half output.
#pragma once

#include <memory>
#include <string>

#include "grf/output.h"

namespace grf {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file unless committed.
  ~ReplacingFile();

  // Creates the temporary file; false after reporting "PATH: cannot create: ...".
  bool open(const std::string& path, Output& err);
  // Where the content goes; valid after a successful open().
  Output& out() { return *out_; }
  // Writes out what is buffered, gives the file mode 0666 less the umask and renames it
  // over the path; false after reporting on err.
  bool commit(Output& err);

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  std::unique_ptr<Output> out_;
};

}  // namespace grf
