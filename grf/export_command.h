// grf export: a form (and its table) as a Vega-Lite chart that draws the same
// graph as grf render: with the numbers grf data computes embedded, or with the form's
// expressions as Vega-Lite transforms over the table itself.
#pragma once

#include <string>

#include "grf/form_data_options.h"
#include "grf/output.h"

namespace grf {

// Without --data there is no table and the chart names its data "table"; export takes no
// --separator or --strict.
struct ExportOptions : FormDataOptions {
  bool inline_values = false;
  bool transforms = false;
  std::string data_url;  // --transforms: what data.url says; empty: the data path as given
};

// grf export; returns the exit status.
int run_export(const ExportOptions& options, Streams io);

}  // namespace grf
