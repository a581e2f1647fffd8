// Turning a form's type, texts and colours into a chart's input.
#include "grf/chart_form.h"

#include "console/messages.h"
#include "form/form_fields.h"
#include "form/graph_type.h"
#include "grf/graph_kinds.h"
#include "grf/palette.h"
#include "grf/text_codec.h"

using console::color_name;
using form::derive_y_count;
using form::expr_field;
using form::field_in_use;
using form::field_number;
using form::field_text;
using form::FieldId;
using form::form_field;
using form::FormField;
using form::graph_type;
using form::GraphForm;
using form::init_new_form;
using form::kSeriesCount;
using form::series_color_field;

namespace grf {

namespace {

// A colour number the palette knows is converted directly. For one it doesn't, the same field is
// read from a freshly initialised form, and the note gives both numbers. The last dereference has
// no check, so each colour field's default must stay within the palette.
chart::Rgb drawn_color(const GraphForm& record, const FormField& f,
                       std::vector<std::string>& notes) {
  int color = field_number(record, f);
  if (auto rgb = palette_rgb(color)) return *rgb;
  GraphForm defaults;
  init_new_form(defaults);
  int fallback = field_number(defaults, f);
  notes.push_back(std::string(f.name) + " " + std::to_string(color) +
                  " is outside 0..15, drawn as " + std::to_string(fallback) + " (" +
                  color_name(fallback) + ")");
  return *palette_rgb(fallback);
}

// A field the record's graph type does not use gives an empty title even if text is still stored
// in it, so leftover text never reaches the chart.
std::string title(const GraphForm& record, FieldId id) {
  const FormField& f = form_field(id);
  if (!field_in_use(f, record.graph_type)) return "";
  return latin1_to_utf8(field_text(record, f));
}

}  // namespace

std::string form_expression(const GraphForm& record, int k) {
  return latin1_to_utf8(field_text(record, expr_field(k)));
}

chart::ChartInput chart_from_form(const GraphForm& record, std::vector<std::string>& notes) {
  chart::ChartInput in;
  in.kind = graph_kinds(record.graph_type).chart;
  in.page_title = title(record, FieldId::kPageTitle);
  in.footnote = title(record, FieldId::kFootnote);
  in.x_title = title(record, FieldId::kXTitle);
  in.y_title = title(record, FieldId::kYTitle);
  // Notes are appended in the order of these calls: background, border text, then the series
  // colours.
  in.background = drawn_color(record, form_field(FieldId::kBackground), notes);
  in.border_text = drawn_color(record, form_field(FieldId::kBorderText), notes);
  bool pie = graph_type(record.graph_type).pie;
  int series = pie ? 0 : derive_y_count(record);
  // A pie gets no series but all kSeriesCount colours; other kinds get one colour per series, so a
  // count of 3 gives three of each.
  int colors = pie ? kSeriesCount : series;
  for (int k = 0; k < colors; ++k)
    in.colors.push_back(drawn_color(record, series_color_field(k), notes));
  // Names start at expression slot 1, not 0: with two series, slots 1 and 2 name them. The values
  // stay empty for the caller to fill.
  for (int k = 0; k < series; ++k) in.series.push_back({form_expression(record, k + 1), {}});
  return in;
}

}  // namespace grf
