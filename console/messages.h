// The numbered message table: every word the tool shows. Screens pick entries by number,
// some by a computed number, so the numbering is part of the interface.
#pragma once

#include <string>
#include <string_view>

constexpr int kMessageCount = 113;

// Entry n of the table; the empty text for a number the table does not use or hold.
std::string_view message(int n);

// Entries picked by a computed number.
std::string_view type_name_entry(int type);    // type 1..6
std::string_view color_name_entry(int color);  // colour 0..15
std::string_view y_expr_label(int k);          // Y expression 1..5
std::string_view slice_label(int k);           // slice 1..10

// A colour's name, or for a byte outside the sixteen colours its decimal number.
std::string color_name(int color);
