// The form's file: the probe, opening or creating it, reading the record and the durable
// write.
#include "form/form_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "form/graph_type.h"
#include "io/ascii_case.h"
#include "io/fd_io.h"
#include "io/handled_signals.h"

using io::HandledSignalsBlocked;
using io::read_up_to;
using io::same_without_case;
using io::write_all;

namespace form {

namespace {

FormOutcome failed(FormStatus status, int error = 0) { return FormOutcome{status, error}; }

}  // namespace

// A name without a slash gives ".", "/A" gives "/" rather than an empty string, and "forms/A"
// gives "forms". The result can therefore always be handed to opendir or open.
std::string directory_part(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

Lookup find_form_name(std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link counts as an exact match. Any failure other
  // than ENOENT also returns kExact, which leaves path untouched for the caller's next call to
  // meet the same name.
  if (lstat(path.c_str(), &st) == 0 || errno != ENOENT) return Lookup::kExact;
  std::size_t slash = path.rfind('/');
  std::string_view entry_name = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  DIR* dir = opendir(directory_part(path).c_str());
  if (!dir) return Lookup::kNone;
  std::string found;
  int matches = 0;
  while (dirent* e = readdir(dir)) {
    if (same_without_case(e->d_name, entry_name)) {
      // The scan goes on after the first match, because only a full pass can tell one match from
      // several. The name is copied since a later readdir may overwrite the entry.
      if (++matches == 1) found = e->d_name;
    }
  }
  closedir(dir);
  if (matches == 0) return Lookup::kNone;
  if (matches > 1) return Lookup::kAmbiguous;
  // The prefix keeps its slash: with "forms/SALES.GRF" and an entry "sales.grf", slash is 5, the
  // prefix is "forms/" and path becomes "forms/sales.grf".
  path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + found;
  return Lookup::kFound;
}

FormOutcome sync_directory_of(const std::string& path) {
  int fd = ::open(directory_part(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(FormStatus::kWriteFailed, errno);
  bool synced = fsync(fd) == 0;
  // Taken before the close, which may change errno; the value is used only when the sync failed.
  int error = errno;
  ::close(fd);
  return synced ? FormOutcome{} : failed(FormStatus::kWriteFailed, error);
}

Probe probe_form(const std::string& path, struct stat& st) {
  // stat follows links, so a dangling link gives ENOENT and ends as kCreate; the O_EXCL in
  // create() then refuses it with EEXIST, as it does a read-only form.
  if (stat(path.c_str(), &st) == 0) {
    return may_be_written(path, st) ? Probe::kExisting : Probe::kCreate;
  }
  if (errno == ENOTDIR) return Probe::kPathNotFound;
  // A missing directory needs no stat of its own: the exclusive create reports ENOENT.
  return Probe::kCreate;
}

bool may_be_written(const std::string& path, const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(path.c_str(), W_OK) == 0;
}

FormFile::~FormFile() {
  if (fd_ >= 0) ::close(fd_);
}

FormOutcome FormFile::create(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return failed(FormStatus::kCreateFailed, errno);
  fd_ = fd;
  fstat(fd, &status_);
  // Zero marks a file with no earlier content: save() then syncs the directory too, and
  // roll_back() cuts the file back to empty.
  layout_ = 0;
  writable_ = true;
  return {};
}

FormOutcome FormFile::open(const std::string& path, Access access) {
  struct stat probed;
  if (stat(path.c_str(), &probed) != 0) return failed(FormStatus::kOpenFailed, errno);
  return open(path, access, probed);
}

FormOutcome FormFile::open(const std::string& path, Access access, const struct stat& probed) {
  // Tested before the open, since merely opening a device can have effects of its own.
  if (!S_ISREG(probed.st_mode)) return failed(FormStatus::kNotRegular);
  bool for_writing = access == Access::kReadWrite ||
                     (access == Access::kReadWriteIfAllowed && may_be_written(path, probed));
  // Non-blocking, so that a FIFO put under the name since the probe cannot hold the open;
  // the descriptor is then checked to be a regular file after all.
  FormOutcome outcome = open_regular(path, for_writing);
  if (outcome.ok()) writable_ = for_writing;
  return outcome;
}

FormOutcome FormFile::open_to_read(const std::string& path) {
  FormOutcome outcome = open_regular(path, false);
  struct stat st;
  // open_regular returns kOpenFailed for a failed fstat as well; fd_ below 0 shows that it was the
  // open itself that failed, the only case where the path is looked up again.
  if (outcome.status == FormStatus::kOpenFailed && fd_ < 0 && stat(path.c_str(), &st) == 0 &&
      !S_ISREG(st.st_mode)) {
    return failed(FormStatus::kNotRegular);
  }
  return outcome;
}

FormOutcome FormFile::open_regular(const std::string& path, bool for_writing) {
  int flags = (for_writing ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return failed(FormStatus::kOpenFailed, errno);
  // Stored before the checks, so that the destructor or close() releases the descriptor even when
  // a check below fails.
  fd_ = fd;
  if (fstat(fd, &status_) != 0) return failed(FormStatus::kOpenFailed, errno);
  if (!S_ISREG(status_.st_mode)) return failed(FormStatus::kNotRegular);
  return {};
}

FormOutcome FormFile::read(GraphForm& record) {
  init_new_form(record);
  ssize_t got = read_up_to(fd_, form_bytes(record), kFormSize);
  if (got < 0) return failed(FormStatus::kReadFailed, errno);
  size_read_ = static_cast<std::size_t>(got);
  // read_up_to is asked for at most 768 bytes, so a 900-byte file counts as 768 and passes, while
  // one of 704 or 706 bytes is refused.
  if (size_read_ != kOldFormSize && size_read_ != kFormSize) return failed(FormStatus::kWrongSize);
  // Kept so that a failed write can put the file back as it was.
  std::memcpy(as_read_, form_bytes(record), size_read_);
  // Converts only after the copy above, so as_read_ holds the 705 bytes in their stored order and
  // not the converted record.
  if (size_read_ == kOldFormSize) convert_old_layout(record);
  layout_ = size_read_;
  return is_valid_form(record) ? FormOutcome{} : failed(FormStatus::kNotValid);
}

FormOutcome FormFile::lock() {
  // The lock belongs to the open file description, so it lasts until the descriptor is closed. A
  // call interrupted by a signal is simply repeated.
  while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return failed(FormStatus::kLocked);
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) break;  // no locks here
    return failed(FormStatus::kOpenFailed, errno);
  }
  return {};
}

bool FormFile::still_named_by(const std::string& path) const {
  struct stat st;
  // Inode numbers are unique only within one file system, hence the device comparison. While the
  // file is open its inode cannot be reused, so a match means the same file.
  return stat(path.c_str(), &st) == 0 && st.st_dev == status_.st_dev && st.st_ino == status_.st_ino;
}

FormOutcome FormFile::write(const GraphForm& record) {
  const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  std::size_t written = 0;
  bool ok = write_all(fd_, bytes, kFormSize, 0, &written);
  if (ok) ok = fsync(fd_) == 0;
  if (!ok) {
    // Saved first, because the calls in roll_back may overwrite errno.
    int error = errno;
    roll_back(written);
    return failed(FormStatus::kWriteFailed, error);
  }
  layout_ = kFormSize;
  return {};
}

FormOutcome FormFile::save(const std::string& path, const GraphForm& record) {
  HandledSignalsBlocked blocked;
  if (!still_named_by(path)) return failed(FormStatus::kReplaced);
  // Must be read before write(), which sets layout_ to 768 on success and would hide that the file
  // was new.
  bool created = layout_ == 0;
  FormOutcome written = write(record);
  if (written.ok() && created) written = sync_directory_of(path);
  return written;
}

void FormFile::roll_back(std::size_t written) {
  // Best effort: should putting back fail too, the write's own failure is still the one
  // reported.
  std::size_t old_size = layout_;
  // Only bytes that existed before can be put back. If all 768 bytes went over a 705-byte form,
  // 705 are rewritten and the size is cut to 705; for a new file nothing is rewritten and the size
  // returns to 0.
  if (written > old_size) written = old_size;
  bool restored = write_all(fd_, as_read_, written, 0);
  // A form that already held 768 bytes did not grow and needs no truncation. ftruncate stands
  // first in the expression so that it runs even when the rewrite failed.
  if (old_size < kFormSize)
    restored = ftruncate(fd_, static_cast<off_t>(old_size)) == 0 && restored;
  if (restored) fsync(fd_);
}

FormOutcome FormFile::close() {
  int fd = fd_;
  // Cleared before the close, so that the destructor cannot close the same number again, even when
  // this close reports an error.
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) return failed(FormStatus::kWriteFailed, errno);
  return {};
}

}  // namespace form
