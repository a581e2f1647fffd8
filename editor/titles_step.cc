// The page title, footnote and axis titles; a pie chart uses only the first two.
#include "console/messages.h"
#include "console/prompts.h"
#include "editor/editor.h"

namespace {

struct TitlePrompt {
  char (GraphForm::*field)[kTitleSize];
  int current;  // entry shown before a non-empty title
  int question;
  int label;  // entry naming the title in the listing
};

constexpr TitlePrompt kTitles[4] = {
    {&GraphForm::page_title, 22, 23, 50},
    {&GraphForm::footnote, 24, 25, 51},
    {&GraphForm::x_title, 26, 27, 52},
    {&GraphForm::y_title, 28, 29, 53},
};

int titles_in_use() { return is_pie_chart() ? 2 : 4; }

}  // namespace

void edit_title(int n) {
  const TitlePrompt& prompt = kTitles[n - 1];
  char(&field)[kTitleSize] = form.*prompt.field;
  std::string_view current = field_text(field);
  if (!current.empty()) say("%s %s\n", {message(prompt.current), current});
  say("%s\n", {message(prompt.question)});
  std::string answer = read_answer(kTitleAnswerCapacity);
  if (!answer.empty()) set_field_text(field, answer);
}

bool titles_step() {
  int in_use = titles_in_use();
  if (create_mode) {
    for (int n = 1; n <= in_use; ++n) {
      edit_title(n);
      say("\n");
    }
    return kDone;
  }
  say("\n%s\n\n", {message(49)});
  for (int n = 1; n <= in_use; ++n) {
    const TitlePrompt& prompt = kTitles[n - 1];
    list_line(12, n, message(prompt.label), clip_for_display(field_text(form.*prompt.field), 45));
  }
  say("\n%s ", {message(54)});
  if (!ask_yes_no()) return kDone;
  int n = ask_number(1, in_use, message(55));
  if (n != -1) edit_title(n);
  return kAgain;
}
