// grf upgrade: its options and its run.
#include <CLI/CLI.hpp>

#include "grf/command_table.h"

namespace {

struct UpgradeOptions {
  std::vector<std::string> forms;
  bool dry_run = false;
};

void add_upgrade_options(CLI::App& command, UpgradeOptions& o) {
  command.add_flag("--dry-run", o.dry_run, "Say what would be done; change nothing");
  add_forms(command, o.forms);
}

int run_upgrade_command(const UpgradeOptions& o, Streams io) {
  return run_upgrade(o.forms, o.dry_run, io);
}

}  // namespace

constinit const Command kUpgradeCommand =
    command_entry<UpgradeOptions, add_upgrade_options, run_upgrade_command>(
        "upgrade", "Convert 705-byte forms to the 768-byte layout in place");
