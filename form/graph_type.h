// The graph types, named once: each type's code, its name and short name, and what it
// reads of a form. Every place that shows, takes or tests a type finds it here; the data
// and chart libraries, which know nothing of forms, take it through grf's one mapping.
#pragma once

#include <iterator>
#include <string_view>

#include "console/messages.h"
#include "form/form_fields.h"
#include "form/graph_form.h"

namespace form {

struct GraphTypeInfo {
  GraphType code;
  console::Msg name;            // "Bar Graph": the editor's and grf show's name
  std::string_view short_name;  // "bar": the name grf lists, prints and takes
  std::string_view old_name;    // an older short name still taken but never listed, or ""
  bool pie;                     // slices instead of series: only the pie reads fields differently
  bool points;                  // its rows are points (x, y), not grouped by category
  // What it reads of a form, from the field table: expression slots, titles and series
  // (or slice) colours, always the first ones of each.
  int expr_slots;
  int titles;
  int series_colors;
};

// A row of the table, its counts taken from the field table.
constexpr GraphTypeInfo graph_type_row(GraphType code, console::Msg name,
                                       std::string_view short_name, std::string_view old_name,
                                       bool points) {
  return {code,
          name,
          short_name,
          old_name,
          code == kPieChart,
          points,
          fields_in_use(FieldKind::kExpr, code),
          fields_in_use(FieldKind::kTitle, code),
          fields_in_use(FieldKind::kColor, code) - 2};  // less background, border and text
}

// By code, from 1 up.
inline constexpr GraphTypeInfo kGraphTypes[] = {
    graph_type_row(kBarGraph, console::Msg::kBarGraphName, "bar", "", false),
    graph_type_row(kPieChart, console::Msg::kPieChartName, "pie", "", false),
    graph_type_row(kLineGraph, console::Msg::kLineGraphName, "line", "", false),
    graph_type_row(kScatterPlot, console::Msg::kScatterPlotName, "scatter", "", true),
    graph_type_row(kStepGraph, console::Msg::kStepGraphName, "step", "", false),
    graph_type_row(kRegressLine, console::Msg::kRegressLineName, "regression", "regress", true),
};
inline constexpr int kFirstGraphType = kBarGraph;
inline constexpr int kLastGraphType =
    kFirstGraphType + static_cast<int>(std::size(kGraphTypes)) - 1;

// Whether a form may hold the code.
constexpr bool is_graph_type(int code) { return code >= kFirstGraphType && code <= kLastGraphType; }

// The type of a code; a code outside the table (an unchecked record's) reads as a bar
// graph, as it does everywhere a form is drawn.
constexpr const GraphTypeInfo& graph_type(int code) {
  return kGraphTypes[is_graph_type(code) ? code - kFirstGraphType : 0];
}

// What a form of the code reads: 3 expression slots for a pie chart and 6 otherwise, 2
// titles or 4, 10 series colours or 5.
constexpr int expr_slots_in_use(int code) { return graph_type(code).expr_slots; }
constexpr int titles_in_use(int code) { return graph_type(code).titles; }
constexpr int series_colors_in_use(int code) { return graph_type(code).series_colors; }

// The type a short name (or an old short name) gives, the case of a-z not told apart; null
// when it names none.
const GraphTypeInfo* graph_type_by_short_name(std::string_view word);

// The number of Y expressions in use: from the first one up to the first empty one, at
// most 5; 1 for a pie chart.
int derive_y_count(const GraphForm& f);

// Whether the record passes the checks an opened form must pass.
bool is_valid_form(const GraphForm& f);

}  // namespace form
