// Latin-1 to UTF-8 and back.
#include "grf/text_codec.h"

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

SingleByteText utf8_to_latin1(std::string_view utf8) {
  SingleByteText text;
  std::size_t i = 0;
  for (std::size_t position = 0; i < utf8.size(); ++position) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      text.bytes += static_cast<char>(lead);
      ++i;
      continue;
    }
    // Two-byte sequences C2..C3 carry U+0080..U+00FF; anything else is refused with the
    // code point it would decode to.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    char32_t code = 0xFFFD;
    if (length != 0 && i + length <= utf8.size()) {
      code = lead & (0x7F >> length);
      for (std::size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(utf8[i + k]);
        if ((next & 0xC0) != 0x80) {
          code = 0xFFFD;
          break;
        }
        code = (code << 6) | (next & 0x3F);
      }
    }
    if (length != 2 || code < 0x80 || code > 0xFF) {
      text.refused = code < 0x80 ? 0xFFFD : code;
      text.position = position;
      return text;
    }
    text.bytes += static_cast<char>(code);
    i += 2;
  }
  text.ok = true;
  return text;
}
