// The value expressions: asked slot by slot for a new form, listed and picked otherwise.
#include "console/messages.h"
#include "console/prompts.h"
#include "editor/editor.h"

namespace {

constexpr int kCurrentYEntry = 20;  // "Current " followed by the Y expression's label

// How one slot is asked for and what an empty answer does to it.
struct ExprPrompt {
  int current;  // entry shown before a non-empty slot
  std::string_view question_layout;
  int question;
  int note;                   // a second question line, or 0
  bool empty_keeps;           // an empty answer leaves the slot as it was
  bool empty_stops;           // an empty answer ends a new form's questions
  bool empty_clears_explode;  // an empty answer also zeroes explode_word
};

constexpr ExprPrompt kPiePrompts[3] = {
    {11, "%s \n", 12, 0, false, false, false},
    {13, "%s\n", 14, 0, false, false, false},
    {15, "%s\n", 16, 17, false, false, true},
};
constexpr ExprPrompt kXPrompt = {18, "%s\n", 19, 17, true, true, false};
constexpr ExprPrompt kYPrompt = {kCurrentYEntry, "%s\n", 21, 0, false, true, false};

int slots_in_use() { return is_pie_chart() ? 3 : kExprCount; }

// Labels: "Slices  :" .. "Explode :" for a pie chart, "X Expr  :" .. "Y Expr5 :" otherwise.
std::string_view slot_label(int n) { return message(is_pie_chart() ? 37 + n : 40 + n); }

}  // namespace

bool edit_value(int n) {
  const ExprPrompt& prompt = is_pie_chart() ? kPiePrompts[n - 1] : n == 1 ? kXPrompt : kYPrompt;
  char(&slot)[kExprSize] = form.expr[n - 1];
  std::string_view current = field_text(slot);
  if (!current.empty()) {
    if (prompt.current == kCurrentYEntry) {
      say("%s%s %s\n", {message(kCurrentYEntry), slot_label(n), current});
    } else {
      say("%s %s\n", {message(prompt.current), current});
    }
  }
  say(prompt.question_layout, {message(prompt.question)});
  if (prompt.note != 0) say("%s\n", {message(prompt.note)});

  std::string answer = read_answer(kExprAnswerCapacity);
  if (!answer.empty()) {
    set_field_text(slot, answer);
    return true;
  }
  if (!prompt.empty_keeps) set_field_text(slot, "");
  if (prompt.empty_clears_explode) set_explode_word(form, 0);
  return !prompt.empty_stops;
}

bool values_step() {
  int in_use = slots_in_use();
  if (create_mode) {
    for (int n = 1; n <= in_use && edit_value(n); ++n) say("\n");
    return kDone;
  }
  say("\n%s \n\n", {message(37)});
  std::size_t width = is_pie_chart() ? 12 : 11;
  for (int n = 1; n <= in_use; ++n) {
    list_line(width, n, slot_label(n), clip_for_display(field_text(form.expr[n - 1]), 40));
  }
  say("\n%s ", {message(47)});
  if (!ask_yes_no()) return kDone;
  int n = ask_number(1, in_use, message(48));
  if (n != -1) edit_value(n);
  return kAgain;
}
