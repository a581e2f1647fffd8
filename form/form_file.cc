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
#include "form/record_io.h"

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

// The size of the layout read (0 for a new form's empty file): what the save must grow
// the file from.
std::size_t stored_size = 0;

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
  stored_size = 0;
  init_new_form(form);
  create_mode = true;
}

void open_existing_form(const std::string& name, const struct stat& probed) {
  say("%s %s\n", {message(31), name});
  // Only a regular file is a form; a FIFO or a device is neither read nor written.
  if (!S_ISREG(probed.st_mode)) fail_with(kCantOpen, name);
  // Non-blocking, so that a FIFO put under the name since the probe cannot hold the open;
  // the descriptor is then checked to be a regular file after all.
  int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) fail_with(kCantOpen, name);
  form_handle = fd;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) fail_with(kCantOpen, name);

  switch (read_record(fd, form, stored_size)) {
    case ReadOutcome::kWrongSize:
      fail_with(kCantRead, name);
    case ReadOutcome::kNotValid:
      fail_with(kNotValid, "");
    case ReadOutcome::kRead:
      break;
  }
  create_mode = false;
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
  bool saved = write_record(form_handle, form, stored_size);
  bool closed = close(form_handle) == 0;
  form_handle = -1;
  if (!saved || !closed) fail_with(kCantWrite, name);
}
