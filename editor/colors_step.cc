// The colours: listed by value number, changed one at a time, or put back to defaults.
#include "console/messages.h"
#include "console/prompts.h"
#include "editor/editor.h"

namespace {

constexpr int kDefaultsValue = 1;
constexpr int kFirstSeriesValue = 4;

// Labels of values 2..13: for other types, then for a pie chart (0: not offered).
struct ColorValue {
  int label;
  int pie_label;
};
constexpr ColorValue kColorValues[] = {
    {66, 66}, {67, 67},                                // background, border/text
    {42, 68}, {43, 69}, {44, 70}, {45, 71}, {46, 72},  // series 1..5
    {0, 73},  {0, 74},  {0, 75},  {0, 76},  {0, 77},   // slices 6..10
};

int highest_value() { return is_pie_chart() ? 13 : 8; }

std::uint8_t& color_of(int value) {
  if (value == 2) return form.background_color;
  if (value == 3) return form.border_text_color;
  return form.series_colors[value - kFirstSeriesValue];
}

}  // namespace

void choose_color(int value) {
  say("\n%s\n\n", {message(96)});
  for (int i = 0; i < 16; ++i) say("          %s %s\n", {message(97 + i), message(79 + i)});
  int choice = ask_number(1, 16, message(95));
  if (choice == -1) return;
  if (value == kDefaultsValue) {
    set_default_colors(form);
  } else {
    color_of(value) = static_cast<std::uint8_t>(choice - 1);
  }
}

bool colors_step() {
  say("\n%s", {message(63)});
  if (!ask_yes_no()) return kDone;
  say("\n%s \n\n", {message(64)});
  say("%s ... %s\n", {number_column(11, kDefaultsValue), message(65)});
  int highest = highest_value();
  for (int value = 2; value <= highest; ++value) {
    const ColorValue& row = kColorValues[value - 2];
    list_line(11, value, message(is_pie_chart() ? row.pie_label : row.label),
              color_name(color_of(value)));
  }
  int value = ask_number(1, highest, message(78));
  if (value != -1) choose_color(value);
  return kAgain;
}
