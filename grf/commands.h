// The subcommands of grf, each over the paths as given. Reports about a form go to err as
// "PATH: what"; each returns the exit status: 0 when every form went well, 1 otherwise.
#pragma once

#include <string>
#include <vector>

#include "grf/output.h"

namespace grf {

int run_show(const std::vector<std::string>& forms, Streams io);
int run_json(const std::vector<std::string>& forms, bool pretty, Streams io);
int run_check(const std::vector<std::string>& forms, bool verbose, Streams io);
// Converts each 705-byte form in place as the editor's open-and-save does; a 768-byte
// form is left untouched. Says on out what was done to each, or with dry_run what would be
// done, changing nothing.
int run_upgrade(const std::vector<std::string>& forms, bool dry_run, Streams io);
// Creates the form (never over an existing file) from the JSON at json_path ("-" is standard
// input); a problem in the JSON is reported as "JSON_PATH: FIELD: what".
int run_new(const std::string& json_path, const std::string& form, Streams io);
// Writes the SVG picture of the form to out_path ("-" is standard output).
int run_preview(const std::string& form, const std::string& out_path, Streams io);

}  // namespace grf
