// grf render's options, checked before anything is read.
#include <CLI/CLI.hpp>

#include "data/source/table_format.h"
#include "grf/command_table.h"
#include "grf/option_values.h"
#include "grf/render.h"
#include "grf/render_data.h"
#include "io/static_text.h"

namespace grf {

namespace {

void add_render_options(CLI::App& command, RenderOptions& o) {
  add_source_options(command, o.source, {.picture = true});
  command
      .add_option("--format", o.format, "svg, png or pdf (default: the output file's extension)")
      ->check(one_of({"svg", "png", "pdf"}));
  // One text sets two fields, so the option takes a function instead of binding to a variable;
  // without the option the defaults in RenderOptions stand.
  command.add_option_function<std::string>(
      "--size",
      [&o](const std::string& size) {
        if (!parse_size(size, o.width, o.height)) {
          throw CLI::ValidationError("--size", "WIDTHxHEIGHT, each from 100 to 10000: " + size);
        }
      },
      "WIDTHxHEIGHT in pixels (points for a PDF), each 100..10000; default 800x500. Texts "
      "keep their size: a larger picture has more room");
  command
      .add_option_function<std::string>(
          "--scale",
          [&o](const std::string& scale) {
            // Throwing CLI11's own error makes a bad value a usage error, like those the built-in
            // checks raise.
            if (!parse_scale(scale, o.scale)) {
              throw CLI::ValidationError("--scale", "a number from 0.5 to 4: " + scale);
            }
          },
          "Multiply every text, line width and marker by F, 0.5..4 (2 for a PNG shown at half "
          "its size); default 1")
      ->option_text("F");
}

// A size outside 100x100..10000x10000, an unknown format, "-o -" without --format and an
// output whose extension names no format are usage errors.
int run_render_command(const RenderOptions& o, Streams io) {
  // The options arrive const, so the format is settled in a copy. An explicit --format wins over
  // the extension: "-o plot.png --format pdf" writes a PDF, and "-o plot.PNG" alone gives "png".
  RenderOptions chosen = o;
  if (chosen.format.empty()) {
    if (o.source.out == "-") throw CLI::ValidationError("-o", "- needs --format svg, png or pdf");
    chosen.format = format_from_extension(o.source.out);
    if (chosen.format.empty()) {
      throw CLI::ValidationError(
          "-o", o.source.out + " does not end in .svg, .png or .pdf: give --format");
    }
  }
  // The checks above throw before this call, so a usage error comes before the form or its data is
  // opened.
  return run_within_memory(o.source, io, [&] {
    DataChartNumbers numbers;
    return run_render(chosen, numbers, io);
  });
}

// These are named constants because kJoined takes its pieces as template arguments, which string
// literals cannot be.
constexpr std::string_view kSummaryHead = "Draw the form's graph from a ";
constexpr std::string_view kSummaryTail = " table as SVG, PNG or PDF";

}  // namespace

// constinit makes the build fail if the entry cannot be initialized at compile time, so other
// static initializers can rely on it.
constinit const Command kRenderCommand =
    command_entry<RenderOptions, add_render_options, run_render_command>(
        "render", io::kJoined<kSummaryHead, data::kTableKinds, kSummaryTail>);

}  // namespace grf
