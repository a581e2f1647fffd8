// Creating a new form under its guard.
#include "form/new_form_guard.h"

using io::HandledSignalsBlocked;
using io::RemovedOnSignal;

namespace form {

FormOutcome NewFormGuard::create(FormFile& file, const std::string& path) {
  HandledSignalsBlocked blocked;
  FormOutcome created = file.create(path);
  // A name too long to keep cannot be one the create took.
  if (created.ok()) removal_.arm(path, file.status(), RemovedOnSignal::When::kIfEmpty);
  return created;
}

}  // namespace form
