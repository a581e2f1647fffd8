// grf: the command line of the companion command, built from its table of commands, and the
// process set-up it relies on.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstring>

#include "grf/command_table.h"
#include "grf/display_text.h"
#include "io/process_setup.h"

using grf::add_command;
using grf::Command;
using grf::describe_grf;
using grf::display_name;
using grf::grf_commands;
using grf::Output;
using grf::Streams;
using io::prepare_process;

namespace {

constexpr int kUsageError = 2;

// CLI11's report of a command line it refuses, which quotes the words it was given: shown
// as display_name shows a name, so that no control byte of an argument reaches the
// terminal, but for its line ends and backslashes, which stay as they are (a message may
// name a separator as "\t").
std::string escaped_failure(const CLI::App* app, const CLI::Error& e) {
  std::string message = CLI::FailureMessage::simple(app, e);
  std::string shown;
  for (std::size_t start = 0; start <= message.size();) {
    std::size_t end = std::min(message.find_first_of("\n\\", start), message.size());
    grf::append_display_name(shown, std::string_view(message).substr(start, end - start));
    if (end < message.size()) shown += message[end];
    start = end + 1;
  }
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();

  CLI::App app;
  describe_grf(app);
  app.failure_message(escaped_failure);
  Output out(STDOUT_FILENO);
  Output err(STDERR_FILENO);
  Streams io{out, err};
  int status = 0;

  // Each subcommand's run starts once the whole command line has been parsed.
  std::span<const Command* const> commands = grf_commands();
  std::vector<std::any> options(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const Command& command = *commands[i];
    CLI::App* sub = add_command(app, command, options[i]);
    sub->callback([&, i] { status = command.run(options[i], io); });
  }

  // A first word that is neither an option nor a subcommand names no subcommand.
  auto names_it = [&](CLI::App* sub) { return sub->check_name(argv[1]); };
  if (argc > 1 && argv[1][0] != '-' && app.get_subcommands(names_it).empty()) {
    err.report("grf", "unknown subcommand '" + display_name(argv[1]) + "'");
    err.put("Run with --help for more information.\n");
    return kUsageError;
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kUsageError;
  }

  if (!out.flush()) {
    err.report("grf", std::string("cannot write standard output: ") + std::strerror(out.error()));
    status = 1;
  }
  err.flush();
  return status;
}
