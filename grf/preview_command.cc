// grf preview: its options and its run.
#include <CLI/CLI.hpp>

#include "grf/command_table.h"

namespace grf {

namespace {

struct PreviewOptions {
  std::string form;
  std::string out;
};

// The options are bound by reference: parsing writes into o after this function has returned, so o
// must live until the command has run.
void add_preview_options(CLI::App& command, PreviewOptions& o) {
  command.add_option("FORM", o.form, "The form to draw")->required();
  command.add_option("-o,--output", o.out, "The SVG file to write (- for standard output)")
      ->required();
}

int run_preview_command(const PreviewOptions& o, Streams io) {
  return run_preview(o.form, o.out, io);
}

}  // namespace

// constinit makes the compiler reject an entry that would need initialising at run time.
constinit const Command kPreviewCommand =
    command_entry<PreviewOptions, add_preview_options, run_preview_command>(
        "preview", "Draw the form as an SVG picture");

}  // namespace grf
