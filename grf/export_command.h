// grf export: a form (and its table) as a Vega-Lite chart that draws the same
// graph as grf render: with the numbers grf data computes embedded, or with the form's
// expressions as Vega-Lite transforms over the table itself.
#pragma once

#include <string>

#include "grf/commands.h"

namespace CLI {
class App;
}

struct ExportOptions {
  std::string form;
  std::string data;  // empty: no table; the vl names its data "table"
  std::string table;
  std::string query;
  bool inline_values = false;
  bool transforms = false;
  std::string out;  // empty or "-": standard output
};

// grf export; returns the exit status.
int run_export(const ExportOptions& options, Streams io);

// Adds the export subcommand to the command line; when it runs it sets status.
void add_export_command(CLI::App& app, Streams io, int& status);
