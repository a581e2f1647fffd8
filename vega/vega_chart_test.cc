// The Vega-Lite charts where their rules are richer than a rendered picture shows: how
// series are keyed and labelled, which rows and layers each graph gets, what a chart
// without a line or a slice falls back to, and how the table is named to Vega. (That the
// charts compile and draw grf data's numbers is checked by Vega itself: tests/vega.)
#include "vega/vega_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using data::bound_columns;
using data::GraphKind;
using data::GraphNumbers;
using data::GraphRequest;

namespace vega {

namespace {

using Json = VegaJson;

chart::ChartInput look_of(std::vector<std::string> series) {
  chart::ChartInput look;
  look.page_title = "Sales";
  look.x_title = "Month";
  look.background = {0, 0, 170};
  look.border_text = {255, 255, 255};
  look.colors = {{0, 170, 0}, {170, 0, 0}, {0, 0, 0}};
  for (std::string& name : series) look.series.push_back({std::move(name), {}});
  return look;
}

GraphRequest request_of(GraphKind kind, std::size_t series) {
  GraphRequest request;
  request.kind = kind;
  request.x = {"x", "A"};
  for (std::size_t k = 0; k < series; ++k) {
    request.y.push_back({"y" + std::to_string(k + 1), "B" + std::to_string(k)});
  }
  return request;
}

TEST(VegaChart, KeysSeriesBySlotAndLabelsThemByName) {
  chart::ChartInput look = look_of({"it's", "caf\xC3\xA9"});
  GraphNumbers numbers;
  numbers.grouped.category_kind = data::CategoryKind::kText;
  numbers.grouped.labels = {"a"};
  numbers.grouped.values = {{1.0}, {std::nullopt}};
  Json vl = inline_chart(request_of(GraphKind::kLine, 2), numbers, look);
  const Json& color = vl["encoding"]["color"];
  EXPECT_EQ(color["scale"]["domain"], Json::array({"y1", "y2"}));
  EXPECT_EQ(color["scale"]["range"], Json::array({"#00AA00", "#AA0000"}));
  EXPECT_EQ(color["legend"]["labelExpr"],
            "datum.value === 'y1' ? \"it's\" : datum.value === 'y2' ? \"caf\xC3\xA9\" : "
            "datum.value");
  // The look: titles, colours, size; an empty axis title is none rather than the field.
  EXPECT_EQ(vl["$schema"], std::string(kVegaLiteSchema));
  EXPECT_EQ(vl["title"], Json::parse(R"({"text": "Sales", "color": "#FFFFFF"})"));
  EXPECT_EQ(vl["width"], kVegaWidth);
  EXPECT_EQ(vl["config"]["background"], "#0000AA");
  EXPECT_EQ(vl["encoding"]["x"]["title"], "Month");
  EXPECT_TRUE(vl["encoding"]["y"]["title"].is_null());
  EXPECT_EQ(vl["mark"], Json::parse(R"({"type": "line", "point": true})"));
  // A gap is a null value, not a missing row.
  EXPECT_EQ(vl["data"]["values"][1],
            Json::parse(R"({"label": "a", "order": 0, "series": "y2", "value": null})"));
}

TEST(VegaChart, OrdersNumericCategoriesByTheirNumberAndOffsetsBars) {
  chart::ChartInput look = look_of({"B0"});
  look.footnote = "note";
  GraphNumbers numbers;
  numbers.grouped.category_kind = data::CategoryKind::kNumber;
  numbers.grouped.labels = {"-1", "2.5"};
  numbers.grouped.numbers = {-1, 2.5};
  numbers.grouped.values = {{3.0, 4.0}};
  Json vl = inline_chart(request_of(GraphKind::kBar, 1), numbers, look);
  EXPECT_EQ(vl["data"]["values"], Json::parse(R"([
      {"label": "-1", "order": -1.0, "series": "y1", "value": 3.0},
      {"label": "2.5", "order": 2.5, "series": "y1", "value": 4.0}])"));
  EXPECT_EQ(vl["encoding"]["xOffset"], Json::parse(R"({"field": "series"})"));
  EXPECT_EQ(vl["title"]["subtitle"], "note");
  EXPECT_EQ(vl["title"]["subtitleColor"], "#FFFFFF");
}

// Numeric categories of line and step graphs stand by value; text categories and bars
// stay evenly spaced, their labels turned by count and thinned. Under --transforms only an
// X that is always a number (or no X) is known to give numeric categories.
TEST(VegaChart, PlacesNumericXOfLinesAndStepsByValue) {
  GraphNumbers numbers;
  numbers.grouped.labels = {"1", "100"};
  numbers.grouped.numbers = {1, 100};
  numbers.grouped.values = {{3.0, 4.0}};
  struct Case {
    GraphKind kind;
    bool numeric;
    const char* x;  // the X expression under --transforms
    const char* type;
  } cases[] = {
      {GraphKind::kLine, true, "A * 2", "quantitative"},
      {GraphKind::kStep, true, "", "quantitative"},
      {GraphKind::kBar, true, "A * 2", "nominal"},
      {GraphKind::kLine, false, "UPPER(A)", "nominal"},
      {GraphKind::kStep, false, "A", "nominal"},  // a column may hold texts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    numbers.grouped.category_kind =
        c.numeric ? data::CategoryKind::kNumber : data::CategoryKind::kText;
    GraphRequest request = request_of(c.kind, 1);
    Json inline_x = inline_chart(request, numbers, look_of({"B0"}))["encoding"]["x"];
    request.x.text = c.x;
    TransformsChart chart;
    std::string error;
    ASSERT_TRUE(
        transforms_chart(request, look_of({"B0"}), {"A", "B0"}, bound_table(), chart, error))
        << error;
    for (const Json& x : {inline_x, chart.document["encoding"]["x"]}) {
      EXPECT_EQ(x["type"], c.type);
      if (x["type"] == "quantitative") {
        EXPECT_EQ(x["field"], "order");
        EXPECT_EQ(x["scale"], Json::parse(R"({"zero": false})"));
      } else {
        EXPECT_EQ(x["axis"]["labelOverlap"], "greedy");
        EXPECT_EQ(x["axis"]["labelAngle"]["expr"],
                  "length(domain('x')) <= 12 ? 0 : length(domain('x')) <= 30 ? -45 : -90");
      }
    }
  }
}

TEST(VegaChart, DrawsARegressionLineAcrossTheXRangeOfEverySeriesWithAFit) {
  chart::ChartInput look = look_of({"B0", "B1"});
  look.xs = {1, 3};
  look.series[0].values = {2.0, 4.0};
  look.series[1].values = {5.0, std::nullopt};
  look.x_range.add(0);
  look.x_range.add(4);
  GraphNumbers numbers;
  numbers.fits = {{1.0, 2.0, 1.0, 2}, {}};
  GraphRequest request = request_of(GraphKind::kRegression, 2);
  Json vl = inline_chart(request, numbers, look);
  ASSERT_EQ(vl["layer"].size(), 2u);
  // The points as drawn, a missing y left out.
  EXPECT_EQ(vl["layer"][0]["data"]["values"], Json::parse(R"([
      {"x": 1.0, "series": "y1", "value": 2.0}, {"x": 1.0, "series": "y2", "value": 5.0},
      {"x": 3.0, "series": "y1", "value": 4.0}])"));
  // y = 1 + 2x at both ends of the range of all points; the series without a fit has none.
  EXPECT_EQ(vl["layer"][1]["data"]["values"], Json::parse(R"([
      {"x": 0.0, "series": "y1", "value": 1.0}, {"x": 4.0, "series": "y1", "value": 9.0}])"));
  EXPECT_EQ(vl["layer"][1]["mark"], Json::parse(R"({"type": "line"})"));

  // No series with a line: the points alone, as a scatter graph draws them.
  numbers.fits = {{}, {}};
  Json points = inline_chart(request, numbers, look);
  EXPECT_FALSE(points.contains("layer"));
  EXPECT_EQ(points["mark"], Json::parse(R"({"type": "point", "filled": true})"));
  EXPECT_EQ(points["data"]["values"].size(), 3u);
}

TEST(VegaChart, ColoursAndExplodesPieSlices) {
  chart::ChartInput look = look_of({});
  GraphNumbers numbers;
  numbers.slices = {{"a", 2, false}, {"b", 1, true}};
  Json vl = inline_chart(request_of(GraphKind::kPie, 1), numbers, look);
  EXPECT_EQ(vl["data"]["values"][1],
            Json::parse(R"({"label": "b", "order": 1, "size": 1.0, "exploded": true})"));
  EXPECT_EQ(vl["encoding"]["color"]["scale"]["range"], Json::array({"#00AA00", "#AA0000"}));
  EXPECT_EQ(vl["mark"]["radius"], kVegaPieRadius);
  EXPECT_EQ(vl["mark"]["x"]["expr"],
            "width / 2 + (datum.exploded ? 14.000000 : 0) * sin((scale('theta', "
            "datum.size_start) + scale('theta', datum.size_end)) / 2)");
  // No slice above 0: no colours to give.
  numbers.slices.clear();
  Json empty = inline_chart(request_of(GraphKind::kPie, 1), numbers, look);
  EXPECT_FALSE(empty["encoding"]["color"].contains("scale"));
  EXPECT_EQ(empty["data"]["values"], Json::array());
}

TEST(VegaChart, TransformsSayWhatTheirStepsRelyOnOrWhyTheyCannotBeMade) {
  const std::vector<std::string> columns = {"A", "B"};
  struct Case {
    GraphKind kind;
    std::string y;
    std::string error;
    bool byte_positions, text_order;
  };
  const Case cases[] = {
      {GraphKind::kBar, "B", "", false, false},
      {GraphKind::kLine, "LEFT(B, 1)", "", true, false},
      {GraphKind::kScatter, "IIF(B < 'x', 1, 2)", "", false, true},
      {GraphKind::kBar, "B ^ 2",
       "y1 expression \"B ^ 2\": the power operator ^ cannot be translated: JavaScript's pow "
       "and the C library's round some results differently",
       false, false},
      {GraphKind::kBar, "C", "y1 expression \"C\", at 1: no column named C; the columns are: A, B",
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    GraphRequest request = request_of(c.kind, 1);
    request.y[0].text = c.y;
    TransformsChart chart;
    std::string error;
    bool made = transforms_chart(request, look_of({c.y}), columns, bound_table(), chart, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(made, c.error.empty());
    EXPECT_EQ(chart.byte_positions, c.byte_positions);
    EXPECT_EQ(chart.text_order, c.text_order);
    if (made) {
      EXPECT_EQ(chart.document["data"], Json::parse(R"({"name": "table"})"));
      // The row number comes first, while every row is there.
      EXPECT_EQ(chart.document["transform"][0],
                Json::parse(R"({"window": [{"op": "row_number", "as": "row"}]})"));
    }
  }
}

TEST(VegaChart, KeepsTheNineLargestSlicesAndOtherInTransforms) {
  GraphRequest request = request_of(GraphKind::kPie, 1);
  request.y[0].text = "B";
  request.explode = {"explode", "B > 1"};
  TransformsChart chart;
  std::string error;
  ASSERT_TRUE(transforms_chart(request, look_of({}), {"A", "B"}, bound_table(), chart, error))
      << error;
  std::vector<std::string> calculated;
  for (const Json& step : chart.document["transform"]) {
    if (step.contains("calculate") && step["as"] == "label")
      calculated.push_back(step["calculate"]);
  }
  EXPECT_EQ(calculated, std::vector<std::string>{
                            "(datum.slices > 10 && datum.rank > 9) ? 'Other' : datum.slice"});
}

// Aggregates become one aggregate step per category, each op over a field once, followed
// by the calculate steps over their values; the roles that take none are refused by name.
TEST(VegaChart, SaysAggregatesAsAggregateStepsThenCalculateSteps) {
  GraphRequest request = request_of(GraphKind::kBar, 2);
  request.y[0].text = "SUM(B) / COUNT(*) + MIN(B) + MAX(B) + AVG(B) + COUNT(B)";
  request.y[1].text = "IIF(A > 1, NULL, B)";
  TransformsChart chart;
  std::string error;
  ASSERT_TRUE(transforms_chart(request, look_of({}), {"A", "B"}, bound_table(), chart, error))
      << error;
  const Json* aggregate = nullptr;
  std::size_t calculates_after = 0;
  for (const Json& step : chart.document["transform"]) {
    if (step.contains("aggregate")) aggregate = &step;
    if (aggregate != nullptr && step.contains("calculate")) ++calculates_after;
  }
  ASSERT_NE(aggregate, nullptr);
  EXPECT_EQ((*aggregate)["groupby"], Json::parse(R"(["label", "order"])"));
  std::vector<std::string> ops;
  for (const Json& op : (*aggregate)["aggregate"]) ops.push_back(op["op"]);
  // One count of rows, one valid count of B's numbers; y2 sums its values.
  EXPECT_EQ(ops, (std::vector<std::string>{"sum", "valid", "count", "min", "max", "mean", "valid",
                                           "sum", "valid"}));
  EXPECT_GT(calculates_after, 8u);

  struct Refusal {
    GraphKind kind;
    std::string x, y;
    std::string error;
  };
  const Refusal refusals[] = {
      {GraphKind::kScatter, "A", "AVG(B)",
       "y1 expression \"AVG(B)\", at 1: the y1 expression of a scatter graph takes no aggregate"},
      {GraphKind::kLine, "COUNT(*)", "B",
       "x expression \"COUNT(*)\", at 1: the x expression takes no aggregate"},
  };
  for (const Refusal& c : refusals) {
    GraphRequest r = request_of(c.kind, 1);
    r.type_name = c.kind == GraphKind::kScatter ? "scatter" : "line";
    r.x.text = c.x;
    r.y[0].text = c.y;
    EXPECT_FALSE(transforms_chart(r, look_of({}), {"A", "B"}, bound_table(), chart, error));
    EXPECT_EQ(error, c.error);
  }
}

// A table the user binds has the columns the expressions name, X first, then the
// explode expression, then the Y expressions.
TEST(VegaChart, TakesTheColumnsOfABoundTableFromTheExpressions) {
  GraphRequest request = request_of(GraphKind::kPie, 1);
  request.x.text = "region";
  request.y[0].text = "Q1 + `Total sales` + REGION";
  request.explode.text = "q1 > 0";
  std::vector<std::string> columns;
  std::string error;
  ASSERT_TRUE(bound_columns(request, columns, error)) << error;
  EXPECT_EQ(columns, (std::vector<std::string>{"region", "q1", "Total sales"}));
  request.y[0].text = "b + B +";
  columns.clear();
  EXPECT_FALSE(bound_columns(request, columns, error));
  EXPECT_EQ(error, "\"b + B +\", at 8: the expression ends too early");
}

TEST(VegaChart, NamesTheTableAndEscapesFieldNamesVegaReadsAsPaths) {
  EXPECT_EQ(table_data("t.csv", ',', {"a.b", "c[0]", "d\\e", "f"}), Json::parse(R"({"url": "t.csv",
      "format": {"type": "csv",
                 "parse": {"a\\.b": "string", "c\\[0\\]": "string", "d\\\\e": "string",
                           "f": "string"}}})"));
  EXPECT_EQ(table_data("T.TSV", '\t', {"K"})["format"]["type"], "tsv");
}

// Date categories: a line or step on a time axis from ISO texts (a time in UTC), bars
// evenly spaced by label; date points likewise, with the fitted line's ends.
TEST(VegaChart, DrawsDatesOnATimeAxisExceptBars) {
  GraphNumbers numbers;
  numbers.grouped.category_kind = data::CategoryKind::kDate;
  numbers.grouped.labels = {"2024-01-05", "2024-01-05T10:30:00.250"};
  numbers.grouped.numbers = {19727, 19727.4375};
  numbers.grouped.values = {{1.0, 2.0}};
  for (GraphKind kind : {GraphKind::kLine, GraphKind::kStep, GraphKind::kBar}) {
    Json vl = inline_chart(request_of(kind, 1), numbers, look_of({"a"}));
    const Json& x = vl["encoding"]["x"];
    if (kind == GraphKind::kBar) {
      EXPECT_EQ(x["type"], "nominal");
    } else {
      EXPECT_EQ(x, Json::parse(R"({"field": "date", "type": "temporal",
                                   "scale": {"type": "utc"}, "title": "Month"})"));
    }
    EXPECT_EQ(vl["data"]["values"][1]["date"], "2024-01-05T10:30:00.250Z");
    EXPECT_EQ(vl["data"]["values"][1]["label"], "2024-01-05T10:30:00.250");
  }
  GraphNumbers points;
  points.kind = GraphKind::kRegression;
  points.x_is_date = true;
  points.fits = {data::Fit{1.0, 2.0, 1.0, 2}};
  chart::ChartInput look = look_of({"a"});
  look.xs = {19727, 19728.5};
  look.series[0].values = {1.0, 3.0};
  look.x_range = {19727, 19728.5, false};
  Json vl = inline_chart(request_of(GraphKind::kRegression, 1), points, look);
  EXPECT_EQ(vl["layer"][0]["encoding"]["x"]["type"], "temporal");
  EXPECT_EQ(vl["layer"][0]["data"]["values"][1]["x"], "2024-01-06T12:00:00Z");
  EXPECT_EQ(vl["layer"][1]["data"]["values"][0]["x"], "2024-01-05");
}

}  // namespace

}  // namespace vega
