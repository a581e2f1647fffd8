// From grf data's numbers to a chart's input.
#include "grf/render_data.h"

#include <optional>

#include "data/source/postgres_name.h"
#include "grf/chosen_points.h"
#include "grf/progress_source.h"
#include "grf/text_codec.h"
#include "io/utf8.h"

using data::GraphNumbers;
using data::PieSlice;
using data::Point;
using data::rows_are_points;
using form::GraphForm;

namespace grf {

namespace {

// A table's text as the picture shows it: UTF-8 as it stands, anything else read as
// Latin-1, like the form's own texts.
std::string display_text(std::string_view bytes) {
  return io::is_utf8(bytes) ? std::string(bytes) : latin1_to_utf8(bytes);
}

// How the picture places X: scatter and regression points and the number and date
// categories of line and step graphs by value (dates on a time axis, as days since
// 1970-01-01), the rest (text categories, bar graphs) evenly spaced.
chart::XScale x_scale_of(const GraphNumbers& numbers) {
  if (rows_are_points(numbers.kind)) {
    return numbers.x_is_date ? chart::XScale::time : chart::XScale::linear;
  }
  bool lines = numbers.kind == data::GraphKind::kLine || numbers.kind == data::GraphKind::kStep;
  if (!lines) return chart::XScale::categories;
  switch (numbers.grouped.category_kind) {
    case data::CategoryKind::kNumber:
      return chart::XScale::linear;
    case data::CategoryKind::kDate:
      return chart::XScale::time;
    case data::CategoryKind::kText:
      break;
  }
  return chart::XScale::categories;
}

}  // namespace

bool DataChartNumbers::open(const RenderOptions& o, GraphForm& record, struct stat& form_status,
                            Output& err) {
  if (!prepare_form_data(o.source, prepared_, err)) return false;
  prepared_.plan.wrap_source([&](std::unique_ptr<data::TableSource> source) {
    return with_progress(std::move(source), data::without_password(o.source.data));
  });
  record = prepared_.record;
  form_status = prepared_.form_status;
  return true;
}

bool DataChartNumbers::fill(const RenderOptions& o, chart::ChartInput& in, Output& err) {
  const GraphNumbers& numbers = prepared_.plan.numbers();
  std::optional<ChosenPoints> sample;
  if (rows_are_points(numbers.kind)) {
    sample.emplace(numbers.series.size());
  }
  auto on_point = [&](const Point& p) { sample->add(p); };
  if (!run_form_data(prepared_, o.source.form, o.source.data, on_point, o.source.strict, err)) {
    return false;
  }
  const GraphNumbers& done = numbers;
  for (const std::string& label : done.grouped.labels) in.categories.push_back(display_text(label));
  in.x_scale = x_scale_of(done);
  if (in.x_scale != chart::XScale::categories && !rows_are_points(done.kind)) {
    in.category_xs = done.grouped.numbers;
  }
  for (std::size_t k = 0; k < in.series.size() && k < done.grouped.values.size(); ++k) {
    in.series[k].values = done.grouped.values[k];
  }
  for (const PieSlice& s : done.slices)
    in.slices.push_back({display_text(s.label), s.size, s.exploded});
  in.fits = done.fits;
  if (sample) sample->move_into(in);
  return true;
}

}  // namespace grf
