// grf render's options, checked before anything is read.
#include "grf/render_command.h"

#include <CLI/CLI.hpp>
#include <memory>

void add_render_command(CLI::App& app, Streams io, int& status, ChartNumbers& numbers) {
  auto o = std::make_shared<RenderOptions>();
  CLI::App* render = app.add_subcommand(
      "render", "Draw the form's graph from a CSV file or SQLite table as SVG, PNG or PDF");
  add_source_options(render, o->source);
  render
      ->add_option("-o,--output", o->out,
                   "The picture to write (- for standard output); replaced only on success")
      ->required();
  render
      ->add_option("--format", o->format, "svg, png or pdf (default: the output file's extension)")
      ->check(CLI::IsMember({"svg", "png", "pdf"}));
  render->add_option_function<std::string>(
      "--size",
      [o](const std::string& size) {
        if (!parse_size(size, o->width, o->height)) {
          throw CLI::ValidationError("--size", "WIDTHxHEIGHT, each from 100 to 10000: " + size);
        }
      },
      "WIDTHxHEIGHT in pixels (points for a PDF), each 100..10000; default 800x500. Texts "
      "keep their size: a larger picture has more room");
  render
      ->add_option_function<std::string>(
          "--scale",
          [o](const std::string& scale) {
            if (!parse_scale(scale, o->scale)) {
              throw CLI::ValidationError("--scale", "a number from 0.5 to 4: " + scale);
            }
          },
          "Multiply every text, line width and marker by F, 0.5..4 (2 for a PNG shown at half "
          "its size); default 1")
      ->option_text("F");
  render->callback([o, io, &status, &numbers] {
    if (o->format.empty()) {
      if (o->out == "-") throw CLI::ValidationError("-o", "- needs --format svg, png or pdf");
      o->format = format_from_extension(o->out);
      if (o->format.empty()) {
        throw CLI::ValidationError("-o",
                                   o->out + " does not end in .svg, .png or .pdf: give --format");
      }
    }
    status = run_render(*o, numbers, io);
  });
}
