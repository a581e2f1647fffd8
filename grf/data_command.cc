// grf data: reading the form and the data, writing the numbers all at once or not at all.
#include "grf/data_command.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "data/compute/numbers_writer.h"
#include "data/source/postgres_name.h"
#include "data/source/table_format.h"
#include "form/form_fields.h"
#include "form/graph_type.h"
#include "grf/command_table.h"
#include "grf/display_text.h"
#include "grf/graph_kinds.h"
#include "grf/load.h"
#include "grf/option_values.h"
#include "grf/replacing_file.h"
#include "io/static_text.h"
#include "vega/vega_chart.h"

using data::DataProblem;
using data::ExpressionSlot;
using data::GraphRequest;
using data::numbers_writer;
using data::NumbersCallbacks;
using data::NumbersFormat;
using data::NumbersWriter;
using data::Point;
using data::request_lacks;
using form::Access;
using form::derive_y_count;
using form::expr_field;
using form::field_role;
using form::field_text;
using form::FormField;
using form::FormFile;
using form::graph_type;
using form::GraphForm;
using form::GraphTypeInfo;

namespace grf {

namespace {

std::string report_name(const DataProblem& p, const std::string& form, const std::string& data) {
  return p.origin == DataProblem::kForm ? form : data::without_password(data);
}

}  // namespace

GraphRequest graph_request(const GraphForm& record) {
  const GraphTypeInfo& type = graph_type(record.graph_type);
  bool pie = type.pie;
  auto slot = [&](int k) {
    const FormField& f = expr_field(k);
    return ExpressionSlot{std::string(field_role(f, record.graph_type)),
                          std::string(field_text(record, f))};
  };
  GraphRequest r;
  r.kind = graph_kinds(type.code).data;
  r.type_name = type.short_name;
  r.x = slot(0);
  // Slot 1 is the first Y or the size; a pie chart's slot 2 is its explode expression.
  int in_use = pie ? 1 : derive_y_count(record);
  for (int k = 1; k <= in_use; ++k) r.y.push_back(slot(k));
  if (r.y.empty()) r.y.push_back(slot(1));
  if (pie) r.explode = slot(2);
  return r;
}

bool prepare_form_data(const FormDataOptions& o, FormData& prepared, Output& err) {
  FormFile file;
  if (!load_form(o.form, Access::kRead, file, prepared.record, err)) return false;
  prepared.form_status = file.status();
  // Before a byte of the table is read, so that an output over standard input's file
  // finds it whole.
  if (refuse_standard_input(o.out, o.data, err)) return false;
  GraphRequest request = graph_request(prepared.record);
  request.max_categories = o.max_categories;
  // What the form lacks is its fault whatever the data.
  if (std::string lacks = request_lacks(request); !lacks.empty()) {
    err.report(o.form, lacks);
    return false;
  }
  DataProblem p;
  if (prepared.plan.prepare(request, plan_options(o), p)) return true;
  err.report_escaped(report_name(p, o.form, o.data), p.message);
  return false;
}

bool run_form_data(FormData& prepared, const std::string& form, const std::string& data,
                   std::function<void(const Point&)> on_point, bool strict, Output& err) {
  NumbersCallbacks callbacks;
  callbacks.point = std::move(on_point);
  callbacks.warning = [&](std::string_view warning) { err.report_escaped(form, warning); };
  DataProblem p;
  if (prepared.plan.run(callbacks, strict, p)) return true;
  err.report_escaped(report_name(p, form, data), p.message);
  return false;
}

namespace {

int write_data(const DataOptions& o, Streams io) {
  FormData prepared;
  if (!prepare_form_data(o, prepared, io.err)) return 1;

  // The numbers never replace the form or the data they come from.
  bool to_file = !o.out.empty() && o.out != "-";
  if (refuse_own_inputs(o.out, prepared.form_status, o.data, io.err)) return 1;
  ReplacingFile file;
  if (to_file && !file.open(o.out, io.err)) return 1;
  Output& out = to_file ? file.out() : io.out;

  // CSV to a terminal shows its texts' control bytes escaped; to a file or a pipe, as they are.
  bool terminal = !to_file && isatty(STDOUT_FILENO);
  std::unique_ptr<NumbersWriter> writer =
      numbers_writer(o.format == "json" ? NumbersFormat::kJson : NumbersFormat::kCsv, out,
                     terminal ? display_name : nullptr);
  writer->begin(prepared.plan.numbers());
  if (!run_form_data(
          prepared, o.form, o.data, [&](const Point& p) { writer->point(p); }, o.strict, io.err)) {
    // Nothing of the numbers stays that was not yet written.
    out.discard();
    return 1;
  }
  writer->finish(prepared.plan.numbers());
  return !to_file || file.commit(io.err) ? 0 : 1;
}

}  // namespace

int run_data(const DataOptions& o, Streams io) {
  return run_within_memory(o, io, [&] { return write_data(o, io); });
}

namespace {

void add_data_options(CLI::App& command, DataOptions& o) {
  add_source_options(command, o, {}, [&] {
    command.add_option("--format", o.format, "csv (the default) or json")
        ->check(one_of({"csv", "json"}));
  });
}

constexpr std::string_view kSummaryHead =
    "Print the numbers the form's graph shows, computed from a ";
constexpr std::string_view kSummaryTail = " table";

}  // namespace

constinit const Command kDataCommand = command_entry<DataOptions, add_data_options, run_data>(
    "data", io::kJoined<kSummaryHead, data::kTableKinds, kSummaryTail>);

}  // namespace grf
