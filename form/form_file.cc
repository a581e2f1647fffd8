// The form's file: the probe, opening or creating it, reading the record and the durable
// write.
#include "form/form_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "io/fd_io.h"

namespace {

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string directory_part(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

FormOutcome failed(FormStatus status, int error = 0) { return FormOutcome{status, error}; }

// Extends a file shorter than the record before anything old is overwritten, so a full
// disk or a size limit cannot leave part of the new layout over the old one.
bool grow_to_record(int fd, const std::uint8_t* record, std::size_t stored_size) {
  if (stored_size >= kFormSize) return true;
  off_t old_end = static_cast<off_t>(stored_size);
  if (write_all(fd, record + stored_size, kFormSize - stored_size, old_end)) return true;
  // Back to the old size; the old bytes were never touched. Should even this fail, the
  // first failure is still the one reported.
  int error = errno;
  int restored = ftruncate(fd, old_end);
  static_cast<void>(restored);
  errno = error;
  return false;
}

}  // namespace

Probe probe_form(const std::string& path, struct stat& st) {
  if (stat(path.c_str(), &st) == 0) {
    return may_be_written(path, st) ? Probe::kExisting : Probe::kCreate;
  }
  if (errno == ENOTDIR) return Probe::kPathNotFound;
  if (errno == ENOENT && !is_directory(directory_part(path))) return Probe::kPathNotFound;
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
  if (!S_ISREG(probed.st_mode)) return failed(FormStatus::kNotRegular);
  bool for_writing = access == Access::kReadWrite ||
                     (access == Access::kReadWriteIfAllowed && may_be_written(path, probed));
  // Non-blocking, so that a FIFO put under the name since the probe cannot hold the open;
  // the descriptor is then checked to be a regular file after all.
  int flags = (for_writing ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return failed(FormStatus::kOpenFailed, errno);
  fd_ = fd;
  if (fstat(fd, &status_) != 0) return failed(FormStatus::kOpenFailed, errno);
  if (!S_ISREG(status_.st_mode)) return failed(FormStatus::kNotRegular);
  writable_ = for_writing;
  return {};
}

FormOutcome FormFile::read(GraphForm& record) {
  init_new_form(record);
  ssize_t got = read_up_to(fd_, form_bytes(record), kFormSize);
  if (got < 0) return failed(FormStatus::kReadFailed, errno);
  size_read_ = static_cast<std::size_t>(got);
  if (size_read_ == kOldFormSize) {
    convert_old_layout(record);
  } else if (size_read_ != kFormSize) {
    return failed(FormStatus::kWrongSize);
  }
  layout_ = size_read_;
  return is_valid_form(record) ? FormOutcome{} : failed(FormStatus::kNotValid);
}

FormOutcome FormFile::write(const GraphForm& record) {
  const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  if (!grow_to_record(fd_, bytes, layout_) || !write_all(fd_, bytes, kFormSize, 0) ||
      fsync(fd_) != 0) {
    return failed(FormStatus::kWriteFailed, errno);
  }
  layout_ = kFormSize;
  return {};
}

FormOutcome FormFile::close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0) return failed(FormStatus::kWriteFailed, errno);
  return {};
}
