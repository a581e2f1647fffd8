// The value expressions: asked slot by slot for a new form, listed and picked otherwise.
#include "console/messages.h"
#include "console/prompts.h"
#include "editor/steps.h"
#include "form/form_edit.h"
#include "form/form_fields.h"

using console::ask_number;
using console::ask_yes_no;
using console::clip_for_display;
using console::kExprAnswerCapacity;
using console::message;
using console::Msg;
using console::read_answer;
using console::say;
using form::expr_field;
using form::expr_slots_in_use;
using form::field_label;
using form::field_text;
using form::FormField;
using form::set_expression;

namespace editor {

namespace {

// How one slot is asked for and what an empty answer does to it.
struct ExprPrompt {
  Msg current;  // shown before a non-empty slot
  std::string_view question_layout;
  Msg question;
  Msg note;          // a second question line, or kNone
  bool empty_keeps;  // an empty answer leaves the slot as it was
  bool empty_stops;  // an empty answer ends a new form's questions
};

constexpr ExprPrompt kPiePrompts[3] = {
    {Msg::kCurrentSlices, "%s \n", Msg::kAskSlices, Msg::kNone, false, false},
    {Msg::kCurrentSize, "%s\n", Msg::kAskSize, Msg::kNone, false, false},
    {Msg::kCurrentExplode, "%s\n", Msg::kAskExplode, Msg::kNoneDesired, false, false},
};
constexpr ExprPrompt kXPrompt = {Msg::kCurrentX, "%s\n", Msg::kAskX, Msg::kNoneDesired, true, true};
// A Y expression's current line is "Current " and the slot's label.
constexpr ExprPrompt kYPrompt = {Msg::kCurrentWord, "%s\n", Msg::kAskY, Msg::kNone, false, true};

std::string_view slot_label(const EditorRun& run, int n) {
  return message(field_label(expr_field(n - 1), run.form.graph_type));
}

}  // namespace

bool edit_value(EditorRun& run, int n) {
  const ExprPrompt& prompt = run.is_pie_chart() ? kPiePrompts[n - 1] : n == 1 ? kXPrompt : kYPrompt;
  const FormField& slot = expr_field(n - 1);
  std::string_view current = field_text(run.form, slot);
  if (!current.empty()) {
    if (prompt.current == Msg::kCurrentWord) {
      say("%s%s %s\n", {message(prompt.current), slot_label(run, n), current});
    } else {
      say("%s %s\n", {message(prompt.current), current});
    }
  }
  say(prompt.question_layout, {message(prompt.question)});
  if (prompt.note != Msg::kNone) say("%s\n", {message(prompt.note)});

  std::string answer = read_answer(kExprAnswerCapacity);
  if (!answer.empty()) {
    set_expression(run.form, n - 1, answer);
    return true;
  }
  // An empty answer clears the slot (and with a pie chart's explode slot its word).
  if (!prompt.empty_keeps) set_expression(run.form, n - 1, "");
  return !prompt.empty_stops;
}

StepResult values_step(EditorRun& run) {
  int in_use = expr_slots_in_use(run.form.graph_type);
  if (run.create_mode) {
    for (int n = 1; n <= in_use && edit_value(run, n); ++n) say("\n");
    return StepResult::kDone;
  }
  say("\n%s \n\n", {message(Msg::kValuesHeading)});
  std::size_t width = run.is_pie_chart() ? 12 : 11;
  for (int n = 1; n <= in_use; ++n) {
    list_line(width, n, slot_label(run, n),
              clip_for_display(field_text(run.form, expr_field(n - 1)), 40));
  }
  say("\n%s ", {message(Msg::kChangeValues)});
  if (!ask_yes_no()) return StepResult::kDone;
  int n = ask_number(1, in_use, message(Msg::kEnterExprNumber));
  if (n != -1) edit_value(run, n);
  return StepResult::kAgain;
}

}  // namespace editor
