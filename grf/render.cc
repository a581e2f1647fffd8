// grf render: the form's frame and texts, the numbers, the layout, a back end, the file.
#include "grf/render.h"

#include <charconv>

#include "chart/cairo_backend.h"
#include "chart/layout.h"
#include "chart/svg.h"
#include "console/messages.h"
#include "data/source/postgres_name.h"
#include "grf/chart_form.h"
#include "grf/replacing_file.h"
#include "io/ascii_case.h"

using console::type_name_entry;
using form::GraphForm;
using io::ascii_lower;

namespace grf {

namespace {

constexpr int kSmallest = 100;
constexpr int kLargest = 10000;

// The picture's bytes in the format; false after reporting on err.
bool draw(const chart::Scene& scene, const std::string& format, const std::string& form,
          std::string& bytes, Output& err) {
  // A format that is neither svg nor png is drawn as PDF here, so the caller must have settled the
  // format beforehand.
  if (format == "svg") {
    bytes = chart::svg_document(scene);
    return true;
  }
  std::string error;
  // Warnings are reported but leave the result alone; only a false return from the backend fails
  // the draw and reports error.
  bool drawn = chart::draw_with_cairo(
      scene, format == "png" ? chart::CairoFormat::png : chart::CairoFormat::pdf,
      [&](std::string_view b) { return bytes.append(b), true; },
      [&](std::string_view warning) { err.report_escaped(form, warning); }, error);
  if (!drawn) err.report_escaped(form, error);
  return drawn;
}

}  // namespace

std::string format_from_extension(const std::string& path) {
  std::size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a directory: "v1.svg/plot" gives an empty
  // result, while "plot.PNG" gives "png".
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = ascii_lower(c);
  return ext == "svg" || ext == "png" || ext == "pdf" ? ext : "";
}

bool parse_size(const std::string& text, int& width, int& height) {
  std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto number = [](std::string_view s, int& v) {
    // Five characters are enough for 10000, and the limit also turns away zero-padded numbers such
    // as "000800".
    if (s.empty() || s.size() > 5 || s[0] == '+' || s[0] == '-') return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole piece must be digits: in "800x500x2" the second piece is "500x2", parsing stops at
    // the x, and the size is refused.
    return ec == std::errc() && end == s.data() + s.size() && v >= kSmallest && v <= kLargest;
  };
  std::string_view all(text);
  return number(all.substr(0, x), width) && number(all.substr(x + 1), height);
}

bool parse_scale(const std::string& text, double& scale) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, v);
  // from_chars accepts "nan", for which both comparisons are false, so the negated range test
  // refuses it as well.
  if (ec != std::errc() || stop != end || !(v >= 0.5 && v <= 4)) return false;
  scale = v;
  return true;
}

int run_render(const RenderOptions& o, ChartNumbers& numbers, Streams io) {
  GraphForm record;
  struct stat form_status;
  // This comes first because it fills the record and the form's file status that the steps below
  // use.
  if (!numbers.open(o, record, form_status, io.err)) return 1;

  // The picture never replaces the form or the data it is drawn from.
  bool to_file = o.source.out != "-";
  if (refuse_own_inputs(o.source.out, form_status, o.source.data, io.err)) return 1;

  std::vector<std::string> notes;
  // The series must exist before numbers.fill, which puts values into them by index.
  chart::ChartInput in = chart_from_form(record, notes);
  for (const std::string& note : notes) {
    io.err.report_escaped(o.source.form, note);
    in.notes.push_back("Note: " + note);
  }
  in.width = o.width;
  in.height = o.height;
  in.scale = o.scale;
  in.caption = std::string(type_name_entry(record.graph_type));
  in.description = "Drawn from the numbers of " + o.source.form + " over " +
                   data::without_password(o.source.data) + ".";
  if (!numbers.fill(o, in, io.err)) return 1;

  // The picture is completed in memory first, so a failed drawing puts nothing on standard output
  // and never opens the output file.
  std::string bytes;
  if (!draw(chart::layout(in), o.format, o.source.form, bytes, io.err)) return 1;
  if (!to_file) {
    io.out.put(bytes);
    return 0;
  }
  ReplacingFile file;
  if (!file.open(o.source.out, io.err)) return 1;
  file.out().put(bytes);
  return file.commit(io.err) ? 0 : 1;
}

}  // namespace grf
