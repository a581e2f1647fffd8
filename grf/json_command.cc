// grf json: its options and its run.
#include <CLI/CLI.hpp>

#include "grf/command_table.h"

namespace {

struct JsonOptions {
  std::vector<std::string> forms;
  bool pretty = false;
};

void add_json_options(CLI::App& command, JsonOptions& o) {
  command.add_flag("--pretty", o.pretty, "Indent the JSON");
  add_forms(command, o.forms);
}

int run_json_command(const JsonOptions& o, Streams io) { return run_json(o.forms, o.pretty, io); }

}  // namespace

constinit const Command kJsonCommand =
    command_entry<JsonOptions, add_json_options, run_json_command>(
        "json", "Print each form as one JSON object per line");
