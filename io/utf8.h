// UTF-8, decoded and encoded in one place: well-formed sequences only (no overlong forms,
// no surrogates, nothing past U+10FFFF), a byte that starts none read alone as U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace io {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The length (1..4) of the well-formed UTF-8 sequence at the start of bytes, or 0 when
// bytes is empty or starts with none.
constexpr std::size_t utf8_sequence_length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || bytes.size() < length) return 0;
  char32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(bytes[k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  constexpr char32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLowest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

// Whether the bytes are UTF-8 throughout: no stray or cut-short sequence, no overlong form,
// no surrogate, nothing past U+10FFFF.
constexpr bool is_utf8(std::string_view bytes) {
  for (std::size_t i = 0, length; i < bytes.size(); i += length) {
    length = utf8_sequence_length(bytes.substr(i));
    if (length == 0) return false;
  }
  return true;
}

// Whether a code point is one a terminal obeys rather than shows: the C0 controls, DEL,
// the C1 controls U+0080..U+009F and the bidirectional embeddings, overrides and isolates
// U+202A..U+202E and U+2066..U+2069.
constexpr bool is_control_code(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code < 0xA0) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

// Decodes the code point at bytes[i] (i < bytes.size()) and moves i past it; a byte that
// starts no well-formed sequence gives kReplacementCharacter and i moves past it alone.
constexpr char32_t utf8_decode(std::string_view bytes, std::size_t& i) {
  std::size_t length = utf8_sequence_length(bytes.substr(i));
  unsigned char lead = static_cast<unsigned char>(bytes[i]);
  if (length == 0) {
    ++i;
    return kReplacementCharacter;
  }
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
  }
  i += length;
  return code;
}

// Appends the UTF-8 of a code point (at most U+10FFFF).
inline void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace io
