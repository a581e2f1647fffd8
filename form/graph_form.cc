// The record's accessors, defaults and the conversion of the 705-byte layout.
#include "form/graph_form.h"

#include <cstring>

namespace form {

namespace {

constexpr std::uint8_t kDefaultSeriesColors[kSeriesCount] = {2, 3, 4, 5, 9, 10, 11, 12, 13, 14};
constexpr std::uint8_t kDefaultBackground = 1;
constexpr std::uint8_t kDefaultBorderText = 15;

int get_word(const std::uint8_t (&w)[2]) { return w[0] | (w[1] << 8); }
// Keeps the low 16 bits only: 0x1234 is stored as 0x34, 0x12, and -1 as 0xFF, 0xFF.
void set_word(std::uint8_t (&w)[2], int value) {
  w[0] = static_cast<std::uint8_t>(value & 0xff);
  w[1] = static_cast<std::uint8_t>((value >> 8) & 0xff);
}

}  // namespace

std::string_view stored_text(const char* field, std::size_t size) {
  const void* end = std::memchr(field, '\0', size);
  // The view points into the field itself, so it is valid only while the record lives and its text
  // is unchanged.
  return std::string_view(
      field, end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : size);
}

void store_text(char* field, std::size_t size, std::string_view text) {
  // size must be at least 1, since size - 1 would wrap at 0. With size 61, a text of 100
  // characters is cut to 60 and the terminator goes to index 60.
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  text.copy(field, n);
  field[n] = '\0';
}

std::uint8_t* form_bytes(GraphForm& f) { return reinterpret_cast<std::uint8_t*>(&f); }

// The cast restores the sign: stored bytes 0xFF, 0xFF give 65535, which becomes -1. The explode
// word below stays unsigned.
int get_y_count(const GraphForm& f) { return static_cast<std::int16_t>(get_word(f.y_count)); }
void set_y_count(GraphForm& f, int count) { set_word(f.y_count, count); }
int get_explode_word(const GraphForm& f) { return get_word(f.explode_word); }
void set_explode_word(GraphForm& f, int word) { set_word(f.explode_word, word); }

void set_default_colors(GraphForm& f) {
  std::memcpy(f.series_colors, kDefaultSeriesColors, sizeof kDefaultSeriesColors);
  f.background_color = kDefaultBackground;
  f.border_text_color = kDefaultBorderText;
}

void init_new_form(GraphForm& f) {
  std::memset(&f, 0, sizeof f);
  f.signature = kSignature;
  set_default_colors(f);
}

// Bytes 0 and 1 stay where they are in both layouts. Run it once per record, as a second run would
// shift the texts again.
void convert_old_layout(GraphForm& f) {
  std::uint8_t* bytes = form_bytes(f);
  // Both copies read bytes the defaults overwrite, so the defaults come last; the texts
  // move forward over themselves, which memmove handles.
  std::memmove(bytes + 2, bytes + 6, 4);
  // Moves 690 bytes, from 15..704 to 78..767, ending exactly at the record's last byte.
  std::memmove(bytes + 78, bytes + 15, kOldFormSize - 15);
  set_default_colors(f);
}

}  // namespace form
