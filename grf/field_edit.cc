// Keys and values of field edits.
#include "grf/field_edit.h"

#include <cstdio>

#include "console/messages.h"
#include "form/form_edit.h"
#include "form/graph_type.h"
#include "grf/display_text.h"
#include "grf/text_codec.h"
#include "io/ascii_case.h"

using console::color_name_entry;
using console::type_name_entry;
using form::field_role;
using form::FieldKind;
using form::FormField;
using form::graph_type;
using form::graph_type_by_short_name;
using form::GraphForm;
using form::GraphTypeInfo;
using form::kFirstGraphType;
using form::kFormFields;
using form::kLastGraphType;
using form::set_expression;
using form::set_field_number;
using form::set_field_text;
using io::same_without_case;

namespace grf {

namespace {

// The short alias of graph_type's name.
constexpr std::string_view kTypeAlias = "type";

std::string_view type_short_name(int code) { return graph_type(code).short_name; }
// Returns 0 for an unknown word, which find_coded_name takes as no match. A code of 0 could
// therefore not be found by a short name.
int type_by_short_name(std::string_view word) {
  const GraphTypeInfo* t = graph_type_by_short_name(word);
  return t ? t->code : 0;
}

}  // namespace

const Coding kTypeCoding{"code",          kFirstGraphType,    kLastGraphType, type_name_entry,
                         type_short_name, type_by_short_name, false};
// Colours have no short names, so both function pointers are null and each use tests them first.
// Number 0 is a valid colour.
const Coding kColorCoding{"number", 0, 15, color_name_entry, nullptr, nullptr, true};

// Full names are tried before short ones. The result is optional rather than 0 for failure,
// because 0 can be a valid number.
std::optional<int> find_coded_name(const Coding& coding, std::string_view name) {
  for (int k = coding.low; k <= coding.high; ++k) {
    if (same_without_case(name, coding.name_of(k))) return k;
  }
  if (coding.short_name_number) {
    if (int k = coding.short_name_number(name)) return k;
  }
  return std::nullopt;
}

// A number without a name is shown as bare digits, so a record holding a value outside the coding
// can still be printed.
std::string coded_name(const Coding& coding, int number) {
  std::string_view name = coding.name_of(number);
  if (name.empty()) return std::to_string(number);
  std::string out(name);
  if (coding.names_with_number) out += " (" + std::to_string(number) + ")";
  return out;
}

// Starts with "is not" because the caller puts the rejected word in front.
std::string not_a_name(const Coding& coding) {
  std::string text = "is not " + std::to_string(coding.low) + ".." + std::to_string(coding.high) +
                     " or one of the names:";
  for (int k = coding.low; k <= coding.high; ++k) {
    text += k == coding.low ? " " : ", ";
    text += coded_name(coding, k);
    if (coding.short_name_of) text += " (" + std::string(coding.short_name_of(k)) + ")";
  }
  return text;
}

std::optional<int> parse_coded_word(const Coding& coding, std::string_view word,
                                    std::string& problem) {
  // At most three digits: no code or colour number is longer.
  bool digits = !word.empty() && word.size() <= 3;
  int number = 0;
  for (std::size_t i = 0; digits && i < word.size(); ++i) {
    // The first character that is no digit ends the loop. The number is then meaningless, and is
    // used only while digits holds.
    digits = word[i] >= '0' && word[i] <= '9';
    number = number * 10 + (word[i] - '0');
  }
  if (digits && number >= coding.low && number <= coding.high) return number;
  // A number out of range, such as 16 for a colour, goes straight to the message; only words that
  // are not numbers are tried as names.
  if (!digits) {
    if (std::optional<int> named = find_coded_name(coding, word)) return named;
  }
  problem = "\"" + echo_prefix(word) + "\" " + not_a_name(coding);
  return std::nullopt;
}

// Returns the problem, or an empty string on success. Only success changes bytes.
std::string single_byte_text(std::string_view utf8, const FormField& f, std::string& bytes) {
  SingleByteText t = utf8_to_latin1(utf8);
  if (!t.ok) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(t.refused));
    return std::string(code) + " at character " + std::to_string(t.position) +
           " is not a single-byte character (U+0000..U+00FF)";
  }
  if (t.bytes.find('\0') != std::string::npos) return "contains U+0000, which would end the text";
  // One byte of the field is kept for the terminator: a field of 40 bytes takes at most 39
  // characters, each a single byte by now.
  if (t.bytes.size() > f.size - 1) {
    return std::to_string(t.bytes.size()) + " characters, at most " + std::to_string(f.size - 1);
  }
  bytes = std::move(t.bytes);
  return "";
}

// apply_value handles just these four kinds, so a kind added here needs a branch there as well.
bool is_editable(const FormField& f) {
  return f.kind == FieldKind::kType || f.kind == FieldKind::kColor || f.kind == FieldKind::kTitle ||
         f.kind == FieldKind::kExpr;
}

// A role depends on the graph type, so the same key can name a field under one type and nothing
// under another. The first match in record order wins.
const FormField* find_edit_key(std::string_view key, int graph_type) {
  for (const FormField& f : kFormFields) {
    if (!is_editable(f)) continue;
    std::string_view role = field_role(f, graph_type);
    if (same_without_case(key, f.name) || (!role.empty() && same_without_case(key, role)) ||
        (f.kind == FieldKind::kType && same_without_case(key, kTypeAlias))) {
      return &f;
    }
  }
  return nullptr;
}

// The role names are gathered apart to follow all field names. Each brings its own leading comma,
// so the two lists join without a separator.
std::string edit_keys(int graph_type) {
  std::string keys;
  std::string roles;
  for (const FormField& f : kFormFields) {
    if (!is_editable(f)) continue;
    keys += keys.empty() ? "" : ", ";
    keys += f.name;
    if (f.kind == FieldKind::kType) keys += ", " + std::string(kTypeAlias);
    std::string_view role = field_role(f, graph_type);
    if (!role.empty()) roles += ", " + std::string(role);
  }
  return keys + roles;
}

// On failure the record is unchanged and problem says why. On success a text leaves problem empty,
// while a type or colour leaves it as it was, so callers should go by the result.
bool apply_value(GraphForm& record, const FormField& f, std::string_view value,
                 std::string& problem) {
  if (f.kind == FieldKind::kType || f.kind == FieldKind::kColor) {
    const Coding& coding = f.kind == FieldKind::kType ? kTypeCoding : kColorCoding;
    std::optional<int> number = parse_coded_word(coding, value, problem);
    if (number) set_field_number(record, f, *number);
    return number.has_value();
  }
  std::string bytes;
  problem = single_byte_text(value, f, bytes);
  if (!problem.empty()) return false;
  // Expressions are stored by their index through set_expression, not as plain field text like the
  // titles.
  if (f.kind == FieldKind::kExpr) {
    set_expression(record, f.index, bytes);
  } else {
    set_field_text(record, f, bytes);
  }
  return true;
}

}  // namespace grf
