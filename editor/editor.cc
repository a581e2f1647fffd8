// The driver: name, open, editing passes, the offer of a second pass, save.
#include "editor/editor.h"

#include "console/messages.h"
#include "console/prompts.h"
#include "editor/steps.h"

namespace {

// One pass of the four steps, with y_count derived between expressions and titles.
void editing_pass(EditorRun& run) {
  graph_type_step(run);
  while (values_step(run) == StepResult::kAgain) {
  }
  set_y_count(run.form, derive_y_count(run.form));
  while (titles_step(run) == StepResult::kAgain) {
  }
  while (colors_step(run) == StepResult::kAgain) {
  }
}

}  // namespace

std::string number_column(std::size_t width, int number) {
  std::string digits = std::to_string(number);
  return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
}

void list_line(std::size_t width, int number, std::string_view label, std::string_view value) {
  say("%s ... %s %s\n", {number_column(width, number), label, value});
}

void run_editor(int argc, char** argv) {
  EditorRun run;
  if (argc > 1) {
    run.name = argv[1];
  } else {
    say("%s ", {message(Msg::kEnterFormName)});
    run.name = read_answer(kWholeLine);
    if (run.name.empty()) end_program(0);
  }
  open_form(run);
  editing_pass(run);
  if (run.create_mode) {
    say("\n%s ", {message(Msg::kModifyNewForm)});
    if (ask_yes_no()) {
      run.create_mode = false;
      editing_pass(run);
    }
  }
  save_form(run);
  end_program(0);
}
