// The check of one form file as `grf check` runs it over each form.
#pragma once

#include <string>

#include "grf/output.h"

namespace grf {

// Checks the file at the path (as given), reading no more than its first 768 bytes.
// Each problem goes to err as "PATH: problem"; a sound form is silent, or "PATH: ok" on
// out when verbose. True when the form is sound.
bool check_form(const std::string& path, bool verbose, Output& out, Output& err);

}  // namespace grf
