// The record's fields by the names the command shows them under: the problems of
// `grf check`, the keys of `grf json` and its refusals all name fields the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "form/graph_form.h"

struct TitleField {
  std::string_view name;
  char (GraphForm::*text)[kTitleSize];
};
inline constexpr TitleField kTitleFields[] = {
    {"page_title", &GraphForm::page_title},
    {"footnote", &GraphForm::footnote},
    {"x_title", &GraphForm::x_title},
    {"y_title", &GraphForm::y_title},
};

struct ColorField {
  std::string_view name;
  std::uint8_t GraphForm::*color;
};
inline constexpr ColorField kColorFields[] = {
    {"background_color", &GraphForm::background_color},
    {"border_text_color", &GraphForm::border_text_color},
};

inline constexpr std::string_view kExprField = "expr";
inline constexpr std::string_view kSeriesField = "series_colors";

// An element of an array field, numbered from 0 as in the JSON array: "expr[0]" is the
// first expression slot, "series_colors[9]" the tenth slice's colour.
inline std::string element_name(std::string_view array, int index) {
  return std::string(array) + "[" + std::to_string(index) + "]";
}
