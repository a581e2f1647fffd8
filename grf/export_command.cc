// grf export: the form and its table read, the numbers computed or the table checked,
// and the Vega-Lite chart (built in vega/) written.
#include "grf/export_command.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cmath>

#include "data/source/csv_reader.h"
#include "data/source/json_source.h"
#include "data/source/open_table.h"
#include "data/source/postgres_name.h"
#include "grf/chart_form.h"
#include "grf/chosen_points.h"
#include "grf/command_table.h"
#include "grf/data_command.h"
#include "grf/load.h"
#include "grf/replacing_file.h"
#include "grf/text_codec.h"
#include "io/ascii_case.h"
#include "vega/vega_chart.h"
#include "vega/vega_table.h"
#include "vega/vega_translate.h"

using data::CsvReader;
using data::GraphRequest;
using data::open_table;
using data::Point;
using data::request_lacks;
using data::rows_are_points;
using data::SourceOptions;
using data::TableFormat;
using data::TableOrigin;
using data::TableSource;
using data::text_to_number;
using data::Value;
using form::Access;
using form::FormFile;
using form::GraphForm;
using io::same_without_case;
using vega::bound_columns;
using vega::bound_table;
using vega::inline_chart;
using vega::is_utf8;
using vega::json_table_data;
using vega::table_data;
using vega::transforms_chart;
using vega::TransformsChart;
using vega::vega_reads_otherwise;
using vega::VegaJson;

namespace grf {

namespace {

using Json = VegaJson;

// A form's text (single bytes) for JSON.
std::string form_text(std::string_view bytes) { return latin1_to_utf8(bytes); }

bool write_chart(const Json& vl, const ExportOptions& o, const struct stat& form_status,
                 Streams io) {
  std::string text = vl.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  bool to_file = !o.out.empty() && o.out != "-";
  if (!to_file) {
    io.out.put(text);
    return true;
  }
  if (refuse_own_inputs(o.out, form_status, o.data, io.err)) return false;
  ReplacingFile file;
  if (!file.open(o.out, io.err)) return false;
  file.out().put(text);
  return file.commit(io.err);
}

bool read_form(const std::string& path, GraphForm& record, struct stat& status, Output& err) {
  FormFile file;
  if (!load_form(path, Access::kRead, file, record, err)) return false;
  status = file.status();
  return true;
}

// The form's titles and colours as grf render draws them; a colour outside 0..15 is drawn
// as the field's default colour, said on err.
chart::ChartInput form_look(const GraphForm& record, const std::string& form, Output& err) {
  std::vector<std::string> notes;
  chart::ChartInput look = chart_from_form(record, notes);
  for (const std::string& note : notes) err.report_escaped(form, note);
  return look;
}

// Why Vega cannot read the table itself, or empty when it can.
std::string transforms_refusal(const TableOrigin& origin) {
  constexpr const char* kInline = "; give --inline to embed the numbers instead";
  if (origin.compressed)
    return std::string("--transforms: Vega cannot read a compressed table") + kInline;
  switch (origin.format) {
    case TableFormat::kCsv:
    case TableFormat::kTsv:
    case TableFormat::kJson:
      break;
    case TableFormat::kNdjson:
      return std::string("--transforms: Vega reads a JSON array, not one object per line") +
             kInline;
    case TableFormat::kDbf:
      return std::string("--transforms: Vega cannot read a DBF table") + kInline;
    case TableFormat::kPostgresql:
      return std::string("--transforms: Vega cannot read a PostgreSQL database") + kInline;
    default:
      return std::string(
                 "--transforms reads CSV files only (and JSON arrays); Vega cannot read "
                 "this table") +
             kInline;
  }
  if (!origin.regular_file)
    return std::string(
               "--transforms: Vega reads the table by its name, and this is no regular file") +
           kInline;
  return {};
}

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 0x7f) return false;
  }
  return true;
}

// Whether the UTF-8 text holds a character beyond U+FFFF (a four-byte sequence).
bool beyond_bmp(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0xf0) return true;
  }
  return false;
}

// What Vega reads otherwise in a JSON value (nested: an array or object's text), or null.
// Vega reads every value as a text.
const char* vega_reads_value_otherwise(const Value& v, bool nested, const TransformsChart& chart) {
  switch (v.kind) {
    case Value::kMissing:
      return "a null, an absent key or a number beyond range, which Vega reads otherwise";
    case Value::kLogical:
      return "a logical, which Vega reads as a text";
    case Value::kNumber: {
      // JavaScript writes these without an exponent, grf with one.
      double magnitude = std::fabs(v.number);
      if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e15)) {
        return "a number that Vega writes otherwise";
      }
      return nullptr;
    }
    case Value::kText: {
      if (nested) return "a nested array or object, which Vega reads otherwise";
      // The translation reads a text that converts as a number, as a CSV field is read.
      double n;
      if (text_to_number(v.text, n)) return "a number in a string, which Vega reads as a number";
      if (chart.byte_positions && !is_ascii(v.text)) {
        return "text that is not ASCII, where LEFT, RIGHT and SUBSTR count bytes and Vega "
               "counts characters";
      }
      if (chart.text_order && beyond_bmp(v.text)) {
        return "a character beyond U+FFFF, which Vega orders differently from its bytes in "
               "comparisons";
      }
      return nullptr;
    }
  }
  return nullptr;
}

// Where Vega reads the JSON table otherwise than grf data does, in the columns the request
// reads; empty when Vega reads the table as grf data does.
std::string vega_reads_json_otherwise(const GraphRequest& request, TableSource& source,
                                      const TransformsChart& chart) {
  std::vector<std::string> names;
  std::string error;
  if (!bound_columns(request, names, error)) return error;
  std::vector<int> read;
  for (std::size_t c = 0; c < source.columns().size(); ++c) {
    for (const std::string& name : names) {
      if (same_without_case(name, source.columns()[c])) read.push_back(static_cast<int>(c));
    }
  }
  for (;;) {
    TableSource::Status status = source.next(error);
    if (status == TableSource::kEnd) return {};
    if (status == TableSource::kError) return error;
    for (int c : read) {
      if (const char* what = vega_reads_value_otherwise(source.value(c), source.nested(c), chart)) {
        return source.where() + ": " + source.columns()[static_cast<std::size_t>(c)] + " holds " +
               what + "; give --inline to embed the numbers instead";
      }
    }
  }
}

int export_transforms(const ExportOptions& o, Streams io) {
  GraphForm record;
  struct stat form_status;
  if (!read_form(o.form, record, form_status, io.err)) return 1;
  GraphRequest request = graph_request(record);
  if (std::string lacks = request_lacks(request); !lacks.empty()) {
    io.err.report(o.form, lacks);
    return 1;
  }
  std::vector<std::string> columns;
  Json data;
  std::unique_ptr<TableSource> source;
  CsvReader* reader = nullptr;
  if (o.data.empty()) {
    std::string error;
    if (!bound_columns(request, columns, error)) {
      io.err.report_escaped(o.form, error);
      return 1;
    }
    for (std::string& c : columns) {
      if (!is_utf8(c)) c = form_text(c);
    }
    data = bound_table();
  } else {
    if (o.data == "-") {
      io.err.report(data::without_password(o.data),
                    "--transforms names the data file in the chart; standard input has no name");
      return 1;
    }
    // The chart names the file by its path (or the --data-url), and a chart's texts are
    // UTF-8.
    if (!is_utf8(o.data_url.empty() ? o.data : o.data_url)) {
      io.err.report(o.data_url.empty() ? o.data : o.data_url,
                    "--transforms names the data file in the chart, whose texts are UTF-8; this "
                    "path is not: rename the file, give a --data-url or export --inline");
      return 1;
    }
    std::string problem;
    TableOrigin origin;
    source = open_table(o.data, source_options(o), problem, &origin);
    if (!source) {
      io.err.report_escaped(data::without_password(o.data), problem);
      return 1;
    }
    // Vega reads the file again by its name (a pipe would be gone), and reads CSV, TSV
    // and JSON arrays, uncompressed.
    if (std::string refusal = transforms_refusal(origin); !refusal.empty()) {
      io.err.report(data::without_password(o.data), refusal);
      return 1;
    }
    reader = source->csv_reader();
    columns = source->columns();
    const std::string& url = o.data_url.empty() ? o.data : o.data_url;
    data = reader != nullptr ? table_data(url, reader->separator(), columns)
                             : json_table_data(url, columns);
  }
  TransformsChart chart;
  std::string error;
  if (!transforms_chart(request, form_look(record, o.form, io.err), columns, std::move(data), chart,
                        error)) {
    io.err.report_escaped(o.form, error);
    return 1;
  }
  if (reader == nullptr && source) {
    std::string otherwise = vega_reads_json_otherwise(request, *source, chart);
    if (!otherwise.empty()) {
      io.err.report(data::without_password(o.data), otherwise);
      return 1;
    }
  }
  if (reader != nullptr) {
    std::string otherwise = vega_reads_otherwise(*reader, chart.byte_positions, chart.text_order);
    if (!otherwise.empty()) {
      io.err.report_escaped(data::without_password(o.data), otherwise);
      return 1;
    }
  }
  return write_chart(chart.document, o, form_status, io) ? 0 : 1;
}

int export_inline(const ExportOptions& o, Streams io) {
  FormData prepared;
  if (!prepare_form_data(o, prepared, io.err)) return 1;
  GraphRequest request = graph_request(prepared.record);
  chart::ChartInput look = form_look(prepared.record, o.form, io.err);
  std::optional<ChosenPoints> sample;
  if (rows_are_points(request.kind)) {
    sample.emplace(request.y.size());
  }
  auto on_point = [&](const Point& p) { sample->add(p); };
  if (!run_form_data(prepared, o.form, o.data, on_point, o.strict, io.err)) return 1;
  if (sample) sample->move_into(look);
  Json vl = inline_chart(request, prepared.computation.numbers(), look);
  return write_chart(vl, o, prepared.form_status, io) ? 0 : 1;
}

}  // namespace

int run_export(const ExportOptions& o, Streams io) {
  if (o.inline_values && o.data.empty()) {
    io.err.report("grf export", "--inline needs --data");
    return 2;
  }
  bool transforms = o.transforms || o.data.empty();
  if (transforms && o.strict) {
    io.err.report("grf export",
                  "--strict checks the numbers grf computes; with --transforms "
                  "Vega computes them");
    return 2;
  }
  if (!transforms && !o.data_url.empty()) {
    io.err.report("grf export", "--data-url names the table a --transforms chart loads");
    return 2;
  }
  return run_within_memory(
      o, io, [&] { return transforms ? export_transforms(o, io) : export_inline(o, io); });
}

namespace {

void add_export_options(CLI::App& command, ExportOptions& o) {
  add_source_options(command, o, {.data_optional = true}, [&] {
    CLI::Option* values =
        command.add_flag("--inline", o.inline_values,
                         "Embed the numbers grf data computes (the default when a table is given)");
    command
        .add_flag("--transforms", o.transforms,
                  "Compute the graph in Vega-Lite from the table, the expressions as transforms")
        ->excludes(values);
    command
        .add_option("--data-url", o.data_url,
                    "--transforms: the URL data.url names, as the chart's page loads the table "
                    "(default: the --data path as given)")
        ->option_text("URL");
  });
}

}  // namespace

constinit const Command kExportCommand =
    command_entry<ExportOptions, add_export_options, run_export>(
        "export", "Write the form's graph as a Vega-Lite chart");

}  // namespace grf
