// The readable summary of a form that `grf show` prints, under the editor's own labels.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "form/graph_form.h"

namespace grf {

// The name, layout and size, the type, the expressions and titles the type uses (texts
// whole, escaped as display_text escapes them; the name as display_name shows it) and the
// colours by name; a colour outside 0..15 as its number. Ends with a line end.
std::string show_form(const form::GraphForm& record, std::string_view file, std::size_t layout,
                      long long file_size);

}  // namespace grf
