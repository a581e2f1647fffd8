// Escaping for the terminal.
#include "grf/display_text.h"

#include "io/utf8.h"

using io::append_utf8;
using io::utf8_sequence_length;

namespace grf {

namespace {

void escape_byte(std::string& out, unsigned char c) {
  constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 0xF];
}

}  // namespace

void append_display_name(std::string& out, std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t length = c >= 0x80 ? utf8_sequence_length(name.substr(i)) : 0;
    std::size_t at = i;
    if (length == 0 || io::is_control_code(io::utf8_decode(name, at))) {
      if (c == '\\') {
        out += "\\\\";
      } else {
        escape_byte(out, c);
      }
      ++i;
    } else {
      out.append(name.substr(i, length));
      i += length;
    }
  }
}

std::string display_name(std::string_view name) {
  std::string out;
  append_display_name(out, name);
  return out;
}

std::string display_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      escape_byte(out, c);
    } else if (c >= 0xA0) {
      append_utf8(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string echo_prefix(std::string_view text, std::size_t max_bytes) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The limit counts input bytes, not the longer escaped output. A text of exactly max_bytes
    // ends the loop before this test holds, so it gets no "...".
    if (i == max_bytes) return out + "...";
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      escape_byte(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace grf
