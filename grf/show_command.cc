// grf show: its operands and its run, each form's readable summary.
#include <CLI/CLI.hpp>

#include "form/form_file.h"
#include "grf/command_files.h"
#include "grf/command_table.h"
#include "grf/load.h"
#include "grf/show.h"

using form::Access;
using form::FormFile;
using form::GraphForm;

namespace grf {

namespace {

struct ShowOptions {
  std::vector<std::string> forms;
};

void add_show_options(CLI::App& command, ShowOptions& o) { add_forms(command, o.forms); }

int run_show(const ShowOptions& o, Streams io) {
  bool first = true;
  return each_form(o.forms, [&](const std::string& path) {
    // Both are made anew for each path, so nothing of one form carries over into the next.
    FormFile file;
    GraphForm record;
    if (!load_form(path, Access::kRead, file, record, io.err)) return false;
    // The blank line goes between summaries, never before the first: with A failing to load and B
    // and C good, the output is B, an empty line, C, since a failed load returns before first is
    // cleared.
    if (!first) io.out.put("\n");
    first = false;
    io.out.put(show_form(record, path, file.layout(), file.status().st_size));
    return true;
  });
}

}  // namespace

constinit const Command kShowCommand = command_entry<ShowOptions, add_show_options, run_show>(
    "show", "Print a readable summary of each form");

}  // namespace grf
