// Opening, reading and writing back a form for a subcommand, with what went wrong as the line it
// shows.
#pragma once

#include <string>

#include "form/form_file.h"
#include "form/graph_form.h"
#include "grf/output.h"

namespace grf {

// "cannot open: REASON" and the like: a failed call on a form, with the reason for errno.
std::string failure(const char* what, int error);

// The problem an outcome of opening or reading the file is shown as.
std::string load_problem(const form::FormOutcome& outcome, const form::FormFile& file,
                         const form::GraphForm& record);

// Opens the form at the path as given and reads it as the editor does; a form opened for
// writing is locked as the editor locks it, and one that another run holds is refused.
// False after reporting on err as "PATH: problem".
bool load_form(const std::string& path, form::Access access, form::FormFile& file,
               form::GraphForm& record, Output& err);

// Saves the record as the form layer saves it (the name checked, the durable write) and
// closes the file; false after reporting on err as "PATH: cannot write: REASON", or "PATH:
// was replaced during the run; nothing was written".
bool write_and_close(form::FormFile& file, const form::GraphForm& record, const std::string& path,
                     Output& err);

}  // namespace grf
