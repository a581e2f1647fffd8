// The writer of every output file (each -o): what goes to a regular file is written under
// a temporary name in its directory, synced and renamed over it only when complete, so a
// failure or a signal part-way leaves the old file as it was and no temporary file.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "grf/output.h"
#include "io/handled_signals.h"

namespace grf {

// True, after reporting on err, when out (a path; "-" and empty are standard output) is the
// form or the data file itself (data "-" names none: see refuse_standard_input), followed
// through symbolic and hard links, which an output never replaces.
bool refuse_own_inputs(const std::string& out, const struct stat& form_status,
                       const std::string& data, Output& err);

// True, after reporting on err, when data is "-" and out is the file standard input reads
// (the same file through any link), which the output would replace or write into while it
// is read; a terminal or another character device, which holds no table, excepted. Asks
// nothing of standard input but its status, so it is done before the table is read.
bool refuse_standard_input(const std::string& out, const std::string& data, Output& err);

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file unless committed.
  ~ReplacingFile();

  // Makes ready to write path. A symbolic link is followed and its target replaced (one
  // that leads nowhere is refused); an existing file that is not a regular file (a device,
  // a FIFO) is written directly, never replaced, and so is the run's own standard output
  // or error when the path is that file; a directory is refused. Otherwise a
  // temporary file is created beside the file to replace, and removed again should a
  // handled signal end the process. False after reporting "PATH: cannot create: ..." or
  // the like on err.
  bool open(const std::string& path, Output& err);
  // Where the content goes; valid after a successful open().
  Output& out() { return *out_; }
  // Writes out what is buffered. The temporary file then gets the mode of the file it
  // replaces, and its owner and group where this user may give them (a new file: mode 0666
  // less the umask), is synced, renamed over the file, and the directory synced. False
  // after reporting on err; the file replaced is then as it was.
  bool commit(Output& err);

 private:
  // Opens the device or FIFO under the path for writing.
  bool open_special(Output& err);
  // Writes to fd (-1: the open failed, errno set) as it stands.
  bool write_directly(int fd, Output& err);
  // Gives the temporary file the existing file's owner, group and mode, or a new file's
  // mode; false with errno set when the mode cannot be set.
  bool take_attributes();

  std::string path_;    // as given, in reports
  std::string target_;  // the file replaced: the path, or where its symbolic link leads
  std::string temp_;
  bool exists_ = false;
  struct stat existing_ = {};
  bool direct_ = false;
  int fd_ = -1;
  io::RemovedOnSignal removal_;
  std::unique_ptr<Output> out_;
};

// Writes bytes to io.out when out is "-", or else replaces the file out with them
// (see ReplacingFile), unless it is the form or the data file itself (see
// refuse_own_inputs). False after reporting on io.err.
bool write_output(const std::string& out, std::string_view bytes, const struct stat& form_status,
                  const std::string& data, Streams io);

}  // namespace grf
