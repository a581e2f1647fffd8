// grf export: the form and its table read, the numbers computed or the table checked,
// and the Vega-Lite chart (built in vega/) written.
#include "grf/export_command.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>

#include "data/source/csv_reader.h"
#include "data/source/open_table.h"
#include "data/source/postgres_name.h"
#include "grf/chart_form.h"
#include "grf/chosen_points.h"
#include "grf/command_table.h"
#include "grf/data_command.h"
#include "grf/load.h"
#include "grf/replacing_file.h"
#include "grf/text_codec.h"
#include "io/utf8.h"
#include "vega/vega_chart.h"
#include "vega/vega_table.h"

using data::bound_columns;
using data::CsvReader;
using data::GraphRequest;
using data::open_table;
using data::Point;
using data::request_lacks;
using data::rows_are_points;
using data::TableOrigin;
using data::TableSource;
using form::Access;
using form::FormFile;
using form::GraphForm;
using io::is_utf8;
using io::same_without_case;
using vega::bound_table;
using vega::inline_chart;
using vega::json_table_data;
using vega::table_data;
using vega::transforms_chart;
using vega::transforms_refusal;
using vega::TransformsChart;
using vega::vega_reads_json_otherwise;
using vega::vega_reads_otherwise;
using vega::VegaJson;

namespace grf {

namespace {

using Json = VegaJson;

// The chart, never over the form or the table it is drawn from.
bool write_chart(const Json& vl, const ExportOptions& o, const struct stat& form_status,
                 Streams io) {
  std::string text = vl.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  return write_output(o.out.empty() ? "-" : o.out, text, form_status, o.data, io);
}

// Besides the record, this keeps the file status of the form as it was opened, which write_chart
// later hands on to tell whether the output is that same file. On failure the status is left
// unset, so callers must return at once.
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

// No graph number is computed here: the chart gets the column names and the expressions turned
// into transforms. The table, when there is one, is still opened twice over in purpose: first for
// its column names, then to look for anything Vega would read differently. Writing comes last, so
// a refusal leaves no output behind.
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
  // Both are declared outside the branch because the check after the chart is built needs them.
  // The reader is borrowed from source and must not be used once source is gone; null with a
  // source present means the table is handled as JSON.
  std::unique_ptr<TableSource> source;
  CsvReader* reader = nullptr;
  // Without a table the column names can come only from the form's expressions.
  if (o.data.empty()) {
    std::string error;
    if (!bound_columns(request, columns, error)) {
      io.err.report_escaped(o.form, error);
      return 1;
    }
    // The form's texts are single bytes; the chart's are UTF-8.
    for (std::string& c : columns) {
      // A name that is already valid UTF-8, plain ASCII included, stays as it is; converting it
      // again would encode its bytes twice. A lone byte 0xE9 becomes C3 A9.
      if (!is_utf8(c)) c = latin1_to_utf8(c);
    }
    data = bound_table();
  } else {
    // The data may be a database address with a password in it, so messages use this name and not
    // o.data.
    const std::string name = data::without_password(o.data);
    const std::string& url = o.data_url.empty() ? o.data : o.data_url;
    if (o.data == "-") {
      io.err.report(name,
                    "--transforms names the data file in the chart; standard input has no name");
      return 1;
    }
    // The chart names the file by its path (or the --data-url), and a chart's texts are
    // UTF-8.
    if (!is_utf8(url)) {
      io.err.report(url,
                    "--transforms names the data file in the chart, whose texts are UTF-8; this "
                    "path is not: rename the file, give a --data-url or export --inline");
      return 1;
    }
    std::string problem;
    TableOrigin origin;
    source = open_table(o.data, source_options(o), problem, &origin);
    if (!source) {
      io.err.report_escaped(name, problem);
      return 1;
    }
    // Vega reads the file again by its name (a pipe would be gone), and reads CSV, TSV
    // and JSON arrays, uncompressed.
    if (std::string refusal = transforms_refusal(origin); !refusal.empty()) {
      io.err.report(name, refusal);
      return 1;
    }
    reader = source->csv_reader();
    columns = source->columns();
    data = reader != nullptr ? table_data(url, reader->separator(), columns)
                             : json_table_data(url, columns);
  }
  TransformsChart chart;
  std::string error;
  // The table description is moved into the chart, so data must not be read after this call;
  // columns is still intact. The form's notes on colours are reported while the arguments are
  // being built, hence even when the translation then fails.
  if (!transforms_chart(request, form_look(record, o.form, io.err), columns, std::move(data), chart,
                        error)) {
    io.err.report_escaped(o.form, error);
    return 1;
  }
  // This has to follow transforms_chart, since byte_positions and text_order are filled in there
  // and decide what counts as a difference.
  if (source) {
    std::string otherwise =
        reader != nullptr
            ? vega_reads_otherwise(*reader, chart.byte_positions, chart.text_order)
            : vega_reads_json_otherwise(request, *source, chart.byte_positions, chart.text_order);
    if (!otherwise.empty()) {
      // The CSV reader's errors quote the table's bytes.
      std::string name = data::without_password(o.data);
      if (reader != nullptr) {
        io.err.report_escaped(name, otherwise);
      } else {
        io.err.report(name, otherwise);
      }
      return 1;
    }
  }
  return write_chart(chart.document, o, form_status, io) ? 0 : 1;
}

// The numbers are computed first and drawn afterwards: run_form_data goes through the table,
// handing single points to on_point, and only when it succeeds are the plan's numbers and the
// chosen points put in the chart.
int export_inline(const ExportOptions& o, Streams io) {
  FormData prepared;
  if (!prepare_form_data(o, prepared, io.err)) return 1;
  GraphRequest request = graph_request(prepared.record);
  chart::ChartInput look = form_look(prepared.record, o.form, io.err);
  std::optional<ChosenPoints> sample;
  // Only graphs whose rows are points get a sample, sized by the number of Y expressions. The
  // callback below uses it without a test, so on_point must not be called for the other kinds.
  if (rows_are_points(request.kind)) {
    sample.emplace(request.y.size());
  }
  auto on_point = [&](const Point& p) { sample->add(p); };
  if (!run_form_data(prepared, o.form, o.data, on_point, o.strict, io.err)) return 1;
  if (sample) sample->move_into(look);
  Json vl = inline_chart(request, prepared.plan.numbers(), look);
  return write_chart(vl, o, prepared.form_status, io) ? 0 : 1;
}

}  // namespace

// Option combinations that make no sense give status 2 before any file is opened; what fails
// later, in the form, the table or the output, gives 1.
int run_export(const ExportOptions& o, Streams io) {
  if (o.inline_values && o.data.empty()) {
    io.err.report("grf export", "--inline needs --data");
    return 2;
  }
  // A table alone selects the embedded numbers, and no table selects transforms even without the
  // flag. So --strict without --data is refused just below as well.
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

// The lambda holds references to command and o; that is sound because add_source_options calls it
// before returning.
void add_export_options(CLI::App& command, ExportOptions& o) {
  add_source_options(command, o, {.data_optional = true}, [&] {
    // The option is kept so that --transforms can exclude it; the parser then refuses the pair,
    // and run_export never sees both flags set.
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

// With constinit the entry must be a constant expression, so it is ready before any dynamic
// initialisation in the program runs.
constinit const Command kExportCommand =
    command_entry<ExportOptions, add_export_options, run_export>(
        "export", "Write the form's graph as a Vega-Lite chart");

}  // namespace grf
