// The Vega-Lite charts: the form's look as the chart's title and config, one layer per
// graph shape, and for --transforms the expressions' Vega steps followed by the grouping,
// ordering and folding that grf data does.
#include "vega/vega_chart.h"

#include <unordered_set>

#include "vega/vega_translate.h"

using data::Expression;
using data::ExpressionProblem;
using data::ExpressionSlot;
using data::Fit;
using data::GraphKind;
using data::GraphNumbers;
using data::GraphRequest;
using data::GroupedNumbers;
using data::kMaxPieSlices;
using data::PieSlice;
using data::rows_are_points;

namespace vega {

namespace {

using Json = VegaJson;

// The form's look, as grf render draws it (see chart_from_form): the titles the type uses,
// the background and the border-and-text colour.
Json base_chart(const chart::ChartInput& look) {
  std::string text = chart::rgb_hex(look.border_text);
  Json vl;
  vl["$schema"] = kVegaLiteSchema;
  Json title;
  title["text"] = look.page_title;
  if (!look.footnote.empty()) {
    title["subtitle"] = look.footnote;
    title["subtitleColor"] = text;
  }
  title["color"] = text;
  vl["title"] = title;
  vl["width"] = kVegaWidth;
  vl["height"] = kVegaHeight;
  Json config;
  config["background"] = chart::rgb_hex(look.background);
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
    colors.push_back(chart::rgb_hex(look.colors[k]));
  }
  return colors;
}

// An axis title, or none (null, not the field's name) when the form leaves it empty.
Json axis_title(const std::string& title) { return title.empty() ? Json(nullptr) : Json(title); }

// The colour channel of the series: keyed by slot, labelled by the series' name.
Json series_color(const chart::ChartInput& f, const GraphRequest& request) {
  Json domain = Json::array();
  std::string label_expr;
  for (std::size_t k = 0; k < request.y.size(); ++k) {
    domain.push_back(request.y[k].role);
    std::string_view name = k < f.series.size() ? f.series[k].name : request.y[k].role;
    label_expr += "datum.value === '" + request.y[k].role + "' ? " + vega_string(name) + " : ";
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
  std::string shift = "(datum.exploded ? " + std::to_string(kVegaExplodeShift) + " : 0)";
  Json mark = {{"type", "arc"},
               {"radius", kVegaPieRadius},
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

}  // namespace

Json inline_chart(const GraphRequest& request, const GraphNumbers& numbers,
                  const chart::ChartInput& f) {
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

namespace {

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

// The chart's spec; t: what the translation gave.
Json transforms_spec(const chart::ChartInput& f, const GraphRequest& request,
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
    std::string other = "(datum.slices > " + std::to_string(kMaxPieSlices) + " && datum.rank > " +
                        std::to_string(kMaxPieSlices - 1) + ")";
    transforms.push_back(calculate(other + " ? 'Other' : datum.slice", "label"));
    transforms.push_back(calculate(other + " ? 1e300 : datum.first", "order"));
    transforms.push_back(
        {{"aggregate",
          Json::array({{{"op", "sum"}, {"field", "total"}, {"as", "size"}},
                       {{"op", "max"}, {"field", "any_exploded"}, {"as", "exploded"}}})},
         {"groupby", Json::array({"label", "order"})}});
    vl["transform"] = transforms;
    vl.update(pie_layer(f, kMaxPieSlices));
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
}  // namespace

bool transforms_chart(const GraphRequest& request, const chart::ChartInput& look,
                      const std::vector<std::string>& columns, VegaJson data, TransformsChart& out,
                      std::string& error) {
  Translated t;
  error.clear();
  out = {};
  out.spec = transforms_spec(look, request, columns, std::move(data), t, error);
  out.byte_positions = t.byte_positions;
  out.text_order = t.text_order;
  return error.empty();
}

namespace {

// The data read from url in the format type (with its delimiter, when not 0), every column
// parsed as a string.
VegaJson url_data(const std::string& url, const char* type, char delimiter,
                  const std::vector<std::string>& columns) {
  Json parse = Json::object();
  // Vega-Lite reads '.' and '[' in a field name as a path unless escaped. The keys are
  // appended in order, each once: a lookup in the ordered object is linear, which a table
  // of 100,000 columns would make quadratic.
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
  Json format = {{"type", type}};
  if (delimiter != 0) format["delimiter"] = std::string(1, delimiter);
  format["parse"] = std::move(parse);
  return {{"url", url}, {"format", std::move(format)}};
}

}  // namespace

VegaJson table_data(const std::string& url, char separator,
                    const std::vector<std::string>& columns) {
  if (separator == '\t') return url_data(url, "tsv", 0, columns);
  if (separator == ',') return url_data(url, "csv", 0, columns);
  return url_data(url, "dsv", separator, columns);
}

VegaJson json_table_data(const std::string& url, const std::vector<std::string>& columns) {
  return url_data(url, "json", 0, columns);
}

VegaJson bound_table() { return {{"name", "table"}}; }

bool bound_columns(const GraphRequest& request, std::vector<std::string>& columns,
                   std::string& error) {
  std::vector<const std::string*> texts = {&request.x.text, &request.explode.text};
  for (const ExpressionSlot& y : request.y) texts.push_back(&y.text);
  for (const std::string* text : texts) {
    if (text->empty()) continue;
    Expression e;
    ExpressionProblem p;
    std::vector<std::string> more;
    if (!e.compile(*text, columns, p, &more)) {
      error = "\"" + *text + "\", at " + std::to_string(p.position + 1) + ": " + p.message;
      return false;
    }
    columns.insert(columns.end(), more.begin(), more.end());
  }
  return true;
}

}  // namespace vega
