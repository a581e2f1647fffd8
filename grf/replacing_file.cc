// Writing beside the file, then renaming over it; or writing a device or FIFO directly.
#include "grf/replacing_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "form/form_file.h"
#include "grf/load.h"

using form::directory_part;
using form::FormOutcome;
using form::sync_directory_of;
using io::HandledSignalsBlocked;
using io::RemovedOnSignal;

namespace grf {

ReplacingFile::~ReplacingFile() {
  out_.reset();
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) {
    removal_.disarm();
    unlink(temp_.c_str());
  }
}

bool ReplacingFile::open(const std::string& path, Output& err) {
  path_ = path;
  target_ = path;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    exists_ = true;
    existing_ = st;
    if (S_ISDIR(st.st_mode)) {
      err.report(path, failure("cannot replace", EISDIR));
      return false;
    }
    if (!S_ISREG(st.st_mode)) return open_special(err);
    // The run's own standard output or error (-o /dev/stdout with the output sent to a
    // file): written through that descriptor, so that the file is neither replaced nor
    // written over from its start.
    for (int standard : {STDOUT_FILENO, STDERR_FILENO}) {
      struct stat same;
      if (fstat(standard, &same) == 0 && same.st_dev == st.st_dev && same.st_ino == st.st_ino) {
        return write_directly(fcntl(standard, F_DUPFD_CLOEXEC, 3), err);
      }
    }
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char* resolved = realpath(path.c_str(), nullptr);
      if (!resolved) {
        err.report(path, failure("cannot replace", errno));
        return false;
      }
      target_ = resolved;
      free(resolved);
    }
  } else {
    int error = errno;
    struct stat link;
    if (error == ENOENT && lstat(path.c_str(), &link) == 0) {
      err.report(path, "is a symbolic link that leads nowhere, not written");
      return false;
    }
  }
  // A short name of its own, so that any name the file system takes for the output works.
  std::string pattern = directory_part(target_) + "/.grfXXXXXX";
  HandledSignalsBlocked blocked;
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    err.report(path, failure("cannot create", errno));
    return false;
  }
  temp_ = pattern;
  struct stat made;
  if (fstat(fd_, &made) == 0) removal_.arm(temp_, made, RemovedOnSignal::When::kAlways);
  out_ = std::make_unique<Output>(fd_);
  return true;
}

bool ReplacingFile::open_special(Output& err) {
  // Without O_TRUNC or O_CREAT: what stands there is written, never made or cut.
  if (!write_directly(::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC), err)) return false;
  struct stat st;
  if (fstat(fd_, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    err.report(path_, "changed while it was opened, not written");
    return false;
  }
  return true;
}

bool ReplacingFile::write_directly(int fd, Output& err) {
  direct_ = true;
  fd_ = fd;
  if (fd_ < 0) {
    err.report(path_, failure("cannot open", errno));
    return false;
  }
  out_ = std::make_unique<Output>(fd_);
  return true;
}

bool ReplacingFile::take_attributes() {
  if (!exists_) {
    mode_t mask = umask(0);
    umask(mask);
    return fchmod(fd_, 0666 & ~mask) == 0;
  }
  // Root gives both; another user the group when it is one of theirs; otherwise the new
  // file keeps this user's own. The mode comes after, as a change of owner clears set-id bits.
  bool owned = fchown(fd_, existing_.st_uid, existing_.st_gid) == 0 ||
               fchown(fd_, static_cast<uid_t>(-1), existing_.st_gid) == 0;
  (void)owned;  // neither: the file is this user's own
  return fchmod(fd_, existing_.st_mode & 07777) == 0;
}

bool ReplacingFile::commit(Output& err) {
  bool written = out_->flush();
  int error = out_->error();
  if (written && !direct_ && (!take_attributes() || fsync(fd_) != 0)) {
    written = false;
    error = errno;
  }
  int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    err.report(path_, failure("cannot write", error));
    return false;
  }
  if (direct_) return true;
  // The rename and the sync of the directory run to their end before any signal is taken.
  HandledSignalsBlocked blocked;
  if (rename(temp_.c_str(), target_.c_str()) != 0) {
    err.report(path_, failure("cannot replace", errno));
    return false;
  }
  removal_.disarm();
  temp_.clear();
  FormOutcome synced = sync_directory_of(target_);
  if (!synced.ok()) {
    err.report(path_, failure("cannot write", synced.error));
    return false;
  }
  return true;
}

namespace {

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool refuse_own_inputs(const std::string& out, const struct stat& form_status,
                       const std::string& data, Output& err) {
  struct stat out_status, data_status;
  if (out.empty() || out == "-" || stat(out.c_str(), &out_status) != 0) return false;
  if (same_file(out_status, form_status)) {
    err.report(out, "is the form itself, not overwritten");
    return true;
  }
  if (data != "-" && stat(data.c_str(), &data_status) == 0 && same_file(out_status, data_status)) {
    err.report(out, "is the data file itself, not overwritten");
    return true;
  }
  return false;
}

bool refuse_standard_input(const std::string& out, const std::string& data, Output& err) {
  struct stat out_status, input_status;
  if (data != "-" || out.empty() || out == "-" || stat(out.c_str(), &out_status) != 0 ||
      fstat(STDIN_FILENO, &input_status) != 0 || S_ISCHR(input_status.st_mode) ||
      !same_file(out_status, input_status)) {
    return false;
  }
  err.report(out, "is the data file itself (standard input), not overwritten");
  return true;
}

bool write_output(const std::string& out, std::string_view bytes, const struct stat& form_status,
                  const std::string& data, Streams io) {
  if (out == "-") {
    io.out.put(bytes);
    return true;
  }
  if (refuse_own_inputs(out, form_status, data, io.err)) return false;
  ReplacingFile file;
  if (!file.open(out, io.err)) return false;
  file.out().put(bytes);
  return file.commit(io.err);
}

}  // namespace grf
