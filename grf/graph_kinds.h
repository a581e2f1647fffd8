// The one mapping from a form's graph type to what the data and chart libraries compute
// and draw for it: each library keeps its own kind, free of forms, and the checks below
// hold both to the graph type table.
#pragma once

#include "chart/chart_input.h"
#include "data/compute/graph_numbers.h"
#include "form/graph_type.h"

namespace grf {

struct GraphKinds {
  data::GraphKind data;
  chart::Kind chart;
};

// The kinds of a graph type code; a code outside the table reads as a bar graph's.
constexpr GraphKinds graph_kinds(int code) {
  switch (form::graph_type(code).code) {
    case form::kBarGraph:
      return {data::GraphKind::kBar, chart::Kind::bar};
    case form::kPieChart:
      return {data::GraphKind::kPie, chart::Kind::pie};
    case form::kLineGraph:
      return {data::GraphKind::kLine, chart::Kind::line};
    case form::kScatterPlot:
      return {data::GraphKind::kScatter, chart::Kind::scatter};
    case form::kStepGraph:
      return {data::GraphKind::kStep, chart::Kind::step};
    case form::kRegressLine:
      return {data::GraphKind::kRegression, chart::Kind::regression};
  }
  return {data::GraphKind::kBar, chart::Kind::bar};
}

// Whether every type's kinds agree with its row: the pie, and points rather than categories.
constexpr bool graph_kinds_agree_with_the_table() {
  for (const form::GraphTypeInfo& t : form::kGraphTypes) {
    GraphKinds k = graph_kinds(t.code);
    if (data::rows_are_points(k.data) != t.points || chart::rows_are_points(k.chart) != t.points ||
        (k.data == data::GraphKind::kPie) != t.pie || (k.chart == chart::Kind::pie) != t.pie) {
      return false;
    }
  }
  return true;
}
static_assert(graph_kinds_agree_with_the_table());
// A pie chart has a colour for each slice it draws.
static_assert(data::kMaxPieSlices == form::kSeriesCount);

}  // namespace grf
