// grf export: the Vega-Lite chart of a form's graph. Every graph type is drawn
// from one row shape, whichever way its values come: grouped graphs from rows of
// (label, order, series, value), point graphs from (x, series, value), pie charts from
// (label, order, size, exploded); series are keyed by their slot, y1..y5.
#include "grf/export_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <unordered_set>

#include "chart/point_sample.h"
#include "data/vega_translate.h"
#include "grf/chart_form.h"
#include "grf/command_table.h"
#include "grf/data_command.h"
#include "grf/load.h"
#include "grf/replacing_file.h"
#include "grf/text_codec.h"

namespace {

using Json = nlohmann::ordered_json;

// The vega-lite release the chart is written for (the tests compile it with it).
constexpr std::string_view kSchema = "https://vega.github.io/schema/vega-lite/v6.json";
constexpr int kMaxSlices = 10;
constexpr double kPieRadius = 150;
constexpr double kExplodeShift = 14;

// A form's text (single bytes) for JSON.
std::string form_text(std::string_view bytes) { return latin1_to_utf8(bytes); }

std::string hex(chart::Rgb c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "#";
  for (std::uint8_t part : {c.r, c.g, c.b}) {
    out += kHex[part >> 4];
    out += kHex[part & 15];
  }
  return out;
}

// The form's look, as grf render draws it (see chart_from_form): the titles the type uses,
// the background and the border-and-text colour.
Json base_chart(const chart::ChartInput& look) {
  std::string text = hex(look.border_text);
  Json vl;
  vl["$schema"] = kSchema;
  Json title;
  title["text"] = look.page_title;
  if (!look.footnote.empty()) {
    title["subtitle"] = look.footnote;
    title["subtitleColor"] = text;
  }
  title["color"] = text;
  vl["title"] = title;
  vl["width"] = 600;
  vl["height"] = 360;
  Json config;
  config["background"] = hex(look.background);
  config["axis"] = {{"domainColor", text}, {"tickColor", text},  {"labelColor", text},
                    {"titleColor", text},  {"gridOpacity", 0.3}, {"gridColor", text}};
  config["legend"] = {{"labelColor", text}, {"titleColor", text}};
  config["view"] = {{"stroke", text}};
  vl["config"] = config;
  return vl;
}

std::vector<std::string> series_colors(const chart::ChartInput& look, std::size_t count) {
  std::vector<std::string> colors;
  for (std::size_t k = 0; k < count && k < look.colors.size(); ++k) {
    colors.push_back(hex(look.colors[k]));
  }
  return colors;
}

// An axis title, or none (null, not the field's name) when the form leaves it empty.
Json axis_title(const std::string& title) { return title.empty() ? Json(nullptr) : Json(title); }

// The colour channel of the series: keyed by slot, labelled by the expression.
Json series_color(const chart::ChartInput& f, const GraphRequest& request) {
  Json domain = Json::array();
  std::string label_expr;
  for (std::size_t k = 0; k < request.y.size(); ++k) {
    domain.push_back(request.y[k].role);
    label_expr += "datum.value === '" + request.y[k].role + "' ? " +
                  vega_string(form_text(request.y[k].text)) + " : ";
  }
  label_expr += "datum.value";
  Json color;
  color["field"] = "series";
  color["type"] = "nominal";
  color["scale"] = {{"domain", domain}, {"range", series_colors(f, request.y.size())}};
  color["legend"] = {{"title", nullptr}, {"labelExpr", label_expr}};
  return color;
}

Json grouped_layer(const chart::ChartInput& f, const GraphRequest& request) {
  Json mark;
  if (request.kind == GraphKind::kBar) {
    mark = {{"type", "bar"}};
  } else if (request.kind == GraphKind::kLine) {
    mark = {{"type", "line"}, {"point", true}};
  } else {
    mark = {{"type", "line"}, {"interpolate", "step-after"}};
  }
  Json encoding;
  encoding["x"] = {{"field", "label"},
                   {"type", "nominal"},
                   {"sort", {{"field", "order"}, {"op", "min"}}},
                   {"axis", {{"labelAngle", 0}}},
                   {"title", axis_title(f.x_title)}};
  encoding["y"] = {{"field", "value"}, {"type", "quantitative"}, {"title", axis_title(f.y_title)}};
  encoding["color"] = series_color(f, request);
  if (request.kind == GraphKind::kBar) encoding["xOffset"] = {{"field", "series"}};
  return {{"mark", mark}, {"encoding", encoding}};
}

Json points_encoding(const chart::ChartInput& f, const GraphRequest& request) {
  Json encoding;
  encoding["x"] = {{"field", "x"},
                   {"type", "quantitative"},
                   {"scale", {{"zero", false}}},
                   {"title", axis_title(f.x_title)}};
  encoding["y"] = {{"field", "value"},
                   {"type", "quantitative"},
                   {"scale", {{"zero", false}}},
                   {"title", axis_title(f.y_title)}};
  encoding["color"] = series_color(f, request);
  return encoding;
}

Json pie_layer(const chart::ChartInput& f, std::size_t slices) {
  Json encoding;
  encoding["theta"] = {{"field", "size"}, {"type", "quantitative"}, {"stack", true}};
  encoding["order"] = {{"field", "order"}, {"type", "quantitative"}};
  Json color = {{"field", "label"},
                {"type", "nominal"},
                {"sort", {{"field", "order"}, {"op", "min"}}},
                {"legend", {{"title", nullptr}}}};
  if (slices > 0) color["scale"] = {{"range", series_colors(f, slices)}};
  encoding["color"] = color;
  // An exploded slice stands apart: its wedge moved out along its middle by the shift.
  std::string middle = "(scale('theta', datum.size_start) + scale('theta', datum.size_end)) / 2";
  std::string shift = "(datum.exploded ? " + std::to_string(kExplodeShift) + " : 0)";
  Json mark = {{"type", "arc"},
               {"radius", kPieRadius},
               {"x", {{"expr", "width / 2 + " + shift + " * sin(" + middle + ")"}}},
               {"y", {{"expr", "height / 2 - " + shift + " * cos(" + middle + ")"}}}};
  return {{"mark", mark}, {"encoding", encoding}};
}

// ---- --inline: the numbers grf data computes -------------------------------------------

// The points grf render draws (at most its sample of 10,000), one row per point and series
// with a value.
Json point_rows(const chart::ChartInput& drawn, const GraphRequest& request) {
  Json rows = Json::array();
  for (std::size_t i = 0; i < drawn.xs.size(); ++i) {
    for (std::size_t k = 0; k < request.y.size() && k < drawn.series.size(); ++k) {
      const chart::Value& y = drawn.series[k].values[i];
      if (y) rows.push_back({{"x", drawn.xs[i]}, {"series", request.y[k].role}, {"value", *y}});
    }
  }
  return rows;
}

Json optional_number(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// f: the form's look, and for a scatter or regression graph its points as drawn.
Json inline_chart(FormData& prepared, const GraphRequest& request, const chart::ChartInput& f) {
  const GraphNumbers& numbers = prepared.computation.numbers();
  Json vl = base_chart(f);
  if (request.kind == GraphKind::kPie) {
    Json rows = Json::array();
    for (std::size_t i = 0; i < numbers.slices.size(); ++i) {
      const PieSlice& s = numbers.slices[i];
      rows.push_back(
          {{"label", s.label}, {"order", i}, {"size", s.size}, {"exploded", s.exploded}});
    }
    vl["data"] = {{"values", rows}};
    vl.update(pie_layer(f, numbers.slices.size()));
    return vl;
  }
  if (rows_are_points(request.kind)) {
    Json point_layer = {{"mark", {{"type", "point"}, {"filled", true}}},
                        {"encoding", points_encoding(f, request)}};
    if (request.kind == GraphKind::kScatter) {
      vl["data"] = {{"values", point_rows(f, request)}};
      vl.update(point_layer);
      return vl;
    }
    point_layer["data"] = {{"values", point_rows(f, request)}};
    Json lines = Json::array();
    for (std::size_t k = 0; k < numbers.fits.size(); ++k) {
      const Fit& fit = numbers.fits[k];
      if (!fit.a || !fit.b || f.x_range.empty) continue;
      for (double x : {f.x_range.low, f.x_range.high}) {
        lines.push_back({{"x", x}, {"series", request.y[k].role}, {"value", *fit.a + *fit.b * x}});
      }
    }
    if (lines.empty()) {
      // No series has a line (too few points, or all at one x): the points alone.
      vl.update(point_layer);
      return vl;
    }
    Json line_layer = {{"data", {{"values", lines}}},
                       {"mark", {{"type", "line"}}},
                       {"encoding", points_encoding(f, request)}};
    vl["layer"] = Json::array({point_layer, line_layer});
    return vl;
  }
  const GroupedNumbers& g = numbers.grouped;
  Json rows = Json::array();
  for (std::size_t c = 0; c < g.labels.size(); ++c) {
    for (std::size_t k = 0; k < g.values.size(); ++k) {
      // Numeric categories are ordered by their number, as in the transforms.
      Json order = g.numeric ? Json(g.numbers[c]) : Json(c);
      rows.push_back({{"label", g.labels[c]},
                      {"order", order},
                      {"series", request.y[k].role},
                      {"value", optional_number(g.values[k][c])}});
    }
  }
  vl["data"] = {{"values", rows}};
  vl.update(grouped_layer(f, request));
  return vl;
}

// ---- --transforms: the expressions as Vega-Lite transforms ------------------------------

Json calculate(const std::string& expression, const std::string& as) {
  return {{"calculate", expression}, {"as", as}};
}

Json filter(const std::string& expression) { return {{"filter", expression}}; }

// The translated expressions of a request, their steps appended to transforms.
struct Translated {
  std::string x;               // field of the X (or slice) value; empty: the row number
  std::vector<std::string> y;  // fields of each series (or the size)
  std::string explode;
  bool byte_positions = false;
  bool text_order = false;
};

bool translate_request(const GraphRequest& request, const std::vector<std::string>& columns,
                       Json& transforms, Translated& t, std::string& error) {
  // Each expression's steps are named after its role ("y1_0", "y1_1"...).
  auto one = [&](const ExpressionSlot& slot, std::string& field) {
    const std::string& text = slot.text;
    const std::string& role = slot.role;
    const std::string& prefix = slot.role;
    Expression e;
    ExpressionProblem p;
    if (!e.compile(text, columns, p)) {
      error = role + " expression \"" + text + "\", at " + std::to_string(p.position + 1) + ": " +
              p.message;
      return false;
    }
    VegaTranslation v;
    std::string why;
    if (!translate_to_vega(e, columns, prefix, v, why)) {
      error = role + " expression \"" + text + "\": " + why;
      return false;
    }
    for (const VegaStep& s : v.steps) transforms.push_back(calculate(s.expression, s.as));
    field = v.result;
    t.byte_positions = t.byte_positions || v.byte_positions;
    t.text_order = t.text_order || v.text_order;
    return true;
  };
  if (!request.x.text.empty() && !one(request.x, t.x)) return false;
  t.y.resize(request.y.size());
  for (std::size_t k = 0; k < request.y.size(); ++k) {
    if (!one(request.y[k], t.y[k])) return false;
  }
  return request.explode.text.empty() || one(request.explode, t.explode);
}

std::string datum(const std::string& field) { return vega_field(field); }

Json transforms_chart(const chart::ChartInput& f, const GraphRequest& request,
                      const std::vector<std::string>& columns, Json data, Translated& t,
                      std::string& error) {
  Json transforms = Json::array();
  // The row number first, while every row is there: it numbers rows without an X
  // expression and orders text categories and slices by their first appearance.
  transforms.push_back({{"window", Json::array({{{"op", "row_number"}, {"as", "row"}}})}});
  if (!translate_request(request, columns, transforms, t, error)) return {};
  std::string x = t.x.empty() ? datum("row") : datum(t.x);
  Json vl = base_chart(f);
  vl["data"] = std::move(data);

  if (request.kind == GraphKind::kPie) {
    std::string size = vega_number_of(datum(t.y[0]));
    std::string exploded = t.explode.empty() ? "0"
                                             : "(" + datum(t.explode) + " != null && " +
                                                   vega_truth_of(datum(t.explode)) + " ? 1 : 0)";
    transforms.push_back(filter(x + " != null"));
    transforms.push_back(calculate(vega_text_of(x), "slice"));
    transforms.push_back(calculate(size, "slice_size"));
    transforms.push_back(calculate(exploded, "slice_exploded"));
    transforms.push_back(
        {{"aggregate",
          Json::array({{{"op", "sum"}, {"field", "slice_size"}, {"as", "total"}},
                       {{"op", "max"}, {"field", "slice_exploded"}, {"as", "any_exploded"}},
                       {{"op", "min"}, {"field", "row"}, {"as", "first"}}})},
         {"groupby", Json::array({"slice"})}});
    transforms.push_back(filter("datum.total > 0"));
    // The nine largest stay when there are more than ten; ties go by first appearance.
    transforms.push_back({{"window", Json::array({{{"op", "row_number"}, {"as", "rank"}}})},
                          {"sort", Json::array({{{"field", "total"}, {"order", "descending"}},
                                                {{"field", "first"}, {"order", "ascending"}}})}});
    transforms.push_back({{"joinaggregate", Json::array({{{"op", "count"}, {"as", "slices"}}})}});
    std::string other = "(datum.slices > " + std::to_string(kMaxSlices) + " && datum.rank > " +
                        std::to_string(kMaxSlices - 1) + ")";
    transforms.push_back(calculate(other + " ? 'Other' : datum.slice", "label"));
    transforms.push_back(calculate(other + " ? 1e300 : datum.first", "order"));
    transforms.push_back(
        {{"aggregate",
          Json::array({{{"op", "sum"}, {"field", "total"}, {"as", "size"}},
                       {{"op", "max"}, {"field", "any_exploded"}, {"as", "exploded"}}})},
         {"groupby", Json::array({"label", "order"})}});
    vl["transform"] = transforms;
    vl.update(pie_layer(f, kMaxSlices));
    return vl;
  }

  Json fold = Json::array();
  for (std::size_t k = 0; k < t.y.size(); ++k) {
    transforms.push_back(calculate(vega_number_of(datum(t.y[k])), request.y[k].role));
    fold.push_back(request.y[k].role);
  }
  if (rows_are_points(request.kind)) {
    transforms.push_back(calculate(vega_number_of(x), "x"));
    transforms.push_back(filter("datum.x != null"));
    transforms.push_back({{"fold", fold}, {"as", Json::array({"series", "value"})}});
    transforms.push_back(filter("datum.value != null"));
    vl["transform"] = transforms;
    Json point_layer = {{"mark", {{"type", "point"}, {"filled", true}}},
                        {"encoding", points_encoding(f, request)}};
    if (request.kind == GraphKind::kScatter) {
      vl.update(point_layer);
      return vl;
    }
    Json line_layer = {
        {"transform",
         Json::array({{{"regression", "value"}, {"on", "x"}, {"groupby", Json::array({"series"})}},
                      filter("isFinite(datum.value) && isFinite(datum.x)")})},
        {"mark", {{"type", "line"}}},
        {"encoding", points_encoding(f, request)}};
    vl["layer"] = Json::array({point_layer, line_layer});
    return vl;
  }

  // Grouped: numbers as categories when every X value is or converts to one.
  transforms.push_back(filter(x + " != null"));
  transforms.push_back(
      calculate("isNumber(" + x + ") || (isString(" + x + ") && " + vega_converts(x) + ") ? 1 : 0",
                "numeric"));
  transforms.push_back(
      {{"joinaggregate",
        Json::array({{{"op", "min"}, {"field", "numeric"}, {"as", "all_numeric"}}})}});
  transforms.push_back(calculate("datum.all_numeric ? (isNumber(" + x + ") ? " + x +
                                     " : toNumber(" + x + ")) + 0 : " + vega_text_of(x),
                                 "key"));
  transforms.push_back(
      {{"joinaggregate", Json::array({{{"op", "min"}, {"field", "row"}, {"as", "first"}}})},
       {"groupby", Json::array({"key"})}});
  transforms.push_back(
      calculate("datum.all_numeric ? " + vega_number_text("datum.key") + " : datum.key", "label"));
  transforms.push_back(calculate("datum.all_numeric ? datum.key : datum.first", "order"));
  transforms.push_back({{"fold", fold}, {"as", Json::array({"series", "value"})}});
  transforms.push_back(
      {{"aggregate", Json::array({{{"op", "sum"}, {"field", "value"}, {"as", "sum"}},
                                  {{"op", "valid"}, {"field", "value"}, {"as", "valid"}}})},
       {"groupby", Json::array({"label", "order", "series"})}});
  transforms.push_back(calculate("datum.valid > 0 ? datum.sum : null", "value"));
  vl["transform"] = transforms;
  vl.update(grouped_layer(f, request));
  return vl;
}

// The names an expression mentions, for a table not at hand: each as it is first spelled
// (names match without regard to case).
bool mentioned_names(const std::string& text, std::vector<std::string>& names, std::string& error) {
  for (;;) {
    Expression e;
    ExpressionProblem p;
    if (e.compile(text, names, p)) return true;
    std::size_t at = p.position;
    bool unknown = p.message.rfind("no column named", 0) == 0 && at < text.size();
    if (!unknown) {
      error = "\"" + text + "\", at " + std::to_string(at + 1) + ": " + p.message;
      return false;
    }
    std::size_t end = at;
    if (text[at] == '`') {
      end = text.find('`', at + 1);
      names.push_back(text.substr(at + 1, end - at - 1));
    } else {
      while (end < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
        ++end;
      names.push_back(text.substr(at, end - at));
    }
  }
}

// ---- the CSV refused by --transforms --------------------------------------------------

// What Vega's CSV reader would read differently from grf data, or what the translation
// relies on and the table breaks; empty when the table is read alike.
std::string csv_difference(int fd, char separator, const Translated& t) {
  enum State { kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted, kLineStart } state = kLineStart;
  std::uint64_t line = 1;
  std::size_t fields = 0, header = 0;
  bool first_row = true, at_file_start = true, after_cr = false;
  int continuation = 0;
  unsigned char lead = 0;
  bool second = false;
  std::vector<char> block(1 << 20);
  auto at = [&](const std::string& what) { return "line " + std::to_string(line) + ": " + what; };
  auto end_row = [&]() -> std::string {
    ++fields;
    if (first_row) {
      header = fields;
      first_row = false;
    } else if (fields != header) {
      return at("the row has " + std::to_string(fields) + " fields, the header " +
                std::to_string(header) + "; Vega would fill or drop them");
    }
    fields = 0;
    return {};
  };
  for (;;) {
    ssize_t n = read(fd, block.data(), block.size());
    if (n < 0) return std::string("cannot read: ") + std::strerror(errno);
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      unsigned char c = static_cast<unsigned char>(block[static_cast<std::size_t>(i)]);
      if (at_file_start) {
        at_file_start = false;
        if (c == 0xEF) return at("a byte-order mark, which Vega reads as part of the first name");
      }
      // UTF-8, as Vega decodes it.
      if (continuation > 0) {
        bool ok = (c & 0xC0) == 0x80;
        if (second) {
          if (lead == 0xE0) ok = ok && c >= 0xA0;
          if (lead == 0xED) ok = ok && c <= 0x9F;
          if (lead == 0xF0) ok = ok && c >= 0x90;
          if (lead == 0xF4) ok = ok && c <= 0x8F;
          second = false;
        }
        if (!ok) return at("bytes that are not UTF-8, which Vega would read differently");
        --continuation;
      } else if (c >= 0x80) {
        if (c >= 0xC2 && c <= 0xDF) {
          continuation = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
          continuation = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
          continuation = 3;
          if (t.text_order) {
            return at(
                "a character beyond U+FFFF, which Vega orders differently from its "
                "bytes in comparisons");
          }
        } else {
          return at("bytes that are not UTF-8, which Vega would read differently");
        }
        if (t.byte_positions) {
          return at(
              "text that is not ASCII, where LEFT, RIGHT and SUBSTR count bytes and "
              "Vega counts characters");
        }
        lead = c;
        second = true;
      }
      if (after_cr) {
        after_cr = false;
        if (c != '\n')
          return at("a carriage return without a line feed, which Vega reads as a line end");
      }
      switch (state) {
        case kLineStart:
          if (c == '\n') return at("an empty line, which Vega reads as a row");
          if (c == '\r') {
            after_cr = true;
            return at("an empty line, which Vega reads as a row");
          }
          state = kFieldStart;
          [[fallthrough]];
        case kFieldStart:
          if (c == '"') {
            state = kQuoted;
            break;
          }
          state = kUnquoted;
          [[fallthrough]];
        case kUnquoted:
          if (c == static_cast<unsigned char>(separator)) {
            ++fields;
            state = kFieldStart;
          } else if (c == '\r') {
            after_cr = true;
          } else if (c == '\n') {
            if (std::string e = end_row(); !e.empty()) return e;
            ++line;
            state = kLineStart;
          }
          break;
        case kQuoted:
          if (c == '"') state = kQuoteInQuoted;
          if (c == '\n') ++line;
          break;
        case kQuoteInQuoted:
          if (c == '"') {
            state = kQuoted;
          } else if (c == static_cast<unsigned char>(separator)) {
            ++fields;
            state = kFieldStart;
          } else if (c == '\r') {
            after_cr = true;
            state = kUnquoted;
          } else if (c == '\n') {
            if (std::string e = end_row(); !e.empty()) return e;
            ++line;
            state = kLineStart;
          } else {
            return at("text after a closing quote, which Vega reads differently");
          }
          break;
      }
    }
  }
  if (after_cr) return at("a carriage return without a line feed, which Vega reads as a line end");
  if (state == kQuoted) return at("a quote that is not closed");
  if (state != kLineStart) {
    if (std::string e = end_row(); !e.empty()) return e;
  }
  return {};
}

bool ends_with(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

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
  int fd = -1;
  if (o.data.empty()) {
    std::string error;
    std::vector<std::string> texts = {request.x.text, request.explode.text};
    for (const ExpressionSlot& y : request.y) texts.push_back(y.text);
    for (const std::string& text : texts) {
      if (!text.empty() && !mentioned_names(text, columns, error)) {
        io.err.report_escaped(o.form, error);
        return 1;
      }
    }
    for (std::string& c : columns) {
      if (!is_utf8(c)) c = form_text(c);
    }
    data = {{"name", "table"}};
  } else {
    if (o.data == "-") {
      io.err.report(o.data,
                    "--transforms names the data file in the chart; standard input has no name");
      return 1;
    }
    if (!is_utf8(o.data)) {
      io.err.report(o.data,
                    "--transforms names the data file in the chart, whose texts are UTF-8; this "
                    "path is not: rename the file or export --inline");
      return 1;
    }
    SourceOptions options;
    options.table = o.table;
    options.query = o.query;
    std::string problem;
    std::unique_ptr<TableSource> source = open_table(o.data, options, problem);
    if (!source) {
      io.err.report_escaped(o.data, problem);
      return 1;
    }
    columns = source->columns();
    Json parse = Json::object();
    // Vega-Lite reads '.' and '[' in a field name as a path unless escaped. The keys are
    // appended in order, each once (a lookup in the ordered object would be linear).
    auto& keys = parse.get_ref<Json::object_t&>();
    std::unordered_set<std::string> seen;
    for (const std::string& c : columns) {
      std::string key;
      for (char ch : c) {
        if (ch == '.' || ch == '[' || ch == ']' || ch == '\\') key += '\\';
        key += ch;
      }
      if (seen.insert(key).second) keys.push_back({std::move(key), "string"});
    }
    data = {{"url", o.data},
            {"format", {{"type", ends_with(o.data, ".tsv") ? "tsv" : "csv"}, {"parse", parse}}}};
    fd = ::open(o.data.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      io.err.report(o.data, failure("cannot open", errno));
      return 1;
    }
    char head[16] = {};
    bool sqlite = read(fd, head, sizeof head) == sizeof head &&
                  std::memcmp(head, "SQLite format 3", sizeof head) == 0;
    if (sqlite || !o.table.empty() || !o.query.empty() || lseek(fd, 0, SEEK_SET) != 0) {
      close(fd);
      io.err.report(o.data, "--transforms reads CSV files only; Vega cannot read this table");
      return 1;
    }
  }
  Translated t;
  std::string error;
  Json vl = transforms_chart(form_look(record, o.form, io.err), request, columns, std::move(data),
                             t, error);
  if (!error.empty()) {
    if (fd >= 0) close(fd);
    io.err.report_escaped(o.form, error);
    return 1;
  }
  if (fd >= 0) {
    std::string difference = csv_difference(fd, ends_with(o.data, ".tsv") ? '\t' : ',', t);
    close(fd);
    if (!difference.empty()) {
      io.err.report_escaped(o.data, difference);
      return 1;
    }
  }
  return write_chart(vl, o, form_status, io) ? 0 : 1;
}

int export_inline(const ExportOptions& o, Streams io) {
  FormData prepared;
  if (!prepare_form_data(o, prepared, io.err)) return 1;
  GraphRequest request = graph_request(prepared.record);
  chart::ChartInput look = form_look(prepared.record, o.form, io.err);
  std::optional<chart::PointSample> sample;
  if (rows_are_points(request.kind)) {
    sample.emplace(request.y.size());
  }
  auto on_point = [&](const Point& p) { sample->add(p.x, p.y); };
  if (!run_form_data(prepared, o.form, o.data, on_point, false, io.err)) return 1;
  if (sample) sample->move_into(look);
  Json vl = inline_chart(prepared, request, look);
  return write_chart(vl, o, prepared.form_status, io) ? 0 : 1;
}

}  // namespace

int run_export(const ExportOptions& o, Streams io) {
  if (o.inline_values && o.data.empty()) {
    io.err.report("grf export", "--inline needs --data");
    return 2;
  }
  return run_within_memory(o, io, [&] {
    return o.transforms || o.data.empty() ? export_transforms(o, io) : export_inline(o, io);
  });
}

namespace {

void add_export_options(CLI::App& command, ExportOptions& o) {
  add_source_options(command, o, {.data_optional = true, .csv_options = false}, [&] {
    CLI::Option* values =
        command.add_flag("--inline", o.inline_values,
                         "Embed the numbers grf data computes (the default when a table is given)");
    command
        .add_flag("--transforms", o.transforms,
                  "Compute the graph in Vega-Lite from the table, the expressions as transforms")
        ->excludes(values);
  });
}

}  // namespace

constinit const Command kExportCommand =
    command_entry<ExportOptions, add_export_options, run_export>(
        "export", "Write the form's graph as a Vega-Lite chart");
