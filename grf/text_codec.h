// The record's texts are single-byte: in JSON and SVG each byte stands for the code point
// of the same value (Latin-1), so every text is valid UTF-8 and maps back exactly.
#pragma once

#include <string>
#include <string_view>

namespace grf {

// Each byte as the UTF-8 of the code point of its value.
std::string latin1_to_utf8(std::string_view bytes);

struct SingleByteText {
  bool ok = false;
  std::string bytes;
  // When not ok: the first code point above U+00FF, or U+FFFD for malformed UTF-8.
  char32_t refused = 0;
  std::size_t position = 0;  // of the refused character, counted in characters from 0
};

// The bytes of a UTF-8 text whose code points are all U+0000..U+00FF.
SingleByteText utf8_to_latin1(std::string_view utf8);

}  // namespace grf
