// Escaping texts for SQL.
#include "data/sql/sql_text.h"

#include <cstdio>

#include "io/utf8.h"

namespace data {

namespace {

void append_hex(std::string& out, const char* format, unsigned value) {
  char buffer[16];
  // The longest escape written here, a backslash, a plus and six digits, fits the buffer with room
  // to spare.
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

bool holds_control(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    // The decoder moves i past the character, which is what ends the loop.
    if (io::is_control_code(io::utf8_decode(name, i))) return true;
  }
  return false;
}

}  // namespace

std::string sql_text_escapes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = io::utf8_sequence_length(text.substr(i));
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Such a byte is escaped alone and reading resumes at the very next one, so a broken sequence
    // loses nothing after it.
    if (length == 0 || c < 0x20 || c == 0x7F) {
      append_hex(out, "\\x%02X", c);
      ++i;
      continue;
    }
    std::size_t at = i;
    char32_t code = io::utf8_decode(text, at);
    if (c == '\'' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (io::is_control_code(code)) {
      append_hex(out, "\\u%04X", static_cast<unsigned>(code));
    } else {
      out.append(text.substr(i, length));
    }
    i = at;
  }
  return out;
}

std::string sql_identifier(std::string_view name) {
  // Decided over the whole name first, because the prefix comes before it and a backslash is
  // special only in the U& form.
  bool escaped = holds_control(name);
  std::string s = escaped ? "U&\"" : "\"";
  for (std::size_t i = 0; i < name.size();) {
    std::size_t at = i;
    char32_t code = io::utf8_decode(name, at);
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool stray = io::utf8_sequence_length(name.substr(i)) == 0;
    // A stray byte is escaped by its own value, 0x9B as \009B, but only in the U& form; otherwise
    // it is copied.
    if (stray) code = c;
    if (c == '"') {
      s += "\"\"";
    } else if (escaped && c == '\\') {
      s += "\\\\";
    } else if (escaped && (stray || io::is_control_code(code))) {
      append_hex(s, code > 0xFFFF ? "\\+%06X" : "\\%04X", static_cast<unsigned>(code));
    } else {
      s.append(name.substr(i, at - i));
    }
    i = at;
  }
  return s + "\"";
}

}  // namespace data
