// The layout: the scene of a chart, built from its input. Every text is placed inside the
// picture, shrunk, wrapped or shortened as it needs.
#pragma once

#include "chart/chart_input.h"
#include "chart/scene.h"

namespace chart {

// The picture of the input at input.width × input.height. Scatter and regression graphs
// draw at most kMostPointsDrawn points: of more (here, or upstream as total_points says),
// a sample, and a note says how many of how many are shown.
Scene layout(const ChartInput& input);

}  // namespace chart
