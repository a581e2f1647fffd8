// Writing beside the path, then renaming.
#include "grf/replacing_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "grf/load.h"

namespace grf {

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) close(fd_);
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool ReplacingFile::open(const std::string& path, Output& err) {
  path_ = path;
  std::string pattern = path + ".tmp-XXXXXX";
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    err.report(path, failure("cannot create", errno));
    return false;
  }
  temp_ = pattern;
  out_ = std::make_unique<Output>(fd_);
  return true;
}

bool ReplacingFile::commit(Output& err) {
  mode_t mask = umask(0);
  umask(mask);
  bool written = out_->flush();
  int error = out_->error();
  if (written && fchmod(fd_, 0666 & ~mask) != 0) {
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
  if (rename(temp_.c_str(), path_.c_str()) != 0) {
    err.report(path_, failure("cannot replace", errno));
    return false;
  }
  temp_.clear();
  return true;
}

}  // namespace grf
