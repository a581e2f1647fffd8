// Creating a new form under its guard.
#include "editor/new_form_guard.h"

FormOutcome NewFormGuard::create(FormFile& file, const std::string& path) {
  HandledSignalsBlocked blocked;
  FormOutcome created = file.create(path);
  // A name too long to keep cannot be one the create took.
  if (created.ok()) removal_.arm(path, file.status(), RemovedOnSignal::When::kIfEmpty);
  return created;
}
