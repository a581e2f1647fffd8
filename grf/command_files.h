// What the form commands share: running over every form named, reading a JSON input, and
// creating a new form under the guard that removes it again should the run fail.
#pragma once

#include <string>
#include <vector>

#include "form/graph_form.h"
#include "grf/output.h"

namespace grf {

// Runs action(path) on every form, in order; one failing form (action returning false)
// does not stop the others. Returns the exit status: 0 when every form went well, 1
// otherwise.
template <typename Action>
int each_form(const std::vector<std::string>& forms, Action action) {
  int status = 0;
  for (const std::string& form : forms) {
    if (!action(form)) status = 1;
  }
  return status;
}

// Appends the whole of the JSON file at json_path ("-" is standard input) to text; false
// after reporting on err as "JSON_PATH: cannot open: REASON" or "cannot read".
bool read_json_file(const std::string& json_path, std::string& text, Output& err);

// Writes the record into a new file at path, never over an existing one ("PATH: already
// exists, not replaced"); on any failure, reported on err, the file goes again, as long as
// the name still refers to it and it is still empty.
bool create_form(const std::string& path, const form::GraphForm& record, Output& err);

}  // namespace grf
