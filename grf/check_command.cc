// grf check: its options and its run.
#include <CLI/CLI.hpp>

#include "grf/command_table.h"

namespace {

struct CheckOptions {
  std::vector<std::string> forms;
  bool verbose = false;
};

void add_check_options(CLI::App& command, CheckOptions& o) {
  command.add_flag("-v,--verbose", o.verbose, "Print \"FORM: ok\" for each sound form");
  add_forms(command, o.forms);
}

int run_check_command(const CheckOptions& o, Streams io) {
  return run_check(o.forms, o.verbose, io);
}

}  // namespace

constinit const Command kCheckCommand =
    command_entry<CheckOptions, add_check_options, run_check_command>(
        "check", "Report every problem of each form on standard error; change nothing");
