// grf preview: its options and its run, which writes the SVG picture of the form to the
// output ("-" is standard output).
#include <CLI/CLI.hpp>

#include "form/form_file.h"
#include "grf/command_table.h"
#include "grf/load.h"
#include "grf/preview.h"
#include "grf/replacing_file.h"

using form::Access;
using form::FormFile;
using form::GraphForm;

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

int run_preview(const PreviewOptions& o, Streams io) {
  FormFile file;
  GraphForm record;
  if (!load_form(o.form, Access::kRead, file, record, io.err)) return 1;
  Preview p = preview_svg(record);
  for (const std::string& note : p.notes) io.err.report(o.form, note);
  // The picture never replaces the form it shows.
  return write_output(o.out, p.svg, file.status(), "-", io) ? 0 : 1;
}

}  // namespace

constinit const Command kPreviewCommand =
    command_entry<PreviewOptions, add_preview_options, run_preview>(
        "preview", "Draw the form as an SVG picture");

}  // namespace grf
