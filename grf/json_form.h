// A form as the JSON object of `grf json`, and a new form built from such an object for
// `grf new --from-json`. The keys are the record's field names, in the record's order.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "form/graph_form.h"

namespace grf {

using Json = nlohmann::ordered_json;

// Every field of the record, plus what was read: the file's path as given (dump it with
// error_handler_t::replace, as a path need not be UTF-8), the layout (705 or 768) and
// the file's size. Texts are up to their terminator, or the whole
// field when it has none, each byte as the code point of its value. A colour outside
// 0..15 has a null name.
Json form_to_json(const form::GraphForm& record, std::string_view file, std::size_t layout,
                  long long file_size);

// Fills the record as a new form (zeros, the signature, the default colours), then sets
// the fields the object gives. A type given as a number or as {"code", "name"}, a colour
// as a number or as {"number", "name"} (a name alone picks the number). Left out: the
// graph type is a Bar Graph, y_count is derived from the expressions; a y_count given
// must equal the derived one. "file", "layout" and "file_size" describe a file, not the
// record, and are ignored. Returns every problem as "FIELD: what is wrong"; the record
// may be written only when there is none.
std::vector<std::string> form_from_json(const Json& object, form::GraphForm& record);

// The deepest nesting of arrays and objects the JSON input takes.
constexpr int kMaxJsonDepth = 64;

// Parses the text and builds the form from it as form_from_json does. Nesting deeper than
// kMaxJsonDepth is refused as soon as the parser reaches it. Every failure is a problem:
// "not valid JSON: ..." for a syntax error, "FIELD: ..." for a number out of range or a
// value nested too deep under that field ("form" outside any field).
std::vector<std::string> form_from_json_text(std::string_view text, form::GraphForm& record);

}  // namespace grf
