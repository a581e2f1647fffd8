// A new form's empty file must not outlive a run that ends without saving it: after a
// fatal error, or when a signal ends the process, the file is removed, but only while the
// name still refers to that same file and it is still empty.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <string>

namespace editor {

// The file this run created, from its creation until the save. One run at a time.
class NewFormGuard {
 public:
  NewFormGuard() = default;
  ~NewFormGuard() { disarm(); }
  NewFormGuard(const NewFormGuard&) = delete;
  NewFormGuard& operator=(const NewFormGuard&) = delete;

  // Watches the file just created under path (st: what fstat found), and from now on
  // removes it should a signal end the process. Call with the handled signals blocked.
  void arm(const std::string& path, const struct stat& st);
  // The form has been saved, or was never new: nothing is to be removed.
  void disarm();
  // Removes the file now, if the guard is armed, the name still refers to it and it is
  // still empty; then disarms.
  void remove_unsaved();
};

// Blocks, for its lifetime, the signals on which the guard removes the file, so that none
// strikes between a create and its guard, or between a write and its rollback.
class HandledSignalsBlocked {
 public:
  HandledSignalsBlocked();
  ~HandledSignalsBlocked();
  HandledSignalsBlocked(const HandledSignalsBlocked&) = delete;
  HandledSignalsBlocked& operator=(const HandledSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace editor
