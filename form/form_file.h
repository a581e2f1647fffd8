// A form's file: the probe that tells an existing form from one to create, the open file
// with the layout it was read in, and the durable write. Silent: every step returns what
// happened, and the caller decides what the user sees.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "form/graph_form.h"

namespace form {

enum class FormStatus {
  kOk,
  kNotRegular,    // something other than a regular file is under the name
  kOpenFailed,    // the name could not be looked up or opened (error)
  kCreateFailed,  // the exclusive create failed (error; EEXIST when something is there)
  kReadFailed,    // reading failed (error)
  kWrongSize,     // the file holds neither 705 nor at least 768 bytes (FormFile::size_read)
  kNotValid,      // the signature or the graph type is wrong
  kWriteFailed,   // writing, syncing or closing failed (error)
  kLocked,        // another run holds the form's lock
  kReplaced,      // the name no longer refers to the open file: nothing was written
};

struct FormOutcome {
  FormStatus status = FormStatus::kOk;
  int error = 0;  // the errno of the failed call, or 0
  bool ok() const { return status == FormStatus::kOk; }
};

// How a form name was found on disk.
enum class Lookup {
  kExact,      // something stands under the name itself
  kFound,      // one entry of its directory matches when case is not told apart
  kAmbiguous,  // several entries match that way, none exactly
  kNone,       // nothing matches
};
// Looks the name up; on kFound, path becomes the name as found on disk (its directory as
// given, the entry's own name). Only the last component is matched without regard to the
// case of a-z and A-Z.
Lookup find_form_name(std::string& path);

// What stands under a form name.
enum class Probe {
  kExisting,      // something that may be written: a form to open
  kCreate,        // nothing, or something read-only: a form to create (should the
                  // directory be missing, the create fails with ENOENT)
  kPathNotFound,  // a component of the directory part is not a directory
};
// Looks the name up; st receives what stat found when that is not kCreate for lack of a file.
Probe probe_form(const std::string& path, struct stat& st);

// The directory that holds path: "." for a bare name, "/" for one right under the root.
std::string directory_part(const std::string& path);

// Makes the directory entry of a new file durable: syncs the directory that holds path.
FormOutcome sync_directory_of(const std::string& path);

// Whether the file may be written, by its mode and by this user: a form without any write
// bit is read-only for root too.
bool may_be_written(const std::string& path, const struct stat& st);

enum class Access {
  kRead,               // read only
  kReadWrite,          // read and write: the caller has found the file may be written
  kReadWriteIfAllowed  // read and write when the file may be written, else read only
};

// The open file of one form; closed when the object goes.
class FormFile {
 public:
  FormFile() = default;
  ~FormFile();
  FormFile(const FormFile&) = delete;
  FormFile& operator=(const FormFile&) = delete;

  // Creates a new, empty form file, exclusively: whatever already stands under the name
  // (a read-only form, a dangling link) is left alone. Mode 0666 less the umask. A
  // directory part that does not exist fails with error ENOENT.
  FormOutcome create(const std::string& path);

  // Opens the regular file at the path, given what stat found there (probed), or looking
  // it up itself. Only a regular file is a form: a FIFO or a device is never opened.
  FormOutcome open(const std::string& path, Access access, const struct stat& probed);
  FormOutcome open(const std::string& path, Access access);
  // Opens the path for reading with no look-up before it, for callers that read many
  // forms: one open (non-blocking, so a FIFO cannot hold it), then the descriptor must be a
  // regular file. A path that refuses the open (a socket) is told apart by a stat then.
  FormOutcome open_to_read(const std::string& path);

  // Reads the record as the editor opens a form: up to 768 bytes from the start, an old
  // 705-byte layout converted, then the signature and type checked.
  FormOutcome read(GraphForm& record);

  // Takes the advisory exclusive lock that keeps a second run off the form, without
  // waiting: kLocked when another run holds it. Where the file system has no locks
  // (ENOLCK, EOPNOTSUPP, EINVAL) the form is used without one; any other failure is
  // kOpenFailed with its error.
  FormOutcome lock();

  // Whether the path still refers to the open file (same device and inode).
  bool still_named_by(const std::string& path) const;

  // Writes the record over the first 768 bytes in one write from offset 0 and syncs the
  // file; bytes past 768 stay, and a shorter file (a new form, an old layout) grows in the
  // same write, so the file never holds part of the new record beside the old layout. If
  // the write falls short or fails, or the sync fails, the bytes as read and the old size
  // are put back, so a failed write leaves the file as it was.
  FormOutcome write(const GraphForm& record);

  // The save every writer of a form makes: checks that path still refers to the open file
  // (kReplaced, nothing written, when it does not), writes the record as write() does and,
  // for a file this run created, syncs its directory so that the new name is durable. The
  // handled signals are blocked from the check until the record is synced or put back.
  FormOutcome save(const std::string& path, const GraphForm& record);

  // Closes the file; kWriteFailed when the close reports a failure.
  FormOutcome close();

  int fd() const { return fd_; }
  // What fstat found once the file was open.
  const struct stat& status() const { return status_; }
  // The layout the record was read in (705 or 768), or 0 for a file just created; 768
  // once written.
  std::size_t layout() const { return layout_; }
  // How many bytes the read found (up to 768).
  std::size_t size_read() const { return size_read_; }
  // Open for writing.
  bool writable() const { return writable_; }

 private:
  // Opens the path non-blocking and checks on the descriptor that it is a regular file.
  FormOutcome open_regular(const std::string& path, bool for_writing);
  // Puts back what was read, over the first `written` bytes, and the old size.
  void roll_back(std::size_t written);

  int fd_ = -1;
  struct stat status_ = {};
  std::uint8_t as_read_[kFormSize] = {};
  std::size_t layout_ = 0;
  std::size_t size_read_ = 0;
  bool writable_ = false;
};

}  // namespace form
