// grf's subcommands as one table: each command's name, its summary for --help, the
// declaration of its options and operands, and its run over what they parsed. main and the
// bash completion's generator both build the command line from it.
#pragma once

#include <any>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grf/commands.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

struct Command {
  std::string_view name;
  std::string_view summary;
  // Declares the command's options and operands on its subcommand, bound to options,
  // which holds them from then on and must outlive the parse.
  void (*add_options)(CLI::App& command, std::any& options);
  // Runs the command over the options its parse filled in; returns the exit status. May
  // throw a CLI::ParseError for a usage error that only the whole command line shows.
  int (*run)(const std::any& options, Streams io);
};

// The table entry of a command whose options are an Options, declared by add and run by
// run.
template <class Options, void (*add)(CLI::App&, Options&), int (*run)(const Options&, Streams)>
constexpr Command command_entry(std::string_view name, std::string_view summary) {
  return {name, summary,
          [](CLI::App& command, std::any& options) { add(command, options.emplace<Options>()); },
          [](const std::any& options, Streams io) {
            return run(*std::any_cast<Options>(&options), io);
          }};
}

// grf's commands, in the order --help lists them.
std::span<const Command* const> grf_commands();

// The first line of grf --help: every command by its name, in the table's order.
std::string grf_summary();

// Sets app up as grf's top level: its name and description, --version, one subcommand
// required, and the footer on exit statuses that every subcommand's --help shows too (so
// this comes before add_command).
void describe_grf(CLI::App& app);

// Adds the command to app as a subcommand with its options bound to options; returns it.
CLI::App* add_command(CLI::App& app, const Command& command, std::any& options);

// The operand FORM... of the commands that take any number of forms.
CLI::Option* add_forms(CLI::App& command, std::vector<std::string>& forms);

extern const Command kShowCommand;
extern const Command kJsonCommand;
extern const Command kCheckCommand;
extern const Command kUpgradeCommand;
extern const Command kSetCommand;
extern const Command kDiffCommand;
extern const Command kNewCommand;
extern const Command kPreviewCommand;
extern const Command kDataCommand;
extern const Command kRenderCommand;
extern const Command kExportCommand;
