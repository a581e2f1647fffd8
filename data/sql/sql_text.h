// Texts from outside (a form's literals and names, a table's name) written into SQL so
// that the SQL is printable ASCII plus well-formed UTF-8 that is not a control character.
#pragma once

#include <string>
#include <string_view>

namespace data {

// The inside of an escaped literal (E'...'): a quote and a backslash after a backslash, a
// control byte as \xHH, a control character that is not ASCII (C1, bidirectional) as
// \uXXXX, other well-formed UTF-8 as it is. A byte that is not UTF-8 is written as \xHH,
// which a UTF-8 server refuses: callers refuse such texts first (see is_utf8).
std::string sql_text_escapes(std::string_view text);

// A quoted identifier: "NAME" with its quotes doubled, or, when the name holds a control
// character, U&"NAME" with those characters (and backslashes) as \XXXX or \+XXXXXX escapes.
std::string sql_identifier(std::string_view name);

}  // namespace data
