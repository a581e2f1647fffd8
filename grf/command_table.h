// grf's subcommands as one table: each command's name, its summary for --help, the
// declaration of its options and operands, and its run over what they parsed. main and the
// bash completion's generator both build the command line from it.
#pragma once

#include <any>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grf/output.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace grf {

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

// A command over FORM... with one flag: the flag's spellings and help, and what the flag
// sets, given to the command's run with the forms.
struct FormsFlag {
  const char* names;
  const char* help;
};
struct FormsAndFlag {
  std::vector<std::string> forms;
  bool flag = false;
};
void add_forms_and_flag(CLI::App& command, FormsAndFlag& options, const FormsFlag& flag);

// The table entry of a command over FORM... with the one flag, run as run(forms, flag, io).
template <const FormsFlag& flag>
void add_forms_and_this_flag(CLI::App& command, FormsAndFlag& options) {
  add_forms_and_flag(command, options, flag);
}
template <int (*run)(const std::vector<std::string>&, bool, Streams)>
int run_forms_and_flag(const FormsAndFlag& options, Streams io) {
  return run(options.forms, options.flag, io);
}
template <const FormsFlag& flag, int (*run)(const std::vector<std::string>&, bool, Streams)>
constexpr Command forms_and_flag_entry(std::string_view name, std::string_view summary) {
  return command_entry<FormsAndFlag, add_forms_and_this_flag<flag>, run_forms_and_flag<run>>(
      name, summary);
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
extern const Command kSqlCommand;
extern const Command kRenderCommand;
extern const Command kExportCommand;

}  // namespace grf
