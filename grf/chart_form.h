// What a chart takes from its form: the kind, the titles the type uses, the expressions
// that name the series, the colours as RGB, the size. The numbers come from elsewhere (the
// data, or the preview's samples).
#pragma once

#include <string>
#include <vector>

#include "chart/chart_input.h"
#include "form/graph_form.h"

namespace grf {

// The chart input of a valid record (graph type 1..6) without numbers: one series per Y
// expression in use, named by it (none for a pie chart). A colour outside 0..15 is drawn
// as that field's colour in a new form, and a line for it is added to notes.
chart::ChartInput chart_from_form(const form::GraphForm& record, std::vector<std::string>& notes);

// The form's expression slot k (0..5) as UTF-8.
std::string form_expression(const form::GraphForm& record, int k);

}  // namespace grf
