// Stored texts made safe for a terminal: what `grf show`, `grf set` and `grf diff` print
// never carries a control byte.
#pragma once

#include <string>
#include <string_view>

namespace grf {

// The bytes of a stored text as they are shown: bytes below 0x20, 0x7F and 0x80..0x9F as
// "\x1b"-style escapes (two lower-case hex digits), a backslash as "\\", bytes 0xA0..0xFF
// as the UTF-8 of U+00A0..U+00FF (the characters the JSON mapping gives them), the rest
// as they are.
std::string display_text(std::string_view bytes);

// A name from outside (a path, a word of the command line) as it is shown: well-formed
// UTF-8 as it is, but for the C1 controls U+0080..U+009F and the bidirectional controls
// U+202A..U+202E and U+2066..U+2069; those (byte by byte), bytes below 0x20, 0x7F and every
// byte that is not part of a well-formed UTF-8 character as "\x1b"-style
// escapes, a backslash as "\\". Appends to out.
void append_display_name(std::string& out, std::string_view name);
std::string display_name(std::string_view name);

// At most max_bytes of a text that is already UTF-8 or ASCII, for echoing input back in a
// message: every byte outside printable ASCII escaped as in display_text, and "..." added
// when it was cut.
std::string echo_prefix(std::string_view text, std::size_t max_bytes = 40);

}  // namespace grf
