// The summary of `grf show`.
#include "grf/show.h"

#include "console/messages.h"
#include "form/form_fields.h"
#include "grf/display_text.h"

using console::color_name;
using console::message;
using console::Msg;
using console::type_name_entry;
using form::field_in_use;
using form::field_label;
using form::field_number;
using form::field_text;
using form::FieldKind;
using form::for_each_listed;
using form::FormField;
using form::GraphForm;

namespace grf {

namespace {

// Cuts the padding from the end of an editor heading, so callers add their own space or line end;
// a heading of spaces alone becomes empty. The result is a view of the message's text, not a copy.
std::string_view heading(Msg entry) {
  std::string_view text = message(entry);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void add_line(std::string& out, std::string_view label, std::string_view value) {
  out += "  ";
  out += label;
  // An empty value leaves the label without a trailing space.
  if (!value.empty()) {
    out += ' ';
    out += value;
  }
  out += '\n';
}

// Under its heading, each field of the kind that the record's type uses, by its label.
template <typename Value>
void add_section(std::string& out, const GraphForm& record, Msg title, FieldKind kind,
                 Value value) {
  // The heading is written before any field is looked at, so it stands even when the type uses
  // none of the kind.
  out += "\n" + std::string(heading(title)) + "\n";
  for_each_listed(kind, [&](const FormField& f) {
    if (field_in_use(f, record.graph_type)) {
      add_line(out, message(field_label(f, record.graph_type)), value(f));
    }
  });
}

}  // namespace

// Builds the text from the top down: the file line, the type, then three sections that differ only
// in the kind of field and in the function that turns a field into its value.
std::string show_form(const GraphForm& record, std::string_view file, std::size_t layout,
                      long long file_size) {
  std::string out = "Form: " + display_name(file) + " (" + std::to_string(layout) +
                    "-byte layout, " + std::to_string(file_size) + " bytes)\n";
  out += std::string(heading(Msg::kTypeHeading)) + " " +
         std::string(type_name_entry(record.graph_type)) + "\n";
  // Shared by expressions and titles; colours are stored as numbers and need the other function
  // below.
  auto text = [&](const FormField& f) { return display_text(field_text(record, f)); };
  add_section(out, record, Msg::kValuesHeading, FieldKind::kExpr, text);
  add_section(out, record, Msg::kTitlesHeading, FieldKind::kTitle, text);
  add_section(out, record, Msg::kColorsHeading, FieldKind::kColor,
              [&](const FormField& f) { return color_name(field_number(record, f)); });
  return out;
}

}  // namespace grf
