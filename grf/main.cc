// grf: the command line of the companion command, and the process set-up it relies on.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstring>

#include "grf/commands.h"
#include "grf/data_command.h"
#include "grf/diff_command.h"
#include "grf/display_text.h"
#include "grf/export_command.h"
#include "grf/render_command.h"
#include "grf/render_data.h"
#include "grf/set_command.h"
#include "io/process_setup.h"

namespace {

constexpr int kUsageError = 2;

CLI::Option* add_forms(CLI::App* command, std::vector<std::string>& forms) {
  return command->add_option("FORM", forms, "Graph form files, paths used as given")->required();
}

}  // namespace

int main(int argc, char** argv) {
  prepare_process();

  CLI::App app{"Show, check, export, upgrade, build and preview graph form files (.GRF).", "grf"};
  app.set_version_flag("--version", "grf " GRF_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 when every form went well, 1 when any failed, 2 for a usage error; "
      "diff: 0 when the same, 1 when they differ, 2 on trouble.");

  Output out(STDOUT_FILENO);
  Output err(STDERR_FILENO);
  Streams io{out, err};
  int status = 0;

  std::vector<std::string> forms;
  bool pretty = false;
  bool verbose = false;
  std::string fields_json;
  std::string out_path;

  CLI::App* show = app.add_subcommand("show", "Print a readable summary of each form");
  add_forms(show, forms);
  show->callback([&] { status = run_show(forms, io); });

  CLI::App* json = app.add_subcommand("json", "Print each form as one JSON object per line");
  json->add_flag("--pretty", pretty, "Indent the JSON");
  add_forms(json, forms);
  json->callback([&] { status = run_json(forms, pretty, io); });

  CLI::App* check = app.add_subcommand(
      "check", "Report every problem of each form on standard error; change nothing");
  check->add_flag("-v,--verbose", verbose, "Print \"FORM: ok\" for each sound form");
  add_forms(check, forms);
  check->callback([&] { status = run_check(forms, verbose, io); });

  bool dry_run = false;
  CLI::App* upgrade =
      app.add_subcommand("upgrade", "Convert 705-byte forms to the 768-byte layout in place");
  upgrade->add_flag("--dry-run", dry_run, "Say what would be done; change nothing");
  add_forms(upgrade, forms);
  upgrade->callback([&] { status = run_upgrade(forms, dry_run, io); });

  CLI::App* set = app.add_subcommand("set", "Change named fields of a form and write it back");
  SetOptions set_options;
  std::string set_form;
  std::vector<std::string> edits;
  set->add_flag("--dry-run", set_options.dry_run, "Print what would change; write nothing");
  set->add_flag("-q,--quiet", set_options.quiet, "Print nothing but problems");
  set->add_option("FORM", set_form, "The form to change")->required();
  set->add_option("KEY=VALUE", edits, "Field edits, applied left to right")->required();
  set->callback([&] { status = run_set(set_form, edits, set_options, io); });

  CLI::App* diff = app.add_subcommand("diff", "List the fields in which two forms differ");
  std::string diff_a;
  std::string diff_b;
  bool bytes = false;
  diff->add_flag("--bytes", bytes, "Also compare bytes after terminators and reserved bytes");
  diff->add_option("A", diff_a, "The first form")->required();
  diff->add_option("B", diff_b, "The second form")->required();
  diff->callback([&] { status = run_diff(diff_a, diff_b, bytes, io); });

  CLI::App* create = app.add_subcommand("new", "Create a new form from the JSON of grf json");
  create
      ->add_option("--from-json", fields_json,
                   "JSON object of the form's fields (- for standard input)")
      ->required();
  std::string new_form;
  create->add_option("FORM", new_form, "The form to create; an existing file is refused")
      ->required();
  create->callback([&] { status = run_new(fields_json, new_form, io); });

  CLI::App* preview = app.add_subcommand("preview", "Draw the form as an SVG picture");
  std::string preview_form;
  preview->add_option("FORM", preview_form, "The form to draw")->required();
  preview->add_option("-o,--output", out_path, "The SVG file to write (- for standard output)")
      ->required();
  preview->callback([&] { status = run_preview(preview_form, out_path, io); });

  add_data_command(app, io, status);
  DataChartNumbers render_numbers;
  add_render_command(app, io, status, render_numbers);
  add_export_command(app, io, status);

  // A first word that is neither an option nor a subcommand names no subcommand.
  auto names_it = [&](CLI::App* sub) { return sub->check_name(argv[1]); };
  if (argc > 1 && argv[1][0] != '-' && app.get_subcommands(names_it).empty()) {
    err.report("grf", "unknown subcommand '" + display_name(argv[1]) + "'");
    err.put("Run with --help for more information.\n");
    return kUsageError;
  }

  // Each subcommand's callback runs once the whole command line has been parsed.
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
