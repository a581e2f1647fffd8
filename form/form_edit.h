// The rules every writer of a form follows, whoever makes the change: the editor's steps,
// grf set, grf new and grf upgrade call these and repeat none of them.
#pragma once

#include <string_view>

#include "form/graph_form.h"

namespace form {

// Stores the text (at most 60 characters) in expression slot k (0..5). Clearing a pie
// chart's explode expression also zeroes explode_word, which only that expression uses.
void set_expression(GraphForm& form, int k, std::string_view text);

// Makes a record ready to be saved: a form without a graph type becomes a bar graph, so
// that it can be opened again, and y_count is derived from the expressions.
void make_ready_to_save(GraphForm& form);

}  // namespace form
