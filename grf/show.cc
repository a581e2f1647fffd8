// The summary of `grf show`.
#include "grf/show.h"

#include "console/messages.h"
#include "grf/form_fields.h"

namespace {

constexpr int kTypeHeading = 33;
constexpr int kExprHeading = 37;
constexpr int kFirstPieExprLabel = 38;    // "Slices  :", "Size    :", "Explode :"
constexpr int kFirstOtherExprLabel = 41;  // "X Expr  :", "Y Expr1 :" .. "Y Expr5 :"
constexpr int kTitleHeading = 49;
constexpr int kFirstTitleLabel = 50;
constexpr int kColorHeading = 64;
constexpr int kBackgroundLabel = 66;
constexpr int kBorderTextLabel = 67;

std::string_view heading(int entry) {
  std::string_view text = message(entry);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void add_line(std::string& out, std::string_view label, std::string_view value) {
  out += "  ";
  out += label;
  if (!value.empty()) {
    out += ' ';
    out += value;
  }
  out += '\n';
}

}  // namespace

std::string show_form(const GraphForm& record, std::string_view file, std::size_t layout,
                      long long file_size) {
  bool pie = record.graph_type == kPieChart;
  std::string out = "Form: " + std::string(file) + " (" + std::to_string(layout) +
                    "-byte layout, " + std::to_string(file_size) + " bytes)\n";
  out += std::string(heading(kTypeHeading)) + " " +
         std::string(type_name_entry(record.graph_type)) + "\n";

  out += "\n" + std::string(heading(kExprHeading)) + "\n";
  int slots = pie ? 3 : kExprCount;
  for (int slot = 0; slot < slots; ++slot) {
    add_line(out, message((pie ? kFirstPieExprLabel : kFirstOtherExprLabel) + slot),
             field_text(record.expr[slot]));
  }

  out += "\n" + std::string(heading(kTitleHeading)) + "\n";
  int in_use = pie ? 2 : 4;
  for (int n = 0; n < in_use; ++n) {
    add_line(out, message(kFirstTitleLabel + n), field_text(record.*kTitleFields[n].text));
  }

  out += "\n" + std::string(heading(kColorHeading)) + "\n";
  add_line(out, message(kBackgroundLabel), color_name(record.background_color));
  add_line(out, message(kBorderTextLabel), color_name(record.border_text_color));
  int series = pie ? kSeriesCount : 5;
  for (int k = 1; k <= series; ++k) {
    add_line(out, pie ? slice_label(k) : y_expr_label(k), color_name(record.series_colors[k - 1]));
  }
  return out;
}
