// A new form's empty file must not outlive a run that ends without saving it: after a
// failure, or when a signal ends the process, the file is removed, but only while the name
// still refers to that same file and it is still empty. The editor and grf new both create
// their new forms through it.
#pragma once

#include <string>

#include "form/form_file.h"
#include "io/handled_signals.h"

namespace form {

// The file this run created, from its creation until the save.
class NewFormGuard {
 public:
  NewFormGuard() = default;
  NewFormGuard(const NewFormGuard&) = delete;
  NewFormGuard& operator=(const NewFormGuard&) = delete;

  // Creates the new, empty form under path (FormFile::create) and from then on removes it
  // should a signal end the process; no signal is taken between the two.
  FormOutcome create(FormFile& file, const std::string& path);
  // The form has been saved, or was never new: nothing is to be removed.
  void disarm() { removal_.disarm(); }
  // Removes the file now, if the guard is armed, the name still refers to it and it is
  // still empty; then disarms.
  void remove_unsaved() { removal_.remove_now(); }

 private:
  io::RemovedOnSignal removal_;
};

}  // namespace form
