// Every field of the record, named once: its name as the JSON schema spells it, where it
// lies, what it holds, its label in the editor's listings and the graph types that use
// it. The editor's steps, every grf command and the tests find fields here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/messages.h"
#include "form/graph_form.h"

namespace form {

enum class FieldKind {
  kSignature,   // the byte 19 that marks a form
  kType,        // the graph type code 1..6
  kWord,        // explode_word: 16 bits, little-endian
  kSignedWord,  // y_count: 16 bits, little-endian, signed
  kColor,       // a colour number 0..15
  kTitle,       // a text of at most 80 characters and its terminator
  kExpr,        // an expression slot: at most 60 characters and its terminator
  kReserved,    // bytes the editor never touches
};

// Which graph types read the field: only the pie chart (2) changes that.
enum class FieldUse { kAlways, kPieOnly, kNotPie };

struct FormField {
  std::string_view name;  // "page_title", "expr[1]", "series_colors[9]"
  std::string_view key;   // the JSON key: "expr" for every expression slot
  int index;              // the element's place in its JSON array, or -1
  std::size_t offset;
  std::size_t size;
  FieldKind kind;
  FieldUse use;
  console::Msg label;         // in the listings of types other than the pie chart
  console::Msg pie_label;     // in a pie chart's listings
  std::string_view role;      // an expression slot's role: "x", "y1".."y5"
  std::string_view pie_role;  // and for a pie chart: "slices", "size", "explode"
};

// The fields in record order, by position in kFormFields.
enum class FieldId : int {
  kSignature,
  kGraphType,
  kExplodeWord,
  kYCount,
  kFirstSeriesColor,  // series_colors[0..9]
  kReserved1 = kFirstSeriesColor + kSeriesCount,
  kBackground,
  kBorderText,
  kReserved2,
  kPageTitle,  // then footnote, x_title, y_title
  kFootnote,
  kXTitle,
  kYTitle,
  kFirstExpr,  // expr[0..5]
  kCount = kFirstExpr + kExprCount,
};

// Name, JSON key, array index, offset, size, kind, use, label, pie chart label, role, pie
// chart role.
inline constexpr FormField kFormFields[] = {
    {"signature", "signature", -1, 0, 1, FieldKind::kSignature, FieldUse::kAlways,
     console::Msg::kNone, console::Msg::kNone, "", ""},
    {"graph_type", "graph_type", -1, 1, 1, FieldKind::kType, FieldUse::kAlways,
     console::Msg::kTypeHeading, console::Msg::kTypeHeading, "", ""},
    {"explode_word", "explode_word", -1, 2, 2, FieldKind::kWord, FieldUse::kAlways,
     console::Msg::kNone, console::Msg::kNone, "", ""},
    {"y_count", "y_count", -1, 4, 2, FieldKind::kSignedWord, FieldUse::kAlways, console::Msg::kNone,
     console::Msg::kNone, "", ""},
    {"series_colors[0]", "series_colors", 0, 6, 1, FieldKind::kColor, FieldUse::kAlways,
     console::Msg::kFirstYLabel, console::Msg::kFirstSliceLabel, "", ""},
    {"series_colors[1]", "series_colors", 1, 7, 1, FieldKind::kColor, FieldUse::kAlways,
     console::Msg::kY2Label, console::Msg::kSlice2Label, "", ""},
    {"series_colors[2]", "series_colors", 2, 8, 1, FieldKind::kColor, FieldUse::kAlways,
     console::Msg::kY3Label, console::Msg::kSlice3Label, "", ""},
    {"series_colors[3]", "series_colors", 3, 9, 1, FieldKind::kColor, FieldUse::kAlways,
     console::Msg::kY4Label, console::Msg::kSlice4Label, "", ""},
    {"series_colors[4]", "series_colors", 4, 10, 1, FieldKind::kColor, FieldUse::kAlways,
     console::Msg::kY5Label, console::Msg::kSlice5Label, "", ""},
    {"series_colors[5]", "series_colors", 5, 11, 1, FieldKind::kColor, FieldUse::kPieOnly,
     console::Msg::kNone, console::Msg::kSlice6Label, "", ""},
    {"series_colors[6]", "series_colors", 6, 12, 1, FieldKind::kColor, FieldUse::kPieOnly,
     console::Msg::kNone, console::Msg::kSlice7Label, "", ""},
    {"series_colors[7]", "series_colors", 7, 13, 1, FieldKind::kColor, FieldUse::kPieOnly,
     console::Msg::kNone, console::Msg::kSlice8Label, "", ""},
    {"series_colors[8]", "series_colors", 8, 14, 1, FieldKind::kColor, FieldUse::kPieOnly,
     console::Msg::kNone, console::Msg::kSlice9Label, "", ""},
    {"series_colors[9]", "series_colors", 9, 15, 1, FieldKind::kColor, FieldUse::kPieOnly,
     console::Msg::kNone, console::Msg::kSlice10Label, "", ""},
    {"reserved1", "reserved1", -1, 16, 10, FieldKind::kReserved, FieldUse::kAlways,
     console::Msg::kNone, console::Msg::kNone, "", ""},
    {"background_color", "background_color", -1, 26, 1, FieldKind::kColor, FieldUse::kAlways,
     console::Msg::kBackgroundLabel, console::Msg::kBackgroundLabel, "", ""},
    {"border_text_color", "border_text_color", -1, 27, 1, FieldKind::kColor, FieldUse::kAlways,
     console::Msg::kBorderTextLabel, console::Msg::kBorderTextLabel, "", ""},
    {"reserved2", "reserved2", -1, 28, 50, FieldKind::kReserved, FieldUse::kAlways,
     console::Msg::kNone, console::Msg::kNone, "", ""},
    {"page_title", "page_title", -1, 78, 81, FieldKind::kTitle, FieldUse::kAlways,
     console::Msg::kPageTitleLabel, console::Msg::kPageTitleLabel, "", ""},
    {"footnote", "footnote", -1, 159, 81, FieldKind::kTitle, FieldUse::kAlways,
     console::Msg::kFootnoteLabel, console::Msg::kFootnoteLabel, "", ""},
    {"x_title", "x_title", -1, 240, 81, FieldKind::kTitle, FieldUse::kNotPie,
     console::Msg::kXTitleLabel, console::Msg::kXTitleLabel, "", ""},
    {"y_title", "y_title", -1, 321, 81, FieldKind::kTitle, FieldUse::kNotPie,
     console::Msg::kYTitleLabel, console::Msg::kYTitleLabel, "", ""},
    {"expr[0]", "expr", 0, 402, 61, FieldKind::kExpr, FieldUse::kAlways, console::Msg::kXLabel,
     console::Msg::kSlicesLabel, "x", "slices"},
    {"expr[1]", "expr", 1, 463, 61, FieldKind::kExpr, FieldUse::kAlways, console::Msg::kFirstYLabel,
     console::Msg::kSizeLabel, "y1", "size"},
    {"expr[2]", "expr", 2, 524, 61, FieldKind::kExpr, FieldUse::kAlways, console::Msg::kY2Label,
     console::Msg::kExplodeLabel, "y2", "explode"},
    {"expr[3]", "expr", 3, 585, 61, FieldKind::kExpr, FieldUse::kNotPie, console::Msg::kY3Label,
     console::Msg::kNone, "y3", ""},
    {"expr[4]", "expr", 4, 646, 61, FieldKind::kExpr, FieldUse::kNotPie, console::Msg::kY4Label,
     console::Msg::kNone, "y4", ""},
    {"expr[5]", "expr", 5, 707, 61, FieldKind::kExpr, FieldUse::kNotPie, console::Msg::kY5Label,
     console::Msg::kNone, "y5", ""},
};
static_assert(std::size(kFormFields) == static_cast<std::size_t>(FieldId::kCount));

constexpr const FormField& form_field(FieldId id) { return kFormFields[static_cast<int>(id)]; }
constexpr FieldId offset_id(FieldId first, int k) {
  return static_cast<FieldId>(static_cast<int>(first) + k);
}
// Series or slice colour k (0..9), expression slot k (0..5), title k (0..3: page title,
// footnote, x title, y title).
constexpr const FormField& series_color_field(int k) {
  return form_field(offset_id(FieldId::kFirstSeriesColor, k));
}
constexpr const FormField& expr_field(int k) {
  return form_field(offset_id(FieldId::kFirstExpr, k));
}
constexpr const FormField& title_field(int k) {
  return form_field(offset_id(FieldId::kPageTitle, k));
}

// The field of that name ("expr[1]", "background_color"), or null.
const FormField* find_field(std::string_view name);

// Whether a form of the graph type reads the field, and the field's label in its listings.
constexpr bool field_in_use(const FormField& f, int graph_type) {
  bool pie = graph_type == kPieChart;
  return f.use == FieldUse::kAlways || (f.use == FieldUse::kPieOnly) == pie;
}
constexpr console::Msg field_label(const FormField& f, int graph_type) {
  return graph_type == kPieChart ? f.pie_label : f.label;
}
// An expression slot's role for the graph type: "x", "y1".., or "slices", "size", "explode".
constexpr std::string_view field_role(const FormField& f, int graph_type) {
  return graph_type == kPieChart ? f.pie_role : f.role;
}

// How many fields of the kind a form of the graph type uses; they are always the first
// ones of that kind: 3 expression slots for a pie chart and 6 otherwise, 2 titles or 4,
// 12 colours or 7. The graph type table (form/graph_type.h) holds the counts per type.
constexpr int fields_in_use(FieldKind kind, int graph_type) {
  int count = 0;
  for (const FormField& f : kFormFields) {
    if (f.kind == kind && field_in_use(f, graph_type)) ++count;
  }
  return count;
}

// Calls fn(field) for each field of the kind in the order the listings show them: single
// fields before the elements of an array, so the background and the border-and-text
// colours come before the series colours.
template <typename Fn>
void for_each_listed(FieldKind kind, Fn fn) {
  for (bool element : {false, true}) {
    for (const FormField& f : kFormFields) {
      if (f.kind == kind && (f.index >= 0) == element) fn(f);
    }
  }
}

// The field's bytes in the record.
std::uint8_t* field_bytes(GraphForm& record, const FormField& f);
const std::uint8_t* field_bytes(const GraphForm& record, const FormField& f);

// A text field as stored: up to its terminator, or the whole field when it has none.
std::string_view field_text(const GraphForm& record, const FormField& f);
// Stores at most size - 1 characters and one terminator; the bytes after it keep what they
// held.
void set_field_text(GraphForm& record, const FormField& f, std::string_view text);
// The number a signature, type, word or colour field holds (a signed word read as signed).
int field_number(const GraphForm& record, const FormField& f);
void set_field_number(GraphForm& record, const FormField& f, int value);

}  // namespace form
