// The Vega-Lite chart of a graph, drawn as grf render draws it: with the numbers grf data
// computes embedded, or with the graph's expressions as Vega-Lite transforms over the table
// itself. Every graph type is drawn from one row shape, whichever way its values come:
// grouped graphs from rows of (label, order, series, value), point graphs from (x, series,
// value), pie charts from (label, order, size, exploded); series are keyed by their slot,
// y1..y5, and labelled by the look's series names.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_input.h"
#include "data/compute/graph_numbers.h"

namespace vega {

using VegaJson = nlohmann::ordered_json;

// The vega-lite release the charts are written for (the tests compile them with it).
inline constexpr std::string_view kVegaLiteSchema =
    "https://vega.github.io/schema/vega-lite/v6.json";

// The layout every chart shares: the plot's size, the pie's radius and how far an exploded
// slice stands out.
inline constexpr int kVegaWidth = 600;
inline constexpr int kVegaHeight = 360;
inline constexpr double kVegaPieRadius = 150;
inline constexpr double kVegaExplodeShift = 14;
// Category labels stay flat up to this many categories, slant up to the next, and stand
// upright beyond.
inline constexpr int kVegaFlatLabels = 12;
inline constexpr int kVegaSlantedLabels = 30;

// The chart with the numbers embedded. look: the form's titles and colours (see
// chart_from_form), its series named by the Y expressions, and for a scatter or regression
// graph its points as drawn and the range of x over all points.
VegaJson inline_chart(const data::GraphRequest& request, const data::GraphNumbers& numbers,
                      const chart::ChartInput& look);

// The chart with the expressions as transforms, and what its steps rely on about the
// texts of the table (see VegaTranslation): a table whose texts break that is refused.
struct TransformsChart {
  VegaJson document;  // the Vega-Lite chart itself
  bool byte_positions = false;
  bool text_order = false;
};

// The chart of the request over data (the chart's "data": see table_data and
// bound_table), whose rows hold the columns, read as strings. False with error ("y1
// expression \"B ^ 2\": ...") when an expression does not compile against the columns or
// Vega cannot compute it exactly.
bool transforms_chart(const data::GraphRequest& request, const chart::ChartInput& look,
                      const std::vector<std::string>& columns, VegaJson data, TransformsChart& out,
                      std::string& error);

// The data of a chart read from the table at url whose fields are separated by separator
// (',' is CSV, a tab TSV, any other Vega's delimiter-separated values), every column parsed
// as a string.
VegaJson table_data(const std::string& url, char separator,
                    const std::vector<std::string>& columns);
// The data of a chart read from the JSON array of objects at url, every key parsed as a
// string.
VegaJson json_table_data(const std::string& url, const std::vector<std::string>& columns);
// The data of a chart whose table the user binds: the data set named "table".
VegaJson bound_table();
}  // namespace vega
