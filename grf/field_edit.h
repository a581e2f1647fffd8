// The words a person gives for a field, shared by `grf set` and the JSON input of `grf new`:
// the graph type and the colours by code or by name, texts as single-byte characters, and
// for `grf set` the keys that name the fields. Every field comes from the field table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "form/form_fields.h"
#include "form/graph_form.h"

namespace grf {

// How a field whose number has a name is written: the graph type and the colours.
struct Coding {
  std::string_view number_key;  // the number's key in the JSON object: "code", "number"
  int low;
  int high;
  std::string_view (*name_of)(int);
  // The graph type's: the short name listed after a name ("pie" for "Pie Chart"), and the
  // number a short name gives (an older one too), 0 for none. Null for the colours.
  std::string_view (*short_name_of)(int);
  int (*short_name_number)(std::string_view);
  // Messages name a colour with the number the record holds ("Lt Blue (9)"): the editor's
  // menu numbers the same colours from 1.
  bool names_with_number;
};

// A coded number as messages name it: "Lt Blue (9)" for a colour, "Pie Chart" for a type;
// a number without a name as it is.
std::string coded_name(const Coding& coding, int number);
extern const Coding kTypeCoding;
extern const Coding kColorCoding;

// The number whose name this is, ignoring case (a type also by its short name, or the
// older "regress"), or none.
std::optional<int> find_coded_name(const Coding& coding, std::string_view name);

// The number a word gives: decimal digits low..high, or a name. Otherwise none, and
// problem says so, listing the valid names.
std::optional<int> parse_coded_word(const Coding& coding, std::string_view word,
                                    std::string& problem);

// "is not one of the names: Bar Graph (bar), Pie Chart (pie), ..." for a word that names
// nothing: what follows the word echoed in a message.
std::string not_a_name(const Coding& coding);

// The single-byte characters (U+0001..U+00FF) a UTF-8 text stands for, fitting the text
// field f; "" when it does, else what is wrong, and bytes is then unspecified.
std::string single_byte_text(std::string_view utf8, const form::FormField& f, std::string& bytes);

// Whether `grf set` changes the field: the type, the colours and the texts.
bool is_editable(const form::FormField& f);

// The field a `grf set` key names for a form of the graph type, ignoring case: a field's
// name ("expr[1]", "background_color"), "type" for graph_type, or an expression slot's
// role for the type ("x", "y1".."y5"; "slices", "size", "explode"). Null when none.
const form::FormField* find_edit_key(std::string_view key, int graph_type);

// The keys a form of the graph type takes, comma-separated, for the message about a key
// that names nothing.
std::string edit_keys(int graph_type);

// Sets the field from a `grf set` value as the editor makes the same change: a text (an
// empty one clears it; clearing a pie chart's explode expression also zeroes
// explode_word), the type or a colour by code or name. False with problem set when the
// value does not fit; the record is then unchanged.
bool apply_value(form::GraphForm& record, const form::FormField& f, std::string_view value,
                 std::string& problem);

}  // namespace grf
