// The table of grf's commands and the top level of its command line.
#include "grf/command_table.h"

#include <CLI/CLI.hpp>

namespace grf {

// The array is static, so the span stays valid after the return. Its order is also that of the
// summary and of --help.
std::span<const Command* const> grf_commands() {
  static constexpr const Command* kCommands[] = {
      &kShowCommand, &kJsonCommand, &kCheckCommand,  &kUpgradeCommand,
      &kSetCommand,  &kDiffCommand, &kNewCommand,    &kPreviewCommand,
      &kDataCommand, &kSqlCommand,  &kRenderCommand, &kExportCommand,
  };
  return kCommands;
}

std::string grf_summary() {
  std::string names;
  std::span<const Command* const> commands = grf_commands();
  for (std::size_t i = 0; i < commands.size(); ++i) {
    // The first name gets no separator, the last gets " and ", the others a comma: three names
    // read "a, b and c". Testing for the first before the last keeps a single name free of " and
    // ".
    names += i == 0 ? "" : i + 1 == commands.size() ? " and " : ", ";
    names += commands[i]->name;
  }
  return "Graph form files (.GRF) and their graphs: " + names + ".";
}

void describe_grf(CLI::App& app) {
  app.name("grf");
  app.description(grf_summary());
  app.set_version_flag("--version", "grf " GRF_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 when every form went well, 1 when any failed, 2 for a usage error; "
      "diff: 0 when the same, 1 when they differ, 2 on trouble.");
}

CLI::App* add_command(CLI::App& app, const Command& command, std::any& options) {
  CLI::App* sub = app.add_subcommand(std::string(command.name), std::string(command.summary));
  command.add_options(*sub, options);
  return sub;
}

CLI::Option* add_forms(CLI::App& command, std::vector<std::string>& forms) {
  // Being required, a command line without a form is a usage error found by the parse, before the
  // command runs.
  return command.add_option("FORM", forms, "Graph form files, paths used as given")->required();
}

void add_forms_and_flag(CLI::App& command, FormsAndFlag& options, const FormsFlag& flag) {
  // The flag and the list are bound by reference and filled in during the parse, so options must
  // stay in place until then.
  command.add_flag(flag.names, options.flag, flag.help);
  add_forms(command, options.forms);
}

}  // namespace grf
