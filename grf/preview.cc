// Drawing a form from sample numbers.
#include "grf/preview.h"

#include "chart/layout.h"
#include "chart/svg.h"
#include "console/messages.h"
#include "data/compute/least_squares.h"
#include "form/form_fields.h"
#include "grf/chart_form.h"

using console::slice_label;
using console::type_name_entry;
using data::Fit;
using data::LeastSquares;
using form::expr_field;
using form::field_text;
using form::GraphForm;
using form::kSeriesCount;

namespace grf {

namespace {

// Made-up values, one row per Y series, one column per category or point.
constexpr int kCategories = 6;
// add_samples takes row k for series k, so a chart may have at most five series.
constexpr double kSample[5][kCategories] = {
    {30, 45, 38, 60, 52, 70}, {20, 28, 35, 30, 44, 50}, {62, 48, 55, 40, 34, 26},
    {10, 18, 26, 40, 58, 64}, {42, 52, 46, 56, 49, 60},
};
// Made-up shares of the ten slices, in percent.
constexpr double kSliceShare[kSeriesCount] = {18, 15, 13, 12, 10, 9, 8, 6, 5, 4};

// The least-squares line through a series' sample points at x = 1..6.
Fit sample_fit(const double (&y)[kCategories]) {
  // x starts at 1 to match the xs that add_samples gives the points, so the line lies over them.
  LeastSquares line;
  for (int i = 0; i < kCategories; ++i) line.add(i + 1, y[i]);
  return line.fit();
}

// Fills in only the numbers: the kind and the series must already be set from the form. A pie gets
// slices and returns early; other kinds get x positions and series values.
void add_samples(chart::ChartInput& in, const GraphForm& record) {
  if (in.kind == chart::Kind::pie) {
    // The expression is not evaluated; if it has any text, the first slice is drawn exploded.
    bool exploded = !field_text(record, expr_field(2)).empty();
    for (int k = 0; k < kSeriesCount; ++k) {
      std::string label(slice_label(k + 1));
      label.resize(label.size() - 2);  // " :"
      in.slices.push_back({label, kSliceShare[k], exploded && k == 0});
    }
    return;
  }
  // Point graphs get the numbers 1 to 6 as x, the others the labels "1" to "6".
  bool points = chart::rows_are_points(in.kind);
  for (int i = 0; i < kCategories; ++i) {
    if (points) {
      in.xs.push_back(i + 1);
    } else {
      in.categories.push_back(std::to_string(i + 1));
    }
  }
  in.total_points = points ? kCategories : 0;
  for (std::size_t k = 0; k < in.series.size(); ++k) {
    in.series[k].values.assign(std::begin(kSample[k]), std::end(kSample[k]));
    // Pushed in the order of the series, one line for each.
    if (in.kind == chart::Kind::regression) in.fits.push_back(sample_fit(kSample[k]));
  }
}

}  // namespace

Preview preview_svg(const GraphForm& record) {
  Preview p;
  // Comes first: it sets up the series that add_samples fills and the notes copied below.
  chart::ChartInput in = chart_from_form(record, p.notes);
  add_samples(in, record);
  in.caption = std::string(type_name_entry(record.graph_type)) + " preview with sample data";
  in.description =
      "Drawn from a graph form's type, expressions, titles and colours; the values are made-up "
      "sample data, not the result of the expressions.";
  in.mark = "SAMPLE DATA: values are made up";
  // Only the picture's copy gets the prefix; p.notes stays bare for the caller to report.
  for (const std::string& note : p.notes) in.notes.push_back("Note: " + note);
  p.svg = chart::svg_document(chart::layout(in));
  return p;
}

}  // namespace grf
