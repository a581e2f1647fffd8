// The page title, footnote and axis titles; a pie chart uses only the first two.
#include "console/messages.h"
#include "console/prompts.h"
#include "editor/steps.h"
#include "form/form_fields.h"

using console::ask_number;
using console::ask_yes_no;
using console::clip_for_display;
using console::kTitleAnswerCapacity;
using console::message;
using console::Msg;
using console::read_answer;
using console::say;
using form::field_text;
using form::FormField;
using form::set_field_text;
using form::title_field;
using form::titles_in_use;

namespace editor {

namespace {

// How title n is asked for: the entry shown before a non-empty title, and the question.
struct TitlePrompt {
  Msg current;
  Msg question;
};
// Indexed by n - 1 in the order title_field uses; if the two orders differed, the answer to one
// question would be stored in another title's field.
constexpr TitlePrompt kTitlePrompts[4] = {
    {Msg::kCurrentPageTitle, Msg::kAskPageTitle},
    {Msg::kCurrentFootnote, Msg::kAskFootnote},
    {Msg::kCurrentXTitle, Msg::kAskXTitle},
    {Msg::kCurrentYTitle, Msg::kAskYTitle},
};

}  // namespace

void edit_title(EditorRun& run, int n) {
  const TitlePrompt& prompt = kTitlePrompts[n - 1];
  const FormField& field = title_field(n - 1);
  // A view into the record itself, so it is shown before the new answer is stored over it.
  std::string_view current = field_text(run.form, field);
  if (!current.empty()) say("%s %s\n", {message(prompt.current), current});
  say("%s\n", {message(prompt.question)});
  std::string answer = read_answer(kTitleAnswerCapacity);
  // An empty answer keeps the stored title.
  if (!answer.empty()) set_field_text(run.form, field, answer);
}

// A new form is asked for each title in use once. An existing form is listed, and kAgain after a
// change has the list shown afresh, until the user declines.
StepResult titles_step(EditorRun& run) {
  int in_use = titles_in_use(run.form.graph_type);
  if (run.create_mode) {
    for (int n = 1; n <= in_use; ++n) {
      edit_title(run, n);
      say("\n");
    }
    return StepResult::kDone;
  }
  say("\n%s\n\n", {message(Msg::kTitlesHeading)});
  for (int n = 1; n <= in_use; ++n) {
    const FormField& field = title_field(n - 1);
    // Only the listing clips to 45; edit_title shows the whole title.
    list_line(12, n, message(field.label), clip_for_display(field_text(run.form, field), 45));
  }
  say("\n%s ", {message(Msg::kChangeTitles)});
  if (!ask_yes_no()) return StepResult::kDone;
  int n = ask_number(1, in_use, message(Msg::kEnterTitleNumber));
  // No number chosen (-1) changes nothing, but the list still comes round again.
  if (n != -1) edit_title(run, n);
  return StepResult::kAgain;
}

}  // namespace editor
