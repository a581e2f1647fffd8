// grf new: its options and its run.
#include <CLI/CLI.hpp>

#include "grf/command_table.h"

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

int run_new_command(const NewOptions& o, Streams io) { return run_new(o.fields_json, o.form, io); }

}  // namespace

// constinit makes the compiler refuse an entry that would need initialising at run time.
constinit const Command kNewCommand = command_entry<NewOptions, add_new_options, run_new_command>(
    "new", "Create a new form from the JSON of grf json");

}  // namespace grf
