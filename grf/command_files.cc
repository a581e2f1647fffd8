// Reading a command's JSON input and creating a new form.
#include "grf/command_files.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "form/form_file.h"
#include "form/new_form_guard.h"
#include "grf/load.h"
#include "io/fd_io.h"

using form::FormFile;
using form::FormOutcome;
using form::GraphForm;
using form::NewFormGuard;
using io::read_up_to;

namespace grf {

namespace {

// Appends everything up to the end of the file to text.
bool read_all(int fd, std::string& text) {
  constexpr std::size_t kBlock = 65536;
  // A block that comes back short marks the end. A file of 70000 bytes takes two rounds, 65536
  // then 4464; one of exactly 65536 needs a second round that reads 0.
  for (;;) {
    std::size_t had = text.size();
    text.resize(had + kBlock);
    ssize_t n = read_up_to(fd, text.data() + had, kBlock);
    // Cuts off the unread part of the block; after a failed read, only this block is dropped and
    // earlier text stays.
    text.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
    // Must precede the cast below: a negative count would turn into a huge unsigned one and the
    // loop would go on.
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < kBlock) return true;
  }
}

}  // namespace

bool read_json_file(const std::string& json_path, std::string& text, Output& err) {
  if (json_path == "-") {
    if (read_all(STDIN_FILENO, text)) return true;
    err.report(json_path, failure("cannot read", errno));
    return false;
  }
  int fd = open(json_path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    err.report(json_path, failure("cannot open", errno));
    return false;
  }
  bool read = read_all(fd, text);
  // Saved before close, which may overwrite errno.
  int error = errno;
  close(fd);
  if (!read) err.report(json_path, failure("cannot read", error));
  return read;
}

bool create_form(const std::string& path, const GraphForm& record, Output& err) {
  FormFile file;
  NewFormGuard guard;
  FormOutcome created = guard.create(file, path);
  if (!created.ok()) {
    err.report(path, created.error == EEXIST ? "already exists, not replaced"
                                             : failure("cannot create", created.error));
    return false;
  }
  FormOutcome locked = file.lock();
  if (!locked.ok()) err.report(path, load_problem(locked, file, record));
  // The record is written only once the lock is held; a failed lock was already reported above, so
  // either failure just removes the file.
  if (!locked.ok() || !write_and_close(file, record, path, err)) {
    guard.remove_unsaved();
    return false;
  }
  // Disarmed only after the write and close succeeded, since until then the new file must still be
  // removable.
  guard.disarm();
  return true;
}

}  // namespace grf
