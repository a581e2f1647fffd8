// The field table's look-ups and its record accessors, and the checks that hold the table
// against the record's layout.
#include "form/form_fields.h"

namespace form {

namespace {

// Carries the offset at which the next field must start: signature 0 + 1 gives 1, graph_type 1 + 1
// gives 2, and the last slot's 707 + 61 gives 768, the record's size. A gap or an overlap stops
// the build.
constexpr bool fields_tile_the_record() {
  std::size_t next = 0;
  for (const FormField& f : kFormFields) {
    if (f.offset != next || f.size == 0) return false;
    next += f.size;
  }
  return next == kFormSize;
}
static_assert(fields_tile_the_record(), "the fields must cover the record, in order, once");

// Tiling alone would not notice two neighbours of equal size changing places, such as the two
// titles; this ties each id to its member.
#define HOLDS(id, member)                                                        \
  static_assert(form_field(FieldId::id).offset == offsetof(GraphForm, member) && \
                form_field(FieldId::id).size == sizeof(GraphForm::member))
HOLDS(kSignature, signature);
HOLDS(kGraphType, graph_type);
HOLDS(kExplodeWord, explode_word);
HOLDS(kYCount, y_count);
HOLDS(kReserved1, reserved1);
HOLDS(kBackground, background_color);
HOLDS(kBorderText, border_text_color);
HOLDS(kReserved2, reserved2);
HOLDS(kPageTitle, page_title);
HOLDS(kFootnote, footnote);
HOLDS(kXTitle, x_title);
HOLDS(kYTitle, y_title);
#undef HOLDS
static_assert(series_color_field(0).offset == offsetof(GraphForm, series_colors) &&
              series_color_field(kSeriesCount - 1).offset ==
                  offsetof(GraphForm, series_colors) + kSeriesCount - 1);
static_assert(expr_field(0).offset == offsetof(GraphForm, expr) &&
              expr_field(kExprCount - 1).offset ==
                  offsetof(GraphForm, expr) + (kExprCount - 1) * kExprSize &&
              expr_field(0).size == kExprSize);

}  // namespace

// The match is exact, and the pointer leads into the constant table, so it stays valid.
const FormField* find_field(std::string_view name) {
  for (const FormField& f : kFormFields) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

std::uint8_t* field_bytes(GraphForm& record, const FormField& f) {
  return form_bytes(record) + f.offset;
}
const std::uint8_t* field_bytes(const GraphForm& record, const FormField& f) {
  return reinterpret_cast<const std::uint8_t*>(&record) + f.offset;
}

std::string_view field_text(const GraphForm& record, const FormField& f) {
  return stored_text(reinterpret_cast<const char*>(field_bytes(record, f)), f.size);
}

void set_field_text(GraphForm& record, const FormField& f, std::string_view text) {
  store_text(reinterpret_cast<char*>(field_bytes(record, f)), f.size, text);
}

// Built byte by byte, so the host's byte order does not matter: 34 12 reads as 0x1234. Bytes ff ff
// are 65535 as a word and -1 as a signed word.
int field_number(const GraphForm& record, const FormField& f) {
  const std::uint8_t* b = field_bytes(record, f);
  switch (f.kind) {
    case FieldKind::kWord:
      return b[0] | (b[1] << 8);
    case FieldKind::kSignedWord:
      return static_cast<std::int16_t>(b[0] | (b[1] << 8));
    default:
      return b[0];
  }
}

// Only the low bits that fit are kept: 300 in a one-byte field is stored as 44.
void set_field_number(GraphForm& record, const FormField& f, int value) {
  std::uint8_t* b = field_bytes(record, f);
  b[0] = static_cast<std::uint8_t>(value & 0xff);
  // In a one-byte field b[1] belongs to the next field: after graph_type it is the low byte of
  // explode_word.
  if (f.kind == FieldKind::kWord || f.kind == FieldKind::kSignedWord) {
    b[1] = static_cast<std::uint8_t>((value >> 8) & 0xff);
  }
}

}  // namespace form
