// grf new: its options and its run, which creates the form (never over an existing file)
// from the JSON of grf json; a problem in the JSON is reported as "JSON_PATH: FIELD: what".
#include <CLI/CLI.hpp>

#include "console/messages.h"
#include "grf/command_files.h"
#include "grf/command_table.h"
#include "grf/json_form.h"

using console::type_name_entry;
using form::GraphForm;

namespace grf {

namespace {

// Declares the two required arguments of grf new, binds them to a NewOptions and passes them with
// the streams to run_new, whose result becomes the exit status.
struct NewOptions {
  std::string fields_json;
  std::string form;
};

void add_new_options(CLI::App& command, NewOptions& o) {
  command
      .add_option("--from-json", o.fields_json,
                  "JSON object of the form's fields (- for standard input)")
      ->required();
  command.add_option("FORM", o.form, "The form to create; an existing file is refused")->required();
}

int run_new(const NewOptions& o, Streams io) {
  std::string text;
  if (!read_json_file(o.fields_json, text, io.err)) return 1;
  GraphForm record;
  std::vector<std::string> problems = form_from_json_text(text, record);
  for (const std::string& p : problems) io.err.report(o.fields_json, p);
  if (!problems.empty()) return 1;
  if (!create_form(o.form, record, io.err)) return 1;
  io.out.report(o.form, "created, " + std::string(type_name_entry(record.graph_type)));
  return 0;
}

}  // namespace

constinit const Command kNewCommand = command_entry<NewOptions, add_new_options, run_new>(
    "new", "Create a new form from the JSON of grf json");

}  // namespace grf
