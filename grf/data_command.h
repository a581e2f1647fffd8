// grf data: the numbers a form's graph shows, computed from a table (CSV or TSV, JSON or
// NDJSON, DBF, SQLite, PostgreSQL; a file perhaps gzip- or zstd-compressed) by evaluating
// the form's expressions; and the steps of it that other commands drawing the same numbers
// share.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "data/plan/graph_plan.h"
#include "form/graph_form.h"
#include "grf/form_data_options.h"
#include "grf/output.h"

namespace grf {

// The expressions a form uses for its type: X (or slices) and Y1 up to the first empty Y,
// or a pie chart's slices, size and explode expressions.
data::GraphRequest graph_request(const form::GraphForm& record);

// A form read, its data opened and its expressions compiled against the data's columns.
struct FormData {
  form::GraphForm record = {};
  struct stat form_status = {};
  data::GraphPlan plan;
};

// Reads the form, opens the data file ("-" is standard input) and compiles the
// expressions in use, reporting on err as "FORM: ..." or "DATA: ..."; false when any
// step failed; an -o that is the file standard input reads (data "-") is refused before
// the table is opened. How the rows are read comes from the options too.
bool prepare_form_data(const FormDataOptions& options, FormData& prepared, Output& err);

// Computes the numbers, handing each scatter or regression point to on_point as it is
// computed;
// warnings (or with strict, the problem that stops it) are reported on err as "FORM: ...",
// a fault in the data as "DATA: ...". False after reporting.
bool run_form_data(FormData& prepared, const std::string& form, const std::string& data,
                   std::function<void(const data::Point&)> on_point, bool strict, Output& err);

struct DataOptions : FormDataOptions {
  std::string format = "csv";
};

// grf data; returns the exit status.
int run_data(const DataOptions& options, Streams io);

}  // namespace grf
