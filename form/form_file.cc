// The form's file: probing the name, creating or opening it, and the durable save.
#include "form/form_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/messages.h"
#include "console/prompts.h"
#include "form/form_name.h"
#include "form/graph_form.h"

int form_handle = -1;

namespace {

enum : int {
  kBadFilename = 56,
  kCantCreate = 57,
  kCantOpen = 58,
  kCantRead = 59,
  kNotValid = 60,
  kCantWrite = 61,
};

// The file's size when it was opened: what a failed save must leave it at.
off_t size_at_open = 0;

enum class Probe { kExisting, kCreate, kPathNotFound };

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string directory_part(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// An existing form is something under the name that may be written, by its mode and by
// this user; root is not let past a read-only mode.
Probe probe(const std::string& name, struct stat& st) {
  if (stat(name.c_str(), &st) == 0) {
    bool writable =
        (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(name.c_str(), W_OK) == 0;
    return writable ? Probe::kExisting : Probe::kCreate;
  }
  if (errno == ENOTDIR) return Probe::kPathNotFound;
  if (errno == ENOENT && !is_directory(directory_part(name))) return Probe::kPathNotFound;
  return Probe::kCreate;
}

void create_form(const std::string& name) {
  say("%s %s\n", {message(30), name});
  // Exclusive: whatever stands under the name now (a read-only form, a dangling link,
  // a file that appeared since the probe) is left as it is.
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) fail_with(kCantCreate, name);
  form_handle = fd;
  size_at_open = 0;
  init_new_form(form);
  create_mode = true;
}

// Reads up to n bytes; the count read, or -1 on a read error.
long read_up_to(int fd, std::uint8_t* bytes, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = read(fd, bytes + got, n - got);
    if (r > 0) {
      got += static_cast<std::size_t>(r);
    } else if (r == 0) {
      break;
    } else if (errno != EINTR) {
      return -1;
    }
  }
  return static_cast<long>(got);
}

void open_existing_form(const std::string& name, const struct stat& probed) {
  say("%s %s\n", {message(31), name});
  // Only a regular file is a form; a FIFO or a device is neither read nor written.
  if (!S_ISREG(probed.st_mode)) fail_with(kCantOpen, name);
  int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail_with(kCantOpen, name);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) fail_with(kCantOpen, name);
  form_handle = fd;

  init_new_form(form);
  long got = read_up_to(fd, form_bytes(form), kFormSize);
  if (got == static_cast<long>(kOldFormSize)) {
    convert_old_layout(form);
    size_at_open = static_cast<off_t>(kOldFormSize);
  } else if (got == static_cast<long>(kFormSize)) {
    size_at_open = static_cast<off_t>(kFormSize);
  } else {
    fail_with(kCantRead, name);
  }
  if (!is_valid_form(form)) fail_with(kNotValid, "");
  create_mode = false;
}

bool write_at(int fd, const std::uint8_t* bytes, std::size_t n, off_t offset) {
  while (n > 0) {
    ssize_t w = pwrite(fd, bytes, n, offset);
    if (w > 0) {
      bytes += w;
      n -= static_cast<std::size_t>(w);
      offset += w;
    } else if (w == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

// Extends a file shorter than the record before anything old is overwritten, so a full
// disk or a size limit cannot leave part of the new layout over the old one.
bool grow_to_record(int fd, const std::uint8_t* record) {
  if (size_at_open >= static_cast<off_t>(kFormSize)) return true;
  std::size_t old = static_cast<std::size_t>(size_at_open);
  if (write_at(fd, record + old, kFormSize - old, size_at_open)) return true;
  // Back to the old size; the old bytes were never touched. Should even this fail, the
  // save still reports the failure.
  int restored = ftruncate(fd, size_at_open);
  static_cast<void>(restored);
  return false;
}

}  // namespace

void open_form(std::string& name) {
  normalise_form_name(name);
  if (name.size() > kMaxFormName) fail_with(kBadFilename, name);
  struct stat st;
  switch (probe(name, st)) {
    case Probe::kPathNotFound:
      fail_with(kBadFilename, name);
    case Probe::kCreate:
      create_form(name);
      break;
    case Probe::kExisting:
      open_existing_form(name, st);
      break;
  }
}

void save_form(const std::string& name) {
  say("\n%s %s", {message(32), name});
  const std::uint8_t* record = form_bytes(form);
  bool saved = grow_to_record(form_handle, record) && write_at(form_handle, record, kFormSize, 0) &&
               fsync(form_handle) == 0;
  bool closed = close(form_handle) == 0;
  form_handle = -1;
  if (!saved || !closed) fail_with(kCantWrite, name);
}
