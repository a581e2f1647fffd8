// The rules of a change to a form.
#include "form/form_edit.h"

#include "form/form_fields.h"
#include "form/graph_type.h"

namespace form {

void set_expression(GraphForm& form, int k, std::string_view text) {
  const FormField& slot = expr_field(k);
  set_field_text(form, slot, text);
  // Slot 2 is the explode expression only in a pie chart; in a line graph it is y2 and the word
  // stays.
  if (text.empty() && graph_type(form.graph_type).pie &&
      field_role(slot, form.graph_type) == "explode") {
    set_explode_word(form, 0);
  }
}

void make_ready_to_save(GraphForm& form) {
  // This comes first because the count depends on the type.
  if (!is_graph_type(form.graph_type)) form.graph_type = kBarGraph;
  set_y_count(form, derive_y_count(form));
}

}  // namespace form
