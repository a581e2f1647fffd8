// Latin-1 to UTF-8 and back.
#include "grf/text_codec.h"

#include "io/utf8.h"

using io::append_utf8;
using io::utf8_decode;

namespace grf {

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) append_utf8(out, c);
  return out;
}

SingleByteText utf8_to_latin1(std::string_view utf8) {
  SingleByteText text;
  std::size_t i = 0;
  for (std::size_t position = 0; i < utf8.size(); ++position) {
    // Anything past U+00FF is refused with its code point, malformed UTF-8 as U+FFFD.
    char32_t code = utf8_decode(utf8, i);
    if (code > 0xFF) {
      text.refused = code;
      text.position = position;
      return text;
    }
    text.bytes += static_cast<char>(code);
  }
  text.ok = true;
  return text;
}

}  // namespace grf
