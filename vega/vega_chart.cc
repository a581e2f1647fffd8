// The Vega-Lite charts: the form's look as the chart's title and config, one layer per
// graph shape, and for --transforms the expressions' Vega steps followed by the grouping,
// ordering and folding that grf data does.
#include "vega/vega_chart.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>

#include "data/lang/date.h"
#include "vega/vega_dates.h"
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

// The category axis: labels turned further the more categories there are, and thinned
// where they would still overlap.
Json category_axis() {
  std::string count = "length(domain('x'))";
  return {{"labelAngle",
           {{"expr", count + " <= " + std::to_string(kVegaFlatLabels) + " ? 0 : " + count +
                         " <= " + std::to_string(kVegaSlantedLabels) + " ? -45 : -90"}}},
          {"labelOverlap", "greedy"}};
}

// An X of dates on a time axis in UTC, from a field of ISO texts.
Json date_x(const chart::ChartInput& f, const std::string& field) {
  return {{"field", field},
          {"type", "temporal"},
          {"scale", {{"type", "utc"}}},
          {"title", axis_title(f.x_title)}};
}

// A date's days since 1970-01-01 as the ISO text Vega reads as that instant, to the
// millisecond: YYYY-MM-DD for a midnight, else with its time and Z (UTC).
std::string iso_instant(double days) {
  constexpr std::int64_t kMillisPerDay = 86400000;
  auto millis = static_cast<std::int64_t>(std::llround(days * static_cast<double>(kMillisPerDay)));
  std::int64_t day = millis / kMillisPerDay - (millis % kMillisPerDay < 0 ? 1 : 0);
  data::DateTime d{day, (millis - day * kMillisPerDay) * 1000000};
  char buffer[data::kDateTextSize];
  return std::string(data::date_text(d, buffer)) + (d.nanosecond != 0 ? "Z" : "");
}

// A category's date label (DATE's text) as the ISO text Vega reads as that instant.
std::string iso_label(const std::string& label) { return label.size() > 10 ? label + "Z" : label; }

// by_value: the categories are numbers, placed by value (line and step graphs). dates: the
// categories are dates, drawn on a time axis by a line or step graph.
Json grouped_layer(const chart::ChartInput& f, const GraphRequest& request, bool by_value,
                   bool dates = false) {
  Json mark;
  if (request.kind == GraphKind::kBar) {
    mark = {{"type", "bar"}};
  } else if (request.kind == GraphKind::kLine) {
    mark = {{"type", "line"}, {"point", true}};
  } else {
    mark = {{"type", "line"}, {"interpolate", "step-after"}};
  }
  Json encoding;
  if (by_value) {
    encoding["x"] = {{"field", "order"},
                     {"type", "quantitative"},
                     {"scale", {{"zero", false}}},
                     {"title", axis_title(f.x_title)}};
  } else {
    encoding["x"] = {{"field", "label"},
                     {"type", "nominal"},
                     {"sort", {{"field", "order"}, {"op", "min"}}},
                     {"axis", category_axis()},
                     {"title", axis_title(f.x_title)}};
  }
  encoding["y"] = {{"field", "value"}, {"type", "quantitative"}, {"title", axis_title(f.y_title)}};
  encoding["color"] = series_color(f, request);
  if (request.kind == GraphKind::kBar) encoding["xOffset"] = {{"field", "series"}};
  if (dates && request.kind != GraphKind::kBar) encoding["x"] = date_x(f, "date");
  return {{"mark", mark}, {"encoding", encoding}};
}

// Whether a grouped graph of the kind places numeric categories by value.
bool places_numbers_by_value(GraphKind kind) {
  return kind == GraphKind::kLine || kind == GraphKind::kStep;
}

// dates: x is a date, as an ISO text.
Json points_encoding(const chart::ChartInput& f, const GraphRequest& request, bool dates = false) {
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
  if (dates) encoding["x"] = date_x(f, "x");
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
// dates: x is a date's days, given as its ISO text.
Json point_rows(const chart::ChartInput& drawn, const GraphRequest& request, bool dates) {
  Json rows = Json::array();
  for (std::size_t i = 0; i < drawn.xs.size(); ++i) {
    Json x = dates ? Json(iso_instant(drawn.xs[i])) : Json(drawn.xs[i]);
    for (std::size_t k = 0; k < request.y.size() && k < drawn.series.size(); ++k) {
      const chart::Value& y = drawn.series[k].values[i];
      if (y) rows.push_back({{"x", x}, {"series", request.y[k].role}, {"value", *y}});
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
    bool dates = numbers.x_is_date;
    Json point_layer = {{"mark", {{"type", "point"}, {"filled", true}}},
                        {"encoding", points_encoding(f, request, dates)}};
    if (request.kind == GraphKind::kScatter) {
      vl["data"] = {{"values", point_rows(f, request, dates)}};
      vl.update(point_layer);
      return vl;
    }
    point_layer["data"] = {{"values", point_rows(f, request, dates)}};
    Json lines = Json::array();
    for (std::size_t k = 0; k < numbers.fits.size(); ++k) {
      const Fit& fit = numbers.fits[k];
      if (!fit.a || !fit.b || f.x_range.empty) continue;
      for (double x : {f.x_range.low, f.x_range.high}) {
        lines.push_back({{"x", dates ? Json(iso_instant(x)) : Json(x)},
                         {"series", request.y[k].role},
                         {"value", *fit.a + *fit.b * x}});
      }
    }
    if (lines.empty()) {
      // No series has a line (too few points, or all at one x): the points alone.
      vl.update(point_layer);
      return vl;
    }
    Json line_layer = {{"data", {{"values", lines}}},
                       {"mark", {{"type", "line"}}},
                       {"encoding", points_encoding(f, request, dates)}};
    vl["layer"] = Json::array({point_layer, line_layer});
    return vl;
  }
  const GroupedNumbers& g = numbers.grouped;
  bool by_number = g.category_kind == data::CategoryKind::kNumber;
  bool dates = g.category_kind == data::CategoryKind::kDate;
  Json rows = Json::array();
  for (std::size_t c = 0; c < g.labels.size(); ++c) {
    for (std::size_t k = 0; k < g.values.size(); ++k) {
      // Numeric categories are ordered by their number, as in the transforms.
      Json order = by_number ? Json(g.numbers[c]) : Json(c);
      rows.push_back({{"label", g.labels[c]},
                      {"order", order},
                      {"series", request.y[k].role},
                      {"value", optional_number(g.values[k][c])}});
      if (dates) rows.back()["date"] = iso_label(g.labels[c]);
    }
  }
  vl["data"] = {{"values", rows}};
  vl.update(grouped_layer(f, request, by_number && places_numbers_by_value(request.kind), dates));
  return vl;
}

// ---- --transforms: the expressions as Vega-Lite transforms ------------------------------

namespace {

Json calculate(const std::string& expression, const std::string& as) {
  return {{"calculate", expression}, {"as", as}};
}

Json filter(const std::string& expression) { return {{"filter", expression}}; }

std::string datum(const std::string& field) { return vega_field(field); }

// The aggregates of an expression that has them: the expression, for the steps over
// them, and each one's op and the field of its argument for a row.
struct SlotAggregates {
  Expression expression;
  std::vector<data::ExpressionOp> ops;
  std::vector<std::string> fields;
};

// The translated expressions of a request, their steps appended to transforms.
struct Translated {
  std::string x;               // field of the X (or slice) value; empty: the row number
  std::vector<std::string> y;  // fields of each series (or the size) without aggregates
  std::string explode;
  bool x_number = true;  // the X is a number whatever the row holds (or there is none)
  // Of each series (or the size), and of the explode expression, when it has aggregates.
  std::vector<std::optional<SlotAggregates>> y_aggregates;
  std::optional<SlotAggregates> explode_aggregates;
  bool byte_positions = false;
  bool text_order = false;
};

bool translate_request(const GraphRequest& request, const std::vector<std::string>& columns,
                       Json& transforms, Translated& t, std::string& error) {
  // Each expression's steps are named after its role ("y1_0", "y1_1"...); those of an
  // expression with aggregates give the aggregates' arguments for each row.
  bool x_number = false;
  auto one = [&](const ExpressionSlot& slot, bool is_x, std::string& field,
                 std::optional<SlotAggregates>* aggregates) {
    const std::string& text = slot.text;
    const std::string& role = slot.role;
    const std::string& prefix = slot.role;
    Expression e;
    if (!data::compile_slot(request, slot, is_x, columns, e, error)) return false;
    VegaTranslation v;
    std::string why;
    bool translated;
    if (e.has_aggregates() && aggregates != nullptr) {
      VegaAggregateArguments a;
      translated = translate_aggregate_arguments(e, columns, prefix, a, why);
      v = std::move(a.rows);
      *aggregates = SlotAggregates{std::move(e), std::move(a.ops), std::move(a.fields)};
    } else {
      translated = translate_to_vega(e, columns, prefix, v, why);
      field = v.result;
    }
    if (!translated) {
      error = role + " expression \"" + text + "\": " + why;
      return false;
    }
    for (const VegaStep& s : v.steps) transforms.push_back(calculate(s.expression, s.as));
    x_number = v.number;
    t.byte_positions = t.byte_positions || v.byte_positions;
    t.text_order = t.text_order || v.text_order;
    return true;
  };
  if (!request.x.text.empty()) {
    if (!one(request.x, true, t.x, nullptr)) return false;
    t.x_number = x_number;
  }
  t.y.resize(request.y.size());
  t.y_aggregates.resize(request.y.size());
  for (std::size_t k = 0; k < request.y.size(); ++k) {
    if (!one(request.y[k], false, t.y[k], &t.y_aggregates[k])) return false;
  }
  return request.explode.text.empty() ||
         one(request.explode, false, t.explode, &t.explode_aggregates);
}

// The ops of one aggregate step, each op over a field once (Vega-Lite keeps only one of
// the same op over the same field, whatever their names).
class AggregateOps {
 public:
  // The name of the field that holds op over field (none for count), as unless the step
  // has it already.
  std::string add(const std::string& op, const std::string& field, const std::string& as) {
    auto [at, added] = seen_.try_emplace({op, field}, as);
    if (added) {
      Json o = {{"op", op}};
      if (!field.empty()) o["field"] = field;
      o["as"] = as;
      ops_.push_back(std::move(o));
    }
    return at->second;
  }
  const Json& ops() const { return ops_; }

 private:
  Json ops_ = Json::array();
  std::map<std::pair<std::string, std::string>, std::string> seen_;
};

// How a series (a pie's size, an explode expression with aggregates) adds up a group's
// rows: the ops of the aggregate step over the rows' fields, then the steps after it that
// leave the series' value (a number, or null for a gap) in the field as. Without
// aggregates the series is the sum of the number in row_field, a gap without a value;
// with them, its expression over their values.
bool add_up(const std::string& role, const std::optional<SlotAggregates>& aggregates,
            const std::string& row_field, const std::string& as, AggregateOps& ops, Json& after,
            std::string& error) {
  auto op = [&](const char* name, const std::string& field, const std::string& out) {
    return ops.add(name, field, out);
  };
  // A sum or mean of some values, or none; beyond the double range, none either.
  auto of_values = [](const std::string& valid, const std::string& value, bool finite) {
    std::string guard =
        datum(valid) + " > 0" + (finite ? " && isFinite(" + datum(value) + ")" : "");
    return "(" + guard + " ? " + datum(value) + " : null)";
  };
  if (!aggregates) {
    std::string sum = op("sum", row_field, as + "_sum");
    std::string valid = op("valid", row_field, as + "_valid");
    after.push_back(calculate(of_values(valid, sum, true), as));
    return true;
  }
  std::vector<std::string> values;
  for (std::size_t k = 0; k < aggregates->ops.size(); ++k) {
    const std::string& field = aggregates->fields[k];
    std::string n = std::to_string(k);
    std::string valid = role + "_valid" + n, value = role + "_value" + n;
    std::string term;
    VegaAggregate a = vega_aggregate(aggregates->ops[k]);
    switch (a.of) {
      case VegaAggregate::kValid:
        term = datum(op("valid", field, valid));
        break;
      case VegaAggregate::kRows:
        term = datum(op("count", "", "rows"));
        break;
      case VegaAggregate::kValues:
      case VegaAggregate::kNone:
        value = ops.add(std::string(a.op), field, value);
        valid = op("valid", field, valid);
        term = of_values(valid, value, a.may_overflow);
        break;
    }
    values.push_back(role + "_aggregate" + n);
    after.push_back(calculate(term, values.back()));
  }
  VegaTranslation v;
  std::string why;
  if (!translate_over_aggregates(aggregates->expression, values, role + "_over", v, why)) {
    error = role + " expression: " + why;
    return false;
  }
  for (const VegaStep& s : v.steps) after.push_back(calculate(s.expression, s.as));
  after.push_back(calculate(vega_number_of(datum(v.result)), as));
  return true;
}

// The Vega-Lite document of the chart; t: what the translation gave.
Json transforms_document(const chart::ChartInput& f, const GraphRequest& request,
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
    // Other sums its slices' sizes, except of a MEDIAN alone, whose Other is the median of
    // every row of its slices: rows the steps below no longer hold once the slices are
    // ranked.
    if (const auto& size = t.y_aggregates[0];
        size && size->expression.node(size->expression.root()).op == data::ExpressionOp::kMedian) {
      error = request.y[0].role + " expression \"" + request.y[0].text +
              "\": a pie of medians cannot be translated: its Other is the median of all its "
              "slices' values, which Vega's steps do not keep";
      return {};
    }
    transforms.push_back(filter(x + " != null"));
    transforms.push_back(calculate(vega_text_of(x), "slice"));
    AggregateOps ops;
    Json after = Json::array();
    if (!t.y_aggregates[0])
      transforms.push_back(calculate(vega_number_of(datum(t.y[0])), "slice_size"));
    if (!add_up("size", t.y_aggregates[0], "slice_size", "total", ops, after, error)) return {};
    if (t.explode_aggregates) {
      if (!add_up("explode", t.explode_aggregates, "", "explode_value", ops, after, error))
        return {};
      after.push_back(calculate(
          "(datum.explode_value != null && datum.explode_value !== 0 ? 1 : 0)", "any_exploded"));
    } else {
      // Without aggregates, a slice explodes when any of its rows does.
      std::string exploded = t.explode.empty() ? "0"
                                               : "(" + datum(t.explode) + " != null && " +
                                                     vega_truth_of(datum(t.explode)) + " ? 1 : 0)";
      transforms.push_back(calculate(exploded, "slice_exploded"));
      ops.add("max", "slice_exploded", "any_exploded");
    }
    ops.add("min", "row", "first");
    transforms.push_back({{"aggregate", ops.ops()}, {"groupby", Json::array({"slice"})}});
    for (Json& step : after) transforms.push_back(std::move(step));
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

  // The date of an X value that is a text, as the date reader gives it.
  int date_steps = 0;
  VegaStepAdder date_step = [&](const std::string& expression) {
    std::string as = "x_date_" + std::to_string(date_steps++);
    transforms.push_back(calculate(expression, as));
    return datum(as);
  };
  std::string date = vega_date_of("(isString(" + x + ") ? " + x + " : null)", {}, date_step);

  Json fold = Json::array();
  for (std::size_t k = 0; k < t.y.size(); ++k) {
    if (!t.y_aggregates[k]) {
      transforms.push_back(calculate(vega_number_of(datum(t.y[k])), request.y[k].role));
    }
    fold.push_back(request.y[k].role);
  }
  if (rows_are_points(request.kind)) {
    // A number, else a date's days.
    std::string days = vega_date_part(date, data::DatePart::kDays, date_step);
    transforms.push_back(calculate(vega_number_of(x), "x"));
    transforms.push_back(calculate("datum.x != null ? datum.x : " + days, "x"));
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
  // Else dates, one category per instant shown as DATE shows it, when every X value is a
  // text that is a date.
  std::string date_text = vega_date_text(date, date_step);
  std::string days = vega_date_part(date, data::DatePart::kDays, date_step);
  transforms.push_back(calculate(date + " != null ? 1 : 0", "is_date"));
  transforms.push_back(
      {{"joinaggregate",
        Json::array({{{"op", "min"}, {"field", "numeric"}, {"as", "all_numeric"}},
                     {{"op", "min"}, {"field", "is_date"}, {"as", "all_dates"}}})}});
  transforms.push_back(calculate("datum.all_numeric ? (isNumber(" + x + ") ? " + x +
                                     " : toNumber(" + x + ")) + 0 : datum.all_dates ? " +
                                     date_text + " : " + vega_text_of(x),
                                 "key"));
  transforms.push_back(
      {{"joinaggregate", Json::array({{{"op", "min"}, {"field", "row"}, {"as", "first"}}})},
       {"groupby", Json::array({"key"})}});
  transforms.push_back(
      calculate("datum.all_numeric ? " + vega_number_text("datum.key") + " : datum.key", "label"));
  transforms.push_back(calculate(
      "datum.all_numeric ? datum.key : datum.all_dates ? " + days + " : datum.first", "order"));
  // Each category's series: aggregated over its rows, then folded into one row each.
  AggregateOps ops;
  Json after = Json::array();
  for (std::size_t k = 0; k < t.y.size(); ++k) {
    const std::string& role = request.y[k].role;
    if (!add_up(role, t.y_aggregates[k], role, role, ops, after, error)) return {};
  }
  transforms.push_back({{"aggregate", ops.ops()}, {"groupby", Json::array({"label", "order"})}});
  for (Json& step : after) transforms.push_back(std::move(step));
  transforms.push_back({{"fold", fold}, {"as", Json::array({"series", "value"})}});
  vl["transform"] = transforms;
  // Only an X that is always a number is known to give numeric categories here.
  vl.update(grouped_layer(f, request, t.x_number && places_numbers_by_value(request.kind)));
  return vl;
}
}  // namespace

bool transforms_chart(const GraphRequest& request, const chart::ChartInput& look,
                      const std::vector<std::string>& columns, VegaJson data, TransformsChart& out,
                      std::string& error) {
  Translated t;
  error.clear();
  out = {};
  out.document = transforms_document(look, request, columns, std::move(data), t, error);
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

}  // namespace vega
