// grf show: its operands and its run.
#include <CLI/CLI.hpp>

#include "grf/command_table.h"

namespace grf {

namespace {

struct ShowOptions {
  std::vector<std::string> forms;
};

void add_show_options(CLI::App& command, ShowOptions& o) { add_forms(command, o.forms); }

int run_show_command(const ShowOptions& o, Streams io) { return run_show(o.forms, io); }

}  // namespace

constinit const Command kShowCommand =
    command_entry<ShowOptions, add_show_options, run_show_command>(
        "show", "Print a readable summary of each form");

}  // namespace grf
