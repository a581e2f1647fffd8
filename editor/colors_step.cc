// The colours: listed by value number, changed one at a time, or put back to defaults.
#include "console/messages.h"
#include "console/prompts.h"
#include "editor/steps.h"
#include "form/form_fields.h"

using console::ask_number;
using console::ask_yes_no;
using console::choice_label;
using console::color_name;
using console::color_name_entry;
using console::message;
using console::Msg;
using console::say;
using form::field_label;
using form::field_number;
using form::FieldId;
using form::form_field;
using form::FormField;
using form::series_color_field;
using form::series_colors_in_use;
using form::set_default_colors;
using form::set_field_number;

namespace editor {

namespace {

// Value 1 stands for all the colours at once and has no field of its own, so the fields start at
// 2.
constexpr int kDefaultsValue = 1;
constexpr int kColorCount = 16;

// The colour fields by value number 2..13: background, border and text, then the series or
// slices.
const FormField& field_of(int value) {
  if (value == 2) return form_field(FieldId::kBackground);
  if (value == 3) return form_field(FieldId::kBorderText);
  return series_color_field(value - 4);
}

// The three places before the series are the defaults, the background and the border with text; a
// graph type with 4 series colours in use ends at value 7.
int highest_value(const EditorRun& run) { return 3 + series_colors_in_use(run.form.graph_type); }

}  // namespace

void choose_color(EditorRun& run, int value) {
  say("\n%s\n\n", {message(Msg::kColorChoices)});
  for (int i = 0; i < kColorCount; ++i) {
    say("          %s %s\n", {choice_label(i), color_name_entry(i)});
  }
  int choice = ask_number(1, kColorCount, message(Msg::kEnterColorNumber));
  // -1 means that no number was chosen; leaving here keeps the form as it was.
  if (choice == -1) return;
  if (value == kDefaultsValue) {
    set_default_colors(run.form);
  } else {
    // The list counts from 1 but the form stores colours from 0, so choice 16 is stored as 15.
    set_field_number(run.form, field_of(value), choice - 1);
  }
}

// Changes at most one colour per call. The caller repeats the step while it returns kAgain, and
// only a no to the first question ends that, so each new round lists the colours as they now are.
StepResult colors_step(EditorRun& run) {
  say("\n%s", {message(Msg::kSelectColors)});
  if (!ask_yes_no()) return StepResult::kDone;
  say("\n%s \n\n", {message(Msg::kColorsHeading)});
  say("%s ... %s\n", {number_column(11, kDefaultsValue), message(Msg::kDefaultColors)});
  // The same limit ends the list and bounds the question, so the numbers offered and the numbers
  // asked for agree.
  int highest = highest_value(run);
  for (int value = 2; value <= highest; ++value) {
    const FormField& field = field_of(value);
    list_line(11, value, message(field_label(field, run.form.graph_type)),
              color_name(field_number(run.form, field)));
  }
  int value = ask_number(1, highest, message(Msg::kEnterValueNumber));
  if (value != -1) choose_color(run, value);
  return StepResult::kAgain;
}

}  // namespace editor
