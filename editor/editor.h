// The form editor: the driver that runs the dialogue and its four editing steps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "form/graph_form.h"

// What a repeating step returns: run it again, or go on to the next step.
constexpr bool kAgain = true;
constexpr bool kDone = false;

// Takes the form name from argv[1] or asks for it, opens the form, runs the editing
// passes and saves. Never returns: the program ends through end_program or fail_with.
[[noreturn]] void run_editor(int argc, char** argv);

// One pass of the four steps, with y_count derived between expressions and titles.
void editing_pass();

void graph_type_step();
bool values_step();
bool edit_value(int n);
bool titles_step();
void edit_title(int n);
bool colors_step();
void choose_color(int value);

// Listing helpers shared by the steps.
bool is_pie_chart();
// The number right-aligned so that it ends in column `width`, blanks before it.
std::string number_column(std::size_t width, int number);
// One "N ... label value" line of a listing.
void list_line(std::size_t width, int number, std::string_view label, std::string_view value);
