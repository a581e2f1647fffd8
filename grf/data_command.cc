// grf data: reading the form and the data, writing the numbers all at once or not at all.
#include "grf/data_command.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "data/compute/output.h"
#include "data/source/postgres_name.h"
#include "form/form_fields.h"
#include "form/graph_type.h"
#include "grf/command_table.h"
#include "grf/graph_kinds.h"
#include "grf/load.h"
#include "grf/replacing_file.h"
#include "vega/vega_chart.h"

using data::DataProblem;
using data::ExpressionSlot;
using data::GraphRequest;
using data::numbers_writer;
using data::NumbersCallbacks;
using data::NumbersWriter;
using data::open_table;
using data::OutputFormat;
using data::Point;
using data::request_lacks;
using data::SourceOptions;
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
using vega::bound_columns;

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

namespace {

// Why the graph is not pushed down, as --push-down always reports it.
std::string not_pushed(const std::string& why) {
  return "--push-down always: the graph cannot be computed on the server exactly: " + why;
}

// Readies the graph's query on a PostgreSQL server when it can be said exactly. False after
// reporting when the data cannot be opened, the form's expressions do not compile, or
// --push-down always meets a graph that cannot be said; true otherwise, with
// prepared.groups set when the query is ready.
bool prepare_push_down(const FormDataOptions& o, const GraphRequest& request, FormData& prepared,
                       Output& err) {
  auto groups = std::make_unique<data::PostgresGroups>();
  std::string problem;
  if (!groups->open(o.data, o.table, o.query, prepared.source_options.deadline, problem)) {
    err.report_escaped(data::without_password(o.data), problem);
    return false;
  }
  DataProblem p;
  if (!prepared.computation.compile(request, groups->columns(), p)) {
    err.report_escaped(report_name(p, o.form, o.data), p.message);
    return false;
  }
  std::string refusal;
  if (!data::translate_graph(request, groups->columns(), groups->types(), groups->from(),
                             groups->ordered(), prepared.pushed, refusal)) {
    if (o.push_down == "always") {
      err.report_escaped(o.form, not_pushed(refusal));
      return false;
    }
    return true;
  }
  prepared.groups = std::move(groups);
  return true;
}

}  // namespace

bool prepare_form_data(const FormDataOptions& o, FormData& prepared, Output& err) {
  const std::string& form = o.form;
  const std::string& data = o.data;
  FormFile file;
  if (!load_form(form, Access::kRead, file, prepared.record, err)) return false;
  prepared.form_status = file.status();
  std::string problem;
  GraphRequest request = graph_request(prepared.record);
  request.max_categories = o.max_categories;
  // What the form lacks is its fault whatever the data.
  if (std::string lacks = request_lacks(request); !lacks.empty()) {
    err.report(form, lacks);
    return false;
  }
  prepared.source_options = source_options(o);
  prepared.push_always = o.push_down == "always";
  // Scatter and regression graphs show every point: their rows are read in any mode.
  if (data::is_postgres_name(data) && o.push_down != "never" && o.data_format.empty() &&
      !data::rows_are_points(request.kind)) {
    if (!prepare_push_down(o, request, prepared, err)) return false;
    if (prepared.groups) {
      prepared.reading = reading_of(o);
      return true;
    }
  }
  prepared.source = open_table(data, prepared.source_options, problem);
  if (!prepared.source) {
    err.report_escaped(data::without_password(data), problem);
    return false;
  }
  DataProblem p;
  if (!prepared.computation.compile(request, prepared.source->columns(), p)) {
    // A name the first row lacks may be a key of a later one (JSON on standard input).
    std::vector<std::string> names = prepared.source->columns();
    std::size_t known = names.size();
    std::string unused;
    if (bound_columns(request, names, unused) && names.size() > known) {
      names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(known));
      if (std::string late = prepared.source->late_column(names); !late.empty()) {
        err.report_escaped(data, late);
        return false;
      }
    }
    err.report_escaped(report_name(p, form, data), p.message);
    return false;
  }
  prepared.reading = reading_of(o);
  return true;
}

bool run_form_data(FormData& prepared, const std::string& form, const std::string& data,
                   std::function<void(const Point&)> on_point, bool strict, Output& err) {
  NumbersCallbacks callbacks;
  callbacks.point = std::move(on_point);
  callbacks.warning = [&](std::string_view warning) { err.report_escaped(form, warning); };
  DataProblem p;
  if (prepared.groups) {
    std::string problem;
    std::uint64_t inexact = 0;
    bool ran = prepared.groups->run(prepared.pushed.sql, problem);
    if (!ran && prepared.push_always) {
      err.report_escaped(data::without_password(data), problem);
      return false;
    }
    if (ran && prepared.computation.run_groups(*prepared.groups, prepared.pushed,
                                               prepared.groups->ordered(), callbacks, strict, p,
                                               inexact)) {
      return true;
    }
    if (ran && inexact == 0) {
      err.report_escaped(report_name(p, form, data), p.message);
      return false;
    }
    if (prepared.push_always) {
      err.report_escaped(
          form, not_pushed(std::to_string(inexact) + (inexact == 1 ? " row needs" : " rows need") +
                           " arithmetic the server cannot do exactly"));
      return false;
    }
    // Some rows need what only grf computes exactly, or the server does not take the query
    // (its reason then comes again from reading the rows): every row is read instead.
    prepared.groups.reset();
    prepared.source = open_table(data, prepared.source_options, problem);
    if (!prepared.source) {
      err.report_escaped(data::without_password(data), problem);
      return false;
    }
  }
  if (prepared.computation.run(*prepared.source, callbacks, strict, p, prepared.reading)) {
    return true;
  }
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

  std::unique_ptr<NumbersWriter> writer =
      numbers_writer(o.format == "json" ? OutputFormat::kJson : OutputFormat::kCsv, out);
  writer->begin(prepared.computation.numbers());
  if (!run_form_data(
          prepared, o.form, o.data, [&](const Point& p) { writer->point(p); }, o.strict, io.err)) {
    // Nothing of the numbers stays that was not yet written.
    out.discard();
    return 1;
  }
  writer->finish(prepared.computation.numbers());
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
        ->check(CLI::IsMember({"csv", "json"}));
  });
}

}  // namespace

constinit const Command kDataCommand = command_entry<DataOptions, add_data_options, run_data>(
    "data", "Print the numbers the form's graph shows, computed from a CSV file or SQLite table");

}  // namespace grf
